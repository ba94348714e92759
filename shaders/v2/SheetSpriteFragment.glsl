#version 440 core
// One texture for the whole draw: the sprite shader's choice among sixteen slots costs a software
// rasteriser about as much again as the fill itself, and the battle map's tiles cover the screen.
in vec2 v_uv;
in vec4 v_color;
flat in vec4 v_frame;

uniform sampler2D sheet;

out vec4 frag_color;

void main() {
    vec4 texel = textureLod(sheet, clamp(v_uv, v_frame.xy, v_frame.zw), 0.0);
    if (texel.a < 0.5) discard;
    frag_color = texel * v_color;
}
