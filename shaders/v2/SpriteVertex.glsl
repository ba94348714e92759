#version 440 core
// Instanced sprites. The shared quad spans -0.5..0.5, so the size is full extents.
layout(location = 0) in vec3 a_corner;
layout(location = 1) in vec3 a_position;  // z is the depth, larger in front
layout(location = 2) in vec2 a_offset;
layout(location = 3) in vec2 a_size;
layout(location = 4) in float a_rotation;
layout(location = 5) in vec4 a_color;
layout(location = 6) in float a_frame;  // integer bits, not a float value
layout(location = 7) in float a_slot;   // integer bits, not a float value; 0 = untextured

uniform mat4 VP;
uniform float dt;
uniform uint tick;
uniform ivec4 infos[17];  // per slot: columns, rows, width, height (pixels)

out vec2 v_uv;
out vec4 v_color;
// The frame's first and last texel centres: a pixel centre on the sprite's edge can interpolate to
// just past its frame, and would show a line of the neighbouring frame there.
flat out vec4 v_frame;
flat out int v_slot;

void main() {
    vec2 local = a_corner.xy * a_size;
    float c = cos(a_rotation);
    float s = sin(a_rotation);
    vec2 rotated = vec2(local.x * c - local.y * s, local.x * s + local.y * c);
    gl_Position = VP * vec4(a_position.xy + a_offset + rotated, a_position.z, 1.0);

    int slot = clamp(floatBitsToInt(a_slot), 0, 16);
    int frame = max(floatBitsToInt(a_frame), 0);
    ivec4 info = infos[slot];
    int cols = max(info.x, 1);
    int rows = max(info.y, 1);
    vec2 size = vec2(max(info.z, 1), max(info.w, 1));
    vec2 cell = vec2(max(info.z / cols, 1), max(info.w / rows, 1));
    vec2 cell_origin = vec2(frame % cols, frame / cols) * cell;
    v_uv = (cell_origin + (a_corner.xy + 0.5) * cell) / size;
    v_frame = vec4(cell_origin + 0.5, cell_origin + cell - 0.5) / size.xyxy;
    v_color = a_color;
    v_slot = slot;
}
