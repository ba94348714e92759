/*
 * Runs one field battle. Init builds the map, the navigation grid and the armies, and queues the
 * looping sounds of each voiced division. Step advances at most one fixed tick per call, when the
 * clock or the flags allow. Each tick rebuilds the spatial trees, then executes queued commands,
 * runs the systems and calls the step hooks, in that order. Render queues layers by flag and
 * flushes the batched renderers. Stage timings land in members that GetStats reports. The query
 * methods read the registry, and InstantReform redeploys divisions only if every fitted formation
 * stays inside its team's zone.
 */
#include "Simulation/FieldSim/Server/FieldSimServer.h"

#include <algorithm>
#include <unordered_set>

#include "Audio/Audio.h"
#include "Engine/Camera.h"
#include "Engine/Log.h"
#include "Engine/Parallel.h"
#include "Engine/ScopedTimer.h"
#include "Module/Module.h"
#include "Renderer/ArrowRenderer.h"
#include "Renderer/CircleRenderer.h"
#include "Renderer/LineRenderer.h"
#include "Renderer/QuadRenderer.h"
#include "Renderer/SpriteBatchRenderer.h"
#include "Renderer/SpriteRenderer.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/DeploymentZones.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionBuilderID.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionSounds.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"
#include "Simulation/FieldSim/Server/SimulationStorages.h"

// Created on first use by GetRenderers, so the shaders load only when something is rendered. The
// quad renderer gets the white texture's id.
struct FieldSimServer::Renderers {
    explicit Renderers(u32 white_texture)
        : quads("shaders/QuadVertex.glsl", "shaders/QuadFragment.glsl", white_texture),
          lines("shaders/line_vertex.glsl", "shaders/line_fragment.glsl"),
          sprite_batch("shaders/SpriteVertex.glsl", "shaders/SpriteFragment.glsl", 0),
          sprites("shaders/v2/SpriteVertex.glsl", "shaders/v2/SpriteFragment.glsl"),
          circles("shaders/v2/CircleVertex.glsl", "shaders/v2/CircleFragment.glsl"),
          arrows("shaders/v2/ArrowVertex.glsl", "shaders/v2/ArrowFragment.glsl")
    {
    }
    QuadRenderer quads;
    LineRenderer lines;
    SpriteBatchRenderer sprite_batch;
    SpriteRenderer sprites;
    CircleRenderer circles;
    ArrowRenderer arrows;
};

namespace {

// Milliseconds between two clock readings, whole microseconds only.
float ElapsedMs(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    // Integer division drops the sub-microsecond remainder before converting: 1,234,567 ns becomes
    // 1234 µs, then 1.234 ms.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
    return static_cast<float>(ns / 1000) / 1000.0f;
}

} // namespace

// --- Construction and set-up ----------------------------------------------------------------------

FieldSimServer::FieldSimServer(const Module& module, Clock clock)
    : m_module(module), m_clock(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now)),
      m_last_tick(m_clock())
{
    ReserveSimulationStorages(m_registry);
}

FieldSimServer::~FieldSimServer() = default;

