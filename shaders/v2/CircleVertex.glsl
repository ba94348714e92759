#version 440 core
// Rings: param is the inner radius as a fraction of the outer one (0 fills the disc).
layout(location = 0) in vec3 a_corner;
layout(location = 1) in vec3 a_center;
layout(location = 2) in float a_radius;
layout(location = 3) in float a_param;
layout(location = 4) in vec4 a_color;

uniform mat4 VP;
uniform float dt;
uniform uint tick;
uniform ivec2 screen_sz;
uniform float not_smth;

out vec2 v_local;  // offset from the centre, world units
flat out float v_outer;
flat out float v_inner;
flat out float v_pixel;
out vec4 v_color;

void main() {
    float pixel = 2.0 / max(abs(VP[0][0]) * float(max(screen_sz.x, 1)), 1e-20);
    float outer = max(a_radius, 0.5 * pixel);
    // Keep at least one pixel of ring, however thin the fraction asks for.
    float inner = min(outer * clamp(a_param, 0.0, 1.0), outer - pixel);

    vec2 local = a_corner.xy * 2.0 * (outer + pixel);
    gl_Position = VP * vec4(a_center.xy + local, a_center.z, 1.0);

    v_local = local;
    v_outer = outer;
    v_inner = inner;
    v_pixel = pixel;
    v_color = a_color;
}
