/*
 * Keeps the chunks in view in one wrapping grid of slots and draws them as one quad. Hold places
 * chunk (cx, cy) in slot (cx mod columns, cy mod rows) and uploads it only if m_held shows another
 * chunk there. Grow only enlarges the grid, and because reallocation loses the texels, it also
 * resets m_held. Forget also resets m_held after a change of scale. Draw maps the last Hold's
 * range onto texture coordinates that may run past 1, where the repeat wrap reads the grid's first
 * slots.
 */
#include "Simulation/FieldSim/Server/Map/MapGroundAtlas.h"

#include <glad/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <climits>

#include "Simulation/FieldSim/Server/Map/MapInstances.h"

namespace {

// Coordinates no chunk has, so a slot marked with them always uploads.
constexpr glm::ivec2 NO_CHUNK{INT_MIN, INT_MIN};

// i mod n in 0 .. n - 1 for any sign of i.
i32 Wrap(i32 i, i32 n) { return ((i % n) + n) % n; }

// The first chunk coordinate of the grid's period holding c: where the texture coordinate 0 lies.
i32 PeriodStart(i32 c, i32 n) { return c - Wrap(c, n); }

} // namespace

MapGroundAtlas::MapGroundAtlas() : m_program("shaders/v2/GroundVertex.glsl", "shaders/v2/GroundFragment.glsl") {}

MapGroundAtlas::~MapGroundAtlas()
{
    if (m_texture != 0) glDeleteTextures(1, &m_texture);
    if (m_vertex_array != 0) glDeleteVertexArrays(1, &m_vertex_array);
}

void MapGroundAtlas::Forget()
{
    std::fill(m_held.begin(), m_held.end(), NO_CHUNK);
}

// The grid never shrinks, so a smaller view reuses it as it is. Reallocating discards every slot's
// texels, hence the reset of m_held. The byte texels are widened to sixteen bits by GL at upload.
void MapGroundAtlas::Grow(i32 columns, i32 rows)
{
    if (columns <= m_columns && rows <= m_rows) return;
    m_columns = std::max(columns, m_columns);
    m_rows = std::max(rows, m_rows);
    m_held.assign(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows), NO_CHUNK);
    if (m_texture == 0) glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16, m_columns * m_side, m_rows * m_side, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // Each texel keeps one part's colour; the quad reads past the grid's edge into its first slots.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // A single level: nothing ever fills coarser levels, and nearest filtering needs none.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void MapGroundAtlas::Hold(ChunkRange range, i32 side, const std::function<const std::vector<u32>&(i32, i32)>& texels)
{
    // Set before the early return, so an empty range makes Draw draw nothing.
    m_range = range;
    if (range.Count() <= 0) return;
    // Slots of another size no longer fit, so Grow must reallocate from nothing.
    if (side != m_side) {
        m_side = side;
        m_columns = 0;
        m_rows = 0;
    }
    // The grid is at least as wide and tall as the range, so consecutive cx (and cy) within it
    // fall in distinct slots and no two chunks of the range share one.
    Grow(range.cx1 - range.cx0, range.cy1 - range.cy0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Rows of u32 texels are always four-byte aligned.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (i32 cy = range.cy0; cy < range.cy1; ++cy)
        for (i32 cx = range.cx0; cx < range.cx1; ++cx) {
            const i32 sx = Wrap(cx, m_columns);
            const i32 sy = Wrap(cy, m_rows);
            glm::ivec2& held = m_held[static_cast<std::size_t>(sx + sy * m_columns)];
            if (held == glm::ivec2(cx, cy)) continue;
            const std::vector<u32>& chunk = texels(cx, cy);
            // The slot keeps its old record, so the chunk is tried again on the next Hold.
            if (chunk.size() != static_cast<std::size_t>(side) * static_cast<std::size_t>(side)) continue;
            glTexSubImage2D(GL_TEXTURE_2D, 0, sx * side, sy * side, side, side, GL_RGBA, GL_UNSIGNED_BYTE, chunk.data());
            held = glm::ivec2(cx, cy);
        }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Draws one quad for the whole range, clipped to the map's size.
void MapGroundAtlas::Draw(const glm::mat4& vp, MapSize size, i32 chunk_tiles, bool depth_test)
{
    const ChunkRange r = m_range;
    if (r.Count() <= 0 || m_texture == 0 || chunk_tiles <= 0) return;
    const u32 program = m_program.Get();
    if (program == 0) return;
    // The draw needs a bound vertex array, but this one has no buffers attached.
    if (m_vertex_array == 0) glGenVertexArrays(1, &m_vertex_array);

    // The chunks' tiles on the map: past its far edges the chunks hold nothing to draw.
    const double c = chunk_tiles;
    const double x0 = r.cx0 * c;
    const double y0 = r.cy0 * c;
    const double x1 = std::min(r.cx1 * c, static_cast<double>(size.width));
    const double y1 = std::min(r.cy1 * c, static_cast<double>(size.height));
    // Texture coordinates count grid widths from the start of the period that holds the first chunk,
    // so that they stay small on any map.
    const double u0 = PeriodStart(r.cx0, m_columns);
    // With chunk_tiles 64, 3 columns and cx0 = 5, u0 = 3. Then u(320) = (5 - 3) / 3 ≈ 0.67 and
    // u(512) = (8 - 3) / 3 ≈ 1.67, so the quad reads slots 2, 0, 1, which are where chunks 5, 6, 7
    // lie.
    const double v0 = PeriodStart(r.cy0, m_rows);
    auto u = [&](double x) { return static_cast<float>((x / c - u0) / m_columns); };
    auto v = [&](double y) { return static_cast<float>((y / c - v0) / m_rows); };

    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "VP"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform4f(glGetUniformLocation(program, "area"), static_cast<float>(x0), static_cast<float>(y0),
                static_cast<float>(x1), static_cast<float>(y1));
    glUniform4f(glGetUniformLocation(program, "uv"), u(x0), v(y0), u(x1), v(y1));
    glUniform1f(glGetUniformLocation(program, "depth"), MAP_TILE_DEPTH);
    glUniform1i(glGetUniformLocation(program, "ground"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    if (depth_test) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    // The ground writes no depth, so whatever is drawn after it is never hidden by it.
    glDepthMask(GL_FALSE);
    glBindVertexArray(m_vertex_array);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}