void FieldSimServer::Init(std::vector<ArmyBuilder> armies, const MapProceduralBuilder& map_builder, Audio& audio)
{
    // The map is built first because its size sets both the grid and the deployment zones.
    m_map = map_builder.Build();
    const MapSize size = m_map.GetSize();
    // Negative sizes are clamped to zero before the unsigned cast, so a bad size gives an empty
    // grid rather than a huge one.
    const u32 width = static_cast<u32>(std::max(0, size.width));
    const u32 height = static_cast<u32>(std::max(0, size.height));
    // The grid covers the whole field, so that the borders bound y by the height on a field that is
    // not square.
    m_nav_grid = NavGrid(glm::ivec2(0, 0), width, height);

    // Every division's two loops take two of the mixing engine's few thousand sources: in a battle
    // too big for all, the first divisions built (the player's army first) get them, the rest are silent.
    u64 divisions = 0;
    for (const ArmyBuilder& army : armies) divisions += army.CountDivisions(m_module);
    // voiced_left is the number of divisions that can get sound. Each army, in order, takes
    // min(remaining, its own count); for example, 5 voiced with armies of 3 and 4 divisions gives
    // 3, then 2.
    u64 voiced_left = systems::DivisionsWithSounds(divisions, audio.GetFreeSources());
    if (voiced_left < divisions) {
        Log("SERVER WARN: Sound sources for %llu of %llu divisions: the player's army is served first, then "
            "army by army; the other divisions are silent\n",
            static_cast<unsigned long long>(voiced_left), static_cast<unsigned long long>(divisions));
    }

    // There is one zone per army. Army i gets zone i and team i, which InstantReform relies on
    // when it looks up zones by team.
    const std::vector<Rect> zones =
        MakeDeploymentZones(static_cast<u32>(armies.size()), static_cast<float>(size.width), static_cast<float>(size.height));
    for (std::size_t i = 0; i < armies.size(); ++i) {
        ArmyBuilder& army = armies[i];
        // The army's front width follows from its soldier count and decides where it starts in its
        // zone.
        const float front = Army::FrontWidthFor(army.CountSoldiers(m_module));
        army.SetPosition(ArmyStartPosition(zones[i], front));
        army.SetTeam(static_cast<i32>(i));
        const u64 voiced = std::min(voiced_left, army.CountDivisions(m_module));
        army.Build(m_registry, m_module, audio, voiced);
        voiced_left -= voiced;
    }

    // Only divisions that were given DivisionSounds get commands. Each loop gets PLAY, then
    // SET_POSITION at the division's centre of mass with z = 0. The ids are kept so that
    // ReleaseSounds can free them.
    for (ecs::entity e : m_registry.view<Division, DivisionSounds>()) {
        const glm::vec2 centre = m_registry.get<Division>(e).GetCenterOfMass();
        const DivisionSounds& sounds = m_registry.get<DivisionSounds>(e);
        m_sound_cmds.push_back({SoundCommand::PLAY, sounds.m_march_sound, {0.0f, 0.0f, 0.0f}});
        m_sound_cmds.push_back({SoundCommand::SET_POSITION, sounds.m_march_sound, {centre.x, centre.y, 0.0f}});
        m_sound_cmds.push_back({SoundCommand::PLAY, sounds.m_combat_sound, {0.0f, 0.0f, 0.0f}});
        m_sound_cmds.push_back({SoundCommand::SET_POSITION, sounds.m_combat_sound, {centre.x, centre.y, 0.0f}});
        m_started_sounds.push_back(sounds.m_march_sound);
        m_started_sounds.push_back(sounds.m_combat_sound);
    }
}

// --- Tick -----------------------------------------------------------------------------------------

SimContext FieldSimServer::MakeContext()
{
    // A fresh context is made per call, carrying the shared containers, the current tick and the
    // fixed tick length TICK_S.
    return SimContext{m_module,         m_registry,       m_cmds,          m_map,      m_sound_cmds, m_dead_agents,
                      m_agents_tree,    m_divisions_tree, m_soldier_boxes, m_nav_grid, m_tick,       TICK_S};
}

void FieldSimServer::Step()
{
    // While paused, only a pending single step gets through; its flag is cleared once the tick
    // runs.
    if (TestFlags(SIM_PAUSED) && !TestFlags(SIM_STEP_ONCE)) return;
    // Fast forward skips the wait, so a tick runs on every call.
    if (ElapsedMs(m_last_tick, m_clock()) < TICK_MS && !TestFlags(SIM_FAST_FORWARD)) return;

    ScopedTimer step_timer(&m_step_ms);
    ClearFlags(SIM_STEP_ONCE);
    const auto now = m_clock();
    // This is how late the tick started. If TICK_MS were 16 and 20 ms had passed, the delay would
    // be 4. In fast forward it can be negative.
    m_delay_ms = ElapsedMs(m_last_tick, now) - TICK_MS;
    m_last_tick = now;

    SimContext ctx = MakeContext();
    // Division centres are gathered into the trees before commands and systems move anything this
    // tick.
    BuildTrees();
    {
        ScopedTimer timer(&m_execute_cmds_ms);
        m_cmds.Execute(ctx);
    }
    RunSystems(ctx);
    // m_tick counts completed ticks, which is why GetStats reports m_tick - 1 as the last one.
    ++m_tick;
    {
        ScopedTimer timer(&m_hooks_ms);
        // Hooks run after the counter moves on, and they see the registry as the systems left it.
        for (const StepHook& hook : m_step_hooks) hook(m_registry);
    }
}

void FieldSimServer::BuildTrees()
{
    // The registry is read here, on the calling thread; the builds only touch their own trees.
    for (ecs::entity e : m_registry.view<Division>()) {
        const Division& division = m_registry.get<Division>(e);
        // Dead divisions are left out of the division tree.
        if (division.IsDead()) continue;
        const glm::vec2 centre = division.GetCenterOfMass();
        m_divisions_tree.m_points.push_back({centre.x, centre.y, ecs::to_integral(e)});
    }
    // The divisions' small tree is mostly the cost of starting its tasks: built beside the agents'
    // large one, that cost stays off the tick's critical path.
    parallel::TaskGroup divisions;
    divisions.Run([this] {
        ScopedTimer timer(&m_kdtree_divs_ms);
        m_divisions_tree.Build(m_divisions_tree.m_points.data(), m_divisions_tree.m_points.size());
    });
    // If the agents' build throws, the divisions' task is waited for before rethrowing, so that it
    // never outlives this call while still writing this server's members.
    try {
        ScopedTimer timer(&m_kdtree_agents_ms);
        m_agents_tree.Build(m_agents_tree.m_points.data(), m_agents_tree.m_points.size());
    } catch (...) {
        divisions.Wait();
        throw;
    }
    divisions.Wait();
}

