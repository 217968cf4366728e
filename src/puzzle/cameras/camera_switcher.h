#pragma once
// CameraSwitcher: keeps exactly one virtual camera of a list active (the others' objects are
// switched off), from its first frame on. Level scripts pick another with SetCameraIndex; an index
// outside the list is an error and changes nothing. Main thread.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw {

class VirtualCamera;

class CameraSwitcher : public Component {
    MW_COMPONENT(CameraSwitcher, Component)

  public:
    static void Describe(TypeBuilder<CameraSwitcher>& t);

    bool ForceCamera() const { return _forceCamera; }
    const std::vector<Ref<VirtualCamera>>& Cameras() const { return _cameras; }
    int CurrentCamIndex() const { return _currentCamIndex; }

    void OnStart() override { Setup(); }
    virtual void Setup() { UpdateCameras(); }
    virtual void Refresh() {}
    virtual void UpdateCameras();
    virtual void SetCameraIndex(int idx);

  private:
    bool _forceCamera = false;
    std::vector<Ref<VirtualCamera>> _cameras;
    int _currentCamIndex = 0;
};

}  // namespace mw
