/*
 * Animates the loading dots and the title from the time elapsed since creation. OnCreate checks
 * the period and takes the start time, and each frame Pose computes every pose afresh from the
 * clock, so no error builds up and a skipped frame does no harm.
 */
#include "screens/splash/splash_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace mw {

namespace {
constexpr float kMinPeriod = 0.1f;
constexpr float kRestScale = 0.55f;
constexpr float kRestAlpha = 0.35f;
constexpr float kTitleBreath = 0.025f;  // scale swing of the title
constexpr double kTitlePeriod = 2.4;
}  // namespace

void SplashView::Describe(TypeBuilder<SplashView>& t) {
    t.Field("Dots", &SplashView::Dots);
    t.Field("Title", &SplashView::Title);
    t.Field("Period", &SplashView::Period);
}

SplashView::DotPose SplashView::DotAt(double seconds, int index, int count, float period) {
    count = std::max(count, 1);
    // Each dot lags by 1 / (count + 1) of a period: with 3 dots and 1.2 s that is 0.3 s, so they
    // peak at 0.3, 0.6 and 0.9 s.
    const double cycle = seconds / period - static_cast<double>(index) / (count + 1);
    // Subtracting the floor keeps the phase in 0..1 for negative cycles too: -0.25 becomes 0.75, a
    // dot at rest.
    const double phase = cycle - std::floor(cycle);
    // One smooth swell per period, then a rest while the others take their turn.
    const double swell = phase < 0.5 ? 0.5 - 0.5 * std::cos(phase * 4 * std::numbers::pi) : 0.0;
    return {static_cast<float>(kRestScale + (1 - kRestScale) * swell),
            static_cast<float>(kRestAlpha + (1 - kRestAlpha) * swell)};
}

void SplashView::OnCreate() {
    // The negated test also catches NaN. It must precede Pose, which divides by Period.
    if (!(Period >= kMinPeriod)) {
        Log::Warning("SplashView : period " + std::to_string(Period) + " s is too short; using 1.2 s");
        Period = 1.2f;
    }
    _shownAt = Time::UnscaledNow();
    Pose();
}

void SplashView::OnFrame() {
    Pose();
}

void SplashView::Pose() {
    const double t = Time::UnscaledNow() - _shownAt;
    const int count = static_cast<int>(Dots.size());
    for (int i = 0; i < count; ++i) {
        Image* dot = Dots[i].Get();
        if (!dot) continue;
        const DotPose pose = DotAt(t, i, count, Period);
        dot->GetTransform().SetLocalScale(glm::vec3(pose.scale));
        dot->SetAlpha(pose.alpha);
    }
    if (RectTransform* title = Title.Get()) {
        const double breath = std::sin(t / kTitlePeriod * 2 * std::numbers::pi);
        title->SetLocalScale(glm::vec3(1.0f + kTitleBreath * static_cast<float>(breath)));
    }
}

}  // namespace mw
