/*
 * Polls a key in development builds and instantiates the prefab unrotated; the key is tested as
 * held, not as pressed, so one press lasting several frames leaves several copies.
 */
#include "puzzle/props/spawner_test.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"

namespace mw {

void SPAWNER_TEST::Describe(TypeBuilder<SPAWNER_TEST>& t) {
    t.Field("Prefab", &SPAWNER_TEST::Prefab);
}

void SPAWNER_TEST::OnFrame() {
    if (!Prefab || !BuildFlavour::IsDevelopment()) return;
    if (!GetEngine().GetModule<InputModule>().KeyHeld(Key::S)) return;
    GetEngine().Instantiate(*Prefab, GetTransform().Position(), glm::quat(1, 0, 0, 0));
}

}  // namespace mw
