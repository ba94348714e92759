/*
 * Tests the OpenGL debug-message callback by calling it directly with chosen source, type, id and
 * severity values and comparing what it writes to the engine log. Printed wraps each call in a
 * LogCapture with a fixed message, so a case's expected string is the whole captured text of one
 * call. The first test checks complete outputs: two driver ids print nothing, high severity logs
 * as an error and the others as warnings, and unknown values print empty names. The second walks
 * each named source and type and checks only its label line.
 */
#include "Engine/GLDebug.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Log.h"

namespace {

// An empty expected string means the callback must log nothing for that case; name only labels a
// failure.
struct DebugCase {
    const char* name;
    GLenum source;
    GLenum type;
    GLuint id;
    GLenum severity;
    std::string expected;
};

std::string Printed(const DebugCase& c) {
    LogCapture log;
    const char* message = "something happened";
    // The message goes in with a length of -1 and a null user pointer, and the expected texts show
    // it printed whole after the id.
    OpenGLDebugMessageCallback(c.source, c.type, c.id, c.severity, -1, message, nullptr);
    return log.Text();
}

TEST(GLDebug, PrintsTheMessageAndItsThreeDetails) {
    const DebugCase cases[] = {
        {"driver noise 131185 is dropped", GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, 131185, GL_DEBUG_SEVERITY_HIGH, ""},
        {"driver noise 131204 is dropped", GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, 131204, GL_DEBUG_SEVERITY_MEDIUM, ""},
        {"medium severity warns",
         GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_PERFORMANCE, 7, GL_DEBUG_SEVERITY_MEDIUM,
         "ENGINE WARN: OPENGL_DEBUG : id 7, something happened\n"
         "Message source: Shader Compiler\nError type: Performance\nSeverity: Medium\n"},
        {"high severity is an error",
         GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 1280, GL_DEBUG_SEVERITY_HIGH,
         "ENGINE ERROR: OPENGL_DEBUG : id 1280, something happened\n"
         "Message source: API\nError type: Error\nSeverity: High\n"},
        {"notification",
         GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 3, GL_DEBUG_SEVERITY_NOTIFICATION,
         "ENGINE WARN: OPENGL_DEBUG : id 3, something happened\n"
         "Message source: Application\nError type: Marker\nSeverity: Notification\n"},
        {"low severity, the remaining names",
         GL_DEBUG_SOURCE_WINDOW_SYSTEM, GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, 4, GL_DEBUG_SEVERITY_LOW,
         "ENGINE WARN: OPENGL_DEBUG : id 4, something happened\n"
         "Message source: Window System\nError type: Deprecated Behaviour\nSeverity: Low\n"},
        {"unknown values print nothing after their label, so the next label follows on the same line",
         0x1234, 0x1235, 5, 0x1236,
         "ENGINE WARN: OPENGL_DEBUG : id 5, something happened\nMessage source: Error type: Severity: "},
    };
    // Each Printed call opens its own LogCapture, so one case's output never leaks into the next
    // comparison.
    for (const DebugCase& c : cases) EXPECT_EQ(Printed(c), c.expected) << c.name;
}

TEST(GLDebug, EverySourceAndTypeHasItsName) {
    const std::pair<GLenum, const char*> sources[] = {
        {GL_DEBUG_SOURCE_API, "API"},           {GL_DEBUG_SOURCE_WINDOW_SYSTEM, "Window System"},
        {GL_DEBUG_SOURCE_SHADER_COMPILER, "Shader Compiler"}, {GL_DEBUG_SOURCE_THIRD_PARTY, "Third Party"},
        {GL_DEBUG_SOURCE_APPLICATION, "Application"}, {GL_DEBUG_SOURCE_OTHER, "Other"},
    };
    for (const auto& [source, name] : sources) {
        // Type and severity stay fixed so only the source varies; the trailing newline in the
        // search makes the name the whole value of the label, not a prefix of a longer one.
        const std::string text = Printed({"", source, GL_DEBUG_TYPE_OTHER, 1, GL_DEBUG_SEVERITY_LOW, ""});
        EXPECT_NE(text.find(std::string("Message source: ") + name + "\n"), std::string::npos) << name;
    }
    const std::pair<GLenum, const char*> types[] = {
        {GL_DEBUG_TYPE_ERROR, "Error"},
        {GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, "Deprecated Behaviour"},
        {GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, "Undefined Behaviour"},
        {GL_DEBUG_TYPE_PORTABILITY, "Portability"},
        {GL_DEBUG_TYPE_PERFORMANCE, "Performance"},
        {GL_DEBUG_TYPE_OTHER, "Other"},
        {GL_DEBUG_TYPE_MARKER, "Marker"},
        {GL_DEBUG_TYPE_PUSH_GROUP, "Push Group"},
        {GL_DEBUG_TYPE_POP_GROUP, "Pop Group"},
    };
    for (const auto& [type, name] : types) {
        // Same check for types, with the source held at API.
        const std::string text = Printed({"", GL_DEBUG_SOURCE_API, type, 1, GL_DEBUG_SEVERITY_LOW, ""});
        EXPECT_NE(text.find(std::string("Error type: ") + name + "\n"), std::string::npos) << name;
    }
}

}  // namespace
