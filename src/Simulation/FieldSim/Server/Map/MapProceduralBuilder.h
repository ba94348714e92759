#pragma once
// The settings of one generated battle map, and the generator that turns them into a FieldMap: tile
// variants from fractal gradient noise (the same settings always give the same tiles), decoration
// tiles, decoration objects and obstacles scattered uniformly at random (different on every build),
// the obstacles then thinned so that no two stand closer than 1.3 units unless they coincide.
//
// Sections: bounds; setters and their checks; getters; building; editor.
//
// The module loader fills a builder once through the setters; the battle world builds its map from it,
// and the map tool edits its own copy live with DrawEditor. Copies share the sheets. Main thread only:
// building draws from the calling thread's random generators.
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/Map/MapObject.h"

class SpriteSheet;

class MapProceduralBuilder {
public:
    // --- Bounds -----------------------------------------------------------------------------------
    // The setters assert these, so a loader checks values first (the Check* functions below). The upper
    // bounds keep width × height, the vectors and the instance buffers within reach, and octaves from
    // turning a build into an endless loop.
    static constexpr i32 MIN_WIDTH = 1;
    static constexpr i32 MAX_WIDTH = 4096;
    static constexpr i32 MIN_HEIGHT = 1;
    static constexpr i32 MAX_HEIGHT = 4096;
    static constexpr i32 MIN_DECORATION_CNT = 0;
    static constexpr i32 MAX_DECORATION_CNT = 1000000;
    static constexpr i32 MIN_OBSTACLE_CNT = 0;
    // Obstacle ids are 20-bit in the kd-tree, where 0xFFFFF marks an empty node.
    static constexpr i32 MAX_OBSTACLE_CNT = static_cast<i32>(FieldMap::MAX_OBSTACLES);
    static constexpr i32 MIN_PERLIN_OCTAVES = 1;
    static constexpr i32 MAX_PERLIN_OCTAVES = 32;
    // Obstacles closer than this (and not on the same point) are thinned out.
    static constexpr float OBSTACLE_SPACING = 1.3f;
    // The work of one build is bounded as a whole, not only value by value. The noise costs every octave
    // of every tile: width × height × octaves may be at most what the largest map takes with one octave.
    static constexpr i64 MAX_NOISE_WORK = i64{MAX_WIDTH} * MAX_HEIGHT;
    // The thinning looks at every obstacle's neighbours within OBSTACLE_SPACING. Scattered at one per
    // tile each has about five; thinning keeps no more than about one per five tiles whatever is
    // scattered, so more adds only work (a million obstacles on one tile meant 10^12 neighbours).
    static constexpr i64 MAX_OBSTACLES_PER_TILE = 1;

    // The most octaves and obstacles a map of width × height may have within those bounds (and within
    // MAX_PERLIN_OCTAVES and MAX_OBSTACLE_CNT); at least MIN_PERLIN_OCTAVES and MIN_OBSTACLE_CNT for any
    // size within the bounds.
    static i32 MaxOctaves(i32 width, i32 height);
    static i32 MaxObstacleCnt(i32 width, i32 height);

    // --- Setters ----------------------------------------------------------------------------------
    // Each asserts its bounds; a null sheet gives "got null sheet".
    void SetTilesSheet(std::shared_ptr<SpriteSheet>&& sheet);
    void SetTileDecorationsSheet(std::shared_ptr<SpriteSheet>&& sheet);
    void SetObjectDecorationsSheet(std::shared_ptr<SpriteSheet>&& sheet);
    void SetObstaclesSheet(std::shared_ptr<SpriteSheet>&& sheet);
    void SetOrigin(glm::vec2 origin);
    void SetSize(i32 width, i32 height);
    void SetDecorationTileCnt(i32 cnt);
    void SetDecorationObjectCnt(i32 cnt);
    void SetObstacleCnt(i32 cnt);
    void SetPerlin(i32 seed, i32 octaves, float frequency);

    // What the setter would assert on, as text ("width < MIN_WIDTH", "width > MAX_WIDTH", ...), or null
    // when the value is accepted. For loaders, which must reject a document rather than stop the program.
    static const char* CheckSheet(const std::shared_ptr<SpriteSheet>& sheet);
    static const char* CheckSize(i32 width, i32 height);
    static const char* CheckDecorationCnt(i32 cnt);
    static const char* CheckObstacleCnt(i32 cnt);
    static const char* CheckPerlinOctaves(i32 octaves);

