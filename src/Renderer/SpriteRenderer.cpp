/*
 * Draws sprite instance batches with one program. Begin makes the program current and sets depth
 * testing and the VP, dt and tick uniforms; DrawBatch binds one batch's textures and grids and
 * issues one instanced call; End undoes the state. Each public Draw runs Begin once, DrawBatch per
 * batch, then End, so DrawBatch relies on Begin having made the program current.
 */
#include "Renderer/SpriteRenderer.h"

#include <glad/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <array>

SpriteRenderer::SpriteRenderer(const char* vertex_path, const char* fragment_path)
    : m_program(vertex_path, fragment_path) {}

void SpriteRenderer::Draw(const glm::mat4& vp, const SpriteInstanceBatch& batch, float dt, u32 tick) {
    Begin(vp, dt, tick);
    DrawBatch(batch, 0, batch.GetCount());
    End();
}

void SpriteRenderer::Draw(const glm::mat4& vp, const SpriteInstanceBatch& batch, u32 first, u32 count, float dt,
                          u32 tick) {
    Begin(vp, dt, tick);
    DrawBatch(batch, first, count);
    End();
}

void SpriteRenderer::Draw(const glm::mat4& vp, const SpriteBatchList& batches, float dt, u32 tick) {
    Begin(vp, dt, tick);
    const auto& list = batches.GetBatches();
    // Stops at whichever is smaller, the used count or the list's size.
    for (u64 i = 0; i < batches.GetUsed() && i < list.size(); ++i) DrawBatch(list[i], 0, list[i].GetCount());
    End();
}

void SpriteRenderer::Begin(const glm::mat4& vp, float dt, u32 tick) {
    const u32 program = m_program.Get();
    glUseProgram(program);
    glEnable(GL_DEPTH_TEST);
    glUniformMatrix4fv(glGetUniformLocation(program, "VP"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform1f(glGetUniformLocation(program, "dt"), dt);
    glUniform1ui(glGetUniformLocation(program, "tick"), tick);
}

void SpriteRenderer::DrawBatch(const SpriteInstanceBatch& batch, u32 first, u32 count) {
    const u32 program = m_program.Get();
    const auto& textures = batch.GetTextures();
    for (u32 i = 0; i < batch.GetTextureCount(); ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, textures[i]);
    }
    glActiveTexture(GL_TEXTURE0);
    // All 16 sampler uniforms get units 0 to 15, even when the batch binds fewer textures.
    static constexpr std::array<GLint, 16> UNITS{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    glUniform1iv(glGetUniformLocation(program, "texture_array"), 16, UNITS.data());
    glUniform4iv(glGetUniformLocation(program, "infos"), SpriteInstanceBatch::MAX_TEXTURES + 1,
                 glm::value_ptr(batch.GetInfos()[0]));
    batch.Bind();
    // The base-instance call is used only when the range does not start at record 0.
    if (first == 0) {
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(count));
    } else {
        glDrawArraysInstancedBaseInstance(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(count), first);
    }
    batch.Unbind();
}

void SpriteRenderer::End() {
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
}
