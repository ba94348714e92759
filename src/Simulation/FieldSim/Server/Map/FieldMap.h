#pragma once
// The ground a battle is fought on: width × height tiles of one world unit, each a frame of the tiles
// sheet, plus three lists of scattered objects (flat decoration tiles, standing decoration objects and
// obstacles). Obstacles are also indexed in a KdTree for the obstacle avoidance.
//
// It draws itself in one of three forms by the pixels a tile covers. Close up (24 or more), tile by
// tile: one instanced batch of the tiles in view and the objects that may show in it, rebuilt only
// when the rectangle of visible tiles changes; the tiles, one sheet covering the screen, go through the
// renderer of sprites of one sheet, the objects through the sprite renderer, and the picture is that
// of one draw. From a middle distance (2 to 24) the field is drawn from ground chunks of a few texels
// per tile with the objects laid in (MapGround.h). From further out it is its overview (MapOverview.h):
// a texel per tile, objects averaged in, baked once per map on a worker thread from the first such
// draw (MapOverviewBake.h); until the bake is done, after a first wait as long as the shipped map's
// bake takes, and its chunks uploaded, sixteen a frame, those draws leave the field out rather than
// hold the frame. The records and the images
// come from plain functions (MapInstances.h, MapGroundImage.h, MapOverviewImage.h), so they are
// testable without a GL context.
//
// Built once by MapProceduralBuilder::Build and never changed afterwards, except by being replaced
// wholesale (move assignment). Main thread only, except that worker threads of a tick read the
// obstacle tree while nothing writes the map.
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/KdTree.h"
#include "Simulation/FieldSim/Server/Map/MapObject.h"

class Camera;
class MapGround;
class MapOverview;
class MapOverviewBake;
struct OverviewImage;
class Module;
class SheetSpriteRenderer;
class SpriteInstanceBatch;
class SpriteRenderer;
class SpriteSheet;

// Tiles x0 <= x < x1, y0 <= y < y1.
struct TileRect {
    i32 x0 = 0;
    i32 x1 = 0;
    i32 y0 = 0;
    i32 y1 = 0;

    bool operator==(const TileRect&) const = default;
};

// A size in tiles (= world units).
struct MapSize {
    i32 width = 0;
    i32 height = 0;
};

class FieldMap {
public:
    // Obstacle ids are 20 bits in the tree and an id of 0xFFFFF reads as an empty node, so a map holds
    // fewer than 0xFFFFF obstacles.
    static constexpr u64 MAX_OBSTACLES = 0xFFFFFu - 1u;

    // The placeholder the battle world and the map tool hold until a built map is moved in: 1000 × 1000
    // without tiles, objects or sheets, an (empty) obstacle tree sized for a million points. Drawing it
    // shows nothing.
    FieldMap();
    // Takes everything over and indexes the obstacles (id = index in the list). tiles holds
    // width × height variants, cell (x, y) at x + y × width.
    FieldMap(glm::vec2 origin, i32 width, i32 height, std::vector<i32>&& tiles,
             std::vector<MapObject>&& decoration_tiles, std::vector<MapObject>&& decoration_objects,
             std::vector<MapObject>&& obstacles, std::shared_ptr<SpriteSheet>&& tiles_sheet,
             std::shared_ptr<SpriteSheet>&& tile_decorations_sheet,
             std::shared_ptr<SpriteSheet>&& object_decorations_sheet,
             std::shared_ptr<SpriteSheet>&& obstacles_sheet);
    FieldMap(const FieldMap&) = delete;
    FieldMap& operator=(const FieldMap&) = delete;
    // Moves everything, the instance batch and the visible rectangle included; the target's old batch
    // goes (a GL context must be current if it was ever drawn), and so does its overview's bake, which
    // is stopped before the lists it reads are.
    FieldMap(FieldMap&& other) noexcept;
    FieldMap& operator=(FieldMap&& other) noexcept;
    ~FieldMap();

    MapSize GetSize() const { return {m_width, m_height}; }
    glm::vec2 GetOrigin() const { return m_origin; }
    // Points {x, y, obstacle index}.
    KdTree& GetObstacleTree() { return m_obstacle_tree; }
    const KdTree& GetObstacleTree() const { return m_obstacle_tree; }
    const std::vector<i32>& GetTiles() const { return m_tiles; }
    const std::vector<MapObject>& GetDecorationTiles() const { return m_decoration_tiles; }
    const std::vector<MapObject>& GetDecorationObjects() const { return m_decoration_objects; }
    const std::vector<MapObject>& GetObstacles() const { return m_obstacles; }
    // False for the placeholder, whose tile list is empty.
    bool HasTiles() const;

