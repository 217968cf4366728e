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
out vec3 vWorld;
out vec3 vNormal;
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
    vNormal = normalize(cofactors * aNormal) * sign(dot(m[0], cofactors[0]));
    vWorld = world.xyz;
    vUv = aUv;
    vColor = iColor;
    vEmission = iEmission;
    vParams = iParams;
    vShadow = uLightViewProj * vec4(world.xyz + vNormal * uNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
