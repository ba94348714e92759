/*
 * Draws the division deck with Dear ImGui. The layout fixes the window, each card is a selectable
 * painted over with its thumbnail and alive/total count, and clicks go to the selection functions.
 * Drops are recorded in a PendingCardMove and applied after the loop. The drag threshold and item
 * spacing are changed for this window and restored before returning, and the frame's results go
 * back in a DeckFrame.
 */
#include "Simulation/FieldSim/Client/DivisionDeckWindow.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <string>

#include "Engine/Log.h"
#include "Simulation/FieldSim/Client/DeckLayout.h"
#include "Simulation/FieldSim/Client/DeckReorder.h"
#include "Simulation/FieldSim/Client/DeckSelection.h"

namespace {

void PaintCard(const DeckEntry& card, ImVec2 min, ImVec2 max) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // A selected card gets a white border; any other card gets the style's border colour.
    const ImU32 border = card.selected ? IM_COL32_WHITE : ImGui::GetColorU32(ImGuiCol_Border);
    draw->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_Header));
    draw->AddRect(min, max, border, 0.0f, 0, 1.0f);

    const ImVec2 image_min(min.x + 2.0f, min.y + 2.0f);
    // The image is square, as tall as the card is wide, inset by 2. For a 75×100 card it spans
    // 71×71, leaving the bottom strip for the count.
    const ImVec2 image_max(max.x - 2.0f, min.y + (max.x - min.x) - 2.0f);
    // The card's texture handle is widened to a pointer-sized integer before it becomes the ImGui
    // texture id.
    const ImTextureID texture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(card.texture));
    draw->AddImage(texture, image_min, image_max, ImVec2(card.uv0.x, card.uv0.y), ImVec2(card.uv1.x, card.uv1.y), IM_COL32_WHITE);
    draw->AddLine(ImVec2(min.x + 1.0f, image_max.y + 1.0f), ImVec2(max.x - 1.0f, image_max.y + 1.0f), border);

    const std::string count = std::to_string(card.alive) + "/" + std::to_string(card.total);
    const ImVec2 text_min(min.x + 2.0f, image_max.y + 3.0f);
    const ImVec2 text_max(max.x - 2.0f, max.y - 2.0f);
    const ImRect clip(text_min, text_max);
    // The count is centred in the strip below the divider line and clipped to that strip.
    ImGui::RenderTextClipped(text_min, text_max, count.c_str(), nullptr, nullptr, ImVec2(0.5f, 0.5f), &clip);
}

}  // namespace

DeckFrame DrawDivisionDeck(std::vector<DeckEntry>& deck, std::vector<ecs::entity>& selection) {
    DeckFrame out;
    // An empty deck draws no window, so DeckFrame::window stays empty.
    if (deck.empty()) return out;

    ImGuiIO& io = ImGui::GetIO();
    const ImGuiStyle& style = ImGui::GetStyle();
    const i32 n = static_cast<i32>(deck.size());
    const DeckLayout layout = ComputeDeckLayout(n, {io.DisplaySize.x, io.DisplaySize.y}, {style.WindowPadding.x, style.WindowPadding.y},
                                                style.ScrollbarSize);

    ImGui::SetNextWindowPos(ImVec2(layout.position.x, layout.position.y), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(layout.size.x, layout.size.y), ImGuiCond_Always);
    // The previous threshold is saved here and written back at the end, so the deck's value only
    // applies while the deck is drawn.
    const float saved_threshold = io.MouseDragThreshold;
    io.MouseDragThreshold = DECK_DRAG_THRESHOLD;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1.0f, 1.0f));

    const bool open = ImGui::Begin(DIVISION_DECK_TITLE, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    // This is set even when Begin returns false, so a non-empty deck always reports its rectangle.
    out.window = Rect{pos.x, pos.y, pos.x + size.x, pos.y + size.y};

    constexpr ImGuiSelectableFlags card_flags =
        static_cast<ImGuiSelectableFlags>(ImGuiSelectableFlags_AllowDoubleClick) | static_cast<ImGuiSelectableFlags>(ImGuiSelectableFlags_NoPadWithHalfSpacing);
    if (open) {
        PendingCardMove move;
        for (i32 i = 0; i < n; ++i) {
            DeckEntry& card = deck[static_cast<std::size_t>(i)];
            // The "##" prefix hides the label from view, and the index keeps IDs unique even when
            // two cards share a name.
            const std::string label = "##Selectable " + std::to_string(i) + card.name;
            const bool clicked = ImGui::Selectable(label.c_str(), card.selected, card_flags, ImVec2(DECK_CARD_WIDTH, DECK_CARD_HEIGHT));
            PaintCard(card, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());

            if (clicked) {
                const std::vector<ecs::entity> before = selection;
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
                    Log(LOG_DECK_DOUBLE_CLICK, card.name.c_str());
                    out.centre_on = DeckDoubleClick(deck, i, selection);
                } else {
                    DeckSingleClick(deck, i, selection, io.KeyCtrl);
                    Log(LOG_DECK_CLICK, card.name.c_str());
                }
                // The flag is OR-ed so that it stays set once any click in the loop has changed
                // the selection.
                out.selection_changed = out.selection_changed || selection != before;
            }

            if (ImGui::BeginDragDropSource()) {
                // The payload is the card's loop index as four bytes; the target reads it back
                // with DeckPayloadIndex.
                ImGui::SetDragDropPayload(DECK_CARD_PAYLOAD, &i, sizeof(i));
                ImGui::TextUnformatted(card.name.c_str());
                ImGui::EndDragDropSource();
            }
            if (ImGui::BeginDragDropTarget()) {
                if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(DECK_CARD_PAYLOAD)) {
                    // The drop is recorded rather than applied, so deck indices stay stable for
                    // the rest of this loop.
                    if (const auto from = DeckPayloadIndex(payload->Data, payload->DataSize)) move.Record(*from, i);
                }
                ImGui::EndDragDropTarget();
            }

            // Wraps after every per_row cards: with 12 per row, cards 0–11 share a line and card
            // 12 starts the next.
            if ((i + 1) % layout.per_row != 0) ImGui::SameLine();
        }
        // The move happens only after the last card is drawn. MoveCard refuses a source index that
        // no longer names a card.
        move.Apply(deck);
    }
    // End is called whether or not Begin returned true, as ImGui requires.
    ImGui::End();

    ImGui::PopStyleVar();
    io.MouseDragThreshold = saved_threshold;
    return out;
}
