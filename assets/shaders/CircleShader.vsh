// Full-screen pass for round effects: the first four parameters are the area's origin and
// its logical size; the quad covers it and hands the pixel position to the fragment stage.
#version 120

attribute vec3 position;
attribute vec4 color;
attribute vec2 texcoord0;

uniform mat4 supermatrix;

varying vec2 vPixel;
varying vec4 vColor;

void main() {
    vec2 origin = supermatrix[0].xy;
    vec2 size = supermatrix[0].zw;
    vec2 p = origin + position.xy * size;
    vPixel = p;
    vColor = color;
    gl_Position = vec4(p.x * 2.0 / size.x - 1.0, 1.0 - p.y * 2.0 / size.y, 0.0, 1.0);
}
