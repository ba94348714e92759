#pragma once
// The battle world: the registry with every agent, division and army of a battle, the spatial
// indices, the map, the command queue, one object per system, the debug renderers and the sound
// commands, advanced in fixed ticks of 1/30 s. The battle screen builds it, calls Init once, then Step
// every frame and Render every render pass, and otherwise talks to it through the queries below and
// step hooks. Main thread only.
//
// Sections: construction and set-up; tick; render pass; flags, stats, commands and sounds; queries.
//
// The GL renderers are created by the first Render and Step reads an injectable clock, so ticks run
// and are tested without a GL context.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Audio/SoundCommand.h"
#include "ECS/Registry.h"
#include "Engine/Rect.h"
#include "Engine/Segment.h"
#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyBuilder.h"
#include "Simulation/FieldSim/Server/KdTree.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/NavGrid.h"
#include "Simulation/FieldSim/Server/ServerStats.h"
#include "Simulation/FieldSim/Server/SimCommand.h"
#include "Simulation/FieldSim/Server/SimCommandManager.h"
#include "Simulation/FieldSim/Server/SimContext.h"
#include "Simulation/FieldSim/Server/SimFlags.h"
#include "Simulation/FieldSim/Server/SoldierBoxes.h"
#include "Simulation/FieldSim/Server/StepHook.h"
#include "Simulation/FieldSim/Server/Systems/AI.h"
#include "Simulation/FieldSim/Server/Systems/AgentRender.h"
#include "Simulation/FieldSim/Server/Systems/BattleAI.h"
#include "Simulation/FieldSim/Server/Systems/Borders.h"
#include "Simulation/FieldSim/Server/Systems/Deaths.h"
#include "Simulation/FieldSim/Server/Systems/DivisionSounds.h"
#include "Simulation/FieldSim/Server/Systems/Divisions.h"
#include "Simulation/FieldSim/Server/Systems/Health.h"
#include "Simulation/FieldSim/Server/Systems/Physics.h"
#include "Simulation/FieldSim/Server/Systems/Projectiles.h"
#include "Simulation/FieldSim/Server/Systems/StaticObstacleAvoidance.h"

class Audio;
class Camera;
class MapProceduralBuilder;
class Module;

