/*
 * Checks and stores the settings of a generated map, then builds a FieldMap from them. Each Check*
 * function returns the text of the assert its matching setter would fire, or null, so a loader can
 * reject a value before any setter sees it. Build runs the generators in a fixed order. Tiles come
 * from OctaveNoise for each tile. Decoration tiles, decoration objects and obstacles come from
 * Scatter, which draws from the calling thread's random generators, so the call order decides
 * which random numbers each list gets. Obstacles are then thinned with a kd-tree radius query.
 */
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "Engine/Assert.h"
#include "Engine/Log.h"
#include "Engine/MathKit.h"
#include "Engine/Noise.h"
#include "Engine/ThreadRand.h"
#include "Renderer/SpriteSheet.h"
#include "Simulation/FieldSim/Server/KdTree.h"

// --- Setters ----------------------------------------------------------------------------------------

const char* MapProceduralBuilder::CheckSheet(const std::shared_ptr<SpriteSheet>& sheet)
{
    if (!sheet) return "got null sheet";
    // A sheet that is present but has no frames is rejected as well, even though Scatter and
    // TileVariant would fall back to variant 0 for it.
    if (VariantCount(sheet.get()) == 0) return "sheet has no frames";
    return nullptr;
}

const char* MapProceduralBuilder::CheckSize(i32 width, i32 height)
{
    if (width < MIN_WIDTH) return "width < MIN_WIDTH";
    if (width > MAX_WIDTH) return "width > MAX_WIDTH";
    if (height < MIN_HEIGHT) return "height < MIN_HEIGHT";
    if (height > MAX_HEIGHT) return "height > MAX_HEIGHT";
    return nullptr;
}

const char* MapProceduralBuilder::CheckDecorationCnt(i32 cnt)
{
    if (cnt < MIN_DECORATION_CNT) return "cnt < MIN_DECORATION_CNT";
    if (cnt > MAX_DECORATION_CNT) return "cnt > MAX_DECORATION_CNT";
    return nullptr;
}

const char* MapProceduralBuilder::CheckObstacleCnt(i32 cnt)
{
    if (cnt < MIN_OBSTACLE_CNT) return "cnt < MIN_OBSTACLE_CNT";
    if (cnt > MAX_OBSTACLE_CNT) return "cnt > MAX_OBSTACLE_CNT";
    return nullptr;
}

const char* MapProceduralBuilder::CheckPerlinOctaves(i32 octaves)
{
    if (octaves < MIN_PERLIN_OCTAVES) return "octaves < MIN_PERLIN_OCTAVES";
    if (octaves > MAX_PERLIN_OCTAVES) return "octaves > MAX_PERLIN_OCTAVES";
    return nullptr;
}

i32 MapProceduralBuilder::MaxOctaves(i32 width, i32 height)
{
    // The floor of 1 keeps the division below from dividing by zero. Example: 64 × 64 = 4096 tiles
    // gives 16777216 / 4096 = 4096, clamped to 32; a 4096 × 4096 map gives 1.
    const i64 tiles = std::max<i64>(1, i64{width} * height);
    return static_cast<i32>(std::clamp<i64>(MAX_NOISE_WORK / tiles, MIN_PERLIN_OCTAVES, MAX_PERLIN_OCTAVES));
}

i32 MapProceduralBuilder::MaxObstacleCnt(i32 width, i32 height)
{
    // A negative product floors at 0, and then one obstacle per tile is allowed: a 10 × 10 map
    // gets 100, clamped into the obstacle bounds.
    const i64 tiles = std::max<i64>(0, i64{width} * height);
    return static_cast<i32>(std::clamp<i64>(tiles * MAX_OBSTACLES_PER_TILE, MIN_OBSTACLE_CNT, MAX_OBSTACLE_CNT));
}

void MapProceduralBuilder::SetTilesSheet(std::shared_ptr<SpriteSheet>&& sheet)
{
    QM_ASSERT(sheet != nullptr && "got null sheet");
    m_tiles_sheet = std::move(sheet);
}

void MapProceduralBuilder::SetTileDecorationsSheet(std::shared_ptr<SpriteSheet>&& sheet)
{
    QM_ASSERT(sheet != nullptr && "got null sheet");
    m_tile_decorations_sheet = std::move(sheet);
}

void MapProceduralBuilder::SetObjectDecorationsSheet(std::shared_ptr<SpriteSheet>&& sheet)
{
    QM_ASSERT(sheet != nullptr && "got null sheet");
    m_object_decorations_sheet = std::move(sheet);
}

