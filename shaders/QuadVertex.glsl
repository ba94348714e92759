#version 440 core
// Rotated, optionally textured rectangles. The shared quad spans -1..1, so the size is half extents.
layout(location = 0) in vec3 a_corner;
layout(location = 1) in vec3 a_position;
layout(location = 2) in vec2 a_half_size;
layout(location = 3) in float a_angle;
layout(location = 4) in vec4 a_color;
layout(location = 5) in float a_slot;  // integer bits, not a float value

uniform mat4 VP;

out vec2 v_uv;
out vec4 v_color;
flat out int v_slot;

void main() {
    vec2 local = a_corner.xy * a_half_size;
    float c = cos(a_angle);
    float s = sin(a_angle);
    vec2 rotated = vec2(local.x * c - local.y * s, local.x * s + local.y * c);
    gl_Position = VP * vec4(a_position.xy + rotated, a_position.z, 1.0);
    // World y grows downwards and image row 0 is the top row, so uv follows the corner directly.
    v_uv = a_corner.xy * 0.5 + 0.5;
    v_color = a_color;
    v_slot = floatBitsToInt(a_slot);
}
