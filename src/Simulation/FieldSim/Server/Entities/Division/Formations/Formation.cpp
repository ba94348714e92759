/*
 * Keeps a formation's front segment, column count and spacing consistent, and derives its rows,
 * depth, outline and slot positions from them. Every setter ends by rebuilding b as a + dir × cols
 * × separation; only FitToSegment picks cols from a given length. Direction comes from the segment
 * while it has length, and otherwise from m_dir, which each rebuild refreshes, so a collapsed
 * front can be widened again facing the same way.
 */
#include "Simulation/FieldSim/Server/Entities/Division/Formations/Formation.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace {

bool IsFinite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

float SaneSeparation(float x) { return std::isfinite(x) && x >= Formation::MIN_SEPARATION ? x : Formation::MIN_SEPARATION; }

float Dot(glm::vec2 p, glm::vec2 q) { return p.x * q.x + p.y * q.y; }

// The unit direction of `s`, or nothing usable when it has no length or is not finite.
bool DirectionOf(const Segment& s, glm::vec2& out) {
    const float length = s.Length();
    // Written with ! so that a NaN length also fails.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    const glm::vec2 d = s.Direction();
    if (!IsFinite(d)) return false;
    out = d;
    return true;
}

}  // namespace

Formation::Formation(const Segment& front, i32 size, float separation)
    : m_segment(front.a, front.a), m_size(std::max(0, size)), m_separation(SaneSeparation(separation)) {
    if (!IsFinite(m_segment.a)) m_segment = Segment();
    FitToSegment(front);
}

glm::vec2 Formation::Direction() const {
    glm::vec2 d;
    return DirectionOf(m_segment, d) ? d : m_dir;
}

glm::vec2 Formation::Normal() const {
    const glm::vec2 d = Direction();
    return {-d.y, d.x};
}

void Formation::Rebuild(float width) {
    const glm::vec2 d = Direction();
    // Stored before the width is applied, so a zero width that collapses the segment still leaves
    // the direction for later rebuilds.
    m_dir = d;
    m_segment = Segment(m_segment.a, m_segment.a + d * width);
}

void Formation::FitToSegment(const Segment& s) {
    glm::vec2 dir;
    float length = 0.0f;
    if (DirectionOf(s, dir)) {
        length = s.Length();
    } else {
        // No direction to follow: a collapsed front keeps facing the way the formation faced.
        dir = Direction();
    }
    const glm::vec2 start = IsFinite(s.a) ? s.a : m_segment.a;

    const float one_rank = float(m_size) * m_separation;
    float width;
    // Example: size 10 and separation 2 give one_rank 20, so a front of 20.002 puts all 10 in one
    // rank.
    if (std::fabs(length - one_rank) < FIT_TOLERANCE) {
        m_cols = std::max(1, m_size);
        width = one_rank;
    } else {
        // Clamped in float before converting: a long front over a small separation can exceed any int.
        const float fit = std::floor((length + FIT_TOLERANCE) / m_separation);
        const i32 cols = fit >= float(m_size) ? m_size : i32(fit);
        m_cols = std::max(1, cols);
        width = float(m_cols) * m_separation;
    }
    m_dir = dir;
    m_segment = Segment(start, start + dir * width);
}

void Formation::SetCols(i32 n) {
    m_cols = std::max(1, n);
    Rebuild(float(m_cols) * m_separation);
}

void Formation::SetSize(i32 n) {
    m_size = std::max(0, n);
    // Example: size 10 with 4 columns, set to size 3, leaves 3 columns; a size of 0 still keeps 1.
    SetCols(std::max(1, std::min(m_size, m_cols)));
}

void Formation::SetSeparation(float x) {
    m_cols = std::max(1, m_cols);
    m_separation = SaneSeparation(x);
    Rebuild(float(m_cols) * m_separation);
}

void Formation::MoveTo(glm::vec2 p) {
    if (!IsFinite(p)) return;
    m_segment = m_segment.Translated(p - m_segment.Midpoint());
}

// Rounds up: size 10 over 4 columns gives 2 + 1 = 3 rows.
i32 Formation::GetRows() const { return m_size / m_cols + (m_size % m_cols > 0 ? 1 : 0); }

float Formation::GetWidth() const { return float(m_cols) * m_separation; }

float Formation::GetMaxWidth() const { return float(m_size) * m_separation; }

float Formation::GetDepth() const { return float(GetRows()) * m_separation; }

glm::vec2 Formation::GetCenter() const { return m_segment.Midpoint() + Normal() * (GetDepth() / 2.0f); }

bool Formation::Contains(glm::vec2 p) const {
    const float depth = GetDepth();
    if (!(depth > 0.0f)) return false;  // nothing stands in an empty formation
    const glm::vec2 q = m_segment.ClosestPoint(p);
    // A closest point at an end means p lies level with or beyond that end.
    if (q == m_segment.a || q == m_segment.b) return false;
    const glm::vec2 behind = p - q;
    // A negative component along the normal puts p in front of the line.
    if (Dot(Normal(), behind) < 0.0f) return false;
    return depth * depth > Dot(behind, behind);
}

std::vector<glm::vec2> Formation::GetSlotPositions() const {
    std::vector<glm::vec2> slots;
    if (m_size <= 0) return slots;
    slots.reserve(m_size);
    const glm::vec2 a = m_segment.a;
    const glm::vec2 dir = Direction();
    const glm::vec2 n = Normal();
    const float h = m_separation / 2.0f;
    // Example: size 10 with 4 columns gives partial 2 and full 8, so two full rows and then a row
    // of 2.
    const i32 partial = m_size % m_cols;
    const i32 full = m_size - partial;
    for (i32 k = 0; k < full; ++k) {
        const i32 row = k / m_cols;
        const i32 col = k % m_cols;
        slots.push_back(a + dir * (h + float(col) * m_separation) + n * (h + float(row) * m_separation));
    }
    if (partial > 0) {
        const float length = m_segment.Length();
        const float depth = h + float(full / m_cols) * m_separation;
        // Centres the partial row on the segment's midpoint: length 8, separation 2 and partial 2
        // give first = 4 − 2 + 1 = 3, so the slots sit at 3 and 5 around 4.
        const float first = length / 2.0f - float(partial) * m_separation / 2.0f + h;
        for (i32 j = 0; j < partial; ++j) slots.push_back(a + dir * (first + float(j) * m_separation) + n * depth);
    }
    return slots;
}

std::array<Segment, 4> Formation::GetEdges() const {
    const glm::vec2 back = Normal() * GetDepth();
    const glm::vec2 a = m_segment.a, b = m_segment.b;
    return {Segment(a, b), Segment(b, b + back), Segment(a + back, b + back), Segment(a, a + back)};
}

std::array<glm::vec2, 4> Formation::GetCorners() const {
    const glm::vec2 back = Normal() * GetDepth();
    const glm::vec2 a = m_segment.a, b = m_segment.b;
    return {a, b, b + back, a + back};
}

void Formation::DrawImGui() const {
    ImGui::Text("Formation");
    ImGui::Text("Segment   : {%.2f, %.2f}, {%.2f, %.2f}\n", m_segment.a.x, m_segment.a.y, m_segment.b.x, m_segment.b.y);
    ImGui::Text("Width     : %.2f", m_segment.Length());
    ImGui::Text("Size      : %i", m_size);
    ImGui::Text("Cols      : %i", m_cols);
    ImGui::Text("Separation: %.2f", m_separation);
}
