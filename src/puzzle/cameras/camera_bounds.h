#pragma once
// CameraBounds: the points the camera must keep in view. Authored lists are world positions
// (_boundsObject, or _manualBoundsObject when _manualSetUp). A level that leaves _boundsObject empty
// gets it filled on first use with what play needs to see: every stop and every spawner, from its
// mouth up to the top of its hopper. Main thread.
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace mw {

class CameraBounds : public Component {
    MW_COMPONENT(CameraBounds, Component)

  public:
    static void Describe(TypeBuilder<CameraBounds>& t);

    const std::vector<glm::vec3>& BoundsObject();
    // Every stop's slot point and every spawner's launch point and queue anchors, in scene order.
    static std::vector<glm::vec3> CollectPlayPoints(Engine& engine);

  private:
    bool _manualSetUp = false;
    std::vector<glm::vec3> _boundsObject;
    std::vector<glm::vec3> _manualBoundsObject;
    bool _collected = false;
};

}  // namespace mw
