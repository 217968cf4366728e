#pragma once
// MarbleStop: a slot that catches one marble through its trigger zone. A stop marked ToValidate is
// required for success and expects one colour; a stop with Next stops catches nothing until all of
// them are done, so a chain of stops fills from its far end.
//
// A stop is done while it holds an existing, non-coin marble of its colour; a held marble that is
// destroyed frees it again. It is available when it is not done and all its Next stops are done.
// Two ways in (both during the physics-event dispatch of a step):
//   enter: a marble arrives in an available stop. A wrong colour in a validating stop loses that
//          marble only; the stop stays free.
//   stay:  a marble already lying in the zone when the stop became available. A wrong colour in a
//          validating stop also registers a loss with the game manager, and the stop records it
//          until it is destroyed.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "puzzle/marbles/marble_color.h"

namespace mw {

class Marble;
class SceneObject;

class MarbleStop : public Component {
    MW_COMPONENT(MarbleStop, Component)

  public:
    static void Describe(TypeBuilder<MarbleStop>& t);

    // Distance CheckSnap keeps between a stop and each of its Next stops.
    static constexpr float kSnapDistance = 2.0f;

    bool ToValidate() const { return _toValidate; }
    void SetToValidate(bool v) { _toValidate = v; }
    bool HaveBridge() const { return _haveBridge; }
    void SetHaveBridge(bool v) { _haveBridge = v; }
    SceneObject* Bridge() const { return _bridge.Get(); }
    void SetBridge(SceneObject* bridge) { _bridge = bridge; }
    MColors Color() const { return _color; }
    void SetColor(MColors color) { _color = color; }
    const std::vector<Ref<MarbleStop>>& Next() const { return _next; }
    void SetNext(std::vector<Ref<MarbleStop>> next) { _next = std::move(next); }
    // The marble recorded here, if it still exists (whatever its colour).
    Marble* HeldMarble() const;
    void SetHeldMarble(Marble* marble) { _marble = marble; }

    // Holds an existing marble, whatever its colour (what switches test).
    bool HoldsMarble() const { return HeldMarble() != nullptr; }
    bool IsDone() const;
    // Every Next stop is done (true for none).
    bool NextAreDone() const;
    bool IsAvailable() const { return !IsDone() && NextAreDone(); }

    // Shows the bridge.
    void AddBridge();
    // Schedules PopStop() after `delay` game seconds.
    void PopStop(float delay);
    // Enables the animation controller among its children so the marker's appearance plays; nothing
    // once the stop holds a marble.
    void PopStop();
    // Authoring aids, no caller during play: the marker look from the colour; keep each Next stop
    // kSnapDistance away.
    void UpdateColor();
    void CheckSnap();

    void OnStart() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;

  protected:
    // Exists, is not a coin marble and is not caught already.
    static bool IsEligible(const Marble* marble);
    // The marble on a collider's object, or nullptr.
    static Marble* MarbleOf(Collider& other);
    // Records the marble and shrinks the marker away behind it.
    void Catch(Marble& marble);
    void HideMarker();
    bool WrongColor(const Marble& marble) const;

    bool _toValidate = false;
    bool _haveBridge = false;
    Ref<SceneObject> _bridge;
    MColors _color = MColors::Blue;
    std::vector<Ref<MarbleStop>> _next;
    Ref<Marble> _marble;
};

}  // namespace mw
