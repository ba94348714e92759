#version 440 core
// Coloured line segments. Larger z is in front (the camera's projection maps it nearer).
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;

uniform mat4 mvp;

out vec4 v_color;

void main() {
    v_color = a_color;
    gl_Position = mvp * vec4(a_position, 1.0);
}
