#pragma once
// SPAWNER_TEST: a developer hook for trying props. In development builds, each frame while the key
// S is held it drops a copy of Prefab at the scene root, at this component's position. Main thread.
#include "platform/core/asset_database.h"
#include "platform/core/component.h"

namespace mw {

class SPAWNER_TEST : public Component {
    MW_COMPONENT(SPAWNER_TEST, Component)

  public:
    static void Describe(TypeBuilder<SPAWNER_TEST>& t);

    void OnFrame() override;

    // ---- designer values ----
    PrefabRef Prefab;
};

}  // namespace mw
