in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
uniform int uParticles;
uniform int uTextured;
uniform sampler2D uTexture;
void main() {
    vec4 c = vColor;
    if (uParticles == 1) {
        if (uTextured == 1) {
            c *= texture(uTexture, vUv);
        } else {
            float d = length(vUv * 2.0 - 1.0);
            c.a *= 1.0 - smoothstep(0.45, 1.0, d);
        }
    } else {
        float e = 1.0 - abs(vUv.y * 2.0 - 1.0);
        c.a *= smoothstep(0.0, 0.6, e);
    }
    if (c.a <= 0.002) discard;
    oColor = c;
}
