/*
 * Sets a sprite's frame range, queues its current frame with the batch renderer, and draws its
 * inspector section, which writes each edit straight into the component's fields.
 */
#include "Renderer/AnimatedSprite.h"

#include <imgui.h>

#include "Engine/GuiUtils.h"
#include "Renderer/SpriteBatchRenderer.h"

void AnimatedSprite::SetAnimation(const AnimationRange& range, u64 tick) {
    start_frame = range.start;
    frame_count = static_cast<u32>(range.length);
    // GetFrame counts frames from this tick, so the new range starts at its first frame.
    start_tick = tick;
}

void AnimatedSprite::Draw(const glm::vec3& position, SpriteBatchRenderer& renderer, const SpriteSheet* sheet_ptr,
                          u64 tick) const {
    renderer.AddSprite({position.x + offset.x, position.y + offset.y, position.z}, width, height, rotation, color,
                       GetFrame(tick), sheet_ptr);
}

bool AnimatedSprite::DrawImGui() {
    if (!ImGui::TreeNodeEx("struct AnimatedSprite", ImGuiTreeNodeFlags_DefaultOpen)) return false;
    bool changed = false;
    changed |= ImGui::Checkbox("Repeat", &repeat);
    // Speed is edited as an int, and a value of 0 or below is refused, keeping the old speed.
    int ticks = static_cast<int>(speed);
    if (ImGui::InputInt("Speed", &ticks, 1, 100)) {
        changed = true;
        if (ticks > 0) speed = static_cast<u32>(ticks);
    }
    changed |= DragFinite("width", &width, 1, 1.0f, 0.0f, 0.0f);
    changed |= DragFinite("height", &height, 1, 1.0f, 0.0f, 0.0f);
    changed |= DragFinite("rotation", &rotation, 1, 0.1f, 0.0f, 0.0f);
    ImGui::Text("start_tick: %llu", static_cast<unsigned long long>(start_tick));
    // The tint's low three bytes, red lowest, become floats from 0 to 1: 0xFF0000FF gives red 1,
    // green 0, blue 0.
    float rgb[3] = {static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 8 & 0xFF) / 255.0f,
                    static_cast<float>(color >> 16 & 0xFF) / 255.0f};
    changed |= ImGui::ColorEdit3("color", rgb);
    const auto byte = [](float v) { return static_cast<u32>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    // Rebuilt every frame from the edited floats with alpha set to 0xFF; the clamp keeps each
    // channel inside its byte.
    color = byte(rgb[0]) | byte(rgb[1]) << 8 | byte(rgb[2]) << 16 | 0xFF000000u;
    ImGui::TreePop();
    return changed;
}
