// The camera-shake service: profiles authored in JSON, the noise gains over a shake, and its end.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/core/log.h"
#include "platform/core/scene_loader.h"
#include "platform/core/type_registry_impl.h"
#include "platform/render/camera.h"
#include "platform/render/camera_brain.h"
#include "platform/render/virtual_camera.h"
#include "puzzle/cameras/cameras_registry.h"
#include "puzzle/cameras/main_camera.h"
#include "support/engine_fixture.h"

namespace mw {
namespace {

using BaseTemplate::MainCamera;
using nlohmann::json;

// Builds a shake service from JSON profiles and follows a shake from the call to its end.
// MainCamera maps IDs to profiles in Init, and Shake writes the chosen profile's gains into the
// noise of the virtual camera picked by SetActiveVirtualCamera; the brain's pose then shows the
// movement. SetUp keeps that order: assets, load, Init, one Step, then the active camera. The
// tests share the three component pointers, which belong to the scene and are valid only while its
// engine lives.
class MainCameraTest : public test::EngineTest {
  protected:
    void SetUp() override {
        RegisterCameraTypes();
        RegisterTypes<Camera, CameraBrain, VirtualCamera>();
        // The two sound profiles differ in each field, so a test can tell from the gains which one
        // is in use.
        assets.WriteJson("shakes/soft.asset.json", {{"type", "ShakeProfile"},
                                                    {"ShakeDuration", 1},
                                                    {"ShakeAmplitude", 0.5},
                                                    {"ShakeFrequency", 2},
                                                    {"IsFadingOut", true}});
        assets.WriteJson("shakes/hard.asset.json", {{"type", "ShakeProfile"},
                                                    {"ShakeDuration", 0.5},
                                                    {"ShakeAmplitude", 2},
                                                    {"ShakeFrequency", 4},
                                                    {"IsFadingOut", false}});
        // Has a negative duration but a usable amplitude, to show that one bad field is replaced
        // without losing the rest.
        assets.WriteJson("shakes/broken.asset.json",
                         {{"type", "ShakeProfile"}, {"ShakeDuration", -2}, {"ShakeAmplitude", 0.7}});
        // The lambda is called on the spot with the two strings. Asset references leave off the
        // ".asset.json" ending of the file.
        const json shake = [](const char* id, const char* asset) {
            return json{{"ID", id}, {"Profile", {{"asset", asset}}}};
        }("ShakeProfil_0", "shakes/soft");
        // "hard" is listed twice with different profiles, so the amplitude found under that ID (2
        // or 0.5) tells which entry was kept.
        SceneLoader::LoadInto(*engine, TestScene(),
                              json{{"objects",
                                    {{{"name", "Main Camera"},
                                      {"components",
                                       {{{"type", "Camera"}},
                                        {{"type", "CameraBrain"}},
                                        {{"type", "MainCamera"},
                                         {"m_DefaultShake", shake},
                                         {"m_AdditionalShakes",
                                          {{{"ID", "hard"}, {"Profile", {{"asset", "shakes/hard"}}}},
                                           {{"ID", "broken"}, {"Profile", {{"asset", "shakes/broken"}}}},
                                           {{"ID", "hard"}, {"Profile", {{"asset", "shakes/soft"}}}}}}}}}},
                                     {{"name", "GameCam"},
                                      {"position", {0, 0, -10}},
                                      {"components", {{{"type", "VirtualCamera"}}}}}}}},
                              "shake.scene.json");
        main = TestScene().Find("Main Camera")->GetComponent<MainCamera>();
        vcam = TestScene().Find("GameCam")->GetComponent<VirtualCamera>();
        brain = TestScene().Find("Main Camera")->GetComponent<CameraBrain>();
        main->Init();
        Step();
        // Comes after a Step so that the brain has already run once when the camera to shake is
        // chosen.
        main->SetActiveVirtualCamera();
    }
    // RawPose leaves the noise out and CurrentPose includes it, so their distance is the shake
    // alone. That holds only once the brain has updated and while it shows this camera without a
    // blend.
    float Shift() const { return glm::length(brain->CurrentPose().position - vcam->RawPose().position); }

