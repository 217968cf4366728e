#pragma once
// GroupSequence: the show sequence of an end screen. Its groups fade in one after another, each
// after its own pause, while a skip control over the screen stays up; the closing group (the video
// offer or the continue control) takes the skip control down once it is in. Every fade lands in the
// screen's show tweens, which the skip control completes.
#include <initializer_list>
#include <vector>

#include "platform/core/ref.h"
#include "platform/tween/tween.h"

namespace mw {

class SceneObject;
class UIGroup;

// The object of a group reference, or nullptr when it is not set.
SceneObject* ObjectOf(const Ref<UIGroup>& group);

class GroupSequence {
  public:
    explicit GroupSequence(std::vector<TweenHandle>& showTweens) : _tweens(showTweens) {}

    // Every group of the screen at alpha 0 before the sequence starts.
    static void HideAll(std::initializer_list<const Ref<UIGroup>*> groups);

    // The next group fades in over `duration`, `pause` seconds after the previous one began. A group
    // the screen does not show is deactivated and takes no time. Answers `show`.
    bool Next(bool show, const Ref<UIGroup>& group, float pause, float duration);
    // When the last shown group began, in game seconds from the start of the show.
    float Delay() const { return _delay; }

    void RaiseSkip(const Ref<SceneObject>& skip);
    void DropSkip();
    // The closing group fades in over `duration` after `delay`, then the skip control goes. False,
    // with nothing started, when the group is not set.
    bool Close(const Ref<UIGroup>& group, float delay, float duration);

  private:
    std::vector<TweenHandle>& _tweens;
    float _delay = 0;
    Ref<SceneObject> _skip;
};

}  // namespace mw
