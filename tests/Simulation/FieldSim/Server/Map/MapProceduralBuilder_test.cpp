/*
 * Tests a map builder on three fronts: tiles from seeded octave noise that repeat exactly for
 * equal settings, decorations and obstacles scattered at new random positions on each build with
 * variants kept inside their sheets, and a thinning pass that drops obstacles lying closer than
 * 1.3 to a later one and logs how many it removed. File-local helpers make a fully configured
 * builder, turn points into numbered objects, and compare positions or variants. A death test
 * pairs each setter bound with the static check that returns the same message text, so the loader
 * and the setters agree.
 */
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Log.h"
#include "Engine/Noise.h"
#include "Engine/ThreadRand.h"
#include "Renderer/SpriteSheet.h"
#include "support/UnloadedSheet.h"

namespace {

// Every test that uses this helper relies on its fixed values: origin (3, -2), seed 7, 4 octaves,
// frequency 0.04, and sheets of 4 × 2 = 8 tile frames, 3 decoration-tile frames, 2 × 2 = 4
// decoration-object frames and 5 obstacle frames.
MapProceduralBuilder Builder(i32 width, i32 height, i32 decoration_tiles, i32 decoration_objects, i32 obstacles)
{
    MapProceduralBuilder b;
    b.SetOrigin({3.0f, -2.0f});
    b.SetSize(width, height);
    b.SetDecorationTileCnt(decoration_tiles);
    b.SetDecorationObjectCnt(decoration_objects);
    b.SetObstacleCnt(obstacles);
    b.SetPerlin(7, 4, 0.04f);
    b.SetTilesSheet(UnloadedSheet(4, 2));
    b.SetTileDecorationsSheet(UnloadedSheet(3, 1));
    b.SetObjectDecorationsSheet(UnloadedSheet(2, 2));
    b.SetObstaclesSheet(UnloadedSheet(5, 1));
    return b;
}

// Each object's variant is its input index, so the variants of a result name the inputs that
// survived.
std::vector<MapObject> At(const std::vector<glm::vec2>& points)
{
    std::vector<MapObject> out;
    for (u32 i = 0; i < points.size(); ++i) out.push_back({points[i], i});
    return out;
}

std::vector<u32> Variants(const std::vector<MapObject>& objects)
{
    std::vector<u32> out;
    for (const MapObject& o : objects) out.push_back(o.variant);
    return out;
}

// The bounds are inclusive and measured from 0, not from the origin, so (3, -2) does not shift
// them; kind labels each failure.
void ExpectObjectsOnMap(const std::vector<MapObject>& objects, const MapSize& size, u32 variants, const char* kind)
{
    for (const MapObject& o : objects) {
        EXPECT_GE(o.position.x, 0.0f) << kind;
        EXPECT_LE(o.position.x, static_cast<float>(size.width)) << kind;
        EXPECT_GE(o.position.y, 0.0f) << kind;
        EXPECT_LE(o.position.y, static_cast<float>(size.height)) << kind;
        EXPECT_LT(o.variant, variants) << kind;
    }
}

// Only positions are compared, in order; variants are ignored, and lists of different lengths
// never match.
bool SamePositions(const std::vector<MapObject>& a, const std::vector<MapObject>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].position != b[i].position) return false;
    return true;
}

