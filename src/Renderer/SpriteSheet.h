#pragma once
// A texture cut into a regular grid of equal frames, numbered row by row from the top-left.
#include <memory>
#include <optional>
#include <string>

#include "Renderer/Texture.h"

// Texture coordinates of a rectangle of the image; v grows downwards (row 0 is the image's top).
struct FrameUV {
    float u0, v0, u1, v1;
};

struct FrameOrigin {
    float u, v;
};

class SpriteSheet : public Texture {
public:
    // At most this many frames in one grid: the map tool shows every frame of a tileset in every frame
    // it draws, and a grid's frame count must stay far from wrapping 32 bits.
    static constexpr i64 MAX_FRAMES = 16384;

    // A grid needs at least one column and one row (asserted): every cell computation divides by them.
    SpriteSheet(std::string path, u32 id, i32 width, i32 height, i32 column_count, i32 row_count);
    ~SpriteSheet() override = default;

    // Like Texture::Load, then the grid. Null (logged, the reason in `error` when one is given) for a
    // grid below 1 × 1 or an image that cannot be loaded. The grid is not checked against the image size
    // (CheckGridFitsImage does that for the loaders).
    static std::shared_ptr<SpriteSheet> Load(const std::string& path, i32 column_count, i32 row_count,
                                             std::string* error = nullptr);

    i32 GetColumnCount() const { return m_column_count; }
    i32 GetRowCount() const { return m_row_count; }
    i32 GetCellWidth() const { return m_width / m_column_count; }
    i32 GetCellHeight() const { return m_height / m_row_count; }
    u32 GetFrameCount() const { return static_cast<u32>(m_column_count) * static_cast<u32>(m_row_count); }

    // The frame's rectangle shrunk by inset_px pixels on every side.
    FrameUV GetFrameUV(u32 frame, u32 inset_px) const;
    FrameOrigin GetFrameOrigin(u32 frame) const;

    // "{{file = a.png, id = 3, width = 64, height = 32}, column_count = 4, row_count = 2}"
    std::string ToString() const;

private:
    i32 m_column_count;
    i32 m_row_count;
};

// Checks of a grid a document asks for; each error begins with the pointer of the count at fault, under
// `at` (the grid's object in its document: "" for a sprite-sheet document, "/tilesets/tiles" for a map).
// "<at>/cols: cols x rows must be at most 16384 frames" when the grid is larger than MAX_FRAMES.
std::optional<std::string> CheckGridFrames(i64 columns, i64 rows, const std::string& at);
// Every cell at least one pixel: "<at>/cols: must be between 1 and <width>, the image's width in pixels"
// (and the same for rows and the height).
std::optional<std::string> CheckGridFitsImage(i64 columns, i64 rows, i64 width, i64 height, const std::string& at);
