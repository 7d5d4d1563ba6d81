// A soft-edged disc: centre (col 1 xy), radius (col 1 z), edge width (col 1 w), colour (col 2).
// Pixels outside the disc are transparent.
#version 120

uniform mat4 supermatrix;

varying vec2 vPixel;
varying vec4 vColor;

void main() {
    vec2 centre = supermatrix[1].xy;
    float radius = supermatrix[1].z;
    float edge = max(supermatrix[1].w, 0.001);
    float d = distance(vPixel, centre);
    float inside = 1.0 - smoothstep(radius - edge, radius, d);
    gl_FragColor = vec4(supermatrix[2].rgb, supermatrix[2].a * inside) * vColor;
}
