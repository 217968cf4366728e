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
    // A matte surface in the light look, lit here rather than in every pixel: a CPU pays for a
    // pixel's every instruction, and the board's panels, most of the screen, are flat, where a
    // light's term is the same at every point. On the walls' rounded ends the terms interpolate
    // smoothly; only the rim light's edge is a little softer.
    float NdotV = max(dot(normal, normalize(uCameraPos - world.xyz)), 0.0);
    vec3 hemi = mix(uEnvBottom, uEnvTop, normal.y * 0.5 + 0.5);
    vLight = uAmbient * (0.6 + 0.4 * hemi);
    vSun = vec3(0.0);
    for (int i = 0; i < 2; ++i) {
        if (i >= uLightCount) break;
        vec3 d = uLightColor[i] * max((dot(normal, -uLightDir[i]) + 0.35) / 1.35, 0.0);
        if (i == 0) vSun = d; else vLight += d;
    }
    vRim = iParams.y * (1.0 - NdotV) * (1.0 - NdotV) * hemi + iEmission.rgb;
#endif
    vUv = aUv;
    vColor = iColor;
    vEmission = iEmission;
    vParams = iParams;
    vShadow = uLightViewProj * vec4(world.xyz + normal * uNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
