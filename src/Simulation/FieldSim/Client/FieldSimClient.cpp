// The battle screen's construction, its activity slots and the step hooks. The frame, the orders, the
// views and the debug windows live in the FieldSimClient*.cpp files beside this one.
#include "Simulation/FieldSim/Client/FieldSimClient.h"

#include "Engine/Engine.h"
#include "Engine/Log.h"
#include "Module/Module.h"
#include "Renderer/ArrowRenderer.h"
#include "Renderer/CircleRenderer.h"
#include "Renderer/InstanceBuffers.h"
#include "Renderer/LineRenderer.h"
#include "Renderer/SpriteSheet.h"
#include "Simulation/FieldSim/Client/StepHookRules.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"

namespace {
// Keys into the module's activity sounds: the battle's sound set, its two event tracks and its
// ambience entry. A missing entry is logged and skipped.
constexpr const char* BATTLE_SOUNDS = "field_battle";
constexpr const char* VICTORY_TRACK = "victory_track";
constexpr const char* DEFEAT_TRACK = "defeat_track";
constexpr const char* DEFAULT_AMBIENCE = "default";
}  // namespace

// The camera starts above the origin at height 100 with the engine's window size, and m_map_width
// is taken from the procedural map.
FieldSimClient::FieldSimClient(Engine& engine, Module& module, const std::vector<ArmyBuilder>& armies, const MapProceduralBuilder& map_builder)
    : IActivity(&engine),
      m_module(&module),
      m_server(module),
      m_camera(glm::vec3(0.0f, 0.0f, 100.0f), static_cast<float>(engine.GetWidth()), static_cast<float>(engine.GetHeight())),
      m_line_renderer(std::make_unique<LineRenderer>("shaders/line_vertex.glsl", "shaders/line_fragment.glsl")),
      m_circle_renderer(std::make_unique<CircleRenderer>("shaders/v2/CircleVertex.glsl", "shaders/v2/CircleFragment.glsl")),
      m_circles(std::make_unique<CircleInstanceBuffer>()),
      m_arrows(std::make_unique<ArrowInstanceBuffer>()),
      m_arrow_renderer(std::make_unique<ArrowRenderer>("shaders/v2/ArrowVertex.glsl", "shaders/v2/ArrowFragment.glsl")),
      m_map_width(static_cast<float>(map_builder.GetSize().width)) {
    RegisterStepHooks();
    // Init comes before BuildDivisionDeck and GetDeploymentZones, which read the server's
    // divisions and zones.
    m_server.Init(armies, map_builder, engine.GetAudio());
    BuildDivisionDeck();
    StartBattleSounds();
    m_server.SetFlags(SIM_DEPLOYMENT);
    const std::vector<Rect> zones = m_server.GetDeploymentZones();
    // With no deployment zone the camera stays at the origin.
    if (!zones.empty()) m_camera.CenterOn(zones[0].Center());
    // Not positive: one step in, so the battle opens a little closer than one unit per pixel.
    m_camera.Zoom(0.0f);
}

// Members go in reverse order: the GL objects first, the battle world last.
FieldSimClient::~FieldSimClient() = default;

void FieldSimClient::RegisterStepHooks() {
    m_server.AddStepHook([this](const ecs::registry& reg) { CheckBattleEnd(reg); });
    m_server.AddStepHook([this](const ecs::registry& reg) { SampleServerStats(reg); });
    m_server.AddStepHook([this](const ecs::registry& reg) { UpdateDivisionDeck(reg); });
    // UpdateSelectedAgents uses m_selected_divs as filled by UpdateSelectedDivisions, so its hook
    // is added after that one.
    m_server.AddStepHook([this](const ecs::registry& reg) { UpdateSelectedDivisions(reg); });
    m_server.AddStepHook([this](const ecs::registry& reg) { UpdateSelectedAgents(reg); });
    m_server.AddStepHook([this](const ecs::registry& reg) { UpdateDivisionMarkers(reg); });
    m_server.AddStepHook([this](const ecs::registry& reg) { ForwardSoundCommands(reg); });
}

