#version 440 core
in vec2 v_local;
flat in float v_outer;
flat in float v_inner;
flat in float v_pixel;
in vec4 v_color;

uniform float not_smth;

out vec4 frag_color;

void main() {
    float r = length(v_local);
    float d = max(r - v_outer, v_inner - r);  // negative inside the ring
    float coverage = not_smth > 0.5 ? step(d, 0.0) : 1.0 - smoothstep(-0.5 * v_pixel, 0.5 * v_pixel, d);
    if (coverage <= 0.0) discard;
    frag_color = vec4(v_color.rgb, v_color.a * coverage);
}
