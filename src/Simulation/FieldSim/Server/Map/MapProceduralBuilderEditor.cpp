// The map tool's editor of a MapProceduralBuilder and the sheet previews it shows.
#include <imgui.h>

#include <algorithm>
#include <cstdint>

#include "Renderer/SpriteSheet.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"

namespace {

// An integer drag on a copy of the field; a change is written back within [min, max]. Reports the
// widget's change even when the clamp leaves the field as it was.
bool DragSetting(const char* label, i32& field, i32 min, i32 max)
{
    i32 value = field;
    if (!ImGui::DragInt(label, &value, 1.0f, 0, 0, "%d")) return false;
    field = std::clamp(value, min, max);
    return true;
}

void Preview(const char* title, const std::shared_ptr<SpriteSheet>& sheet)
{
    ImGui::Text("%s", title);
    if (sheet) DrawSheetPreview(*sheet);
}

} // namespace

bool MapProceduralBuilder::DrawEditor()
{
    if (!ImGui::CollapsingHeader("Map Procedural Builder")) return false;

    bool changed = false;
    glm::vec2 origin = m_origin;
    if (ImGui::DragFloat2("Origin", &origin.x, 1.0f, 0.0f, 0.0f, "%.3f")) {
        m_origin = origin;
        changed = true;
    }
    // A size may grow only as far as the octaves allow; the obstacles follow a smaller map down.
    const auto max_side = [&](i32 other, i32 own_max) {
        return static_cast<i32>(std::min<i64>(MAX_NOISE_WORK / (i64{other} * m_octaves), own_max));
    };
    changed |= DragSetting("Width", m_width, MIN_WIDTH, max_side(m_height, MAX_WIDTH));
    changed |= DragSetting("Height", m_height, MIN_HEIGHT, max_side(m_width, MAX_HEIGHT));
    m_obstacle_cnt = std::min(m_obstacle_cnt, MaxObstacleCnt(m_width, m_height));
    changed |= DragSetting("Decoration tile cnt", m_decoration_tile_cnt, MIN_DECORATION_CNT, MAX_DECORATION_CNT);
    changed |= DragSetting("Decoration obj cnt", m_decoration_object_cnt, MIN_DECORATION_CNT, MAX_DECORATION_CNT);
    changed |= DragSetting("Obstacle cnt", m_obstacle_cnt, MIN_OBSTACLE_CNT, MaxObstacleCnt(m_width, m_height));

    ImGui::Separator();
    changed |= ImGui::DragFloat("Perlin frequency", &m_frequency, 0.0001f, 0.0f, 0.0f, "%.3f");
    changed |= ImGui::InputInt("Perlin octaves (max 12)", &m_octaves, 1, 1);
    m_octaves = std::clamp(m_octaves, MIN_PERLIN_OCTAVES, MaxOctaves(m_width, m_height));
    changed |= ImGui::InputInt("Perlin seed", &m_seed, 1, 100);

    ImGui::Separator();
    Preview("Decoration objects", m_object_decorations_sheet);
    Preview("Decoration tiles", m_tile_decorations_sheet);
    Preview("Obstacles", m_obstacles_sheet);
    Preview("Tiles", m_tiles_sheet);
    return changed;
}

void DrawSheetPreview(const SpriteSheet& sheet)
{
    const ImVec2 size(2.0f * static_cast<float>(sheet.GetCellWidth()), 2.0f * static_cast<float>(sheet.GetCellHeight()));
    const ImTextureID texture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(sheet.GetID()));
    const float right_limit = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const u32 frames = sheet.GetFrameCount();
    for (u32 i = 0; i < frames; ++i) {
        const FrameUV uv = sheet.GetFrameUV(i, 0);
        ImGui::Image(texture, size, ImVec2(uv.u0, uv.v0), ImVec2(uv.u1, uv.v1), ImVec4(1, 1, 1, 1), ImVec4(1, 1, 1, 1));
        // Stay on the line while the next image still fits.
        if (i + 1 < frames && right_limit > ImGui::GetItemRectMax().x + spacing + size.x) ImGui::SameLine();
    }
}
