#pragma once
// MarbleDetector: the trigger zone at a spawner's mouth. A marble counts from the moment it is fired
// (AddSpawned) until it leaves the zone or is gone; while any is counted the spawner does not fire.
// Counted marbles are pressed down (PressionDown) each physics step so they clear the mouth.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class Marble;

class MarbleDetector : public Component {
    MW_COMPONENT(MarbleDetector, Component)

  public:
    static void Describe(TypeBuilder<MarbleDetector>& t);

    // Counts a fired marble at once, before it reaches the zone; a marble is counted once.
    void AddSpawned(Marble& marble);
    // Marbles still counted at the mouth.
    int GetMarbleCount() const { return static_cast<int>(_currents.size()); }
    const std::vector<Ref<Marble>>& Currents() const { return _currents; }

    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

  private:
    void Count(Collider& other);
    std::vector<Ref<Marble>> _currents;
};

}  // namespace mw
