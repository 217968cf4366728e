/*
 * Checks the conversions between world, screen and viewport coordinates, how the main camera is
 * chosen, and how a target size replaces the screen size. The fixture fixes a portrait virtual
 * screen first, because the expected pixel values follow from it. Tests place cameras by position
 * and Euler angles, then compare projected points with values worked out by hand or with the
 * result of the inverse call.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "support/engine_fixture.h"

namespace mw {
namespace {

class CameraTest : public test::EngineTest {
  protected:
    // The pixel checks depend on this size: the view centre is at 1080 / 2 = 540 and 2340 / 2 =
    // 1170.
    CameraTest() { Screen::SetVirtualSize(1080, 2340); }
    Camera& MakeCamera(const glm::vec3& pos, const glm::vec3& euler, std::string name = "Camera") {
        SceneObject& o = engine->CreateObject(std::move(name));
        o.GetTransform().SetPosition(pos);
        o.GetTransform().SetEulerAngles(euler);
        return o.AddComponent<Camera>();
    }
};

// Projects world points and casts a ray back through the screen point: the ray must pass through
// the original point, at the distance the screen point's z reports.
TEST_F(CameraTest, WorldToScreenAndRayRoundTrip) {
    struct Case {
        glm::vec3 camPos, camEuler;
        float fov;
        bool ortho;
        glm::vec3 point;
    };
    // The cases vary position, rotation, field of view and projection, with one orthographic
    // entry, since that projection takes a different path from pixel to ray.
    const Case cases[] = {
        {{0, 0, -20}, {0, 0, 0}, 60, false, {0, 0, 0}},
        {{0, 0, -20}, {0, 0, 0}, 60, false, {3, -5, 2}},
        {{2, 8, -25}, {15, -10, 5}, 40, false, {-4, 1, 3}},
        {{0, 0, -10}, {0, 0, 0}, 60, true, {1.5f, -2, 4}},
        {{-5, 3, -7}, {-20, 35, 0}, 90, false, {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.point.x << "," << c.point.y << "," << c.point.z);
        Camera& cam = MakeCamera(c.camPos, c.camEuler);
        cam.FieldOfView = c.fov;
        cam.Orthographic = c.ortho;
        const glm::vec3 s = cam.WorldToScreenPoint(c.point);
        const glm::vec3 toPoint = c.point - cam.GetTransform().Position();
        // Screen z is depth along the camera's forward axis, not straight-line distance. For the
        // second case, a camera at z -20 and a point at z 2 give 22, whatever the sideways offset.
        EXPECT_NEAR(s.z, glm::dot(toPoint, cam.GetTransform().Forward()), 1e-3f);
        const Ray ray = cam.ScreenPointToRay({s.x, s.y});
        // Finds the point on the ray nearest to the original by projecting onto the direction,
        // which works only if that direction has unit length. A ray through the point leaves no
        // gap.
        const glm::vec3 closest = ray.origin + ray.direction * glm::dot(c.point - ray.origin, ray.direction);
        EXPECT_LT(glm::distance(closest, c.point), 1e-3f);
        // Feeds the whole screen point back, so z must be read as the same depth that
        // WorldToScreenPoint returned.
        const glm::vec3 back = cam.ScreenToWorldPoint(s);
        EXPECT_LT(glm::distance(back, c.point), 2e-3f);
        // Removes this case's camera before the next one is made, so they do not pile up in the
        // scene.
        engine->DestroyImmediate(cam.Owner());
    }
}

TEST_F(CameraTest, ScreenOriginIsBottomLeftAndAxesFollowTheWorld) {
    Camera& cam = MakeCamera({0, 0, -20}, {0, 0, 0});
    const glm::vec3 centre = cam.WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 540, 1e-2);
    EXPECT_NEAR(centre.y, 1170, 1e-2);
    // World right is screen right, world up is screen up (left-handed, camera looking along +z).
    EXPECT_GT(cam.WorldToScreenPoint({1, 0, 0}).x, centre.x);
    EXPECT_GT(cam.WorldToScreenPoint({0, 1, 0}).y, centre.y);
    const glm::vec3 vp = cam.WorldToViewportPoint({0, 0, 0});
    EXPECT_NEAR(vp.x, 0.5f, 1e-5);
    EXPECT_NEAR(vp.y, 0.5f, 1e-5);
    EXPECT_NEAR(vp.z, 20, 1e-4);
    // A point at z -30 is 10 units behind a camera at z -20. The negative z is how a caller can
    // tell it from a point in front.
    EXPECT_LT(cam.WorldToViewportPoint({0, 0, -30}).z, 0);  // behind the camera
    // The top edge of a 60 degree view at distance 20 is 20 * tan(30°) up.
    EXPECT_NEAR(cam.WorldToViewportPoint({0, 20 * std::tan(glm::radians(30.0f)), 0}).y, 1.0f, 1e-4);
}

// Walks down the order of preference: a tagged enabled camera, then an enabled untagged one, then
// a disabled one, and null only when no camera exists.
TEST_F(CameraTest, MainPrefersTheTaggedEnabledCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& first = MakeCamera({0, 0, -1}, {0, 0, 0}, "First");
    Camera& tagged = MakeCamera({0, 0, -1}, {0, 0, 0}, "Tagged");
    EXPECT_EQ(Camera::Main(), &first);
    tagged.Owner().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), &tagged);
    // Being enabled outweighs the tag, so the choice falls back to the untagged camera.
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &first);
    first.SetEnabled(false);
    EXPECT_NE(Camera::Main(), nullptr);  // a disabled camera still beats none
}

TEST_F(CameraTest, TargetSizeDrivesPixelMath) {
    Camera& cam = MakeCamera({0, 0, -20}, {0, 0, 0});
    cam.SetTargetSize(512, 256);
    EXPECT_EQ(cam.PixelWidth(), 512);
    // The centre moves to 512 / 2 = 256, so projection uses the target's width and not the
    // screen's.
    EXPECT_NEAR(cam.WorldToScreenPoint({0, 0, 0}).x, 256, 1e-3);
    // A zero size clears the override, and the camera follows the screen again.
    cam.SetTargetSize(0, 0);
    EXPECT_EQ(cam.PixelWidth(), Screen::Width());
}

}  // namespace
}  // namespace mw
