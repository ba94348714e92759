// The map as FieldMap::Draw shows it, against the picture of a sprite for every tile and every object
// (the records of MapInstances.h for the whole map, drawn in one batch): the same pixels where a tile
// covers 24 pixels or more; from further out (ground chunks, then the overview) the same colours
// over blocks of 8 × 8 pixels, within 8 of 255 per channel on average, with no pixel of the field left
// showing the background or a frame it does not use, as the camera pans across chunk edges and zooms.
#include "Simulation/FieldSim/Server/Map/MapOverview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <sstream>
#include <vector>

#include "Engine/Camera.h"
#include "Module/Module.h"
#include "Renderer/FillInstances.h"
#include "Renderer/InstanceBuffers.h"
#include "Renderer/RenderTestSupport.h"
#include "Renderer/SpriteRenderer.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/Map/MapGround.h"
#include "Simulation/FieldSim/Server/Map/MapInstances.h"
#include "support/GLContext.h"

namespace {

constexpr u32 BACKGROUND = 0xFFFF00FF;  // magenta: in no sheet of these maps
constexpr int BLOCK = 8;
constexpr double MAX_BLOCK_DIFF = 8.0;  // of 255, per channel, mean over the blocks

// A small deterministic generator, so that every run draws the same field.
struct Lcg {
    u32 state;
    u32 Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float Uniform(float hi) { return static_cast<float>(Next() % 100000u) / 100000.0f * hi; }
};

u32 Paint(u32 r, u32 g, u32 b, u32 a = 255) { return r | g << 8 | b << 16 | a << 24; }

// Eight frames of 4 × 4 in a 4 × 2 grid, each one colour: the picture from afar must pick the right
// tile for every pixel and give it that colour.
std::vector<u32> SolidFrames() {
    const std::array<u32, 8> colours{Paint(220, 40, 30), Paint(30, 200, 40),  Paint(40, 50, 230),  Paint(240, 230, 40),
                                     Paint(30, 220, 220), Paint(250, 250, 250), Paint(250, 130, 0), Paint(40, 40, 40)};
    std::vector<u32> pixels(16 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) pixels[static_cast<size_t>(y * 16 + x)] = colours[static_cast<size_t>(x / 4 + (y / 4) * 4)];
    return pixels;
}

// Eight frames of 16 × 16 in a 4 × 2 grid, each a checkerboard of single texels in two colours 90 apart
// per channel: from afar a tile shows their mean, not either of them.
std::vector<u32> CheckeredFrames() {
    std::vector<u32> pixels(64 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const u32 frame = static_cast<u32>(x / 16 + (y / 16) * 4);
            const u32 base = 40 + frame * 15;
            pixels[static_cast<size_t>(y * 64 + x)] =
                (x + y) % 2 == 0 ? Paint(base, 200 - frame * 10, 60) : Paint(base + 90, 110 - frame * 10, 150);
        }
    return pixels;
}

// Frames with transparent texels: the decorations' sheet (a 2 × 2 grid of 4 × 4 frames, each with a
// different share of its texels drawn) and the obstacles' (2 × 1 frames of 4 × 8, a trunk and a crown).
std::vector<u32> DecorationFrames() {
    std::vector<u32> pixels(8 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int frame = x / 4 + (y / 4) * 2;
            const bool drawn = (x % 4) + (y % 4) * 4 < 4 + frame * 4;
            pixels[static_cast<size_t>(y * 8 + x)] = Paint(250 - 60 * static_cast<u32>(frame), 200, 60 * static_cast<u32>(frame), drawn ? 255 : 0);
        }
    return pixels;
}

std::vector<u32> ObstacleFrames() {
    std::vector<u32> pixels(8 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int fx = x % 4;
            const bool crown = y < 5 && fx > 0;
            const bool trunk = y >= 5 && fx == 2;
            const u32 tint = x < 4 ? 0 : 60;
            pixels[static_cast<size_t>(y * 8 + x)] = crown   ? Paint(20 + tint, 120, 30, 255)
                                                     : trunk ? Paint(110, 70 + tint, 30, 255)
                                                             : Paint(0, 0, 0, 0);
        }
    return pixels;
}

// 560 × 300 tiles: three chunks across (the third partly off the map) and two down.
constexpr i32 MAP_W = 560;
constexpr i32 MAP_H = 300;

FieldMap MakeField(const std::vector<u32>& tile_pixels, int sheet_w, int sheet_h, u32 seed) {
    Lcg rng{seed};
    std::vector<i32> tiles(static_cast<size_t>(MAP_W) * MAP_H);
    // Patches of a variant a few tiles wide, as the noise gives, with single odd tiles among them and now
    // and then the variant one past the sheet's last frame, which the builder can produce.
    for (i32 y = 0; y < MAP_H; ++y)
        for (i32 x = 0; x < MAP_W; ++x) {
            const u32 r = rng.Next();
            // Hashed, not a formula of x and y: a periodic field would alias with the pixel grid.
            u32 h = static_cast<u32>(x / 5) * 73856093u ^ static_cast<u32>(y / 3) * 19349663u ^ seed;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            h ^= h >> 15;
            i32 v = static_cast<i32>(h % 8);
            if (r % 7 == 0) v = static_cast<i32>(r % 8);
            if (r % 211 == 0) v = 8;
            tiles[static_cast<size_t>(x + y * MAP_W)] = v;
        }
    auto scatter = [&](int count, u32 variants) {
        std::vector<MapObject> objects;
        for (int i = 0; i < count; ++i) {
            const float x = rng.Uniform(static_cast<float>(MAP_W));
            const float y = rng.Uniform(static_cast<float>(MAP_H));
            objects.push_back({{x, y}, rng.Next() % variants});
        }
        return objects;
    };
    std::vector<MapObject> decoration_tiles = scatter(6000, 4);
    std::vector<MapObject> obstacles = scatter(3000, 2);
    std::vector<MapObject> decoration_objects = scatter(3000, 4);
    return FieldMap({0, 0}, MAP_W, MAP_H, std::move(tiles), std::move(decoration_tiles), std::move(decoration_objects),
                    std::move(obstacles), rtest::MakeSheet(sheet_w, sheet_h, 4, 2, tile_pixels),
                    rtest::MakeSheet(8, 8, 2, 2, DecorationFrames()), rtest::MakeSheet(8, 8, 2, 2, DecorationFrames()),
                    rtest::MakeSheet(8, 8, 2, 1, ObstacleFrames()));
}

FieldMap SolidField(u32 seed = 1) { return MakeField(SolidFrames(), 16, 8, seed); }

struct ViewCase {
    float pixels_per_tile;
    glm::vec2 at;
};

std::string Describe(const ViewCase& v) {
    std::ostringstream s;
    s << v.pixels_per_tile << " px per tile at (" << v.at.x << ", " << v.at.y << ")";
    return s.str();
}

TEST(MapOverview, LevelKeepsATexelAboutAPixelWide)
{
    struct Case {
        float pixels_per_tile;
        i32 level;
    };
    const Case cases[] = {{40.0f, 0}, {1.9f, 0}, {1.0f, 0}, {0.99f, 0}, {0.5f, 1}, {0.3f, 1},
                          {0.25f, 2}, {0.1f, 3}, {1.0f / 256.0f, 8}, {1e-6f, 8}, {0.0f, 8}};
    for (const Case& c : cases) EXPECT_EQ(OverviewLevel(c.pixels_per_tile), c.level) << c.pixels_per_tile;
}

class MapOverviewPictureTest : public GLContextTest {
protected:
    Camera View(const ViewCase& v) const {
        Camera camera({v.at.x, v.at.y, 0.0f}, WIDTH, HEIGHT);
        camera.SetViewSize({WIDTH / v.pixels_per_tile, HEIGHT / v.pixels_per_tile});
        return camera;
    }

