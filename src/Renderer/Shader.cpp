/*
 * Loads GLSL text from files, compiles a vertex and a fragment stage, links them, and logs each
 * failure with the GL info log. ShaderProgram holds the two paths and builds the program once, on
 * the first Get, which needs a current GL context. A failed build leaves the program name 0.
 */
#include "Renderer/Shader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "Engine/FatalExit.h"
#include "Engine/Log.h"

std::string ReadTextFile(const std::string& path) {
    std::ifstream file(path);
    // A file that will not open reports the errno text and the path, then calls ExitOnFatalError.
    if (!file) {
        const int error = errno;
        std::fprintf(stderr, "Error while opening the file. %s\n", std::strerror(error));
        std::fflush(stderr);
        Log("RENDER ERROR: File location : %s \n", path.c_str());
        ExitOnFatalError(1);
    }
    std::stringstream text;
    // rdbuf streams the whole file, newlines included.
    text << file.rdbuf();
    return text.str();
}

namespace {

// The info log as text. An object without a log gives an empty (but valid) string.
template <class GetIv, class GetLog>
std::string InfoLog(u32 object, GetIv get_iv, GetLog get_log) {
    // GetIv and GetLog are the shader or program variants of the GL query pair, so one helper
    // serves both.
    GLint length = 0;
    get_iv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    // The reported length counts the terminating null; trimming to `written`, which excludes it,
    // keeps the null out of the string.
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    get_log(object, length, &written, text.data());
    text.resize(static_cast<size_t>(written > 0 ? written : 0));
    return text;
}

}  // namespace

u32 CompileShader(const std::string& path, GLenum stage) {
    const std::string source = ReadTextFile(path);
    const char* text = source.c_str();
    const u32 shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // Any other status logs the stage and its info log and returns 0, which LoadShaderProgram
    // takes as failure.
    if (ok == GL_TRUE) return shader;

    if (stage == GL_VERTEX_SHADER)
        Log("RENDER ERROR: Error in vertex shader %s\n", path.c_str());
    else
        Log("RENDER ERROR: Error in fragment shader %s\n", path.c_str());
    const std::string log = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    Log("RENDER ERROR: %s\n", log.c_str());
    return 0;
}

u32 LoadShaderProgram(const std::string& vertex_path, const std::string& fragment_path) {
    const u32 vertex = CompileShader(vertex_path, GL_VERTEX_SHADER);
    const u32 fragment = CompileShader(fragment_path, GL_FRAGMENT_SHADER);
    // A program missing a stage may still link in the core profile and then draw garbage, so a
    // failed stage fails the program (its compile log already says why).
    if (vertex == 0 || fragment == 0) {
        // Only a stage that compiled is deleted; 0 names no shader.
        if (vertex != 0) glDeleteShader(vertex);
        if (fragment != 0) glDeleteShader(fragment);
        return 0;
    }
    const u32 program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The program keeps the attached stages alive; they go with it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // On link failure the program is deleted and 0 returned, the same signal as a failed stage.
    if (ok == GL_TRUE) return program;

    Log("RENDER ERROR: Error in glLinkProgram %s, %s\n", vertex_path.c_str(), fragment_path.c_str());
    const std::string log = InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
    Log("RENDER ERROR: %s\n", log.c_str());
    glDeleteProgram(program);
    return 0;
}

ShaderProgram::ShaderProgram(std::string vertex_path, std::string fragment_path)
    : m_vertex_path(std::move(vertex_path)), m_fragment_path(std::move(fragment_path)) {}

ShaderProgram::~ShaderProgram() { Release(); }

// The source keeps no program name, so its destructor deletes nothing.
ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept
    : m_vertex_path(std::move(other.m_vertex_path)),
      m_fragment_path(std::move(other.m_fragment_path)),
      m_program(std::exchange(other.m_program, 0)),
      m_loaded(std::exchange(other.m_loaded, false)) {}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
        // Frees this object's program before taking over the other's.
        Release();
        m_vertex_path = std::move(other.m_vertex_path);
        m_fragment_path = std::move(other.m_fragment_path);
        m_program = std::exchange(other.m_program, 0);
        m_loaded = std::exchange(other.m_loaded, false);
    }
    return *this;
}

u32 ShaderProgram::Get() {
    // m_loaded is set even when loading returned 0, so a failed program is not rebuilt; Get keeps
    // returning 0 until Release clears the flag.
    if (!m_loaded) {
        m_program = LoadShaderProgram(m_vertex_path, m_fragment_path);
        m_loaded = true;
    }
    return m_program;
}

void ShaderProgram::Release() {
    // Clearing m_loaded lets the next Get build the program anew.
    if (m_program != 0) glDeleteProgram(m_program);
    m_program = 0;
    m_loaded = false;
}
