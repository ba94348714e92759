#version 440 core
// The battle map seen from afar: one quad per chunk of its overview, laid out as a sprite instance
// (the shared quad spans -0.5..0.5, so the size is full extents), its texture a texel per tile.
layout(location = 0) in vec3 a_corner;
layout(location = 1) in vec3 a_position;  // z is the depth, larger in front
layout(location = 2) in vec2 a_offset;
layout(location = 3) in vec2 a_size;
layout(location = 5) in vec4 a_color;

uniform mat4 VP;

out vec2 v_uv;
out vec4 v_color;

void main() {
    gl_Position = VP * vec4(a_position.xy + a_offset + a_corner.xy * a_size, a_position.z, 1.0);
    v_uv = a_corner.xy + 0.5;
    v_color = a_color;
}