void FieldSimClient::BuildDivisionDeck() {
    const Module& module = *m_module;
    // Only team 0's divisions get cards. A division without a builder ID, or whose ID the module
    // does not know, is left out of the deck.
    for (const ecs::entity division : m_server.GetTeamDivisions(0)) {
        const std::optional<std::string> key = m_server.GetDivisionBuilderID(division);
        if (!key) continue;
        const auto found = module.GetDivisions().find(*key);
        if (found == module.GetDivisions().end()) continue;
        const DivisionBuilder& builder = found->second;
        const AgentBuilder& agent = builder.GetAgentBuilder();

        DeckEntry card;
        card.name = builder.GetName();
        card.division = division;
        const std::shared_ptr<SpriteSheet> sheet = agent.GetSpriteSheet();
        u32 frame = 0;
        u32 inset = 0;
        // Without thumbnail info, frame 0 with no inset is used and a warning is logged.
        const std::optional<SpriteSheetThumbnail>& thumbnail = module.GetSpriteSheets().GetThumbnail(agent.GetSpriteSheetIndex());
        if (thumbnail) {
            // A negative start or padding is clamped to 0 before the unsigned cast.
            frame = static_cast<u32>(std::max(thumbnail->start, 0));
            inset = static_cast<u32>(std::max(thumbnail->padding, 0));
        } else {
            Log("CLIENT WARN: Could not find thumbnail info for %s\n", card.name.c_str());
        }
        // A missing sprite sheet leaves the card's texture and UVs at their defaults.
        if (sheet) {
            card.texture = sheet->GetID();
            const FrameUV uv = sheet->GetFrameUV(frame, inset);
            card.uv0 = {uv.u0, uv.v0};
            card.uv1 = {uv.u1, uv.v1};
        }
        // A new card counts every agent of the builder as alive; the step hook later refreshes
        // cards through RefreshDeckCards.
        card.alive = card.total = builder.GetSize();
        card.selected = false;
        m_deck.push_back(std::move(card));
    }
}

void FieldSimClient::StartBattleSounds() {
    const auto sounds = m_module->GetActivitySounds().find(BATTLE_SOUNDS);
    if (sounds != m_module->GetActivitySounds().end()) {
        const ActivitySounds& battle = sounds->second;
        // Without the battle sound set, the playlist and tracks keep their initial values, and the
        // playlist is still started below.
        m_playlist = battle.music_playlist;
        // Looks up a named event track, logging a warning and giving none when it is absent.
        const auto event_track = [&battle](const char* name) -> std::optional<u32> {
            const auto it = battle.event_tracks.find(name);
            if (it != battle.event_tracks.end()) return it->second;
            Log("CLIENT WARN: Could not find event sound: %s\n", name);
            return std::nullopt;
        };
        m_victory_track = event_track(VICTORY_TRACK);
        m_defeat_track = event_track(DEFEAT_TRACK);
        const auto ambience = battle.ambience_sounds.find(DEFAULT_AMBIENCE);
        if (ambience != battle.ambience_sounds.end()) m_ambience = ambience->second;
        else Log("CLIENT WARN: Could not find ambience sound: %s\n", DEFAULT_AMBIENCE);
    }
    Audio& audio = m_engine->GetAudio();
    audio.UpdatePlaylist(m_playlist);
    audio.StartPlaylist();
    if (m_ambience) audio.StartAmbience(*m_ambience);
    // The ambience volume follows the camera's starting view size.
    audio.SetAmbience(AmbienceVolume());
}

// --- Activity slots ---------------------------------------------------------------------------------

void FieldSimClient::Update() { m_server.Step(); }

// Releases the server's sounds through the engine's audio when the activity is left.
void FieldSimClient::OnExit() { m_server.ReleaseSounds(m_engine->GetAudio()); }

// --- Step hooks -------------------------------------------------------------------------------------

void FieldSimClient::CheckBattleEnd(const ecs::registry& reg) {
    // Once an outcome is decided it is kept, and later steps return here at once.
    if (m_battle_over) return;
    const std::optional<BattleOutcome> outcome = DecideBattleEnd(reg);
    if (!outcome) return;
    m_battle_over = true;
    m_victory = *outcome == BattleOutcome::VICTORY;
    // Pausing stops the simulation from stepping further once the battle is decided.
    m_server.SetFlags(SIM_PAUSED);
}

void FieldSimClient::SampleServerStats(const ecs::registry&) { m_stats.Add(m_server.GetStats()); }

void FieldSimClient::UpdateDivisionDeck(const ecs::registry& reg) { RefreshDeckCards(m_deck, reg); }

void FieldSimClient::UpdateSelectedDivisions(const ecs::registry& reg) {
    CopySelectedDivisions(m_selected_divs, m_selected_div_ids, reg);
    // The version rises on every step, even when the copied selection is unchanged.
    ++m_selected_divs_version;
}

void FieldSimClient::UpdateSelectedAgents(const ecs::registry& reg) {
    CollectSelectedPositions(m_selected_positions, m_select_agents, m_selected_agents, m_selected_divs, reg);
}

void FieldSimClient::UpdateDivisionMarkers(const ecs::registry& reg) { BuildDivisionMarkers(m_markers, reg); }

void FieldSimClient::ForwardSoundCommands(const ecs::registry&) {
    // Commands are copied, passed to the audio and then cleared on the server, so each is
    // processed once.
    const std::vector<SoundCommand> commands = m_server.GetSoundCommands();
    m_engine->GetAudio().ProcessSoundCommands(commands);
    m_server.ClearSoundCommands();
}

float FieldSimClient::AmbienceVolume() const { return AmbienceVolumeForView(m_camera.GetViewSize()); }

// Both overloads share AmbienceVolumeForView; this one lets a caller ask about a view size other
// than the camera's current one.
float FieldSimClient::AmbienceVolume(glm::vec2 view_size) { return AmbienceVolumeForView(view_size); }
