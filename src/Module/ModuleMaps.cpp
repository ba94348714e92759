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
// Nothing places anything by the origin; a value beyond this is brought back to it, with a warning.
constexpr float MAX_MAP_ORIGIN = 1000000.0f;

// An integer of the document within [lo, hi], where hi may be a bound of the map's work rather than of
// the value alone: `why` then says what the bound is.
i32 ReadBounded(RecordReader& read, const std::string& pointer, i32 lo, i32 hi, i32 own_hi, const std::string& why) {
    if (hi == own_hi) return read.Int(pointer, lo, hi);
    const i32 value = read.Int(pointer);
    if (!read.Error() && (value < lo || value > hi))
        read.Fail(pointer + ": must be between " + std::to_string(lo) + " and " + std::to_string(hi) + ", " + why);
    return value;
}

// The origin coordinate, clamped into ±MAX_MAP_ORIGIN with a warning.
float ReadOrigin(RecordReader& read, const std::string& pointer) {
    const float value = read.Float(pointer);
    const float kept = std::clamp(value, -MAX_MAP_ORIGIN, MAX_MAP_ORIGIN);
    if (kept != value)
        read.Warn(pointer + ": " + BoundText(value) + " is beyond " + BoundText(MAX_MAP_ORIGIN) + ", kept as " +
                  BoundText(kept));
    return kept;
}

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
            const glm::vec2 origin{ReadOrigin(read, "/origin/x"), ReadOrigin(read, "/origin/y")};
            const i32 width = read.Int("/width", Builder::MIN_WIDTH, Builder::MAX_WIDTH);
            const i32 height = read.Int("/height", Builder::MIN_HEIGHT, Builder::MAX_HEIGHT);
            const i32 tile_cnt =
                read.Int("/decoration_tile_cnt", Builder::MIN_DECORATION_CNT, Builder::MAX_DECORATION_CNT);
            const i32 object_cnt =
                read.Int("/decoration_object_cnt", Builder::MIN_DECORATION_CNT, Builder::MAX_DECORATION_CNT);
            // The bounds of the work follow from the size (which must be valid to speak of them).
            const bool sized = !read.Error();
            const std::string map_size = std::to_string(width) + " x " + std::to_string(height);
            const i32 obstacle_cnt =
                ReadBounded(read, "/obstacle_cnt", Builder::MIN_OBSTACLE_CNT,
                            sized ? Builder::MaxObstacleCnt(width, height) : Builder::MAX_OBSTACLE_CNT,
                            Builder::MAX_OBSTACLE_CNT, "one per tile of the " + map_size + " map");
            const i32 seed = read.Int("/perlin_noise/seed");
            const i32 octaves =
                ReadBounded(read, "/perlin_noise/octaves", Builder::MIN_PERLIN_OCTAVES,
                            sized ? std::min(MAX_MAP_OCTAVES, Builder::MaxOctaves(width, height)) : MAX_MAP_OCTAVES,
                            MAX_MAP_OCTAVES,
                            "as octaves x width x height may be at most " + std::to_string(Builder::MAX_NOISE_WORK));
            const float frequency = read.Float("/perlin_noise/frequency");
            if (read.Error()) return ParsingError(key, *read.Error());
            read.LogWarnings(key);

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
                if (auto error = CheckGridFrames(cols, rows, at)) return ParsingError(key, *error);
                // Null also when the image is cached as a plain texture (a projectile's): not a sheet.
                const bool cached = m_textures.GetTextures().count(image) != 0;
                std::shared_ptr<SpriteSheet> sheet = m_textures.LoadSpriteSheet(image, cols, rows);
                if (!sheet) return "Could not load texture" + image;
                // A cached sheet keeps the grid of its first load, which was checked then.
                if (!cached)
                    if (auto error = CheckGridFitsImage(cols, rows, sheet->GetWidth(), sheet->GetHeight(), at)) {
                        m_textures.Erase(image);
                        return ParsingError(key, *error);
                    }
                (builder.*tileset.set)(std::move(sheet));
            }
            m_procedural_maps[key] = builder;
            return std::nullopt;
        });
}
