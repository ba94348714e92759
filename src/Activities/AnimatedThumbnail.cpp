/*
 * Draws sprite-sheet animations as ImGui image buttons and plain images, picking the sheet frame
 * from a step counter. Each drawing function reads its own file-local ThumbnailClock, which is
 * advanced with ImGui's frame number and delta time. ThumbnailFrame turns that count into a frame
 * index, and the sheet's GetFrameUV turns the index into texture coordinates for ImGui.
 */
#include "Activities/AnimatedThumbnail.h"

#include <imgui.h>

#include <cstdint>

#include "Renderer/SpriteSheet.h"
#include "Renderer/SpriteSheetDB.h"

namespace {

// Base seconds per animation step, multiplied by the caller's speed: speed 4 gives about 0.133 s
// per step.
constexpr float FRAME_SECONDS = 0.03333f;

ImTextureID TextureOf(const SpriteSheet& sheet) {
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(sheet.GetID()));
}

// Two separate clocks, so buttons and plain images count their steps independently.
ThumbnailClock g_button_clock;
ThumbnailClock g_image_clock;

}  // namespace

u64 ThumbnailClock::Advance(i32 gui_frame, float dt_seconds, float speed) {
    if (gui_frame == m_last_frame) return m_count;
    m_last_frame = gui_frame;
    m_elapsed += dt_seconds;
    // The test is strictly greater, and any overshoot is dropped. With dt 0.05 and speed 4
    // (threshold 0.13332), the sum reaches 0.15 on the third frame, steps once and restarts at 0.
    if (m_elapsed > FRAME_SECONDS * speed) {
        m_elapsed = 0.0f;
        ++m_count;
    }
    return m_count;
}

// Example: start 4, len 3 and k 7 give 4 + 7 mod 3 = 5. A negative start counts as 0.
u32 ThumbnailFrame(i32 start, i32 len, u64 k) {
    const u32 first = start > 0 ? static_cast<u32>(start) : 0u;
    if (len < 1) return first;
    return first + static_cast<u32>(k % static_cast<u64>(len));
}

bool DrawAnimatedImageButton(const char* label, const SpriteSheet* sheet, const SpriteSheetThumbnail& thumbnail,
                             float size, float speed) {
    if (sheet == nullptr) return false;
    const u64 k = g_button_clock.Advance(ImGui::GetFrameCount(), ImGui::GetIO().DeltaTime, speed);
    const u32 frame = ThumbnailFrame(thumbnail.start, thumbnail.len, k);
    const u32 inset = thumbnail.padding > 0 ? static_cast<u32>(thumbnail.padding) : 0u;
    const FrameUV uv = sheet->GetFrameUV(frame, inset);
    const bool clicked = ImGui::ImageButton(TextureOf(*sheet), ImVec2(size, size), ImVec2(uv.u0, uv.v0),
                                            ImVec2(uv.u1, uv.v1), -1, ImVec4(0, 0, 0, 0), ImVec4(1, 1, 1, 1));
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", label);
    return clicked;
}

void DrawAnimatedImage(const SpriteSheet* sheet, i32 start, i32 len, float scale, float speed, i32 inset) {
    if (sheet == nullptr) return;
    const u64 k = g_image_clock.Advance(ImGui::GetFrameCount(), ImGui::GetIO().DeltaTime, speed);
    const u32 frame = ThumbnailFrame(start, len, k);
    const u32 px = inset > 0 ? static_cast<u32>(inset) : 0u;
    const FrameUV uv = sheet->GetFrameUV(frame, px);
    const float w = static_cast<float>(sheet->GetCellWidth() - 2 * inset) * scale;
    const float h = static_cast<float>(sheet->GetCellHeight() - 2 * inset) * scale;
    ImGui::Image(TextureOf(*sheet), ImVec2(w, h), ImVec2(uv.u0, uv.v0), ImVec2(uv.u1, uv.v1), ImVec4(1, 1, 1, 1),
                 ImVec4(1, 1, 1, 1));
}
