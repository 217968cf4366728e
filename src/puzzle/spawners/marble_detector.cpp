#include "puzzle/spawners/marble_detector.h"

#include <algorithm>

#include "framework/leveling/leveling_variables.h"
#include "platform/core/field_codec.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/marbles/puzzle_context.h"

namespace mw {

void MarbleDetector::Describe(TypeBuilder<MarbleDetector>& t) {}

void MarbleDetector::OnCreate() {
    // Room for a burst of launches at the mouth, so counting one in play does not grow the list.
    _currents.reserve(16);
}

void MarbleDetector::AddSpawned(Marble& marble) {
    Ref<Marble> ref(marble);
    if (std::find(_currents.begin(), _currents.end(), ref) == _currents.end()) _currents.push_back(ref);
}

void MarbleDetector::Count(Collider& other) {
    // Only marbles count: a wall or a prop reaching into the zone must not hold the spawner back.
    if (Marble* m = other.Owner().GetComponentInParent<Marble>()) AddSpawned(*m);
}

void MarbleDetector::OnTriggerEnter(Collider& other) {
    Count(other);
}
void MarbleDetector::OnTriggerStay(Collider& other) {
    Count(other);
}

void MarbleDetector::OnTriggerExit(Collider& other) {
    Marble* m = other.Owner().GetComponentInParent<Marble>();
    if (!m) return;
    Ref<Marble> ref(m);
    std::erase(_currents, ref);
}

void MarbleDetector::OnPhysicsStep() {
    // The tuning is looked up only when a marble is there to press: most steps have none.
    float press = 0;
    bool pressKnown = false;
    bool anyGone = false;
    for (const Ref<Marble>& ref : _currents) {
        Marble* m = Alive(ref);
        if (!m || !m->IsActiveAndEnabled()) {
            anyGone = true;
            continue;
        }
        if (RigidBody* rb = m->Rigidbody()) {
            if (!pressKnown) {
                press = PuzzleContext::Tuning().PressionDown;
                pressKnown = true;
            }
            rb->AddForce(kWorldDown * press, ForceMode::Impulse);
        }
    }
    if (anyGone)
        std::erase_if(_currents, [](const Ref<Marble>& r) {
            Marble* m = Alive(r);
            return !m || !m->IsActiveAndEnabled();
        });
}

}  // namespace mw