    const std::shared_ptr<SpriteSheet>& GetTilesSheet() const { return m_tiles_sheet; }
    const std::shared_ptr<SpriteSheet>& GetTileDecorationsSheet() const { return m_tile_decorations_sheet; }
    const std::shared_ptr<SpriteSheet>& GetObjectDecorationsSheet() const { return m_object_decorations_sheet; }
    const std::shared_ptr<SpriteSheet>& GetObstaclesSheet() const { return m_obstacles_sheet; }

    // The tiles a view at (x, y) of w × h world units touches, with one spare tile on every side,
    // clamped below at 0 only: x0 = max(0, trunc(x) - 1), x1 = max(0, trunc(x + w) + 1), the same for y.
    // Coordinates beyond ±2^30 (a view zoomed out without limit) saturate there instead of
    // overflowing the conversion.
    static TileRect GetVisibleTileRect(float x, float y, float w, float h);

    // Draws the map as the camera sees it. Close up, the batch is created by the first such call and
    // rebuilt whenever the visible tile rectangle differs from the one it was built for; from a middle
    // distance, the ground chunks in view are drawn, each baked the first time it is needed; from afar, the first such call starts the overview's bake and each
    // draws the overview's chunks in view once it is there. The module is where the sheets came from;
    // everything needed is already held here.
    void Draw(const Module& module, const Camera& camera, SpriteRenderer& renderer);
    // Whether this camera sees the map as one flat picture behind everything (the ground chunks or the
    // overview), not tile by tile among the soldiers and objects.
    bool IsFlatFor(const Camera& camera) const;
    // Draws the map as Draw does, for a caller that draws it before anything else of the frame: the
    // ground then covers the field without a depth test, which costs a software rasteriser a read of
    // the depth buffer for every pixel it fills.
    void DrawFirst(const Module& module, const Camera& camera, SpriteRenderer& renderer);

    // The rectangle the batch was last built for, and the batch (null before the first close Draw).
    TileRect GetVisibleRect() const { return m_visible; }
    const SpriteInstanceBatch* GetBatch() const { return m_batch.get(); }
    // The overview (null until Draws from afar found its bake done and uploaded its chunks).
    const MapOverview* GetOverview() const { return m_overview.get(); }
    // The ground chunks (null before the first Draw from a middle distance).
    const MapGround* GetGround() const { return m_ground.get(); }

private:
    void Draw(const Camera& camera, SpriteRenderer& renderer, bool first);
    void DrawOverview(const Camera& camera, TileRect rect);
    void DrawBatch(const Camera& camera, TileRect rect, SpriteRenderer& renderer);

    // First, so that a move assignment stops the old bake before the lists it reads go; the
    // destructor stops it first too.
    std::unique_ptr<MapOverviewBake> m_overview_bake;
    glm::vec2 m_origin{0.0f};
    i32 m_width = 0;
    i32 m_height = 0;
    std::vector<i32> m_tiles;
    std::vector<MapObject> m_decoration_tiles;
    std::vector<MapObject> m_decoration_objects;
    std::vector<MapObject> m_obstacles;
    KdTree m_obstacle_tree;
    std::shared_ptr<SpriteSheet> m_tiles_sheet;
    std::shared_ptr<SpriteSheet> m_tile_decorations_sheet;
    std::shared_ptr<SpriteSheet> m_object_decorations_sheet;
    std::shared_ptr<SpriteSheet> m_obstacles_sheet;
    std::unique_ptr<SpriteInstanceBatch> m_batch;
    std::unique_ptr<MapOverview> m_overview;
    // A baked overview on its way to the GPU, a few chunks a frame; the overview is drawn once all are up.
    std::unique_ptr<OverviewImage> m_overview_image;
    std::unique_ptr<MapOverview> m_overview_upload;
    std::unique_ptr<MapGround> m_ground;
    std::unique_ptr<SheetSpriteRenderer> m_sheet_renderer;
    TileRect m_visible;
    u32 m_tile_records = 0;  // the batch's leading records that are tiles
    // Whether the batch holds a build at all: a view whose rectangle is {0, 0, 0, 0} (left of and
    // above the map) must still get the objects drawn once.
    bool m_built = false;
};
