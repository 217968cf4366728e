#pragma once
// AnimationChariot: the carrier of a marble ride. Its own animation controller plays the ride; the
// marble it is handed sits on `_seat` (the carrier itself when none is set), so it follows the
// animated part. When the controller's current state has played to its end (normalised time 1) the
// marble is handed back to physics at the scene root with a push of EndForce (world space), or ended
// when the carrier was told to destroy it, and the carrier destroys itself. A state that loops still
// ends the ride after its first run. A carrier from a pool goes back to it instead, its parts at
// their authored poses. Main thread.
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class Animator;
class Marble;

class AnimationChariot : public Component {
    MW_COMPONENT(AnimationChariot, Component)

  public:
    static void Describe(TypeBuilder<AnimationChariot>& t);

    // Takes the marble for the ride; with destroyOnEnd it is ended instead of released. `pool`: the
    // pool the carrier goes back to at the end (empty: it destroys itself).
    void Init(Marble& marble, bool destroyOnEnd, std::string_view pool = {});

    Marble* CarriedMarble() const;
    bool DestroyOnEnd() const { return _destroyOnEnd; }
    // Where the carried marble sits (the seat, else the carrier).
    Transform& Seat() const;
    // Normalised time of the ride so far (0 before its first animator pass).
    float Progress() const;

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    // ---- designer values ----
    glm::vec3 EndForce{0};

  private:
    void EndRide();
    // Back to its pool as made: the animated parts at their authored poses, the animator rewound.
    bool ReturnToPool();

    struct Pose {
        Ref<Transform> transform;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };

    Ref<Animator> _animator;
    bool _destroyOnEnd = false;
    Ref<Marble> _marble;
    Ref<Transform> _seat;
    bool _ended = false;
    std::string _pool;
    std::vector<Pose> _authoredPoses;  // below the carrier
};

}  // namespace mw
