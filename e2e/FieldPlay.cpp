/*
 * Helpers for the run's player on the battle screen. They find the part of the window where the
 * field is not covered by GUI windows, map world geometry to window pixels, and queue drags, box
 * drags and deck-card clicks onto an InputScript. They also read simulation state back for checks:
 * deck divisions, marker edges, new queue entries and front alignment. The script builders only
 * enqueue actions, and their point lambdas capture the player by reference and run later, so the
 * player must outlive the script. CardOf's copy of the deck layout is shared by ClickCard and
 * DoubleClickCard.
 */
#include "FieldPlay.h"

#include <SDL.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <variant>

#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "support/GuiReadback.h"

namespace {
// Room kept between the free field and the windows around it.
constexpr float MARGIN_PX = 10.0f;
}  // namespace

// Precondition: player.Battle() is non-null; the pointer is dereferenced without a check.
const FieldSimClient& B(const Player& player) { return *player.Battle(); }

Rect FreeField() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    Rect free{MARGIN_PX, MARGIN_PX, display.x - MARGIN_PX, display.y - MARGIN_PX};
    // A window whose vertical centre is above the display's middle pushes the top edge below it;
    // any other pulls the bottom edge above it. With a 1000-pixel display, a bar at y 0 of height
    // 60 gives y0 = 70, and a deck at y 800 gives y1 = 790. The side edges only ever keep the
    // margin.
    for (const ImGuiWindow* w : GImGui->Windows) {
        if (!w->Active || w->Hidden || (w->Flags & (ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_ChildWindow)) != 0) continue;
        if (w->Pos.y + w->Size.y * 0.5f < display.y * 0.5f) free.y0 = std::max(free.y0, w->Pos.y + w->Size.y + MARGIN_PX);
        else free.y1 = std::min(free.y1, w->Pos.y - MARGIN_PX);
    }
    return free;
}

