#pragma once
#include <glad/gl.h>

// OpenGL debug-output callback: prints each message with its source, type and severity.
void GLAPIENTRY OpenGLDebugMessageCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                           const GLchar* message, const void* user);