class FieldSimServer {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Receives the name of every system just before its step runs ("AI", "StaticObstacleAvoidance",
    // "Physics", "Projectiles", "Health", "Borders", "Divisions", "DivisionStatistics", "BattleAI",
    // "Deaths", "DivisionSounds"), for tools and tests that follow the tick.
    using SystemTrace = std::function<void(std::string_view)>;

    static constexpr float TICK_S = 1.0f / 30.0f;  // 0.033333335
    static constexpr float TICK_MS = 33.333332f;
    static constexpr u64 COMMAND_DELAY = 15;
    static constexpr u64 TREE_SIZE = 1000000;

    // --- Construction and set-up ------------------------------------------------------------------

    // The module is lent for the server's lifetime. The clock (steady_clock::now when empty) is read by
    // Step; the first tick is due one tick length after construction.
    explicit FieldSimServer(const Module& module, Clock clock = {});
    // Does not release the sound ids Init started (ReleaseSounds does).
    ~FieldSimServer();
    FieldSimServer(const FieldSimServer&) = delete;
    FieldSimServer& operator=(const FieldSimServer&) = delete;

    // Builds the map, sizes the grid to the map's width and height, builds army i (team i) centred in
    // deployment zone i, and starts every division's march and combat sounds.
    void Init(std::vector<ArmyBuilder> armies, const MapProceduralBuilder& map_builder, Audio& audio);

    // --- Tick -------------------------------------------------------------------------------------

    // Runs at most one tick: none while paused (unless SIM_STEP_ONCE), none until a tick length has
    // passed since the last one (unless SIM_FAST_FORWARD). A late call runs one tick, not several.
    void Step();

    // The context of the tick about to run: tick = the counter, dt = 1/30.
    SimContext MakeContext();
    u64 GetTick() const { return m_tick; }

    void SetSystemTrace(SystemTrace trace) { m_system_trace = std::move(trace); }

    // --- Render pass ------------------------------------------------------------------------------

    // Draws the debug layers the flags select, then flushes quads, lines and batched sprites.
    void Render(const Camera& camera);

    // --- Flags, stats, commands and sounds --------------------------------------------------------

    bool TestFlags(u64 mask) const { return (m_flags & mask) != 0; }
    void SetFlags(u64 mask) { m_flags |= mask; }
    void ClearFlags(u64 mask) { m_flags &= ~mask; }

    ServerStats GetStats() const;

    void PushCommand(const SimCommand& cmd) { m_cmds.Push(cmd); }
    std::vector<SimCommandEntry> GetCommandQueue() const { return m_cmds.Snapshot(); }

    std::vector<SoundCommand> GetSoundCommands() const { return m_sound_cmds; }
    void ClearSoundCommands() { m_sound_cmds.clear(); }
    // Frees every sound Init started, in the order started, and forgets them: a second call frees nothing.
    void ReleaseSounds(Audio& audio);

    void AddStepHook(StepHook hook) { m_step_hooks.push_back(std::move(hook)); }

    // --- Queries ----------------------------------------------------------------------------------

    // One zone per army entity in the registry, over the map's size.
    std::vector<Rect> GetDeploymentZones() const;
    // Living agents whose position lies in the rectangle (edges included), in registry view order.
    std::vector<ecs::entity> GetAgentsInRect(const Rect& rect) const;
    // The divisions of those agents, each once, in no fixed order. An agent without a team is logged
    // ("SERVER ERROR: Found agent without team!") and skipped.
    std::vector<ecs::entity> GetDivisionsInRect(const Rect& rect) const;
    // The divisions of a team, the last created first.
    std::vector<ecs::entity> GetTeamDivisions(i32 team) const;
    // Deploys every division of the list on its segment at once, or none of them (false) when any
    // fitted formation would leave its team's zone. True for an empty list.
    bool InstantReform(const std::vector<std::pair<ecs::entity, Segment>>& reforms);
    std::optional<std::string> GetDivisionBuilderID(ecs::entity division) const;

    // The battle screen reads the registry directly between ticks; tools and tests also set it up.
    const ecs::registry& GetRegistry() const { return m_registry; }
    ecs::registry& GetRegistry() { return m_registry; }
    const FieldMap& GetMap() const { return m_map; }
    const NavGrid& GetNavGrid() const { return m_nav_grid; }
    KdTree& GetAgentsTree() { return m_agents_tree; }
    const KdTree& GetDivisionsTree() const { return m_divisions_tree; }

private:
    struct Renderers;

    void RunSystems(SimContext& ctx);
    template <class Step>
    void RunSystem(std::string_view name, Step&& step)
    {
        if (m_system_trace) m_system_trace(name);
        step();
    }
    // Builds the agents tree from the points the last tick left and the divisions tree from the
    // divisions' centres, the two at once.
    void BuildTrees();
    Renderers& GetRenderers();

    const Module& m_module;

    // Tick timer.
    Clock m_clock;
    std::chrono::steady_clock::time_point m_last_tick;

    // Stage timings, milliseconds.
    float m_step_ms = 0.0f;
    float m_delay_ms = 0.0f;
    float m_render_ms = 0.0f;
    float m_kdtree_agents_ms = 0.0f;
    float m_kdtree_divs_ms = 0.0f;
    float m_execute_cmds_ms = 0.0f;
    float m_hooks_ms = 0.0f;

    SimCommandManager m_cmds{COMMAND_DELAY};
    u64 m_tick = 0;
    ecs::registry m_registry;
    KdTree m_agents_tree{TREE_SIZE};     // points collected by the health system, built at the tick's start
    KdTree m_divisions_tree{TREE_SIZE};  // filled and built by the tick
    SoldierBoxes m_soldier_boxes;        // around the agents tree's soldiers, for the army AIs' looks
    NavGrid m_nav_grid{glm::ivec2(0, 0), 128};
    FieldMap m_map;
    std::vector<ecs::entity> m_dead_agents;

    systems::Physics m_physics;
    systems::AI m_ai;
    systems::Borders m_borders;
    systems::StaticObstacleAvoidance m_obstacle_avoidance;
    systems::AgentRender m_agent_render;
    systems::Projectiles m_projectiles;
    systems::Health m_health;
    systems::Divisions m_divisions;
    systems::BattleAI m_battle_ai;
    systems::Deaths m_deaths;
    systems::DivisionSounds m_division_sounds;

    std::unique_ptr<Renderers> m_renderers; // created by the first Render

    u64 m_flags = SIM_FLAGS_INITIAL;
    std::vector<StepHook> m_step_hooks;
    std::vector<SoundCommand> m_sound_cmds;
    std::vector<u32> m_started_sounds;
    SystemTrace m_system_trace;
};