Rect ScreenRect(const FieldSimClient& battle, const Rect& world) {
    // Min and max order the corners, whatever direction the camera maps each axis.
    const glm::vec2 a = FieldPixel(battle, {world.x0, world.y0}), b = FieldPixel(battle, {world.x1, world.y1});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool Contains(const Rect& outer, const Rect& inner) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// Order matters: the pointer reaches the start and the GUI is given its latency before the press,
// then the move to the end is also given its latency. The two points are moved in and consumed.
void Drag(InputScript& script, const Player& player, Uint8 button, InputScript::Point from, InputScript::Point to,
          std::function<void()> while_held) {
    script.MoveOnField(std::move(from), "the start of a drag")
        .Wait(InputScript::GUI_LATENCY)
        .PressSeen(button)
        .MoveOnField(std::move(to), "the end of a drag")
        .Wait(InputScript::GUI_LATENCY);
    // For the right button, the release waits until the client's order arrow runs (up to 30 frames
    // or 5 seconds), so it ends a drag the screen has counted.
    if (button == SDL_BUTTON_RIGHT)
        script.UntilWithin([&player] { return B(player).GetOrders().GetArrow().IsRunning(); }, 30, std::chrono::seconds(5),
                           "the drawn front counts as a drag");
    if (while_held) script.Do(std::move(while_held));
    script.ReleaseSeen(button);
}

// The wrapped function runs each time the script evaluates the point, so the point follows camera
// changes. It never yields nullopt.
InputScript::Point Fixed(std::function<glm::vec2()> p) {
    return [p = std::move(p)]() -> std::optional<glm::vec2> { return p(); };
}

void BoxDrag(InputScript& script, const Player& player, std::function<Rect()> world) {
    // world() is called anew for each corner when the script evaluates it, from (x0, y0) to (x1,
    // y1) in world order.
    Drag(script, player, SDL_BUTTON_LEFT, Fixed([&player, world] { return FieldPixel(B(player), {world().x0, world().y0}); }),
         Fixed([&player, world] { return FieldPixel(B(player), {world().x1, world().y1}); }));
}

// Both ends are truncated to whole pixels, for example 412.7 to 412, and mapped back through the
// camera. The result is the world segment a pointer at those pixels gives.
Segment OnPixels(const FieldSimClient& battle, const Segment& s) {
    const glm::vec2 a = FieldPixel(battle, s.a), b = FieldPixel(battle, s.b);
    const Camera& camera = battle.GetCamera();
    return {camera.ScreenToWorld(static_cast<i64>(a.x), static_cast<i64>(a.y)), camera.ScreenToWorld(static_cast<i64>(b.x), static_cast<i64>(b.y))};
}

std::vector<glm::vec2> VisiblePixels(const FieldSimClient& battle, const std::vector<glm::vec2>& world) {
    const Rect field = FreeField();
    std::vector<glm::vec2> pixels;
    for (const glm::vec2& w : world) {
        const glm::vec2 p = FieldPixel(battle, w);
        // Far edges are exclusive. UnderGuiWindow also drops points covered by windows that
        // FreeField's top and bottom bands leave out.
        if (p.x >= field.x0 && p.y >= field.y0 && p.x < field.x1 && p.y < field.y1 && !UnderGuiWindow(p)) pixels.push_back(p);
    }
    return pixels;
}

Camera Wheeled(Camera camera, int notches) {
    // Each positive notch is one Zoom(-1) and each negative notch one Zoom(+1); zero returns the
    // copy unchanged, and the caller's camera is never touched.
    for (int i = 0; i < std::abs(notches); ++i) camera.Zoom(notches > 0 ? -1.0f : 1.0f);
    return camera;
}

// View sizes are compared within 1e-3, as floats.
bool SameView(const Camera& a, glm::vec2 view) { return glm::distance(a.GetViewSize(), view) < 1e-3f; }

std::optional<Card> CardOf(const FieldSimClient& battle, size_t i) {
    const ImGuiWindow* deck = ImGui::FindWindowByName(DECK);
    // Nothing is returned when the deck window is missing or inactive, or i is past the deck's
    // end.
    if (deck == nullptr || !deck->Active || i >= battle.GetDeck().size()) return std::nullopt;
    // Cards per row: as many 76-pixel slots as the window's content holds.
    const float content = deck->ContentRegionRect.Max.x - deck->DC.CursorStartPos.x;
    // The stride is a 75-pixel card plus one pixel of gap, and the +1 allows for no gap after the
    // last card. Content 379 gives 380 / 76 = 5 per row; at least one per row is kept.
    const size_t per_row = std::max<size_t>(1, static_cast<size_t>((content + 1.0f) / 76.0f));
    const glm::vec2 start(deck->DC.CursorStartPos.x, deck->DC.CursorStartPos.y);
    // The card's centre is (37, 50) from its corner, and rows are 101 apart. For i = 7 and 5 per
    // row: column 2, row 1, start + (189, 151).
    const glm::vec2 centre = start + glm::vec2(static_cast<float>(i % per_row) * 76.0f + 37.0f, static_cast<float>(i / per_row) * 101.0f + 50.0f);
    // The id is rebuilt from the selectable's label hashed with the deck window's id as seed; it
    // matches the item only if the deck draws exactly this label.
    const std::string label = "##Selectable " + std::to_string(i) + battle.GetDeck()[i].name;
    return Card{glm::round(centre), ImHashStr(label.c_str(), 0, deck->ID)};
}

void ClickCard(InputScript& script, const Player& player, size_t i) {
    script.ClickGui([&player, i]() -> std::optional<glm::vec2> {
        const auto card = CardOf(B(player), i);
        return card ? std::optional(card->centre) : std::nullopt;
    }, DECK, "card " + std::to_string(i) + " of the deck", SDL_BUTTON_LEFT, [&player, i] {
        const auto card = CardOf(B(player), i);
        return card ? card->id : 1u;
    });
}

void DoubleClickCard(InputScript& script, const Player& player, std::function<size_t()> card) {
    // Shared so the two Do actions, run after this function returns, see the same saved value.
    auto saved = std::make_shared<float>(0.0f);
    script.Do([saved] {
        ImGuiIO& io = ImGui::GetIO();
        *saved = io.MouseDoubleClickTime;
        // The two clicks come a few frames apart, and under a sanitizer on a busy machine a frame
        // takes most of a second: the pace of frames is not what is tested here.
        io.MouseDoubleClickTime = std::max(io.MouseDoubleClickTime, 30.0f);
    });
    script.PointAtGui([&player, card]() -> std::optional<glm::vec2> {
        const auto c = CardOf(B(player), card());
        return c ? std::optional(c->centre) : std::nullopt;
    }, DECK, "a card of the deck")
        .TapButton(SDL_BUTTON_LEFT)
        .Wait(InputScript::GUI_LATENCY)
        .TapButton(SDL_BUTTON_LEFT)
        .Wait(InputScript::GUI_LATENCY + 1)
        .Do([saved] { ImGui::GetIO().MouseDoubleClickTime = *saved; });
}

std::vector<ecs::entity> DeckDivisions(const FieldSimClient& battle) {
    std::vector<ecs::entity> ids;
    // One entry per card, in deck order; duplicates are kept.
    for (const DeckEntry& card : battle.GetDeck()) ids.push_back(card.division);
    return ids;
}

std::vector<glm::vec2> MarkerEdgePoints(const FieldSimClient& battle, i32 team) {
    std::vector<glm::vec2> points;
    for (const DivisionMarker& m : battle.GetMarkers())
        if (m.team == team)
            for (const Segment& edge : m.formation.GetEdges()) points.push_back(edge.Midpoint());
    return points;
}

bool NewPlayerOrders(const FieldSimClient& battle, const std::vector<SimCommandEntry>& before) {
    const ecs::registry& reg = battle.GetServer().GetRegistry();
    for (const SimCommandEntry& e : battle.GetServer().GetCommandQueue()) {
        // An entry is new when no entry of `before` has its id; the scan is linear per entry.
        const bool old = std::any_of(before.begin(), before.end(), [&e](const SimCommandEntry& b) { return b.id == e.id; });
        if (old) continue;
        // Only reform and attack orders count, and only for divisions of team 0. reg.get requires
        // the ordered division to still exist.
        if (const auto* r = std::get_if<SimCommandDivisionReform>(&e.command); r && reg.get<Division>(r->id).GetTeam() == 0) return true;
        if (const auto* a = std::get_if<SimCommandDivisionAttack>(&e.command); a && reg.get<Division>(a->id).GetTeam() == 0) return true;
    }
    return false;
}

bool FrontsOnLine(const ecs::registry& reg, const std::vector<ecs::entity>& divisions, const Segment& drawn) {
    const glm::vec2 d = drawn.Direction();
    // n is the drawn direction turned a quarter turn, so the dots below measure offsets across the
    // line.
    const glm::vec2 n(-d.y, d.x);
    for (const ecs::entity id : divisions) {
        const Segment& front = reg.get<Division>(id).GetFormation().GetSegment();
        // Both ends of each front must lie within 0.6 of the drawn line, which is extended without
        // limit.
        if (std::abs(glm::dot(front.a - drawn.a, n)) > 0.6f || std::abs(glm::dot(front.b - drawn.a, n)) > 0.6f) return false;
        // The front must point almost exactly along the drawn direction; a reversed front fails.
        // An empty list returns true.
        if (glm::dot(front.Direction(), d) < 0.999f) return false;
    }
    return true;
}
