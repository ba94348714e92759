#version 440 core
// The ground's one quad, its corners made from the vertex index (a strip of four, no vertex buffer).
uniform mat4 VP;
uniform vec4 area;   // the quad's top-left and bottom-right corners in world units
uniform vec4 uv;     // the texture coordinates there
uniform float depth;

// The projection is orthographic: nothing to correct for perspective, one multiply less a pixel.
noperspective out vec2 v_uv;

void main() {
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    gl_Position = VP * vec4(mix(area.xy, area.zw, corner), depth, 1.0);
    v_uv = mix(uv.xy, uv.zw, corner);
}