void MapProceduralBuilder::SetObstaclesSheet(std::shared_ptr<SpriteSheet>&& sheet)
{
    QM_ASSERT(sheet != nullptr && "got null sheet");
    m_obstacles_sheet = std::move(sheet);
}

void MapProceduralBuilder::SetOrigin(glm::vec2 origin) { m_origin = origin; }

void MapProceduralBuilder::SetSize(i32 width, i32 height)
{
    QM_ASSERT(width >= MIN_WIDTH && "width < MIN_WIDTH");
    QM_ASSERT(width <= MAX_WIDTH && "width > MAX_WIDTH");
    QM_ASSERT(height >= MIN_HEIGHT && "height < MIN_HEIGHT");
    QM_ASSERT(height <= MAX_HEIGHT && "height > MAX_HEIGHT");
    m_width = width;
    m_height = height;
}

void MapProceduralBuilder::SetDecorationTileCnt(i32 cnt)
{
    QM_ASSERT(cnt >= MIN_DECORATION_CNT && "cnt < MIN_DECORATION_CNT");
    QM_ASSERT(cnt <= MAX_DECORATION_CNT && "cnt > MAX_DECORATION_CNT");
    m_decoration_tile_cnt = cnt;
}

void MapProceduralBuilder::SetDecorationObjectCnt(i32 cnt)
{
    QM_ASSERT(cnt >= MIN_DECORATION_CNT && "cnt < MIN_DECORATION_CNT");
    QM_ASSERT(cnt <= MAX_DECORATION_CNT && "cnt > MAX_DECORATION_CNT");
    m_decoration_object_cnt = cnt;
}

void MapProceduralBuilder::SetObstacleCnt(i32 cnt)
{
    QM_ASSERT(cnt >= MIN_OBSTACLE_CNT && "cnt < MIN_OBSTACLE_CNT");
    QM_ASSERT(cnt <= MAX_OBSTACLE_CNT && "cnt > MAX_OBSTACLE_CNT");
    m_obstacle_cnt = cnt;
}

// Only the octave count is bounded here; the seed and frequency are stored as given.
void MapProceduralBuilder::SetPerlin(i32 seed, i32 octaves, float frequency)
{
    QM_ASSERT(octaves >= MIN_PERLIN_OCTAVES && "octaves < MIN_PERLIN_OCTAVES");
    QM_ASSERT(octaves <= MAX_PERLIN_OCTAVES && "octaves > MAX_PERLIN_OCTAVES");
    m_seed = seed;
    m_octaves = octaves;
    m_frequency = frequency;
}

// --- Building ---------------------------------------------------------------------------------------

u32 VariantCount(const SpriteSheet* sheet)
{
    return sheet ? sheet->GetFrameCount() : 0u;
}

i32 TileVariant(float noise, u32 variants)
{
    if (variants == 0) return 0;
    constexpr u32 I32_MAX = static_cast<u32>(std::numeric_limits<i32>::max());
    // The last variant is capped at the largest i32, so the result always fits the return type.
    const u32 last = variants - 1u < I32_MAX ? variants - 1u : I32_MAX;
    const float scaled = static_cast<float>(variants) * noise;
    if (!(scaled > 0.0f)) return 0; // negative, or NaN
    // The comparison is done in float before any conversion, so a scaled value past the last
    // variant never reaches the cast. Example: with 4 variants, noise 0.6 gives 2.4 and so variant
    // 2; noise 1.0 gives 4.0, which is at least 3, so variant 3.
    if (scaled >= static_cast<float>(last)) return static_cast<i32>(last);
    return static_cast<i32>(scaled);
}

namespace {

// count objects at uniform positions in [0, width] × [0, height] (x drawn before y), each with a random
// variant of the sheet; variant 0 when the sheet has no frames.
std::vector<MapObject> Scatter(i32 count, i32 width, i32 height, const SpriteSheet* sheet)
{
    const u32 variants = VariantCount(sheet);
    std::vector<MapObject> out;
    // A negative count reserves nothing, and the loop below then runs zero times.
    out.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (i32 i = 0; i < count; ++i) {
        MapObject o;
        o.position.x = RandomFloat(0.0f, static_cast<float>(width));
        o.position.y = RandomFloat(0.0f, static_cast<float>(height));
        // Each object draws x, then y, then its variant, so every object uses RandomFloat twice
        // and ThreadRand once, in that order.
        const u32 r = static_cast<u32>(ThreadRand());
        o.variant = variants == 0 ? 0u : r % variants;
        out.push_back(o);
    }
    return out;
}

} // namespace