void FieldSimServer::RunSystems(SimContext& ctx)
{
    // Outside deployment, ten systems run each tick in this fixed order.
    if (!TestFlags(SIM_DEPLOYMENT)) {
        RunSystem("AI", [&] { m_ai.step(ctx); });
        RunSystem("StaticObstacleAvoidance", [&] { m_obstacle_avoidance.step(ctx); });
        RunSystem("Physics", [&] { m_physics.step(ctx); });
        RunSystem("Projectiles", [&] { m_projectiles.step(ctx); });
        RunSystem("Health", [&] { m_health.step(ctx); });
        RunSystem("Borders", [&] { m_borders.step(ctx); });
        RunSystem("Divisions", [&] { m_divisions.step(ctx); });
        RunSystem("BattleAI", [&] { m_battle_ai.step(ctx); });
        RunSystem("Deaths", [&] { m_deaths.step(ctx); });
        RunSystem("DivisionSounds", [&] { m_division_sounds.step(ctx); });
        return;
    }
    // During deployment, obstacle avoidance, projectiles, battle AI and deaths do not run, and
    // divisions run only step_serial.
    RunSystem("AI", [&] { m_ai.step(ctx); });
    RunSystem("Physics", [&] { m_physics.step(ctx); });
    RunSystem("Health", [&] { m_health.step(ctx); });
    RunSystem("Borders", [&] { m_borders.step(ctx); });
    RunSystem("DivisionStatistics", [&] { m_divisions.step_serial(ctx); });
    RunSystem("DivisionSounds", [&] { m_division_sounds.step(ctx); });
    // Shots taken during deployment never fly.
    for (ecs::entity e : m_registry.view<component::ProjectileBuffer>())
        m_registry.get<component::ProjectileBuffer>(e).projectiles.clear();
}

// --- Render pass ----------------------------------------------------------------------------------

FieldSimServer::Renderers& FieldSimServer::GetRenderers()
{
    // Built on the first call and reused afterwards.
    if (!m_renderers) m_renderers = std::make_unique<Renderers>(m_module.GetTextureID("res/textures/white.png"));
    return *m_renderers;
}

void FieldSimServer::Render(const Camera& camera)
{
    ScopedTimer timer(&m_render_ms);
    Renderers& r = GetRenderers();
    SimContext ctx = MakeContext();

    // A flat map lies behind everything: drawn first, it covers the field without a depth test.
    const bool map_first = TestFlags(DRAW_MAP) && m_map.IsFlatFor(camera);
    if (map_first) m_map.DrawFirst(m_module, camera, r.sprites);
    if (TestFlags(DRAW_GRID)) m_nav_grid.DrawDebug(r.lines, r.quads);
    if (TestFlags(DRAW_SPRITES)) m_agent_render.Draw(ctx, r.sprites, camera);
    if (TestFlags(DRAW_HITBOX)) m_physics.DrawHitboxes(m_registry, r.circles, camera);
    if (TestFlags(DRAW_KDTREE_AGENTS)) m_agents_tree.DrawDebug(r.lines);
    if (TestFlags(DRAW_KDTREE_DIVISIONS)) m_divisions_tree.DrawDebug(r.lines);
    if (TestFlags(DRAW_ARMY))
        for (ecs::entity e : m_registry.view<Army>()) m_registry.get<Army>(e).DebugDraw(r.lines);
    if (TestFlags(DRAW_PROJECTILES)) m_projectiles.Draw(m_module, camera, r.sprites);
    if (TestFlags(DRAW_MAP) && !map_first) m_map.Draw(m_module, camera, r.sprites);
    if (TestFlags(DRAW_FORCES)) m_physics.DrawForces(m_registry, r.lines, r.arrows, camera);
    if (TestFlags(DRAW_DIVISION_SOUNDS)) m_division_sounds.Draw(ctx, r.circles, camera);
    // Zone outlines are queued only while deploying, from zones recomputed for the current army
    // count.
    if (TestFlags(SIM_DEPLOYMENT))
        for (const Rect& zone : GetDeploymentZones())
            for (const Line& line : ZoneOutline(zone)) r.lines.AddLine(line);

    // The three batched renderers are flushed in this order, all with the camera's
    // view-projection.
    const glm::mat4 vp = camera.GetViewProjection();
    r.quads.Render(vp);
    r.lines.Render(vp);
    r.sprite_batch.Render(vp);
}

