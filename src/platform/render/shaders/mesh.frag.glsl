#ifndef LIGHT_PER_VERTEX
in vec3 vWorld;
in vec3 vNormal;
#else
in vec3 vLight;  // ambient and every light but the first, which the shadow darkens
in vec3 vSun;    // the first light's
in vec3 vRim;    // rim light, reflections, highlights and emission
#if SHADING == 2
in float vAlpha;  // glass: what its edge and highlights add to its own alpha
#endif
#endif
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vEmission;
flat in vec4 vParams;
in vec4 vShadow;
in vec3 vLocal;
layout(location = 0) out vec4 oColor;
// SHADING, PATTERN and LIGHT_LOOK are set in the source of the programs a GL drawn by the CPU uses,
// one program a shading and pattern: such a GL runs every branch of a shader for every pixel, so
// what a look does not use must be compiled out, not skipped. Elsewhere they come from uniforms and
// the instance. LIGHT_PER_VERTEX, set with them for matte and glass surfaces, has the vertices
// light them; TEXTURED 0, for materials without a picture, leaves out the white texture's read.
#ifndef TEXTURED
#define TEXTURED 1
#endif
#ifndef SHADING
uniform int uShading;
#define SHADING uShading
#endif
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform int uHasShadow;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
// 1 where the GL is drawn by the CPU: one shadow tap, no studio window, and matte surfaces without
// the highlights they barely show.
#ifndef PATTERN
#define PATTERN vParams.w
#endif
#ifndef LIGHT_LOOK
uniform int uLightLook;
#define LIGHT_LOOK uLightLook
#endif
uniform vec3 uCameraPos;
uniform vec3 uLightDir[2];
uniform vec3 uLightColor[2];
uniform int uLightCount;
uniform vec3 uAmbient;
uniform vec3 uEnvTop;
uniform vec3 uEnvBottom;

float ShadowFactor() {
    if (uHasShadow == 0 || vEmission.a < 0.5) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    // One tap, which the light look samples nearest (a sampler of its own, gl_backend.cpp): a
    // filtered one costs a CPU four, and the light look's shadows are too faint to show the steps.
    if (LIGHT_LOOK == 1) return mix(1.0 - uShadowStrength, 1.0, texture(uShadowMap, vec3(p.xy, p.z - 0.002)));
    float sum = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel * 1.5, p.z - 0.002));
    return mix(1.0 - uShadowStrength, 1.0, sum / 9.0);
}

vec3 Environment(vec3 dir) {
    vec3 c = mix(uEnvBottom, uEnvTop, smoothstep(-0.6, 0.8, dir.y));
    if (LIGHT_LOOK == 1) return c;
    // A soft studio window, so glossy surfaces always catch a highlight.
    c += vec3(0.55) * pow(max(dot(dir, normalize(vec3(-0.45, 0.65, -0.6))), 0.0), 20.0);
    return c;
}

// Twelve spots on the icosahedron's corners: at least three face the viewer from any direction.
float DotsMark(vec3 p) {
    vec3 d = normalize(p + vec3(1e-6));
    const float a = 0.5257311;
    const float b = 0.8506508;
    vec3 corners[6] = vec3[6](vec3(0.0, a, b), vec3(0.0, a, -b), vec3(a, b, 0.0), vec3(a, -b, 0.0),
                              vec3(b, 0.0, a), vec3(-b, 0.0, a));
    float nearest = 0.0;
    for (int i = 0; i < 6; ++i) nearest = max(nearest, abs(dot(d, corners[i])));
    float edge = 0.955;
    float w = max(fwidth(nearest), 1e-4);
    return smoothstep(edge - w, edge + w, nearest);
}

// A centre spot and six around it, on a cap of radius 0.5 in the x-z plane.
float FlatDotsMark(vec3 p) {
    vec2 q = p.xz;
    float nearest = length(q);
    for (int i = 0; i < 6; ++i) {
        float a = float(i) * 1.0471976;
        nearest = min(nearest, length(q - 0.27 * vec2(cos(a), sin(a))));
    }
    float edge = 0.075;
    float w = max(fwidth(nearest), 1e-4);
    return 1.0 - smoothstep(edge - w, edge + w, nearest);
}

void main() {
#if TEXTURED
    vec4 base = vColor * texture(uTexture, vUv);
#else
    vec4 base = vColor;
#endif
    if (float(PATTERN) > 1.5) {
        base.rgb = mix(base.rgb, vec3(1.0), FlatDotsMark(vLocal) * 0.92);
    } else if (float(PATTERN) > 0.5) {
        base.rgb = mix(base.rgb, vec3(1.0), DotsMark(vLocal) * 0.92);
    }
#ifdef LIGHT_PER_VERTEX
    // Only the shadow varies faster than the vertices (see mesh.vert.glsl).
    vec3 lit = base.rgb * (vLight + vSun * ShadowFactor()) + vRim;
#if SHADING == 2
    oColor = vec4(lit, clamp(base.a * 0.4 + vAlpha, 0.0, 1.0));
#else
    oColor = vec4(lit, base.a);
#endif
    return;
#else
    if (SHADING == 3) {
        oColor = vec4(base.rgb + vEmission.rgb, base.a);
        return;
    }
    vec3 N = normalize(vNormal);
    if (!gl_FrontFacing) N = -N;
    vec3 V = normalize(uCameraPos - vWorld);
    float NdotV = max(dot(N, V), 0.0);
    float gloss = vParams.x;
    float rim = vParams.y;
    float refl = vParams.z;
    float shadow = ShadowFactor();
    vec3 hemi = mix(uEnvBottom, uEnvTop, N.y * 0.5 + 0.5);
    vec3 ambient = uAmbient * (0.6 + 0.4 * hemi);
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    float shininess = exp2(1.0 + gloss * 10.0);
    bool matte = LIGHT_LOOK == 1 && SHADING == 0;
    for (int i = 0; i < 2; ++i) {
        if (i >= uLightCount) break;
        vec3 L = -uLightDir[i];
        float s = i == 0 ? shadow : 1.0;
        diffuse += uLightColor[i] * max((dot(N, L) + 0.35) / 1.35, 0.0) * s;
        if (matte) continue;
        vec3 H = normalize(L + V);
        specular += uLightColor[i] * pow(max(dot(N, H), 0.0), shininess) * s;
    }
    if (matte) {
        oColor = vec4(base.rgb * (ambient + diffuse) + rim * (1.0 - NdotV) * (1.0 - NdotV) * hemi + vEmission.rgb, base.a);
        return;
    }
    float fresnel = pow(1.0 - NdotV, 5.0);
    vec3 env = Environment(reflect(-V, N));
    vec3 rimLight = rim * pow(1.0 - NdotV, 2.5) * hemi;
    vec3 color;
    float alpha = base.a;
    if (SHADING == 0) {
        color = base.rgb * (ambient + diffuse) + specular * gloss * 0.35 + env * refl * (0.04 + 0.96 * fresnel) + rimLight;
    } else if (SHADING == 1) {
        color = base.rgb * (ambient * 0.9 + diffuse * 0.85) + specular * (0.3 + gloss) +
                env * max(refl, 0.15) * (0.1 + 0.9 * fresnel) + rimLight;
    } else {
        color = base.rgb * (ambient * 0.4 + diffuse * 0.3) + env * max(refl, 0.4) * (0.15 + 0.85 * fresnel) +
                specular * (0.4 + gloss) + rimLight;
        alpha = clamp(base.a * 0.4 + fresnel * 0.7 + dot(specular, vec3(0.3)), 0.0, 1.0);
    }
    oColor = vec4(color + vEmission.rgb, alpha);
#endif
}
