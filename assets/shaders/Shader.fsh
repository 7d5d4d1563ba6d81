// Texture sample times the vertex colour, the tint and the alpha.
#version 120

uniform sampler2D texture0;

varying vec4 vColor;
varying vec2 vTexcoord;

void main() {
    gl_FragColor = texture2D(texture0, vTexcoord) * vColor;
}
