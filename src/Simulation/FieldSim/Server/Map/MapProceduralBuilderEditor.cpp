// The map tool's editor of a MapProceduralBuilder and the sheet previews it shows.
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "Engine/GuiUtils.h"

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

// A preview image: twice the cell size, and the border's pixel on each side.
ImVec2 PreviewImageSize(const SpriteSheet& sheet)
{
    return ImVec2(2.0f * static_cast<float>(sheet.GetCellWidth()), 2.0f * static_cast<float>(sheet.GetCellHeight()));
}

// The editor's fields, top to bottom, by the labels they are drawn with.
enum EditorField { FIELD_ORIGIN, FIELD_WIDTH, FIELD_HEIGHT, FIELD_DECORATION_TILES, FIELD_DECORATION_OBJECTS, FIELD_OBSTACLES,
                   FIELD_FREQUENCY, FIELD_OCTAVES, FIELD_SEED };
constexpr const char* FIELD_LABELS[] = {"Origin",       "Width",            "Height",                  "Decoration tile cnt", "Decoration obj cnt",
                                        "Obstacle cnt", "Perlin frequency", "Perlin octaves (max 12)", "Perlin seed"};

} // namespace

bool MapProceduralBuilder::DrawEditor()
{
    if (!ImGui::CollapsingHeader("Map Procedural Builder")) return false;

    bool changed = false;
    glm::vec2 origin = m_origin;
    if (ImGui::DragFloat2(FIELD_LABELS[FIELD_ORIGIN], &origin.x, 1.0f, 0.0f, 0.0f, "%.3f")) {
        m_origin = origin;
        changed = true;
    }
    // A size may grow only as far as the octaves allow; the obstacles follow a smaller map down.
    const auto max_side = [&](i32 other, i32 own_max) {
        return static_cast<i32>(std::min<i64>(MAX_NOISE_WORK / (i64{other} * m_octaves), own_max));
    };
    changed |= DragSetting(FIELD_LABELS[FIELD_WIDTH], m_width, MIN_WIDTH, max_side(m_height, MAX_WIDTH));
    changed |= DragSetting(FIELD_LABELS[FIELD_HEIGHT], m_height, MIN_HEIGHT, max_side(m_width, MAX_HEIGHT));
    m_obstacle_cnt = std::min(m_obstacle_cnt, MaxObstacleCnt(m_width, m_height));
    changed |= DragSetting(FIELD_LABELS[FIELD_DECORATION_TILES], m_decoration_tile_cnt, MIN_DECORATION_CNT, MAX_DECORATION_CNT);
    changed |= DragSetting(FIELD_LABELS[FIELD_DECORATION_OBJECTS], m_decoration_object_cnt, MIN_DECORATION_CNT, MAX_DECORATION_CNT);
    changed |= DragSetting(FIELD_LABELS[FIELD_OBSTACLES], m_obstacle_cnt, MIN_OBSTACLE_CNT, MaxObstacleCnt(m_width, m_height));

    ImGui::Separator();
    changed |= ImGui::DragFloat(FIELD_LABELS[FIELD_FREQUENCY], &m_frequency, 0.0001f, 0.0f, 0.0f, "%.3f");
    changed |= ImGui::InputInt(FIELD_LABELS[FIELD_OCTAVES], &m_octaves, 1, 1);
    m_octaves = std::clamp(m_octaves, MIN_PERLIN_OCTAVES, MaxOctaves(m_width, m_height));
    changed |= ImGui::InputInt(FIELD_LABELS[FIELD_SEED], &m_seed, 1, 100);

    ImGui::Separator();
    Preview("Decoration objects", m_object_decorations_sheet);
    Preview("Decoration tiles", m_tile_decorations_sheet);
    Preview("Obstacles", m_obstacles_sheet);
    Preview("Tiles", m_tiles_sheet);
    return changed;
}

void DrawSheetPreview(const SpriteSheet& sheet)
{
    const ImVec2 size = PreviewImageSize(sheet);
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

float SheetPreviewHeight(const SpriteSheet& sheet, float content_width)
{
    const u32 frames = sheet.GetFrameCount();
    if (frames == 0) return 0.0f;
    const ImVec2 size = PreviewImageSize(sheet);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // The preview's own rule: the next image stays on the line while the window's right limit lies
    // beyond the last image's right edge (its border included) plus the spacing and an image width.
    u32 rows = 1;
    float right = size.x + 2.0f;
    for (u32 i = 1; i < frames; ++i) {
        if (content_width > right + spacing + size.x) {
            right += spacing + size.x + 2.0f;
        } else {
            ++rows;
            right = size.x + 2.0f;
        }
    }
    return static_cast<float>(rows) * (size.y + 2.0f) + static_cast<float>(rows - 1) * ImGui::GetStyle().ItemSpacing.y;
}

glm::vec2 MapProceduralBuilder::EditorContentSize() const
{
    const ImGuiStyle& style = ImGui::GetStyle();
    float width = 0.0f;
    for (const char* label : FIELD_LABELS) width = std::max(width, LabelledWidgetWidth(label));
    // The header, the fields, the two separators (a line of spacing each), then each preview's title
    // and images; every item but the last is followed by the spacing.
    const float row = ImGui::GetFrameHeight() + style.ItemSpacing.y;
    float height = row * static_cast<float>(1 + std::size(FIELD_LABELS)) + 2.0f * style.ItemSpacing.y;
    for (const std::shared_ptr<SpriteSheet>* sheet :
         {&m_object_decorations_sheet, &m_tile_decorations_sheet, &m_obstacles_sheet, &m_tiles_sheet}) {
        height += ImGui::GetFontSize() + style.ItemSpacing.y;
        if (*sheet) height += SheetPreviewHeight(**sheet, width) + style.ItemSpacing.y;
    }
    return {width, height - style.ItemSpacing.y};
}
