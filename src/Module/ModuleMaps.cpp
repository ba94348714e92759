// The "Maps/Procedural" directory: the settings of generated battle maps, one MapProceduralBuilder each.
#include "Module/DirectoryWalk.h"
#include "Module/Module.h"
#include "Module/ModuleFieldSpecs.h"
#include "Module/RecordReader.h"

using nlohmann::json;

std::optional<std::string> Module::LoadProceduralMaps() {
    return WalkRecordDirectory("Maps/Procedural", "Procedural Map", ProceduralMapFieldSpecs(),
                               [](const std::string&, const json&) -> std::optional<std::string> {
                                   return std::nullopt;
                               });
}
