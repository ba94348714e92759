/*
 * Turns orders into text for the queue view and tells which kinds need slot computations. Each
 * function visits the variant with one lambda per kind. A kind added to SimCommand therefore fails
 * to compile here until each visitor handles it.
 */
#include "Simulation/FieldSim/Server/SimCommand.h"

#include <cstdio>

namespace {

// Gathers the lambdas' call operators into one overload set, from which std::visit picks by the
// held alternative's type.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

// Writes the entity's integral value in decimal.
std::string EntityText(ecs::entity e) { return std::to_string(ecs::to_integral(e)); }

std::string PointText(glm::vec2 p)
{
    // snprintf cuts longer text rather than write past the buffer. For example, (1.5, 2) gives
    // "vec2(1.500000, 2.000000)".
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "vec2(%f, %f)", p.x, p.y);
    return buffer;
}

} // namespace

std::string SimCommandName(const SimCommand& cmd)
{
    return std::visit(Overloaded{
                          [](const SimCommandDivisionReform&) { return std::string("DivisionReform"); },
                          [](const SimCommandDivisionGoto&) { return std::string("DivisionGoto"); },
                          [](const SimCommandDivisionAttack&) { return std::string("DivisionAttack"); },
                          [](const SimCommandAgentGoTo&) { return std::string("AgentGoTo"); },
                      },
                      cmd);
}

std::string SimCommandToString(const SimCommand& cmd)
{
    return std::visit(Overloaded{
                          [](const SimCommandDivisionReform& c) {
                              return "{ id: " + EntityText(c.id) + ", formation: {" + PointText(c.formation.a) + "," +
                                     PointText(c.formation.b) + "}}";
                          },
                          [](const SimCommandDivisionGoto& c) {
                              return "{ id: " + EntityText(c.id) + ", goal: " + PointText(c.goal) + "}";
                          },
                          [](const SimCommandDivisionAttack& c) {
                              return "{ id: " + EntityText(c.id) + ", target: " + EntityText(c.target) + "}";
                          },
                          [](const SimCommandAgentGoTo& c) {
                              return "{ id: " + EntityText(c.id) + ", goal: " + PointText(c.goal) + "}";
                          },
                      },
                      cmd);
}

bool CommandUsesSlots(const SimCommand& cmd)
{
    // True only for reform and attack orders. Goto and agent-goto orders run with empty slots.
    return std::holds_alternative<SimCommandDivisionReform>(cmd) || std::holds_alternative<SimCommandDivisionAttack>(cmd);
}
