/*
 * Builds the map from its parts and picks how it is drawn. The constructor takes over the lists
 * and sheets, checks their sizes and indexes each obstacle's position in the tree, with its list
 * index as the id. Each Draw turns the camera into a visible tile rectangle, then chooses the
 * overview, the ground chunks or the instanced batch by the pixels one tile covers. The sheet
 * renderer, bake, ground and batch are created only by the first draw that needs them. The
 * overview passes through bake, chunked upload and drawing over several frames.
 */
#include "Simulation/FieldSim/Server/Map/FieldMap.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>

#include "Engine/Assert.h"
#include "Engine/Camera.h"
#include "Renderer/FillInstances.h"
#include "Renderer/InstanceBuffers.h"
#include "Renderer/SheetSpriteRenderer.h"
#include "Renderer/SpriteRenderer.h"
#include "Renderer/SpriteSheet.h"
#include "Simulation/FieldSim/Server/Map/MapGround.h"
#include "Simulation/FieldSim/Server/Map/MapInstances.h"
#include "Simulation/FieldSim/Server/Map/MapOverview.h"
#include "Simulation/FieldSim/Server/Map/MapOverviewBake.h"

namespace {

// Truncation toward zero, saturating at ±2^30 so that the spare tile added on either side stays far
// from the i32 limits; NaN counts as the lower limit.
i32 TruncTile(float v)
{
    // !(v > -LIMIT) is true both for NaN and for anything at or below -2^30, so both take the
    // lower limit. Example: 3.7 gives 3, and -0.5 gives 0 because truncation goes toward zero.
    constexpr float LIMIT = 1073741824.0f; // 2^30
    if (!(v > -LIMIT)) return -(1 << 30);
    if (v >= LIMIT) return 1 << 30;
    return static_cast<i32>(v);
}

// Only the lower side is clamped, so a rectangle can reach past the map's far edges.
i32 AtLeastZero(i32 v) { return v < 0 ? 0 : v; }

} // namespace

// With no tiles, HasTiles is false, so every Draw of this map takes the batch path.
FieldMap::FieldMap() : m_width(1000), m_height(1000), m_obstacle_tree(1000000) {}

FieldMap::FieldMap(glm::vec2 origin, i32 width, i32 height, std::vector<i32>&& tiles,
                   std::vector<MapObject>&& decoration_tiles, std::vector<MapObject>&& decoration_objects,
                   std::vector<MapObject>&& obstacles, std::shared_ptr<SpriteSheet>&& tiles_sheet,
                   std::shared_ptr<SpriteSheet>&& tile_decorations_sheet,
                   std::shared_ptr<SpriteSheet>&& object_decorations_sheet,
                   std::shared_ptr<SpriteSheet>&& obstacles_sheet)
    : m_origin(origin),
      m_width(width),
      m_height(height),
      m_tiles(std::move(tiles)),
      m_decoration_tiles(std::move(decoration_tiles)),
      m_decoration_objects(std::move(decoration_objects)),
      m_obstacles(std::move(obstacles)),
      m_obstacle_tree(m_obstacles.size()),
      m_tiles_sheet(std::move(tiles_sheet)),
      m_tile_decorations_sheet(std::move(tile_decorations_sheet)),
      m_object_decorations_sheet(std::move(object_decorations_sheet)),
      m_obstacles_sheet(std::move(obstacles_sheet))
{
    QM_ASSERT(width >= 0 && height >= 0 && "negative map size");
    QM_ASSERT(m_tiles.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) &&
              "tile count differs from width x height");
    QM_ASSERT(m_obstacles.size() <= MAX_OBSTACLES && "too many obstacles for 20-bit tree ids");
    // Each point is {x, y, list index}, and the assert above keeps that index within the tree's 20
    // id bits.
    m_obstacle_tree.m_points.reserve(m_obstacles.size());
    for (std::size_t i = 0; i < m_obstacles.size(); ++i) {
        const MapObject& o = m_obstacles[i];
        m_obstacle_tree.m_points.push_back({o.position.x, o.position.y, static_cast<u32>(i)});
    }
    m_obstacle_tree.Build(m_obstacle_tree.m_points.data(), m_obstacle_tree.m_points.size());
    // Drops the reserve's spare capacity once the tree is built over these points.
    m_obstacle_tree.m_points.shrink_to_fit();
}

FieldMap::FieldMap(FieldMap&& other) noexcept = default;
FieldMap& FieldMap::operator=(FieldMap&& other) noexcept = default;
FieldMap::~FieldMap()
{
    // Members are destroyed in reverse order of declaration, so m_overview_bake, declared first,
    // would otherwise go last, after the lists its worker reads. Resetting it here stops it before
    // any of them.
    m_overview_bake.reset();
}

bool FieldMap::HasTiles() const
{
    // A tile count that disagrees with width × height, which is possible when asserts are compiled
    // out, counts as no tiles and sends drawing down the batch path.
    return !m_tiles.empty() &&
           m_tiles.size() == static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
}

TileRect FieldMap::GetVisibleTileRect(float x, float y, float w, float h)
{
    // Example: x = 10.5, w = 20 gives x0 = 10 - 1 = 9 and x1 = 30 + 1 = 31. A view at x = -5.2, w
    // = 3 gives max(0, -6) = 0 and max(0, -1) = 0, an empty span.
    return TileRect{AtLeastZero(TruncTile(x) - 1), AtLeastZero(TruncTile(x + w) + 1), AtLeastZero(TruncTile(y) - 1),
                    AtLeastZero(TruncTile(y + h) + 1)};
}

