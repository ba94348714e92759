/*
 * Draws part of a sprite batch with one sheet texture on unit 0 and the sheet's columns, rows and
 * pixel size in the info uniform. The program comes from ShaderProgram, so the first draw that
 * gets past the early return compiles it.
 */
#include "Renderer/SheetSpriteRenderer.h"

#include <glad/gl.h>
#include <glm/gtc/type_ptr.hpp>

SheetSpriteRenderer::SheetSpriteRenderer(const char* vertex_path, const char* fragment_path)
    : m_program(vertex_path, fragment_path) {}

void SheetSpriteRenderer::Draw(const glm::mat4& vp, const SpriteInstanceBatch& batch, const SpriteTexture& sheet,
                               u32 first, u32 count) {
    // Returning before Get() means a draw of nothing, or of a sheet with no texture, never
    // compiles the program.
    if (sheet.texture == 0 || count == 0) return;
    const u32 program = m_program.Get();
    glUseProgram(program);
    glEnable(GL_DEPTH_TEST);
    glUniformMatrix4fv(glGetUniformLocation(program, "VP"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform4i(glGetUniformLocation(program, "info"), sheet.columns, sheet.rows, sheet.width, sheet.height);
    glUniform1i(glGetUniformLocation(program, "sheet"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sheet.texture);
    batch.Bind();
    glDrawArraysInstancedBaseInstance(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(count), first);
    batch.Unbind();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
}