    void Clear() const {
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // A sprite for every tile and every object of the map, as the map was drawn from any distance.
    std::vector<u32> SpritePicture(const FieldMap& map, const Camera& camera) {
        SpriteInstanceBatch batch;
        const MapSlots slots = AddMapTextures(batch, map);
        const TileRect all{0, MAP_W, 0, MAP_H};
        FillInstances(batch, CountMapInstances(map, all),
                      [&](std::span<SpriteInstance> out) { return WriteMapInstances(map, all, slots, out); });
        Clear();
        m_renderer.Draw(camera.GetViewProjection(), batch, 0.0f, 0);
        return ReadAll();
    }

    // From afar the first draws leave the field out while the overview bakes (MapOverviewBake_test):
    // the picture is the first with the overview.
    std::vector<u32> DrawnPicture(FieldMap& map, const Camera& camera) {
        const bool far = map.HasTiles() && PixelsPerTile(camera.GetViewport(), camera.GetViewSize()) < DETAIL_PIXELS_PER_TILE;
        const auto start = std::chrono::steady_clock::now();
        do {
            Clear();
            map.Draw(m_module, camera, m_renderer);
        } while (far && map.GetOverview() == nullptr && std::chrono::steady_clock::now() - start < std::chrono::minutes(1));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return ReadAll();
    }

    // Mean over the 8 × 8 blocks of the difference of the blocks' mean colours, per channel; the largest
    // of the three.
    static double BlockDifference(const std::vector<u32>& a, const std::vector<u32>& b) {
        std::array<double, 3> total{};
        int blocks = 0;
        for (int by = 0; by < HEIGHT; by += BLOCK)
            for (int bx = 0; bx < WIDTH; bx += BLOCK) {
                std::array<double, 3> mean_a{}, mean_b{};
                for (int y = by; y < by + BLOCK; ++y)
                    for (int x = bx; x < bx + BLOCK; ++x)
                        for (int c = 0; c < 3; ++c) {
                            mean_a[c] += (a[static_cast<size_t>(x + y * WIDTH)] >> (8 * c)) & 0xFF;
                            mean_b[c] += (b[static_cast<size_t>(x + y * WIDTH)] >> (8 * c)) & 0xFF;
                        }
                for (int c = 0; c < 3; ++c) total[c] += std::abs(mean_a[c] - mean_b[c]) / (BLOCK * BLOCK);
                ++blocks;
            }
        return std::max({total[0], total[1], total[2]}) / blocks;
    }

    // Pixels that show the background though the field lies under them (a margin of a few tiles inside
    // the map's edges, where the coarser levels may round the edge either way).
    int Holes(const std::vector<u32>& picture, const Camera& camera) const {
        const float pixel = camera.GetViewSize().x / WIDTH;
        const float margin = static_cast<float>(1 << OverviewLevel(1.0f / pixel)) + 1.0f + pixel;
        int holes = 0;
        for (int row = 0; row < HEIGHT; ++row)
            for (int x = 0; x < WIDTH; ++x) {
                const int y = HEIGHT - 1 - row;  // read back bottom row first
                const glm::vec2 world = glm::vec2(camera.GetPosition()) +
                                        glm::vec2(x + 0.5f, y + 0.5f) * camera.GetViewSize() / glm::vec2(WIDTH, HEIGHT);
                const bool on_field = world.x > margin && world.y > margin && world.x < MAP_W - margin && world.y < MAP_H - margin;
                if (on_field && picture[static_cast<size_t>(x + row * WIDTH)] == BACKGROUND) ++holes;
            }
        return holes;
    }

    void ExpectSameColoursFromAfar(FieldMap& map, const ViewCase& v) {
        const Camera camera = View(v);
        const std::vector<u32> sprites = SpritePicture(map, camera);
        const std::vector<u32> drawn = DrawnPicture(map, camera);
        EXPECT_LE(BlockDifference(sprites, drawn), MAX_BLOCK_DIFF) << Describe(v);
        EXPECT_EQ(Holes(drawn, camera), 0) << Describe(v);
        EXPECT_EQ(Holes(sprites, camera), 0) << "the reference itself, " << Describe(v);
    }

    Module m_module;
    SpriteRenderer m_renderer{"shaders/v2/SpriteVertex.glsl", "shaders/v2/SpriteFragment.glsl"};
};

TEST_F(MapOverviewPictureTest, CloseUpTheFrameIsTheSpritesPixelForPixel) {
    FieldMap map = SolidField();
    const ViewCase views[] = {
        {24.0f, {250.25f, 120.5f}},  // the farthest view still drawn tile by tile, across a chunk edge
        {24.0f, {100.5f, 100.25f}},
        {27.3f, {10.3f, 290.7f}},    // reaching past the bottom edge
        {37.5f, {530.1f, 200.8f}},   // past the right edge
    };
    for (const ViewCase& v : views) {
        const Camera camera = View(v);
        const std::vector<u32> sprites = SpritePicture(map, camera);
        const std::vector<u32> drawn = DrawnPicture(map, camera);
        const auto differing = std::inner_product(sprites.begin(), sprites.end(), drawn.begin(), 0, std::plus<>(),
                                                  [](u32 a, u32 b) { return a != b ? 1 : 0; });
        EXPECT_EQ(differing, 0) << Describe(v);
        EXPECT_EQ(map.GetOverview(), nullptr) << "no overview is baked for close views";
        EXPECT_EQ(map.GetGround(), nullptr) << "no ground chunk is baked for close views";
    }
}

TEST_F(MapOverviewPictureTest, FromAfarTheColoursAreTheSpritesOnAverage) {
    struct Field {
        const char* name;
        std::vector<u32> pixels;
        int w, h;
    };
    const Field fields[] = {{"solid tiles", SolidFrames(), 16, 8}, {"checkered tiles", CheckeredFrames(), 64, 32}};
    const ViewCase views[] = {
        {23.9f, {250.3f, 240.1f}},    // just too far for tile by tile, across the corner of ground chunks
        {16.0f, {100.5f, 100.25f}},   // sixteen texels per tile, as many as a frame has
        {9.7f, {120.6f, 20.2f}},      // eight
        {5.3f, {253.1f, 251.9f}},     // four
        {2.6f, {10.3f, 250.7f}},      // two, reaching past the bottom edge
        // The farthest view from ground chunks, past the right edge. Not at 2.0 itself: there every tile
        // sprite samples the same texels of its frame, one colour of a checkered one.
        {2.1f, {480.25f, 120.5f}},
        {1.9f, {200.0f, 190.0f}},     // the overview from here on, across its chunk corner (256, 256)
        {1.37f, {180.3f, 40.6f}},
        {1.02f, {170.0f, 20.0f}},     // the pixel size of the "1v1" opening view
        {0.63f, {0.0f, 0.0f}},        // the field's top-left corner and its bottom edge
        {0.3f, {-100.0f, -120.0f}},   // the whole field, at the first coarser level
        {0.11f, {-700.0f, -900.0f}},  // far out, a few levels down
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        FieldMap map = MakeField(field.pixels, field.w, field.h, 3);
        for (const ViewCase& v : views) ExpectSameColoursFromAfar(map, v);
    }
}

// Panning by fractions of a tile and by whole chunks, then zooming out from the ground chunks' nearest
// scale level by level: every frame the same colours as the sprites, and no tile of the field missing
// where chunks meet. The pan across the whole field and back brings each ground chunk into a place of
// the view's texture that another chunk held before.
TEST_F(MapOverviewPictureTest, PanningAndZoomingLeavesNoHoleOrSeam) {
    FieldMap map = SolidField(7);
    std::vector<ViewCase> frames;
    for (int i = 0; i < 8; ++i) {
        frames.push_back({1.6f, {236.0f + 4.37f * i, 200.0f + 8.71f * i}});
        frames.push_back({5.0f, {120.0f + 1.37f * i, 100.0f + 2.71f * i}});  // across ground chunks at x = 128
    }
    for (int i = 0; i <= 16; ++i) {
        const float across = static_cast<float>(i <= 8 ? i : 16 - i);
        frames.push_back({5.0f, {10.3f + 61.0f * across, 100.0f + 21.0f * across}});
    }
    for (float ppt = 23.9f; ppt > 0.2f; ppt *= 0.63f) frames.push_back({ppt, {255.5f - 128.0f / ppt, 255.5f - 128.0f / ppt}});
    for (const ViewCase& v : frames) ExpectSameColoursFromAfar(map, v);
    EXPECT_EQ(map.GetOverview()->GetLevel(), OverviewLevel(frames.back().pixels_per_tile));
}

// A field of the top row of frames only, without objects: every pixel over it shows one of those four
// colours. A pixel of a frame the field never uses is a seam, where a tile's edge read its neighbour in
// the sheet; a pixel of the background is a hole. The views put tile edges on pixel centres, where a
// sprite's texture coordinate reaches its frame's far edge, at every distance the field is drawn
// texel for tile or finer, panned by a third of a pixel and zoomed between.
TEST_F(MapOverviewPictureTest, NoSeamOrHoleAtAnyZoomWithTileEdgesOnPixelCentres) {
    std::vector<i32> tiles(static_cast<size_t>(MAP_W) * MAP_H);
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<i32>((i / 3 + i / MAP_W / 2) % 4);
    FieldMap map({0, 0}, MAP_W, MAP_H, std::move(tiles), {}, {}, {}, rtest::MakeSheet(16, 8, 4, 2, SolidFrames()),
                 rtest::MakeSheet(8, 8, 2, 2, DecorationFrames()), rtest::MakeSheet(8, 8, 2, 2, DecorationFrames()),
                 rtest::MakeSheet(8, 8, 2, 1, ObstacleFrames()));
    const std::vector<u32> frames = SolidFrames();
    const std::array<u32, 4> used{frames[0], frames[4], frames[8], frames[12]};
    for (const float ppt : {1.0f, 1.5f, 2.0f, 2.42f, 3.0f, 4.0f, 5.56f, 6.0f, 8.0f, 12.0f, 16.0f, 24.0f, 25.0f}) {
        for (const float pan : {0.0f, 1.0f / 3.0f, 2.0f / 3.0f}) {
            // Pixel (0, 0)'s centre on the corner of tile (201, 101), then a fraction of a pixel off it.
            const glm::vec2 at = glm::vec2(201.0f, 101.0f) - glm::vec2((0.5f + pan) / ppt);
            const ViewCase v{ppt, at};
            const Camera camera = View(v);
            const std::vector<u32> drawn = DrawnPicture(map, camera);
            int seams = 0;
            for (const u32 pixel : drawn)
                if (pixel != BACKGROUND && std::find(used.begin(), used.end(), pixel) == used.end()) ++seams;
            EXPECT_EQ(seams, 0) << Describe(v) << " pan " << pan;
            EXPECT_EQ(Holes(drawn, camera), 0) << Describe(v) << " pan " << pan;
        }
    }
}

// The map tool replaces its map after every change of a setting: the new map shows its own field.
TEST_F(MapOverviewPictureTest, AMapMovedOverADrawnOneIsDrawnFromItsOwnOverview) {
    // Off the tile grid: with pixel centres exactly on tile edges, the sprites read the texel just past
    // their frame, a neighbouring frame's.
    const ViewCase far{0.5f, {-10.3f, -9.6f}};
    FieldMap map = MakeField(CheckeredFrames(), 64, 32, 5);
    DrawnPicture(map, View(far));
    ASSERT_NE(map.GetOverview(), nullptr);
    map = SolidField(1);
    EXPECT_EQ(map.GetOverview(), nullptr);
    ExpectSameColoursFromAfar(map, far);
}

// Zooming in and out again switches between the two forms without rebuilding either: the tile batch
// stays as built while the view is far, and the overview is baked once.
TEST_F(MapOverviewPictureTest, EachFormIsBuiltOnceForItsViews) {
    FieldMap map = SolidField();
    DrawnPicture(map, View({4.0f, {10.0f, 10.0f}}));
    const TileRect close_rect = map.GetVisibleRect();
    ASSERT_NE(map.GetGround(), nullptr);
    EXPECT_EQ(map.GetGround()->GetTexelsPerTile(), 4);
    EXPECT_EQ(map.GetGround()->GetChunkCount(), 1);
    DrawnPicture(map, View({1.0f, {10.0f, 10.0f}}));
    const MapOverview* overview = map.GetOverview();
    ASSERT_NE(overview, nullptr);
    const u32 texture = overview->GetChunkTexture(0, 0);
    EXPECT_NE(texture, 0u);
    EXPECT_EQ(overview->GetDrawnChunks(), (ChunkRange{0, 2, 0, 2}));
    DrawnPicture(map, View({4.0f, {10.0f, 10.0f}}));
    DrawnPicture(map, View({0.5f, {10.0f, 10.0f}}));
    EXPECT_EQ(map.GetOverview(), overview);
    EXPECT_EQ(overview->GetChunkTexture(0, 0), texture);
    EXPECT_EQ(overview->GetDrawnChunks(), (ChunkRange{0, 3, 0, 2}));
    EXPECT_EQ(overview->GetLevel(), 1);
    EXPECT_EQ(map.GetVisibleRect(), close_rect);
    EXPECT_EQ(map.GetGround()->GetChunkCount(), 1) << "the ground kept while the view is far";
}

}  // namespace
