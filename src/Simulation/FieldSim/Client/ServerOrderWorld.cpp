/*
 * Answers OrderWorld from a FieldSimServer. Look-ups read the server's registry. PackDivisions
 * packs copies of the Division components. Instant re-form passes straight through to the server.
 * Each Push method wraps its order in a simulation command and hands it to the server's queue.
 */
#include "Simulation/FieldSim/Client/ServerOrderWorld.h"

#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/PackDivisions.h"
#include "Simulation/FieldSim/Server/FieldSimServer.h"

std::vector<ecs::entity> ServerOrderWorld::DivisionsInRect(const Rect& rect) { return m_server.GetDivisionsInRect(rect); }

std::vector<ecs::entity> ServerOrderWorld::AgentsInRect(const Rect& rect) { return m_server.GetAgentsInRect(rect); }

int ServerOrderWorld::DivisionTeam(ecs::entity division) {
    const Division* d = m_server.GetRegistry().try_get<Division>(division);
    return d ? d->GetTeam() : -1;
}

glm::vec2 ServerOrderWorld::AgentPosition(ecs::entity agent) {
    const component::position* p = m_server.GetRegistry().try_get<component::position>(agent);
    return p ? glm::vec2(p->x, p->y) : glm::vec2(0.0f);
}

std::vector<std::pair<ecs::entity, Segment>> ServerOrderWorld::PackDivisions(const Segment& arrow, const std::vector<ecs::entity>& divisions) {
    const ecs::registry& reg = m_server.GetRegistry();
    // Components and their ids are collected together, so the two vectors stay parallel even when
    // an entity is skipped. Packing works on these copies through a const registry reference and
    // never touches the registry.
    std::vector<Division> copies;
    std::vector<ecs::entity> ids;
    copies.reserve(divisions.size());
    ids.reserve(divisions.size());
    for (const ecs::entity e : divisions) {
        if (const Division* d = reg.try_get<Division>(e)) {
            copies.push_back(*d);
            ids.push_back(e);
        }
    }
    // The global-scope qualifier calls the free PackDivisions; an unqualified call would find this
    // member of the same name.
    return ::PackDivisions(arrow, copies, ids);
}

bool ServerOrderWorld::InstantReform(const std::vector<std::pair<ecs::entity, Segment>>& fronts) { return m_server.InstantReform(fronts); }

void ServerOrderWorld::PushReform(ecs::entity division, const Segment& front) {
    m_server.PushCommand(SimCommandDivisionReform{division, front});
}

void ServerOrderWorld::PushAttack(ecs::entity division, ecs::entity target) {
    m_server.PushCommand(SimCommandDivisionAttack{division, target});
}

void ServerOrderWorld::PushAgentGoTo(ecs::entity agent, glm::vec2 goal) { m_server.PushCommand(SimCommandAgentGoTo{agent, goal}); }
