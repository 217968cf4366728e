layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iParams;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
#ifndef LIGHT_PER_VERTEX
out vec3 vWorld;
out vec3 vNormal;
#else
uniform vec3 uCameraPos;
uniform vec3 uLightDir[2];
uniform vec3 uLightColor[2];
uniform int uLightCount;
uniform vec3 uAmbient;
uniform vec3 uEnvTop;
uniform vec3 uEnvBottom;
out vec3 vLight;
out vec3 vSun;
out vec3 vRim;
#if SHADING == 2
out float vAlpha;
#endif
#endif
out vec2 vUv;
// The instance's own values, the same at every vertex: flat, so that no pixel interpolates them.
flat out vec4 vColor;
flat out vec4 vEmission;
flat out vec4 vParams;
out vec4 vShadow;
out vec3 vLocal;
void main() {
    vLocal = aPosition;
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // The inverse transpose up to its determinant's size (the columns' cross products), which the
    // normalize takes out: cheaper than an inverse, and paid for every vertex of every frame.
    mat3 m = mat3(model);
    mat3 cofactors = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vec3 normal = normalize(cofactors * aNormal) * sign(dot(m[0], cofactors[0]));
#ifndef LIGHT_PER_VERTEX
    vNormal = normal;
    vWorld = world.xyz;
#else
    // A matte or glass surface in the light look, lit here rather than in every pixel: a CPU pays
    // for a pixel's every instruction, and the board's panels, most of the screen, are flat, where
    // a light's term is the same at every point. On the walls' rounded ends and the tubes the terms
    // interpolate smoothly; only the rim light's edge is a little softer.
    float NdotV = max(dot(normal, normalize(uCameraPos - world.xyz)), 0.0);
    vec3 hemi = mix(uEnvBottom, uEnvTop, normal.y * 0.5 + 0.5);
    vec3 ambient = uAmbient * (0.6 + 0.4 * hemi);
    vec3 others = vec3(0.0);
    vSun = vec3(0.0);
    for (int i = 0; i < 2; ++i) {
        if (i >= uLightCount) break;
        vec3 d = uLightColor[i] * max((dot(normal, -uLightDir[i]) + 0.35) / 1.35, 0.0);
        if (i == 0) vSun = d; else others += d;
    }
#if SHADING == 2
    // Glass: the light look's terms of mesh.frag.glsl. Its highlight is a point too small for a
    // tube's facets to carry; the light look draws it faint and soft, and the fresnel edge the
    // tubes are seen by interpolates across their sixteen sides.
    vec3 V = normalize(uCameraPos - world.xyz);
    float gloss = iParams.x;
    float shininess = exp2(1.0 + gloss * 10.0);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < 2; ++i) {
        if (i >= uLightCount) break;
        specular += uLightColor[i] * pow(max(dot(normal, normalize(V - uLightDir[i])), 0.0), shininess);
    }
    float fresnel = pow(1.0 - NdotV, 5.0);
    vec3 env = mix(uEnvBottom, uEnvTop, smoothstep(-0.6, 0.8, reflect(-V, normal).y));
    vLight = ambient * 0.4 + others * 0.3;
    vSun *= 0.3;
    vRim = env * max(iParams.z, 0.4) * (0.15 + 0.85 * fresnel) + specular * (0.4 + gloss) +
           iParams.y * pow(1.0 - NdotV, 2.5) * hemi + iEmission.rgb;
    vAlpha = fresnel * 0.7 + dot(specular, vec3(0.3));
#else
    vLight = ambient + others;
    vRim = iParams.y * (1.0 - NdotV) * (1.0 - NdotV) * hemi + iEmission.rgb;
#endif
#endif
    vUv = aUv;
    vColor = iColor;
    vEmission = iEmission;
    vParams = iParams;
    vShadow = uLightViewProj * vec4(world.xyz + normal * uNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
