/*
 * Builds sprite sheets on top of uploaded textures and turns frame numbers into texture
 * coordinates, counting frames across each row, then down. Load checks the grid before uploading
 * the image. Two free functions check a grid a document asks for and return the error text instead
 * of logging it.
 */
#include "Renderer/SpriteSheet.h"

#include "Engine/Assert.h"
#include "Engine/Log.h"

SpriteSheet::SpriteSheet(std::string path, u32 id, i32 width, i32 height, i32 column_count, i32 row_count)
    : Texture(std::move(path), id, width, height), m_column_count(column_count), m_row_count(row_count) {
    QM_ASSERT(column_count >= 1 && row_count >= 1 && "sprite sheet grid below 1 x 1");
}

std::shared_ptr<SpriteSheet> SpriteSheet::Load(const std::string& path, i32 column_count, i32 row_count,
                                               std::string* error) {
    if (column_count < 1 || row_count < 1) {
        Log("RENDER ERROR: SpriteSheet %s: grid %i x %i needs at least one column and one row\n", path.c_str(),
            column_count, row_count);
        if (error) *error = "a grid needs at least one column and one row";
        return nullptr;
    }
    UploadedImage image;
    if (!LoadImageToGPU(path, image, error)) return nullptr;
    return std::make_shared<SpriteSheet>(path, image.id, image.width, image.height, column_count, row_count);
}

FrameUV SpriteSheet::GetFrameUV(u32 frame, u32 inset_px) const {
    if (m_width <= 0 || m_height <= 0) return {0.0f, 0.0f, 0.0f, 0.0f};
    const u32 columns = static_cast<u32>(m_column_count);
    const u32 col = frame % columns;
    const u32 row = frame / columns;
    const u32 cw = static_cast<u32>(GetCellWidth());
    const u32 ch = static_cast<u32>(GetCellHeight());
    const float w = static_cast<float>(m_width);
    const float h = static_cast<float>(m_height);
    // Example: for a 64 x 32 sheet of 4 x 2 cells (16 x 16), frame 5 is column 1, row 1, and inset
    // 1 gives u from 17/64 to 31/64 and v from 17/32 to 31/32. An inset of half a cell or more
    // makes the unsigned subtraction cross over or wrap.
    return {static_cast<float>(col * cw + inset_px) / w, static_cast<float>(row * ch + inset_px) / h,
            static_cast<float>(col * cw + cw - inset_px) / w, static_cast<float>(row * ch + ch - inset_px) / h};
}

FrameOrigin SpriteSheet::GetFrameOrigin(u32 frame) const {
    if (m_width <= 0 || m_height <= 0) return {0.0f, 0.0f};
    const u32 columns = static_cast<u32>(m_column_count);
    const u32 col = frame % columns;
    const u32 row = frame / columns;
    // The frame's top-left corner, the same as GetFrameUV with no inset: frame 5 above gives
    // (16/64, 16/32).
    return {static_cast<float>(col * static_cast<u32>(GetCellWidth())) / static_cast<float>(m_width),
            static_cast<float>(row * static_cast<u32>(GetCellHeight())) / static_cast<float>(m_height)};
}

std::string SpriteSheet::ToString() const {
    return "{" + Texture::ToString() + ", column_count = " + std::to_string(m_column_count) +
           ", row_count = " + std::to_string(m_row_count) + "}";
}

std::optional<std::string> CheckGridFrames(i64 columns, i64 rows, const std::string& at) {
    // The product is taken in 64 bits, so counts from i32 fields cannot overflow it; 200 x 100 =
    // 20000 is refused.
    if (columns * rows > SpriteSheet::MAX_FRAMES)
        return at + "/cols: cols x rows must be at most " + std::to_string(SpriteSheet::MAX_FRAMES) + " frames";
    return std::nullopt;
}

std::optional<std::string> CheckGridFitsImage(i64 columns, i64 rows, i64 width, i64 height, const std::string& at) {
    // Keeping a count no larger than the pixel size keeps the integer cell size at least 1: 65
    // columns in a 64-pixel image would give cells 0 pixels wide.
    if (columns < 1 || columns > width)
        return at + "/cols: must be between 1 and " + std::to_string(width) + ", the image's width in pixels";
    if (rows < 1 || rows > height)
        return at + "/rows: must be between 1 and " + std::to_string(height) + ", the image's height in pixels";
    return std::nullopt;
}