std::vector<i32> MapProceduralBuilder::GenerateTiles() const
{
    const u32 variants = VariantCount(m_tiles_sheet.get());
    std::vector<i32> tiles;
    // The tiles are stored row by row, so tile (x, y) sits at index y × width + x.
    tiles.reserve(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height));
    for (i32 y = 0; y < m_height; ++y) {
        for (i32 x = 0; x < m_width; ++x) {
            // Integer tile coordinates go into the noise, so the same seed, frequency and octaves
            // give the same grid on every build.
            const float v = OctaveNoise(static_cast<float>(x), static_cast<float>(y), m_frequency, m_octaves, m_seed);
            tiles.push_back(TileVariant(v, variants));
        }
    }
    return tiles;
}

std::vector<MapObject> MapProceduralBuilder::GenerateDecorationTiles() const
{
    return Scatter(m_decoration_tile_cnt, m_width, m_height, m_tile_decorations_sheet.get());
}

std::vector<MapObject> MapProceduralBuilder::GenerateDecorationObjects() const
{
    return Scatter(m_decoration_object_cnt, m_width, m_height, m_object_decorations_sheet.get());
}

std::vector<MapObject> MapProceduralBuilder::GenerateObstacles() const
{
    return RemoveCloseObstacles(Scatter(m_obstacle_cnt, m_width, m_height, m_obstacles_sheet.get()));
}

std::vector<MapObject> MapProceduralBuilder::RemoveCloseObstacles(const std::vector<MapObject>& in)
{
    QM_ASSERT(in.size() <= static_cast<std::size_t>(MAX_OBSTACLE_CNT) && "too many obstacles for 20-bit tree ids");
    KdTree tree(in.size());
    tree.m_points.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        tree.m_points.push_back({in[i].position.x, in[i].position.y, static_cast<u32>(i)});
    // The tree is built once over every scattered obstacle. Obstacles dropped later stay in the
    // tree and are filtered out through `dropped`.
    tree.Build(tree.m_points.data(), tree.m_points.size());

    constexpr float SPACING_SQ = OBSTACLE_SPACING * OBSTACLE_SPACING;
    std::vector<bool> dropped(in.size(), false);
    std::vector<MapObject> out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const glm::vec2 p = in[i].position;
        bool drop = false;
        tree.QueryRadius(p, OBSTACLE_SPACING, [&](const KdTree::node& n) {
            const float dx = n.x - p.x;
            const float dy = n.y - p.y;
            const float d2 = dx * dx + dy * dy;
            // d2 > 0 skips the obstacle itself and any exact duplicate, and a neighbour counts
            // only while it is not yet dropped. Example: A, then B at distance 1.0. A sees B not
            // yet dropped, so A is dropped; B then sees A already dropped and stays.
            if (d2 > 0.0f && d2 < SPACING_SQ && !dropped[n.id]) drop = true;
        });
        if (drop) {
            dropped[i] = true;
        } else {
            out.push_back(in[i]);
        }
    }
    // The count logged is the number of obstacles scattered minus the number kept.
    Log("SERVER INFO: Removed %lu obstacles\n", static_cast<unsigned long>(in.size() - out.size()));
    return out;
}

FieldMap MapProceduralBuilder::Build() const
{
    // The three scattered lists must keep this order after the tiles, because each draws from the
    // same thread generators.
    std::vector<i32> tiles = GenerateTiles();
    std::vector<MapObject> decoration_tiles = GenerateDecorationTiles();
    std::vector<MapObject> decoration_objects = GenerateDecorationObjects();
    std::vector<MapObject> obstacles = GenerateObstacles();
    // The shared_ptr copies hand the sheets to the map while the builder keeps its own references.
    return FieldMap(m_origin, m_width, m_height, std::move(tiles), std::move(decoration_tiles),
                    std::move(decoration_objects), std::move(obstacles), std::shared_ptr<SpriteSheet>(m_tiles_sheet),
                    std::shared_ptr<SpriteSheet>(m_tile_decorations_sheet),
                    std::shared_ptr<SpriteSheet>(m_object_decorations_sheet),
                    std::shared_ptr<SpriteSheet>(m_obstacles_sheet));
}
