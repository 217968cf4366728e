#pragma once
// The engine's clocks, as the game reads them. All values are seconds. The game clock advances by
// real (or virtual, headless) time multiplied by the time scale; the unscaled clock by real time.
#include <cstdint>

namespace mw {

struct Clocks {
    double now = 0;            // game clock
    double fixedNow = 0;       // game clock of the current physics step
    double unscaledNow = 0;    // unscaled clock
    float delta = 0;           // scaled duration of the current frame
    float unscaledDelta = 0;   // real duration of the current frame
    float fixedDelta = 0.02f;  // game seconds per physics step
    float timeScale = 1;
    std::uint64_t frameCount = 0;
    double sceneLoadedAt = 0;  // game clock when the active scene was loaded
    int targetFrameRate = 60;
    int maxPhysicsStepsPerFrame = 8;
    bool inPhysicsStep = false;
};

// Static facade over the running engine's clocks (Engine::Current()). Call from the main thread.
class Time {
public:
    static double Now();
    static double UnscaledNow();
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static float TimeScale();
    // Values below 0 are clamped to 0. Takes effect for the next frame's clock advance.
    static void SetTimeScale(float scale);
    static std::uint64_t FrameCount();
    // Game seconds since the active scene was loaded.
    static double SinceLevelLoad();
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
};

}  // namespace mw