TEST(MapProceduralBuilder, SameSettingsGiveTheSameTilesAndNewObjects)
{
    // The builder is const and built twice, so the tiles must be a pure function of the settings,
    // while the objects must come from a random source that advances between builds.
    const MapProceduralBuilder builder = Builder(60, 40, 300, 200, 150);
    const FieldMap first = builder.Build();
    const FieldMap second = builder.Build();

    EXPECT_EQ(first.GetSize().width, 60);
    EXPECT_EQ(first.GetSize().height, 40);
    EXPECT_EQ(first.GetOrigin(), glm::vec2(3.0f, -2.0f));
    ASSERT_EQ(first.GetTiles().size(), 60u * 40u);
    EXPECT_EQ(first.GetTiles(), second.GetTiles());

    EXPECT_EQ(first.GetDecorationTiles().size(), 300u);
    EXPECT_EQ(first.GetDecorationObjects().size(), 200u);
    EXPECT_FALSE(SamePositions(first.GetDecorationTiles(), second.GetDecorationTiles()));
    EXPECT_FALSE(SamePositions(first.GetDecorationObjects(), second.GetDecorationObjects()));
    EXPECT_FALSE(SamePositions(first.GetObstacles(), second.GetObstacles()));

    // The noise spreads over the sheet rather than sticking to one frame.
    std::vector<int> seen(8, 0);
    for (i32 t : first.GetTiles()) {
        ASSERT_GE(t, 0);
        ASSERT_LT(t, 8);
        ++seen[static_cast<size_t>(t)];
    }
    // At least 3 of the 8 frames must appear across the 2400 tiles.
    EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0; }), 3);

    for (const FieldMap* map : {&first, &second}) {
        ExpectObjectsOnMap(map->GetDecorationTiles(), map->GetSize(), 3, "decoration tiles");
        ExpectObjectsOnMap(map->GetDecorationObjects(), map->GetSize(), 4, "decoration objects");
        ExpectObjectsOnMap(map->GetObstacles(), map->GetSize(), 5, "obstacles");
    }
    // Random variants use every frame of a small sheet.
    const std::vector<u32> v = Variants(first.GetDecorationTiles());
    // With 300 draws over 3 frames, each frame 0, 1 and 2 is expected at least once.
    for (u32 frame = 0; frame < 3; ++frame) EXPECT_NE(std::find(v.begin(), v.end(), frame), v.end()) << frame;
}

TEST(MapProceduralBuilder, TilesFollowTheNoiseSettings)
{
    // GenerateTiles is called directly, without a build, on a 30 × 30 map with no objects.
    MapProceduralBuilder builder = Builder(30, 30, 0, 0, 0);
    const std::vector<i32> tiles = builder.GenerateTiles();
    // Changing only the seed from 7 to 8 must change the tiles, and setting 7 again must restore
    // them exactly, so no state carries over between calls.
    builder.SetPerlin(8, 4, 0.04f);
    EXPECT_NE(builder.GenerateTiles(), tiles);
    builder.SetPerlin(7, 4, 0.04f);
    EXPECT_EQ(builder.GenerateTiles(), tiles);

    // Row by row: tile (x, y) at x + y × width holds the noise at (x, y), on a map wider than high.
    MapProceduralBuilder wide = Builder(23, 9, 0, 0, 0);
    // SetPerlin takes seed, octaves and frequency, while OctaveNoise below takes frequency,
    // octaves and seed, so 5, 3, 0.21 here matches 0.21, 3, 5 there.
    wide.SetPerlin(5, 3, 0.21f);
    const std::vector<i32> layout = wide.GenerateTiles();
    ASSERT_EQ(layout.size(), 23u * 9u);
    for (i32 y = 0; y < 9; ++y)
        for (i32 x = 0; x < 23; ++x)
            ASSERT_EQ(layout[static_cast<size_t>(x + y * 23)],
                      TileVariant(OctaveNoise(static_cast<float>(x), static_cast<float>(y), 0.21f, 3, 5), 8))
                << x << ", " << y;
}

