#pragma once
// The game data module's registry of sprite-sheet definitions: an image cut into a grid, the frame
// range of every animation in every facing, and an optional thumbnail for the menus. Everything
// else refers to a sheet by the index Load returned. Main thread only.
//
// The document: "sheet" (image path), "cols", "rows", "animations" (per animation name an object,
// in it per direction name an object with "start" and "length"), optional "thumbnail" ("padding",
// "start", "len").
#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/JsonFields.h"
#include "Engine/Types.h"
#include "Renderer/Animation.h"
#include "Renderer/SpriteSheet.h"

class TextureManager;

// [Animation][Direction]
using AnimationTable = std::array<std::array<AnimationRange, DIRECTION_COUNT>, ANIMATION_COUNT>;

struct SpriteSheetThumbnail {
    i32 padding = 0;  // inset in pixels on every side of a frame
    i32 start = 0;    // first frame
    i32 len = 1;      // frames the menus cycle through
};

struct SpriteSheetEntry {
    std::shared_ptr<SpriteSheet> sheet;
    AnimationTable animations{};
};

// The outcome of SpriteSheetDB::Load.
struct SheetLoad {
    enum class Status { LOADED, BAD_DOCUMENT, IMAGE_FAILED };
    Status status = Status::LOADED;
    i32 index = -1;      // when LOADED
    std::string error;   // otherwise: the JSON pointer and what is wrong with it, or the image path
    std::string reason;  // IMAGE_FAILED: why the image did not load

    explicit operator bool() const { return status == Status::LOADED; }
};

// The field check a loader runs before Load: "/sheet", "/cols", "/rows", the optional "/thumbnail"
// with its three numbers, and "/animations" with every animation and direction pair and both numbers.
const std::vector<JsonFieldSpec>& SpriteSheetFieldSpecs();

class SpriteSheetDB {
public:
    explicit SpriteSheetDB(TextureManager* textures);

    // Registers one document under name (its module-relative path). A name already registered gives
    // its index without reading the document again. Every value is checked (type, range, names), the
    // grid's frame count before the image is loaded and the rest against the sheet once it is: every
    // cell at least a pixel, every animation and the thumbnail within the sheet's frames, a thumbnail's
    // padding below half a cell (GetFrameUV would turn the frame inside out, or wrap). A refused
    // document leaves nothing in the texture cache that it brought there.
    SheetLoad Load(const std::string& name, const nlohmann::json& def);

    // Registers a sheet that needs no image file (tests, generated content); a name already
    // registered gives its index and changes nothing.
    i32 Register(const std::string& name, std::shared_ptr<SpriteSheet> sheet, const AnimationTable& animations = {},
                 std::optional<SpriteSheetThumbnail> thumbnail = std::nullopt);
    // Registers an image under its own path with an all-zero table and no thumbnail.
    std::optional<i32> AddSheet(const std::string& path, i32 columns, i32 rows);

    std::optional<i32> FindIndex(const std::string& name) const;
    u64 Size() const { return m_sheets.size(); }

    // Index arguments must come from this registry (checked: a bad one ends the program).
    std::shared_ptr<SpriteSheet> GetSheet(i32 index) const;
    const SpriteSheet* GetSheetPtr(i32 index) const;
    AnimationRange GetAnimationRange(i32 index, Animation animation, Direction direction) const;
    const AnimationTable& GetAnimationTable(i32 index) const;
    const std::optional<SpriteSheetThumbnail>& GetThumbnail(i32 index) const;
    const std::unordered_map<std::string, i32>& GetNameIndex() const { return m_index_by_name; }
    const std::vector<SpriteSheetEntry>& GetEntries() const { return m_sheets; }

private:
    size_t Checked(i32 index) const;

    TextureManager* m_textures;
    std::unordered_map<std::string, i32> m_index_by_name;
    std::vector<SpriteSheetEntry> m_sheets;
    std::vector<std::optional<SpriteSheetThumbnail>> m_thumbnails;
};
