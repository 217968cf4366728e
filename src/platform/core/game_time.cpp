/*
 * Answers each clock query from the current engine's Clocks, looked up afresh per call; with no
 * engine, reads give the struct's defaults and writes are dropped.
 */
#include "platform/core/game_time.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace mw {
namespace {
const Clocks& C() {
    static const Clocks none{};
    Engine* e = Engine::Current();
    return e ? e->GetClocks() : none;
}
}  // namespace

double Time::Now() { return C().inPhysicsStep ? C().fixedNow : C().now; }
double Time::UnscaledNow() { return C().unscaledNow; }
// Inside a physics step this is the fixed step, 0.02 by default, whatever the frame took.
float Time::DeltaTime() { return C().inPhysicsStep ? C().fixedDelta : C().delta; }
float Time::UnscaledDeltaTime() { return C().unscaledDelta; }
float Time::FixedDeltaTime() { return C().fixedDelta; }
float Time::TimeScale() { return C().timeScale; }
void Time::SetTimeScale(float scale) {
    // With 0.0f as the first argument, std::max also turns a NaN scale into 0.
    if (Engine* e = Engine::Current()) e->GetClocks().timeScale = std::max(0.0f, scale);
}
std::uint64_t Time::FrameCount() { return C().frameCount; }
// Based on the frame's game clock, even during a physics step, where Now() returns fixedNow.
double Time::SinceLevelLoad() { return C().now - C().sceneLoadedAt; }
int Time::TargetFrameRate() { return C().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) {
    if (Engine* e = Engine::Current()) e->GetClocks().targetFrameRate = fps;
}

}  // namespace mw
