/*
 * Turns a camera's transform and lens fields into view and projection matrices, and converts
 * points between world, viewport and screen space with them. World-to-screen goes through the
 * matrices and then scales by the pixel size; the way back inverts the combined matrix to get a
 * ray and walks along it to the wanted depth. Pixel size, and so aspect, comes from the target
 * size while one is set, else from Screen, so a target must be set before matrices are read and
 * cleared afterwards.
 */
#include "platform/render/camera.h"

#include <algorithm>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/render/render_codecs.h"
#include "platform/render/screen.h"

namespace mw {

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("FieldOfView", &Camera::FieldOfView).Range(1, 179);
    t.Field("NearClip", &Camera::NearClip).Min(0.001f);
    t.Field("FarClip", &Camera::FarClip);
    t.Field("Orthographic", &Camera::Orthographic);
    t.Field("OrthographicSize", &Camera::OrthographicSize);
    t.Field("ClearMode", &Camera::ClearMode);
    t.Field("BackgroundColor", &Camera::BackgroundColor);
    t.Field("BackgroundTop", &Camera::BackgroundTop);
    t.Field("BackgroundBottom", &Camera::BackgroundBottom);
    t.Field("CullingMask", &Camera::CullingMask);
    t.Field("Depth", &Camera::Depth);
    t.Field("DrawOverCanvas", &Camera::DrawOverCanvas);
}

// One walk collects three candidates, and the first hit for each is kept. The return in the
// callback merely skips to the next camera, so a disabled one can still end up as the last resort.
Camera* Camera::Main() {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    Camera* tagged = nullptr;
    Camera* firstEnabled = nullptr;
    Camera* first = nullptr;
    engine->ForEachOf<Camera>([&](Camera& c) {
        if (!first) first = &c;
        if (!c.Enabled()) return;
        if (!firstEnabled) firstEnabled = &c;
        if (!tagged && c.Owner().CompareTag("MainCamera")) tagged = &c;
    });
    return tagged ? tagged : firstEnabled ? firstEnabled : first;
}

int Camera::PixelWidth() const {
    return _targetWidth > 0 ? _targetWidth : Screen::Width();
}
int Camera::PixelHeight() const {
    return _targetHeight > 0 ? _targetHeight : Screen::Height();
}
// The height is raised to at least 1, so a zero-height screen gives a large aspect instead of a
// division by zero.
float Camera::Aspect() const {
    return static_cast<float>(PixelWidth()) / static_cast<float>(std::max(1, PixelHeight()));
}
void Camera::SetTargetSize(int width, int height) {
    _targetWidth = std::max(0, width);
    _targetHeight = std::max(0, height);
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    return CameraMath::View(t.Position(), t.Rotation());
}

glm::mat4 Camera::ProjectionMatrix() const {
    if (Orthographic) return CameraMath::Ortho(OrthographicSize, Aspect(), NearClip, FarClip);
    return CameraMath::Perspective(FieldOfView, Aspect(), NearClip, FarClip);
}

// Clip x and y are divided by w and moved from -1..1 to 0..1, so clip.x / w = 0.5 gives 0.75. The
// z comes from view space, where it is still a distance in world units. A w near zero is replaced
// to keep the division finite.
glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1);
    const glm::vec4 clip = ProjectionMatrix() * view;
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(PixelWidth()), v.y * static_cast<float>(PixelHeight()), v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    const Ray r = ViewportPointToRay({viewport.x, viewport.y});
    // z is a distance along the view axis, not along the ray.
    const glm::vec3 forward = GetTransform().Forward();
    // Speed of the ray along the view axis: 1 in the middle of the picture, less towards the edges
    // of a perspective view.
    const float along = glm::dot(r.direction, forward);
    const glm::vec3 camPos = GetTransform().Position();
    if (std::abs(along) < 1e-9f) return camPos;
    // The ray starts on the near plane, not at the camera, so that depth is already covered. With
    // z = 10, a start depth of 0.3 and along = 0.97, the point lies 9.7 / 0.97 = 10 units along
    // the ray.
    const float startDepth = glm::dot(r.origin - camPos, forward);
    return r.origin + r.direction * ((viewport.z - startDepth) / along);
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint({screen.x / static_cast<float>(PixelWidth()),
                                 screen.y / static_cast<float>(PixelHeight()), screen.z});
}

Ray Camera::ViewportPointToRay(const glm::vec2& viewport) const {
    // Unprojects the same point on the near (-1) and far (1) planes. Both need their own divide by
    // w before they are subtracted, or the direction would be wrong in perspective.
    const glm::mat4 inv = glm::inverse(ViewProjection());
    const glm::vec2 ndc = viewport * 2.0f - 1.0f;
    glm::vec4 nearPoint = inv * glm::vec4(ndc, -1, 1);
    glm::vec4 farPoint = inv * glm::vec4(ndc, 1, 1);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    Ray r;
    r.origin = glm::vec3(nearPoint);
    r.direction = glm::normalize(glm::vec3(farPoint - nearPoint));
    return r;
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    return ViewportPointToRay(
        {screen.x / static_cast<float>(PixelWidth()), screen.y / static_cast<float>(PixelHeight())});
}

namespace CameraMath {
// Built from position and rotation alone, so the object's scale doesn't stretch the view.
glm::mat4 View(const glm::vec3& position, const glm::quat& rotation) {
    const glm::mat4 world = glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation);
    return glm::inverse(world);
}
// Out-of-range lens values are pulled to usable ones: near 5 with far 3 gives far 5.001, because
// equal planes would divide by zero.
glm::mat4 Perspective(float fovDegrees, float aspect, float nearClip, float farClip) {
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fovDegrees, 0.01f, 179.0f)), std::max(aspect, 1e-6f),
                                 std::max(nearClip, 1e-5f), std::max(farClip, nearClip + 1e-3f));
}
glm::mat4 Ortho(float halfHeight, float aspect, float nearClip, float farClip) {
    // Half height 5 at aspect 2 gives a view 20 wide and 10 high.
    const float h = std::max(halfHeight, 1e-6f), w = h * aspect;
    return glm::orthoLH_NO(-w, w, -h, h, nearClip, std::max(farClip, nearClip + 1e-3f));
}
}  // namespace CameraMath

}  // namespace mw
