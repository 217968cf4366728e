/*
 * Fits an element to the screen's shape by multiplying its authored scale by one factor. OnStart
 * has to save that scale before ResizeElement uses it; each resize starts from the saved scale, so
 * repeated calls do not pile up.
 */
#include "puzzle/cameras/resolution_scaler.h"

#include <algorithm>

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"

namespace mw {

void ResolutionScaler::Describe(TypeBuilder<ResolutionScaler>& t) {
    t.Field("referenceResolution", &ResolutionScaler::referenceResolution);
}

float ResolutionScaler::ScaleFactor(float aspect, glm::vec2 reference) {
    if (reference.x == 0 || reference.y == 0) return 1;
    // The reference (1920, 1080) gives a divisor of 0.5625. An aspect of 0.45 then yields 0.8,
    // while 0.75 is capped to 0.55 and yields about 0.98.
    return std::min(aspect, kMaxAspect) / (reference.y / reference.x);
}

void ResolutionScaler::OnStart() {
    canvas = Owner().GetComponentInParent<Canvas>();
    initScale = GetTransform().LocalScale();
    ResizeElement();
}

void ResolutionScaler::ResizeElement() {
    if (referenceResolution.x == 0 || referenceResolution.y == 0) {
        Log::Error("ResolutionScaler : \"" + Owner().Name() +
                   "\" has a reference resolution with a zero axis");
        return;
    }
    GetTransform().SetLocalScale(initScale * ScaleFactor(Screen::Aspect(), referenceResolution));
}

}  // namespace mw
