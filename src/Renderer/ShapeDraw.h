#pragma once
// The draw shared by the arrow and circle renderers (same uniforms, same state changes).
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "Renderer/InstanceBuffers.h"

void DrawShapeInstances(u32 program, bool transparent, const glm::mat4& vp, const InstanceBuffer& buffer,
                        glm::ivec2 screen_size, float dt, u32 tick);
