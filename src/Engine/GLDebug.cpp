/*
 * Turns OpenGL debug-output messages into log lines. The callback drops two driver message ids,
 * logs the message with an error or warning tag chosen by its severity, then logs its source, type
 * and severity by name through the three lookup helpers. Each name already ends in a newline, so
 * the three detail formats carry none.
 */
#include "Engine/GLDebug.h"

#include "Engine/Log.h"

namespace {
// An enum value outside the listed ones gives an empty name, so its detail line still prints with
// nothing after the label.
const char* SourceName(GLenum source) {
    switch (source) {
        case GL_DEBUG_SOURCE_API: return "API\n";
        case GL_DEBUG_SOURCE_WINDOW_SYSTEM: return "Window System\n";
        case GL_DEBUG_SOURCE_SHADER_COMPILER: return "Shader Compiler\n";
        case GL_DEBUG_SOURCE_THIRD_PARTY: return "Third Party\n";
        case GL_DEBUG_SOURCE_APPLICATION: return "Application\n";
        case GL_DEBUG_SOURCE_OTHER: return "Other\n";
        default: return "";
    }
}

const char* TypeName(GLenum type) {
    switch (type) {
        case GL_DEBUG_TYPE_ERROR: return "Error\n";
        case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR: return "Deprecated Behaviour\n";
        case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR: return "Undefined Behaviour\n";
        case GL_DEBUG_TYPE_PORTABILITY: return "Portability\n";
        case GL_DEBUG_TYPE_PERFORMANCE: return "Performance\n";
        case GL_DEBUG_TYPE_OTHER: return "Other\n";
        case GL_DEBUG_TYPE_MARKER: return "Marker\n";
        case GL_DEBUG_TYPE_PUSH_GROUP: return "Push Group\n";
        case GL_DEBUG_TYPE_POP_GROUP: return "Pop Group\n";
        default: return "";
    }
}

const char* SeverityName(GLenum severity) {
    switch (severity) {
        case GL_DEBUG_SEVERITY_HIGH: return "High\n";
        case GL_DEBUG_SEVERITY_MEDIUM: return "Medium\n";
        case GL_DEBUG_SEVERITY_LOW: return "Low\n";
        case GL_DEBUG_SEVERITY_NOTIFICATION: return "Notification\n";
        default: return "";
    }
}
}  // namespace

void GLAPIENTRY OpenGLDebugMessageCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei,
                                           const GLchar* message, const void*) {
    // Buffer-placement notes and shader recompile hints from some drivers: noise, not faults.
    if (id == 131185 || id == 131204) return;
    // Only high severity gets the error tag; medium, low and notification messages all get the
    // warning tag.
    if (severity == GL_DEBUG_SEVERITY_HIGH)
        Log("ENGINE ERROR: OPENGL_DEBUG : id %d, %s\n", static_cast<int>(id), message);
    else
        Log("ENGINE WARN: OPENGL_DEBUG : id %d, %s\n", static_cast<int>(id), message);
    Log("Message source: %s", SourceName(source));
    Log("Error type: %s", TypeName(type));
    Log("Severity: %s", SeverityName(severity));
}