// --- Flags, stats, commands and sounds ------------------------------------------------------------

ServerStats FieldSimServer::GetStats() const
{
    // Before the first tick there are no timings to report, so the defaults come back.
    if (m_tick == 0) return {};
    ServerStats s;
    s.tick = m_tick - 1;
    s.step = m_step_ms;
    s.delay = m_delay_ms;
    s.physics = m_physics.m_step_ms;
    s.ai = m_ai.m_step_ms;
    s.borders = m_borders.m_step_ms;
    s.obstacles = m_obstacle_avoidance.m_step_ms;
    s.projectiles = m_projectiles.m_step_ms;
    s.health = m_health.m_step_ms;
    s.divisions = m_divisions.m_step_ms;
    s.battle_ai = m_battle_ai.m_step_ms;
    s.deaths = m_deaths.m_step_ms;
    s.audio = m_division_sounds.m_step_ms;
    s.kdtree_agents = m_kdtree_agents_ms;
    s.kdtree_divs = m_kdtree_divs_ms;
    s.execute_cmds = m_execute_cmds_ms;
    s.hooks = m_hooks_ms;
    s.render = m_render_ms;
    return s;
}

void FieldSimServer::ReleaseSounds(Audio& audio)
{
    // Frees every loop started in Init.
    for (u32 id : m_started_sounds) audio.FreeSound(id);
    // Freed ids may be handed out again to other sounds: never free them twice.
    m_started_sounds.clear();
}

// --- Queries --------------------------------------------------------------------------------------

std::vector<Rect> FieldSimServer::GetDeploymentZones() const
{
    const MapSize size = m_map.GetSize();
    // Zones are recomputed from the map size and the number of Army components in the registry
    // rather than stored.
    return MakeDeploymentZones(static_cast<u32>(m_registry.storage<Army>().size()), static_cast<float>(size.width),
                               static_cast<float>(size.height));
}

std::vector<ecs::entity> FieldSimServer::GetAgentsInRect(const Rect& rect) const
{
    std::vector<ecs::entity> agents;
    const auto view = m_registry.view<component::position, component::Health>();
    for (ecs::entity e : view) {
        // Dead agents are skipped, so a rectangle never selects them.
        if (view.get<const component::Health>(e).IsDead()) continue;
        const auto& p = view.get<const component::position>(e);
        if (rect.Contains({p.x, p.y})) agents.push_back(e);
    }
    return agents;
}

std::vector<ecs::entity> FieldSimServer::GetDivisionsInRect(const Rect& rect) const
{
    // seen removes duplicates, because many agents share a division; divisions come back in the
    // order of their first agent.
    std::unordered_set<ecs::entity> seen;
    std::vector<ecs::entity> divisions;
    for (ecs::entity agent : GetAgentsInRect(rect)) {
        const component::Team* team = m_registry.try_get<component::Team>(agent);
        if (!team) {
            Log("SERVER ERROR: Found agent without team!\n");
            continue;
        }
        // Agents whose team names no division are skipped without an error.
        if (ecs::is_null(team->division)) continue;
        if (seen.insert(team->division).second) divisions.push_back(team->division);
    }
    return divisions;
}

std::vector<ecs::entity> FieldSimServer::GetTeamDivisions(i32 team) const
{
    std::vector<ecs::entity> divisions;
    for (ecs::entity e : m_registry.view<Division>())
        if (m_registry.get<Division>(e).GetTeam() == team) divisions.push_back(e);
    return divisions;
}

bool FieldSimServer::InstantReform(const std::vector<std::pair<ecs::entity, Segment>>& reforms)
{
    // The first pass checks every reform and the second deploys them, so either all divisions
    // deploy or none do.
    const std::vector<Rect> zones = GetDeploymentZones();
    for (const auto& [division, segment] : reforms) {
        const Division& d = m_registry.get<Division>(division);
        // at() throws when the team has no zone, including a negative team, which wraps to a huge
        // index.
        const Rect& zone = zones.at(static_cast<std::size_t>(d.GetTeam()));
        // The check runs on a copy, so a rejected reform leaves the division unchanged.
        Formation fitted = d.GetFormation();
        fitted.FitToSegment(segment);
        for (const glm::vec2& corner : fitted.GetCorners())
            if (!zone.Contains(corner)) return false;
    }
    for (const auto& [division, segment] : reforms) m_registry.get<Division>(division).Deploy(m_registry, segment);
    return true;
}

std::optional<std::string> FieldSimServer::GetDivisionBuilderID(ecs::entity division) const
{
    // Divisions built without a builder id return nullopt.
    if (const DivisionBuilderID* id = m_registry.try_get<DivisionBuilderID>(division)) return id->m_id;
    return std::nullopt;
}
