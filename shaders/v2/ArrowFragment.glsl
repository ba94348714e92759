#version 440 core
in vec2 v_local;
flat in float v_length;
flat in float v_half_shaft;
flat in float v_head_half;
flat in float v_head_length;
flat in float v_pixel;
flat in float v_param;
flat in float v_phase;
in vec4 v_color;

uniform float not_smth;

out vec4 frag_color;

void main() {
    float x = v_local.x;
    float y = abs(v_local.y);
    float head_start = v_length - v_head_length;

    // Distance-like measures, negative inside: the shaft's rectangle and the head's triangle.
    float shaft = max(max(-x, x - head_start), y - v_half_shaft);
    float head = v_head_length > 0.0
        ? max(head_start - x, y - v_head_half * (v_length - x) / v_head_length)
        : 1e20;
    float d = min(shaft, head);

    float coverage = not_smth > 0.5 ? step(d, 0.0) : 1.0 - smoothstep(-0.5 * v_pixel, 0.5 * v_pixel, d);
    if (coverage <= 0.0) discard;

    // Banded body for param 1: lighter stripes across the shaft, drifting with time.
    float band = step(0.5, fract((x - v_phase) / max(4.0 * v_half_shaft, 1e-6)));
    float body = mix(1.0, 0.6 + 0.4 * band, clamp(v_param, 0.0, 1.0) * step(x, head_start));

    frag_color = vec4(v_color.rgb, v_color.a * coverage * body);
}