TEST(MapProceduralBuilder, TileVariantStaysOnTheSheet)
{
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float INF = std::numeric_limits<float>::infinity();
    struct Case {
        float noise;
        u32 variants;
        i32 expected;
    };
    // The cases fit noise × variants truncated and clamped into [0, variants − 1]: 0.124 × 8 =
    // 0.992 gives 0, 0.125 × 8 = 1 gives 1, and 1.0 × 8 = 8 clamps to 7. NaN and zero variants
    // give 0, and 0xFFFFFFFF variants saturate at the i32 maximum.
    const Case cases[] = {
        {0.0f, 8, 0},   {0.124f, 8, 0}, {0.125f, 8, 1},  {0.5f, 8, 4},  {0.999f, 8, 7},
        {1.0f, 8, 7},   // one past the sheet without the clamp
        {1.7f, 8, 7},   {INF, 8, 7},    {-0.01f, 8, 0},  {-3.0f, 8, 0}, {-INF, 8, 0},
        {NaN, 8, 0},    {1.0f, 1, 0},   {0.7f, 1, 0},    {0.5f, 0, 0},  {NaN, 0, 0},
        {1.0f, 0xFFFFFFFFu, std::numeric_limits<i32>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TileVariant(c.noise, c.variants), c.expected) << "noise " << c.noise << ", " << c.variants << " variants";
}

TEST(MapProceduralBuilder, ThinningKeepsTheLaterOfCloseObstacles)
{
    struct Case {
        const char* name;
        std::vector<glm::vec2> in;
        std::vector<u32> kept; // indices (= variants) into in
    };
    // An obstacle is dropped when a later one lies strictly closer than 1.3. Exactly 1.3 keeps
    // both, and distance 0 keeps both. In "three in a row", 0 goes because of 1 even though 1 is
    // dropped for 2, so each later obstacle counts whether or not it is kept itself.
    const Case cases[] = {
        {"none", {}, {}},
        {"1.0 apart", {{5, 5}, {6, 5}}, {1}},
        {"just under 1.3 apart", {{5, 5}, {5, 6.29f}}, {1}},
        {"1.3 apart", {{5, 5}, {6.3f, 5}}, {0, 1}},
        {"far apart", {{5, 5}, {50, 5}}, {0, 1}},
        {"coincident", {{5, 5}, {5, 5}}, {0, 1}},
        {"three in a row", {{5, 5}, {6, 5}, {7, 5}}, {2}},
        {"coincident pair beside a third", {{5, 5}, {5, 5}, {6, 5}}, {2}},
        {"a close pair and a lone one", {{1, 1}, {20, 20}, {1.5f, 1}}, {1, 2}},
    };
    for (const Case& c : cases) {
        // The capture must hold exactly one log line giving the removed count, including "Removed
        // 0" for the empty case.
        LogCapture log;
        const std::vector<MapObject> out = MapProceduralBuilder::RemoveCloseObstacles(At(c.in));
        EXPECT_EQ(Variants(out), c.kept) << c.name;
        EXPECT_EQ(log.Text(), "SERVER INFO: Removed " + std::to_string(c.in.size() - c.kept.size()) + " obstacles\n")
            << c.name;
    }
}

TEST(MapProceduralBuilder, NoTwoKeptObstaclesAreCloseUnlessCoincident)
{
    // A fixed seed makes the dense scatter, and so the kept count, the same on every run.
    ReseedThreadRand(11);
    MapProceduralBuilder builder = Builder(40, 40, 0, 0, 3000);
    // Scatter densely, with some exact duplicates among them.
    const FieldMap map = builder.Build();
    std::vector<MapObject> scattered = map.GetObstacles();
    // Re-adding a copy of every 7th obstacle makes exact duplicates. Thinning keeps coincident
    // pairs, so the check must allow distance 0.
    for (size_t i = 0; i < scattered.size(); i += 7) scattered.push_back(scattered[i]);

    // std::as_const makes both pointers point to const vectors, which lets them share one
    // initializer list.
    for (const std::vector<MapObject>* obstacles : {&map.GetObstacles(), &std::as_const(scattered)}) {
        const std::vector<MapObject> kept = MapProceduralBuilder::RemoveCloseObstacles(*obstacles);
        EXPECT_GT(kept.size(), 100u);
        for (size_t i = 0; i < kept.size(); ++i)
            for (size_t j = i + 1; j < kept.size(); ++j) {
                const glm::vec2 d = kept[i].position - kept[j].position;
                const float d2 = d.x * d.x + d.y * d.y;
                // d2 > 0 excludes coincident pairs, and comparing squared distances avoids a
                // square root per pair.
                ASSERT_FALSE(d2 > 0.0f && d2 < 1.3f * 1.3f) << i << " and " << j << " at " << std::sqrt(d2);
            }
    }
    // Building already thinned: a second pass removes nothing.
    LogCapture log;
    // Build has already run the thinning, so a second pass finds nothing to remove and logs zero.
    EXPECT_EQ(MapProceduralBuilder::RemoveCloseObstacles(map.GetObstacles()).size(), map.GetObstacles().size());
    EXPECT_EQ(log.Text(), "SERVER INFO: Removed 0 obstacles\n");
}

TEST(MapProceduralBuilder, BuildLogsTheRemovedObstacles)
{
    LogCapture log;
    // The builder reports what it removed through the same log line as a direct call.
    const FieldMap map = Builder(20, 20, 0, 0, 400).Build();
    const size_t removed = 400 - map.GetObstacles().size();
    EXPECT_GT(removed, 0u); // 400 in 400 square units cannot all be 1.3 apart
    EXPECT_EQ(log.Text(), "SERVER INFO: Removed " + std::to_string(removed) + " obstacles\n");
}

TEST(MapProceduralBuilder, ZeroCountsBuildOnlyTiles)
{
    LogCapture log;
    // Zero counts still run the thinning, which logs "Removed 0", and leave an obstacle tree of
    // capacity 0.
    const FieldMap map = Builder(12, 9, 0, 0, 0).Build();
    EXPECT_EQ(log.Text(), "SERVER INFO: Removed 0 obstacles\n");
    EXPECT_EQ(map.GetTiles().size(), 12u * 9u);
    EXPECT_TRUE(map.GetDecorationTiles().empty());
    EXPECT_TRUE(map.GetDecorationObjects().empty());
    EXPECT_TRUE(map.GetObstacles().empty());
    EXPECT_EQ(map.GetObstacleTree().GetCapacity(), 0u);
    int found = 0;
    // A radius of 1000 covers the whole 12 × 9 map, so any stored node would be found.
    map.GetObstacleTree().QueryRadius({6, 4}, 1000.0f, [&](const KdTree::node&) { ++found; });
    EXPECT_EQ(found, 0);
}

TEST(MapProceduralBuilder, SheetlessBuilderBuildsFrameZero)
{
    // The loader never hands out such a builder, but a default one must still build.
    MapProceduralBuilder builder;
    // The defaults are a 1 × 1 map, 4 octaves and frequency 0.07, with no sheets set.
    EXPECT_EQ(builder.GetSize().width, 1);
    EXPECT_EQ(builder.GetSize().height, 1);
    EXPECT_EQ(builder.GetOctaves(), 4);
    EXPECT_FLOAT_EQ(builder.GetFrequency(), 0.07f);
    builder.SetSize(5, 5);
    builder.SetDecorationTileCnt(10);
    builder.SetObstacleCnt(3);
    const FieldMap map = builder.Build();
    // Without sheets every tile and decoration variant is 0, whatever the noise gives.
    EXPECT_EQ(map.GetTiles(), std::vector<i32>(25, 0));
    EXPECT_EQ(Variants(map.GetDecorationTiles()), std::vector<u32>(10, 0));
    // Thinning may drop some of the 3 obstacles on a 5 × 5 map, so they are checked one by one
    // rather than by count.
    for (const MapObject& o : map.GetObstacles()) EXPECT_EQ(o.variant, 0u);
    EXPECT_EQ(map.GetTilesSheet(), nullptr);
}

TEST(MapProceduralBuilder, CopiesShareTheSheets)
{
    const MapProceduralBuilder a = Builder(4, 4, 0, 0, 0);
    const MapProceduralBuilder b = a;
    // The sheets are compared as pointers: a copied builder refers to the same sheet objects, and
    // so does the map it builds.
    EXPECT_EQ(a.GetTilesSheet(), b.GetTilesSheet());
    const FieldMap map = b.Build();
    EXPECT_EQ(map.GetTilesSheet(), a.GetTilesSheet());
    EXPECT_EQ(map.GetObstaclesSheet(), a.GetObstaclesSheet());
    EXPECT_EQ(map.GetTileDecorationsSheet(), a.GetTileDecorationsSheet());
    EXPECT_EQ(map.GetObjectDecorationsSheet(), a.GetObjectDecorationsSheet());
}

// Every bound a setter asserts: the loader's check gives the same text, and the setter stops on it.
TEST(MapProceduralBuilderDeathTest, SettersAssertTheirBoundsAndChecksNameThem)
{
    struct Case {
        const char* expected; // null: accepted
        std::function<const char*()> check;
        std::function<void(MapProceduralBuilder&)> set;
    };
    using B = MapProceduralBuilder;
    // The bounds tested are width and height 1 to 4096, decoration counts from 0 up to
    // MAX_DECORATION_CNT, obstacle counts up to 1048574, and octaves 1 to 32. The seed has no
    // bound, so -9 is accepted, and any null sheet is rejected.
    const Case cases[] = {
        {nullptr, [] { return B::CheckSize(1, 1); }, [](B& b) { b.SetSize(1, 1); }},
        {nullptr, [] { return B::CheckSize(4096, 4096); }, [](B& b) { b.SetSize(4096, 4096); }},
        {"width < MIN_WIDTH", [] { return B::CheckSize(0, 5); }, [](B& b) { b.SetSize(0, 5); }},
        {"width > MAX_WIDTH", [] { return B::CheckSize(4097, 5); }, [](B& b) { b.SetSize(4097, 5); }},
        {"height < MIN_HEIGHT", [] { return B::CheckSize(5, -3); }, [](B& b) { b.SetSize(5, -3); }},
        {"height > MAX_HEIGHT", [] { return B::CheckSize(5, 1 << 30); }, [](B& b) { b.SetSize(5, 1 << 30); }},
        {nullptr, [] { return B::CheckDecorationCnt(0); }, [](B& b) { b.SetDecorationTileCnt(0); }},
        {"cnt < MIN_DECORATION_CNT", [] { return B::CheckDecorationCnt(-1); }, [](B& b) { b.SetDecorationTileCnt(-1); }},
        {"cnt < MIN_DECORATION_CNT", [] { return B::CheckDecorationCnt(-1); }, [](B& b) { b.SetDecorationObjectCnt(-1); }},
        {"cnt > MAX_DECORATION_CNT", [] { return B::CheckDecorationCnt(B::MAX_DECORATION_CNT + 1); },
         [](B& b) { b.SetDecorationObjectCnt(B::MAX_DECORATION_CNT + 1); }},
        {nullptr, [] { return B::CheckObstacleCnt(1048574); }, [](B& b) { b.SetObstacleCnt(1048574); }},
        {"cnt > MAX_OBSTACLE_CNT", [] { return B::CheckObstacleCnt(1048575); }, [](B& b) { b.SetObstacleCnt(1048575); }},
        {"cnt < MIN_OBSTACLE_CNT", [] { return B::CheckObstacleCnt(-5); }, [](B& b) { b.SetObstacleCnt(-5); }},
        {nullptr, [] { return B::CheckPerlinOctaves(1); }, [](B& b) { b.SetPerlin(-9, 1, 0.5f); }},
        {"octaves < MIN_PERLIN_OCTAVES", [] { return B::CheckPerlinOctaves(0); }, [](B& b) { b.SetPerlin(0, 0, 0.1f); }},
        {"octaves > MAX_PERLIN_OCTAVES", [] { return B::CheckPerlinOctaves(33); }, [](B& b) { b.SetPerlin(0, 33, 0.1f); }},
        {"got null sheet", [] { return B::CheckSheet(nullptr); }, [](B& b) { b.SetTilesSheet(nullptr); }},
        {"got null sheet", [] { return B::CheckSheet(nullptr); }, [](B& b) { b.SetTileDecorationsSheet(nullptr); }},
        {"got null sheet", [] { return B::CheckSheet(nullptr); }, [](B& b) { b.SetObjectDecorationsSheet(nullptr); }},
        {"got null sheet", [] { return B::CheckSheet(nullptr); }, [](B& b) { b.SetObstaclesSheet(nullptr); }},
        {nullptr, [] { return B::CheckSheet(UnloadedSheet(1, 1)); }, [](B& b) { b.SetObstaclesSheet(UnloadedSheet(1, 1)); }},
    };
    for (const Case& c : cases) {
        const char* got = c.check();
        // Each case starts from a fresh default builder, so a setter that succeeds cannot affect a
        // later case.
        MapProceduralBuilder builder;
        if (c.expected == nullptr) {
            EXPECT_EQ(got, nullptr) << got;
            c.set(builder);
        } else {
            ASSERT_NE(got, nullptr) << c.expected;
            EXPECT_STREQ(got, c.expected);
            // The death message must contain the class name, then the same text the check
            // returned.
            EXPECT_DEATH(c.set(builder), std::string("MapProceduralBuilder.*") + c.expected) << c.expected;
        }
    }
}

TEST(MapProceduralBuilder, SettersStoreTheirValues)
{
    // Each value is at its upper bound, or beyond what the defaults use: width 4096, 1000000
    // decoration tiles, 1048574 obstacles, octaves 32 and a negative seed.
    MapProceduralBuilder b = Builder(4096, 3, 1000000, 17, 1048574);
    b.SetPerlin(-12, 32, 0.25f);
    EXPECT_EQ(b.GetSize().width, 4096);
    EXPECT_EQ(b.GetSize().height, 3);
    EXPECT_EQ(b.GetOrigin(), glm::vec2(3.0f, -2.0f));
    EXPECT_EQ(b.GetDecorationTileCnt(), 1000000);
    EXPECT_EQ(b.GetDecorationObjectCnt(), 17);
    EXPECT_EQ(b.GetObstacleCnt(), 1048574);
    EXPECT_EQ(b.GetSeed(), -12);
    EXPECT_EQ(b.GetOctaves(), 32);
    EXPECT_FLOAT_EQ(b.GetFrequency(), 0.25f);
}

} // namespace
