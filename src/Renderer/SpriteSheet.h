#pragma once
// A texture cut into a regular grid of equal frames, numbered row by row from the top-left.
#include <memory>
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
    // A grid needs at least one column and one row (asserted): every cell computation divides by them.
    SpriteSheet(std::string path, u32 id, i32 width, i32 height, i32 column_count, i32 row_count);
    ~SpriteSheet() override = default;

    // Like Texture::Load, then the grid. Null (logged) for a grid below 1 × 1 or an image that
    // cannot be decoded. The grid is not checked against the image size.
    static std::shared_ptr<SpriteSheet> Load(const std::string& path, i32 column_count, i32 row_count);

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
