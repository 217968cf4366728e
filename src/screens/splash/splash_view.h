#pragma once
// SplashView: what the entry scene shows while the outside services start and the loader waits for
// the first level: the game's name breathing gently over the game's background, and a row of dots
// that swell one after the other as a loading mark. It lives and dies with the entry scene.
//
// Runs on the unscaled clock, so it keeps moving whatever the time scale, and a headless run stays a
// pure function of its frames.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class Image;
class RectTransform;

class SplashView : public Component {
    MW_COMPONENT(SplashView, Component)

  public:
    static void Describe(TypeBuilder<SplashView>& t);

    // Scale and alpha of dot `index` of `count` at `seconds` since the splash appeared: each dot
    // swells to full size once a period, a fixed fraction of the period after the one before it.
    struct DotPose {
        float scale;
        float alpha;
    };
    static DotPose DotAt(double seconds, int index, int count, float period);

    void OnCreate() override;
    void OnFrame() override;

    // Designer values.
    std::vector<Ref<Image>> Dots;  // the loading mark, left to right
    Ref<RectTransform> Title;      // breathes; may be absent
    float Period = 1.2f;           // seconds for the swell to run along the row

  private:
    void Pose();

    double _shownAt = 0;
};

}  // namespace mw
