#pragma once
// MarbleSwitch: pushes marbles that roll through its trigger zone along _direction, ramping the force
// up over _delay for _activeForceDuration seconds after each entry (game clock). _playIfActive /
// _playIfUnactive make the push depend on whether a stop holds a marble: that is how the board routes
// marbles. Without multiple shots a marble is pushed on its first pass only.
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "puzzle/marbles/marble_color.h"

namespace mw {

class Animator;
class Marble;
class MarbleStop;

class MarbleSwitch : public Component {
    MW_COMPONENT(MarbleSwitch, Component)

  public:
    static void Describe(TypeBuilder<MarbleSwitch>& t);

    MarbleStop* PlayIfActive() const { return _playIfActive.Get(); }
    void SetPlayIfActive(MarbleStop* stop) { _playIfActive = stop; }
    MarbleStop* PlayIfUnactive() const { return _playIfUnactive.Get(); }
    void SetPlayIfUnactive(MarbleStop* stop) { _playIfUnactive = stop; }

    // Marbles being pushed, in entry order.
    int PushedCount() const { return static_cast<int>(_m.size()); }
    bool IsPushing(const Marble& marble) const;

    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

  private:
    struct Entry {
        Ref<Marble> marble;
        double enteredAt;
    };
    // Null for a marble the filter rejects.
    Marble* Accepted(Collider& other) const;
    bool Blocked() const;
    void MarkShot(Marble& marble);

    Ref<MarbleStop> _playIfActive;
    bool _playOnlyOnCannonMode = false;
    Ref<MarbleStop> _playIfUnactive;
    float _strenght = 50;
    glm::vec3 _direction{0, 1, 0};
    float _delay = 0.6f;
    float _activeForceDuration = 0.5f;
    bool _allowOneColor = false;
    bool _allowMultipleShoot = false;
    MColors _allowedColor = MColors::Blue;
    // A list, not a map: pushes are applied in entry order, which keeps runs repeatable.
    std::vector<Entry> _m;
    std::vector<Ref<Marble>> _done;
    Ref<Animator> _animator;
};

}  // namespace mw
