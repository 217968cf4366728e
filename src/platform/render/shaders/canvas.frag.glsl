in vec2 vUv;
in vec2 vLocal;
in vec4 vColor;
in vec4 vShape;
in vec4 vFill;
in vec4 vClip;
layout(location = 0) out vec4 oColor;
uniform sampler2D uTexture;
uniform vec2 uPixelScale;
void main() {
    vec2 frag = gl_FragCoord.xy / uPixelScale;
    if (vClip.z > vClip.x && vClip.w > vClip.y &&
        (frag.x < vClip.x || frag.x > vClip.z || frag.y < vClip.y || frag.y > vClip.w)) discard;
    vec2 half_ = vShape.xy;
    if (vFill.x > 0.5 && vFill.x < 1.5) {
        float f = (vLocal.x + half_.x) / max(2.0 * half_.x, 1e-4);
        if (vFill.z > 0.5) f = 1.0 - f;
        if (f > vFill.y) discard;
    } else if (vFill.x > 1.5) {
        float a = atan(vLocal.x, -vLocal.y);
        if (a < 0.0) a += 6.28318530718;
        float f = a / 6.28318530718;
        if (vFill.z > 0.5) f = 1.0 - f;
        if (f > vFill.y) discard;
    }
    vec4 c = vColor;
    if (vShape.w > 0.5) {
        vec4 t = texture(uTexture, vUv);
        c *= vFill.w > 0.5 ? vec4(1.0, 1.0, 1.0, t.r) : t;
    }
    float r = vShape.z;
    if (r > 0.0) {
        vec2 q = abs(vLocal) - (half_ - vec2(r));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    if (c.a <= 0.0) discard;
    oColor = c;
}