    // --- Getters ----------------------------------------------------------------------------------
    MapSize GetSize() const { return {m_width, m_height}; }
    glm::vec2 GetOrigin() const { return m_origin; }
    i32 GetDecorationTileCnt() const { return m_decoration_tile_cnt; }
    i32 GetDecorationObjectCnt() const { return m_decoration_object_cnt; }
    i32 GetObstacleCnt() const { return m_obstacle_cnt; }
    i32 GetSeed() const { return m_seed; }
    i32 GetOctaves() const { return m_octaves; }
    float GetFrequency() const { return m_frequency; }
    const std::shared_ptr<SpriteSheet>& GetTilesSheet() const { return m_tiles_sheet; }
    const std::shared_ptr<SpriteSheet>& GetTileDecorationsSheet() const { return m_tile_decorations_sheet; }
    const std::shared_ptr<SpriteSheet>& GetObjectDecorationsSheet() const { return m_object_decorations_sheet; }
    const std::shared_ptr<SpriteSheet>& GetObstaclesSheet() const { return m_obstacles_sheet; }

    // --- Building ---------------------------------------------------------------------------------
    // Tiles, then decoration tiles, decoration objects and obstacles (in this order: the last three
    // draw from the same random generators), handed to a new map with copies of the sheets. A sheet
    // that is missing counts as one variant, frame 0 (drawn untextured).
    FieldMap Build() const;
    // width × height variants, row by row, from OctaveNoise; a noise value outside [0, 1) is brought
    // onto the sheet (TileVariant).
    std::vector<i32> GenerateTiles() const;
    std::vector<MapObject> GenerateDecorationTiles() const;
    std::vector<MapObject> GenerateDecorationObjects() const;
    // Scattered, then thinned by RemoveCloseObstacles.
    std::vector<MapObject> GenerateObstacles() const;
    // Greedy in list order: an obstacle is dropped when any other obstacle not dropped yet lies closer
    // than 1.3 (but not on the same point); of two close obstacles the later stays. Logs
    // "SERVER INFO: Removed %lu obstacles". At most MAX_OBSTACLE_CNT obstacles (asserted).
    static std::vector<MapObject> RemoveCloseObstacles(const std::vector<MapObject>& in);

    // --- Editor -----------------------------------------------------------------------------------
    // The "Map Procedural Builder" section of the map tool: every setting, kept within the bounds (an
    // edit that would take the octaves or the obstacles beyond the work bounds stops at them, and a map
    // made smaller keeps no more obstacles than it may have), and previews of the four sheets. True when
    // a setting changed this frame.
    bool DrawEditor();
    // The room the open section takes in a window: wide enough for its widest label beside a field of
    // the GUI's default width, tall enough for every setting and every preview laid out in that width.
    // A window that holds the editor opens this large, so nothing of it is cut off.
    glm::vec2 EditorContentSize() const;

private:
    std::shared_ptr<SpriteSheet> m_tiles_sheet;
    std::shared_ptr<SpriteSheet> m_tile_decorations_sheet;
    std::shared_ptr<SpriteSheet> m_object_decorations_sheet;
    std::shared_ptr<SpriteSheet> m_obstacles_sheet;
    glm::vec2 m_origin{0.0f};
    i32 m_width = 1;
    i32 m_height = 1;
    i32 m_decoration_tile_cnt = 0;
    i32 m_decoration_object_cnt = 0;
    i32 m_obstacle_cnt = 0;
    i32 m_seed = 0;
    i32 m_octaves = 4;
    float m_frequency = 0.07f;
};

// Frames of a sheet: the number of variants of its kind; 0 for no sheet.
u32 VariantCount(const SpriteSheet* sheet);

// The tile variant for a noise value: trunc(variants × noise) kept within [0, variants - 1], so a
// noise of exactly 1 (or above) gives the last frame and a negative or NaN one the first; 0 when
// there are no variants.
i32 TileVariant(float noise, u32 variants);

// Every frame of the sheet as a GUI image at twice the cell size, wrapped to the window's width.
void DrawSheetPreview(const SpriteSheet& sheet);
// The height DrawSheetPreview takes in a window whose content is `content_width` wide.
float SheetPreviewHeight(const SpriteSheet& sheet, float content_width);
