#pragma once
// GLSL programs compiled from the text files under "shaders/". Renderers hold a ShaderProgram,
// which compiles on first use, so the objects owning renderers can be built without a GL context.
#include <glad/gl.h>

#include <string>

#include "Engine/Types.h"

// The whole content of a text file. A file that cannot be opened ends the program (status 1, after the
// engine's sound and window are stopped): the game cannot draw without its shaders.
std::string ReadTextFile(const std::string& path);

// Compiles one stage (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER). 0 after a logged failure.
u32 CompileShader(const std::string& path, GLenum stage);

// Compiles and links both stages. 0 when a stage fails to compile or the link fails (both logged).
u32 LoadShaderProgram(const std::string& vertex_path, const std::string& fragment_path);

// A program loaded from two files on first Get() and deleted with its owner.
class ShaderProgram {
public:
    ShaderProgram(std::string vertex_path, std::string fragment_path);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;

    // Loads on the first call (needs the GL context); the program name, 0 if it failed to link.
    u32 Get();
    bool IsLoaded() const { return m_loaded; }
    const std::string& GetVertexPath() const { return m_vertex_path; }
    const std::string& GetFragmentPath() const { return m_fragment_path; }

private:
    void Release();

    std::string m_vertex_path;
    std::string m_fragment_path;
    u32 m_program = 0;
    bool m_loaded = false;
};
