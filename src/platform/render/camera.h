#pragma once
// Camera: a perspective (or orthographic) view from its object's transform, looking along +z.
// Screen points are pixels with the origin at the bottom left; viewport points run 0..1; the z of
// both is the distance in world units in front of the camera (negative behind it). All the math
// works headless: the size is the render target's while rendering into one, else Screen's.
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/render/render_enums.h"

namespace mw {

struct Ray {
    glm::vec3 origin{0};
    glm::vec3 direction{0, 0, 1};  // unit length
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
    MW_COMPONENT(Camera, Component)

  public:
    static void Describe(TypeBuilder<Camera>& t);

    float FieldOfView = 60;  // vertical, degrees
    float NearClip = 0.3f;
    float FarClip = 1000;
    bool Orthographic = false;
    float OrthographicSize = 5;  // half the view height in world units
    CameraClear ClearMode = CameraClear::Gradient;
    Color BackgroundColor{0.62f, 0.78f, 0.95f, 1};
    // Gradient background, top and bottom of the screen. Also what glossy surfaces reflect.
    Color BackgroundTop{0.55f, 0.75f, 1.0f, 1};
    Color BackgroundBottom{0.98f, 0.9f, 0.95f, 1};
    std::uint32_t CullingMask = 0xFFFFFFFFu;  // bit n: objects on layer n are drawn
    float Depth = 0;                          // cameras draw in ascending depth
    // Drawn after the canvas instead of before it (3D shown over a panel: the shop's preview). Such
    // a camera should clear depth only, or it hides the canvas.
    bool DrawOverCanvas = false;

    // The first enabled camera tagged "MainCamera", else the first enabled camera, else the first
    // camera (creation order among active objects); nullptr when there is none.
    static Camera* Main();

    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;
    // While rendering into a target of another size than the screen (capture); 0 x 0 clears it.
    void SetTargetSize(int width, int height);

    glm::mat4 ViewMatrix() const;
    // OpenGL clip convention (z in -1..1), left-handed.
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // From the near plane through the point, in world space.
    Ray ViewportPointToRay(const glm::vec2& viewport) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const;

    bool SeesLayer(int layer) const {
        return layer >= 0 && layer < 32 && (CullingMask & (1u << static_cast<unsigned>(layer))) != 0;
    }

  private:
    int _targetWidth = 0;
    int _targetHeight = 0;
};

namespace CameraMath {
// Left-handed view matrix of a camera at `position` with `rotation` (looking along rotation * +z).
glm::mat4 View(const glm::vec3& position, const glm::quat& rotation);
// OpenGL clip convention, left-handed.
glm::mat4 Perspective(float fovDegrees, float aspect, float nearClip, float farClip);
glm::mat4 Ortho(float halfHeight, float aspect, float nearClip, float farClip);
}  // namespace CameraMath

}  // namespace mw
