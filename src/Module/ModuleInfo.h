#pragma once
// The module's own description, read from "module_info.json".
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

struct ModuleInfo {
    std::string module_name;
    std::string module_version;
    std::string game_target_version;
};

// Reads "module_name", "module_version" and "game_target_version" (strings; other keys are ignored).
// `info` is written only when all three are there. Errors: "missing required field: /<key>" or
// "/<key>: expected a string".
std::optional<std::string> ReadModuleInfo(const nlohmann::json& doc, ModuleInfo& info);

// The counterpart of ReadModuleInfo: the three keys into a JSON object.
void WriteModuleInfo(nlohmann::json& doc, const ModuleInfo& info);
