#version 440 core
// Arrows from a start to an end point: a shaft of the given width and a head twice as wide.
// The shared quad (-0.5..0.5) is stretched over the arrow's bounding box in its own frame.
layout(location = 0) in vec3 a_corner;
layout(location = 1) in vec3 a_from;
layout(location = 2) in vec3 a_to;
layout(location = 3) in float a_width;
layout(location = 4) in float a_param;  // 0 = solid, 1 = banded body (division orders)
layout(location = 5) in vec4 a_color;

uniform mat4 VP;
uniform float dt;
uniform uint tick;
uniform ivec2 screen_sz;
uniform float not_smth;

out vec2 v_local;  // x along the arrow from its start, y across it, world units
flat out float v_length;
flat out float v_half_shaft;
flat out float v_head_half;
flat out float v_head_length;
flat out float v_pixel;
flat out float v_param;
flat out float v_phase;
out vec4 v_color;

void main() {
    vec2 d = a_to.xy - a_from.xy;
    float len = length(d);
    vec2 dir = len > 0.0 ? d / len : vec2(1.0, 0.0);
    vec2 across = vec2(-dir.y, dir.x);

    // One screen pixel in world units, so thin arrows never vanish between pixel centres.
    float pixel = 2.0 / max(abs(VP[0][0]) * float(max(screen_sz.x, 1)), 1e-20);
    float width = max(a_width, pixel);
    float head_half = width;
    float head_length = min(len * 0.5, 2.0 * width);

    float pad = pixel;
    vec2 local = vec2((a_corner.x + 0.5) * (len + 2.0 * pad) - pad, a_corner.y * 2.0 * (head_half + pad));
    vec2 world = a_from.xy + dir * local.x + across * local.y;
    float z = mix(a_from.z, a_to.z, len > 0.0 ? clamp(local.x / len, 0.0, 1.0) : 0.0);
    gl_Position = VP * vec4(world, z, 1.0);

    v_local = local;
    v_length = len;
    v_half_shaft = 0.5 * width;
    v_head_half = head_half;
    v_head_length = head_length;
    v_pixel = pixel;
    v_param = a_param;
    v_phase = (float(tick) / 30.0 + dt) * width;
    v_color = a_color;
}