    MainCamera* main = nullptr;
    VirtualCamera* vcam = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(MainCameraTest, InitMapsProfilesByIdAndRefusesADuplicate) {
    LogCapture log;
    // SetUp has already called Init, but outside this capture. The repeat must start from an empty
    // map: if old entries stayed, both "hard" entries would be refused and the warning would come
    // twice.
    main->Init();
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "The Shake Profile \"hard\" can't be added because the profile list "
                        "already contains this ID"),
              1u);
    // Four entries, the default shake and three additional ones, share three distinct IDs.
    ASSERT_EQ(main->ShakeProfiles().size(), 3u);
    EXPECT_EQ(main->ShakeProfiles().at("hard")->ShakeAmplitude, 2);  // the first "hard" stays
    EXPECT_EQ(main->Camera(), TestScene().Find("Main Camera")->GetComponent<Camera>());
    EXPECT_EQ(main->ShakenCamera(), vcam);
    // A negative duration in the asset was reported and replaced by the default.
    EXPECT_EQ(main->ShakeProfiles().at("broken")->ShakeDuration, 1);
    EXPECT_FLOAT_EQ(main->ShakeProfiles().at("broken")->ShakeAmplitude, 0.7f);
}

TEST_F(MainCameraTest, ShakeDrivesTheNoiseGainsAndEndsAfterItsDuration) {
    struct Case {
        const char* id;
        float duration, amplitude, frequency;
        bool fades;
    };
    for (const Case c : {Case{"ShakeProfil_0", 1, 0.5f, 2, true}, Case{"hard", 0.5f, 2, 4, false}}) {
        SCOPED_TRACE(c.id);
        // The gains are written within the call itself, so they can be checked before a Step.
        main->Shake(c.id);
        EXPECT_TRUE(main->HasToShake());
        EXPECT_FLOAT_EQ(vcam->Noise.AmplitudeGain, c.amplitude);
        EXPECT_FLOAT_EQ(vcam->Noise.FrequencyGain, c.frequency);

        StepSeconds(c.duration / 2);
        // The fade is linear over the duration: halfway, the soft shake is down from 0.5 to 0.25,
        // while the hard one stays at 2. The tolerance of 5 % of the amplitude allows for the
        // frame on which the check falls.
        const float expected = c.fades ? c.amplitude / 2 : c.amplitude;
        EXPECT_NEAR(vcam->Noise.AmplitudeGain, expected, c.amplitude * 0.05f);
        EXPECT_GT(Shift(), 0) << "the brain shows no shake";

        // The extra 0.05 s, three frames, carries the clock safely past the end. Both gains must
        // be back at exactly 0, which also gives the next case a still camera to start from.
        StepSeconds(c.duration / 2 + 0.05);
        EXPECT_FALSE(main->HasToShake());
        EXPECT_EQ(vcam->Noise.AmplitudeGain, 0);
        EXPECT_EQ(vcam->Noise.FrequencyGain, 0);
        EXPECT_EQ(Shift(), 0);
    }
}

TEST_F(MainCameraTest, DefaultShakeUsesTheDefaultProfileAndAnUnknownIdIsRefused) {
    LogCapture log;
    // An unknown ID is only warned about; it starts no shake and does not fall back to the default
    // profile.
    main->Shake("nowhere");
    EXPECT_FALSE(main->HasToShake());
    EXPECT_EQ(log.Count(LogLevel::Warning, "MainCamera : no shake profile \"nowhere\""), 1u);

    // The default profile's ID is not "Default"; the default shake must still find it.
    main->Shake();
    // Amplitude 0.5 and duration 1 are the values of the soft profile, which m_DefaultShake refers
    // to.
    EXPECT_TRUE(main->HasToShake());
    EXPECT_FLOAT_EQ(vcam->Noise.AmplitudeGain, 0.5f);
    EXPECT_FLOAT_EQ(main->Duration(), 1);
}

}  // namespace
}  // namespace mw
