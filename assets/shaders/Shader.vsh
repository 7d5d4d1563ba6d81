// Places the unit quad of a sprite: the parameter matrix carries position (col 0 xy), origin
// (col 0 zw), scale (col 1 xy), size (col 1 zw), logical view size (col 2 xy), alpha (col 2 w)
// and tint (col 3 rgb). Same arithmetic, in the same order, as the fixed-function corners.
#version 120

attribute vec3 position;
attribute vec4 color;
attribute vec2 texcoord0;

uniform mat4 supermatrix;

varying vec4 vColor;
varying vec2 vTexcoord;

void main() {
    vec2 pos = supermatrix[0].xy;
    vec2 origin = supermatrix[0].zw;
    vec2 scale = supermatrix[1].xy;
    vec2 size = supermatrix[1].zw;
    vec2 view = supermatrix[2].xy;
    vec2 p = pos + (position.xy * size - origin) * scale;
    gl_Position = vec4(p.x * 2.0 / view.x - 1.0, 1.0 - p.y * 2.0 / view.y, 0.0, 1.0);
    vColor = color * vec4(supermatrix[3].rgb, supermatrix[2].w);
    vTexcoord = texcoord0;
}
