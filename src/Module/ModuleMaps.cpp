// The "Maps/Procedural" directory: the settings of generated battle maps, one MapProceduralBuilder each.
// Every value is checked against the builder's bounds before any setter sees it: the setters assert,
// and a modder's typo must not end the program.
#include <algorithm>

#include "Module/DirectoryWalk.h"
#include "Module/Module.h"
#include "Module/ModuleFieldSpecs.h"
#include "Module/RecordReader.h"

using nlohmann::json;

namespace {

// More octaves add nothing visible on a map's scale and cost a noise pass each for every tile.
constexpr i32 MAX_MAP_OCTAVES = std::min(16, MapProceduralBuilder::MAX_PERLIN_OCTAVES);

struct Tileset {
    const char* name;
    void (MapProceduralBuilder::*set)(std::shared_ptr<SpriteSheet>&&);
};

constexpr Tileset TILESETS[] = {
    {"tiles", &MapProceduralBuilder::SetTilesSheet},
    {"tile_decorations", &MapProceduralBuilder::SetTileDecorationsSheet},
    {"object_decorations", &MapProceduralBuilder::SetObjectDecorationsSheet},
    {"obstacles", &MapProceduralBuilder::SetObstaclesSheet},
};

}  // namespace

std::optional<std::string> Module::LoadProceduralMaps() {
    using Builder = MapProceduralBuilder;
    return WalkRecordDirectory(
        "Maps/Procedural", "Procedural Map", ProceduralMapFieldSpecs(),
        [this](const std::string& key, const json& doc) -> std::optional<std::string> {
            RecordReader read(doc);
            const glm::vec2 origin{read.Float("/origin/x"), read.Float("/origin/y")};
            const i32 width = read.Int("/width", Builder::MIN_WIDTH, Builder::MAX_WIDTH);
            const i32 height = read.Int("/height", Builder::MIN_HEIGHT, Builder::MAX_HEIGHT);
            const i32 tile_cnt =
                read.Int("/decoration_tile_cnt", Builder::MIN_DECORATION_CNT, Builder::MAX_DECORATION_CNT);
            const i32 object_cnt =
                read.Int("/decoration_object_cnt", Builder::MIN_DECORATION_CNT, Builder::MAX_DECORATION_CNT);
            const i32 obstacle_cnt = read.Int("/obstacle_cnt", Builder::MIN_OBSTACLE_CNT, Builder::MAX_OBSTACLE_CNT);
            const i32 seed = read.Int("/perlin_noise/seed");
            const i32 octaves = read.Int("/perlin_noise/octaves", Builder::MIN_PERLIN_OCTAVES, MAX_MAP_OCTAVES);
            const float frequency = read.Float("/perlin_noise/frequency");
            if (read.Error()) return ParsingError(key, *read.Error());

            Builder builder;
            builder.SetOrigin(origin);
            builder.SetSize(width, height);
            builder.SetDecorationTileCnt(tile_cnt);
            builder.SetDecorationObjectCnt(object_cnt);
            builder.SetObstacleCnt(obstacle_cnt);
            builder.SetPerlin(seed, octaves, frequency);

            for (const Tileset& tileset : TILESETS) {
                const std::string at = std::string("/tilesets/") + tileset.name;
                if (auto error = ValidateJsonFields(doc.at(json::json_pointer(at)), TilesetFieldSpecs()))
                    return ParsingError(key, *error);
                const i32 rows = read.Int(at + "/rows", 1);
                const i32 cols = read.Int(at + "/cols", 1);
                const std::string image = read.Path(at + "/sheet");
                if (read.Error()) return ParsingError(key, *read.Error());
                // Null also when the image is cached as a plain texture (a projectile's): not a sheet.
                std::shared_ptr<SpriteSheet> sheet = m_textures.LoadSpriteSheet(image, cols, rows);
                if (!sheet) return "Could not load texture" + image;
                (builder.*tileset.set)(std::move(sheet));
            }
            m_procedural_maps[key] = builder;
            return std::nullopt;
        });
}
