/*
 * Sets up one instanced draw of six-vertex quads from an instance buffer with the given program
 * and uniforms, then turns off the state it turned on. Transparent draws switch depth testing off
 * and alpha blending on; opaque draws keep depth testing on.
 */
#include "Renderer/ShapeDraw.h"

#include <glad/gl.h>
#include <glm/gtc/type_ptr.hpp>

void DrawShapeInstances(u32 program, bool transparent, const glm::mat4& vp, const InstanceBuffer& buffer,
                        glm::ivec2 screen_size, float dt, u32 tick) {
    glUseProgram(program);
    glEnable(GL_DEPTH_TEST);
    if (transparent) {
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glUniformMatrix4fv(glGetUniformLocation(program, "VP"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform1f(glGetUniformLocation(program, "dt"), dt);
    glUniform1ui(glGetUniformLocation(program, "tick"), tick);
    glUniform2i(glGetUniformLocation(program, "screen_sz"), screen_size.x, screen_size.y);
    // not_smth is 0 for transparent draws and 1 for opaque ones.
    glUniform1f(glGetUniformLocation(program, "not_smth"), transparent ? 0.0f : 1.0f);

    buffer.Bind();
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(buffer.GetCount()));
    buffer.Unbind();

    if (transparent) glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
}
