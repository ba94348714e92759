/*
 * Moves a module's three descriptive strings between a JSON document and a ModuleInfo, under the
 * same three keys in both directions.
 */
#include "Module/ModuleInfo.h"

#include "Engine/JsonRead.h"

std::optional<std::string> ReadModuleInfo(const nlohmann::json& doc, ModuleInfo& info) {
    // Values land in this local copy and reach info only through the final move, so any failure
    // leaves info as it was.
    ModuleInfo read;
    const std::pair<const char*, std::string*> fields[] = {{"/module_name", &read.module_name},
                                                           {"/module_version", &read.module_version},
                                                           {"/game_target_version", &read.game_target_version}};
    for (const auto& [pointer, out] : fields) {
        if (!doc.contains(nlohmann::json::json_pointer(pointer))) return std::string("missing required field: ") + pointer;
        if (auto error = ReadString(doc, pointer, *out)) return error;
    }
    info = std::move(read);
    return std::nullopt;
}

void WriteModuleInfo(nlohmann::json& doc, const ModuleInfo& info) {
    doc["module_name"] = info.module_name;
    doc["module_version"] = info.module_version;
    doc["game_target_version"] = info.game_target_version;
}
