#version 440 core
// One texel per pixel or fewer, nearest, nothing to clamp: the texture repeats, and its slots meet as
// the chunks do on the field.
noperspective in vec2 v_uv;

uniform sampler2D ground;

out vec4 frag_color;

void main() {
    vec4 texel = texture(ground, v_uv);
    if (texel.a < 0.5) discard;
    frag_color = texel;
}
