// The unit directories: agents ("Agents") and divisions ("Divisions"), read after the weapons, sprite
// sheets and sounds they name.
#include "Module/DirectoryWalk.h"
#include "Module/Module.h"
#include "Module/ModuleFieldSpecs.h"
#include "Module/RecordReader.h"

using nlohmann::json;

std::optional<std::string> Module::LoadAgents() {
    return WalkRecordDirectory("Agents", "Agent", AgentFieldSpecs(),
                               [](const std::string&, const json&) -> std::optional<std::string> {
                                   return std::nullopt;
                               });
}

std::optional<std::string> Module::LoadDivisions() {
    return WalkRecordDirectory("Divisions", "division", DivisionFieldSpecs(),
                               [](const std::string&, const json&) -> std::optional<std::string> {
                                   return std::nullopt;
                               });
}
