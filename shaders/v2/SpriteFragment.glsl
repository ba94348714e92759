#version 440 core
// Slot 0 is untextured; slot s samples texture unit s - 1. Per-instance slots are not dynamically
// uniform, so the sampler array is only indexed by constants.
in vec2 v_uv;
in vec4 v_color;
flat in int v_slot;
flat in vec4 v_frame;

uniform sampler2D texture_array[16];

out vec4 frag_color;

vec4 SampleSlot(int slot, vec2 uv) {
    switch (slot) {
    case 1: return textureLod(texture_array[0], uv, 0.0);
    case 2: return textureLod(texture_array[1], uv, 0.0);
    case 3: return textureLod(texture_array[2], uv, 0.0);
    case 4: return textureLod(texture_array[3], uv, 0.0);
    case 5: return textureLod(texture_array[4], uv, 0.0);
    case 6: return textureLod(texture_array[5], uv, 0.0);
    case 7: return textureLod(texture_array[6], uv, 0.0);
    case 8: return textureLod(texture_array[7], uv, 0.0);
    case 9: return textureLod(texture_array[8], uv, 0.0);
    case 10: return textureLod(texture_array[9], uv, 0.0);
    case 11: return textureLod(texture_array[10], uv, 0.0);
    case 12: return textureLod(texture_array[11], uv, 0.0);
    case 13: return textureLod(texture_array[12], uv, 0.0);
    case 14: return textureLod(texture_array[13], uv, 0.0);
    case 15: return textureLod(texture_array[14], uv, 0.0);
    case 16: return textureLod(texture_array[15], uv, 0.0);
    }
    return vec4(1.0);
}

void main() {
    vec4 texel = SampleSlot(v_slot, clamp(v_uv, v_frame.xy, v_frame.zw));
    if (texel.a < 0.5) discard;
    frag_color = texel * v_color;
}
