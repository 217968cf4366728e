in float vT;
layout(location = 0) out vec4 oColor;
uniform vec4 uTop;
uniform vec4 uBottom;
void main() { oColor = mix(uBottom, uTop, clamp(vT, 0.0, 1.0)); }
