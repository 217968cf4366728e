#pragma once
// Small motion helpers shared by the end screens and the reward animations: group fades, the
// pop-with-overshoot of pictures and words, and the offset from one panel to another in the
// canvas units of a third.
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/ref.h"

#include "platform/tween/tween.h"

namespace mw {

class RectTransform;
class SceneObject;
class UIGroup;

// Alpha of `group` to `to` over `duration` seconds (game clock) after `delay`.
TweenHandle FadeGroup(UIGroup& group, float to, float duration, float delay = 0);

// The authored scale jumps to `peak` x after `delay`, eases to `under` x over `first` seconds and
// settles back at 1 x over `second` seconds (all on the game clock).
void PopScale(SceneObject& object, float delay, float peak, float under, float first, float second);

// Where `target`'s centre lies, as an anchored position of a child of `parent` anchored at the
// parent's centre (canvas units).
glm::vec2 CentreOffsetIn(const RectTransform& parent, const RectTransform& target);

// Each effect object is switched off and on again, so its particles play from the start.
void RestartEffects(const std::vector<Ref<SceneObject>>& effects);

// Shows or hides the object of a component or object reference without caring whether it is set.
void SetActiveIf(SceneObject* object, bool active);

}  // namespace mw