void FieldMap::Draw(const Module&, const Camera& camera, SpriteRenderer& renderer)
{
    Draw(camera, renderer, false);
}

void FieldMap::DrawFirst(const Module&, const Camera& camera, SpriteRenderer& renderer)
{
    // first only matters for the ground form, which receives !first. The overview and the batch
    // draw the same either way.
    Draw(camera, renderer, true);
}

bool FieldMap::IsFlatFor(const Camera& camera) const
{
    return HasTiles() && PixelsPerTile(camera.GetViewport(), camera.GetViewSize()) < TILE_BY_TILE_PIXELS_PER_TILE;
}

void FieldMap::Draw(const Camera& camera, SpriteRenderer& renderer, bool first)
{
    const glm::vec3 position = camera.GetPosition();
    const glm::vec2 view = camera.GetViewSize();
    const TileRect rect = GetVisibleTileRect(position.x, position.y, view.x, view.y);
    // Created before the form is chosen because both the overview and the batch draw through it.
    if (!m_sheet_renderer)
        m_sheet_renderer = std::make_unique<SheetSpriteRenderer>("shaders/v2/SheetSpriteVertex.glsl",
                                                                 "shaders/v2/SheetSpriteFragment.glsl");
    const float pixels_per_tile = PixelsPerTile(camera.GetViewport(), view);
    // Thresholds are tested from far to near: below DETAIL the overview, below TILE_BY_TILE the
    // ground, otherwise the batch.
    if (HasTiles() && pixels_per_tile < DETAIL_PIXELS_PER_TILE) {
        DrawOverview(camera, rect);
        return;
    }
    if (HasTiles() && pixels_per_tile < TILE_BY_TILE_PIXELS_PER_TILE) {
        if (!m_ground) m_ground = std::make_unique<MapGround>();
        m_ground->Draw(*this, camera, rect, !first);
        return;
    }
    DrawBatch(camera, rect, renderer);
}

void FieldMap::DrawOverview(const Camera& camera, TileRect rect)
{
    // As long as the shipped map's bake takes: a map that size shows its field from the first frame,
    // a larger one some frames later, and no frame waits longer.
    constexpr std::chrono::milliseconds FIRST_WAIT{250};
    // The shipped map's sixteen chunks go up in its first frame; a larger map's spread over frames.
    constexpr i32 CHUNKS_PER_FRAME = 16;
    if (!m_overview) {
        if (!m_overview_image) {
            if (!m_overview_bake) m_overview_bake = std::make_unique<MapOverviewBake>(*this);
            // The deadline is fixed from the bake's start, not from this frame. While Take returns
            // nothing, this frame leaves the field out.
            std::optional<OverviewImage> image = m_overview_bake->Take(m_overview_bake->GetStart() + FIRST_WAIT);
            if (!image) return;
            m_overview_bake.reset();
            m_overview_image = std::make_unique<OverviewImage>(std::move(*image));
            // The upload is held apart from m_overview, so GetOverview stays null until every
            // chunk is up.
            m_overview_upload = std::make_unique<MapOverview>();
        }
        // Upload returns false while chunks remain, and each frame sends up to CHUNKS_PER_FRAME
        // more.
        if (!m_overview_upload->Upload(*m_overview_image, CHUNKS_PER_FRAME)) return;
        m_overview = std::move(m_overview_upload);
        m_overview_image.reset();
    }
    m_overview->Draw(camera, rect, *m_sheet_renderer);
}

void FieldMap::DrawBatch(const Camera& camera, TileRect rect, SpriteRenderer& renderer)
{
    if (!m_batch) {
        m_batch = SpriteInstanceBatch::Create();
        // A new batch forces a fill even when rect equals the default {0, 0, 0, 0} in m_visible.
        m_built = false;
    }
    if (!m_built || rect != m_visible) {
        m_visible = rect;
        m_built = true;
        m_batch->ClearTextures();
        // Textures are added again on every rebuild, and the slots they return tell the writer
        // which texture each record uses.
        const MapSlots slots = AddMapTextures(*m_batch, *this);
        FillInstances(*m_batch, CountMapInstances(*this, rect),
                      [&](std::span<SpriteInstance> out) { return WriteMapInstances(*this, rect, slots, out); });
        // Clamped to the records actually written, so the split below never passes the batch's
        // end.
        m_tile_records = static_cast<u32>(std::min<u64>(CountMapTiles(*this, rect), m_batch->GetCount()));
    }
    const glm::mat4 vp = camera.GetViewProjection();
    const u32 count = m_batch->GetCount();
    const SpriteTexture tiles = m_tiles_sheet ? SpriteTexture::Of(*m_tiles_sheet) : SpriteTexture{};
    // Without a tiles texture, no records go through the sheet renderer, and the sprite renderer
    // draws all of them from record 0.
    const u32 tile_records = tiles.texture != 0 ? std::min(m_tile_records, count) : 0;
    m_sheet_renderer->Draw(vp, *m_batch, tiles, 0, tile_records);
    renderer.Draw(vp, *m_batch, tile_records, count - tile_records, 0.0f, 0);
}
