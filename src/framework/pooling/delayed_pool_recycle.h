#pragma once
// DelayedPoolRecycle: put on a pooled object, it hands the object back to its pool after a delay
// (game clock): first the reset callback, then the free, without re-parenting. m_Component, when
// set and alive, is what is freed (for pools served by component); else the object itself. When the
// pool's manager is gone by then, the object cannot go back: it is destroyed, with a warning.
// Main thread.
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace mw::BaseTemplate {

class PoolingManager;

class DelayedPoolRecycle : public Component {
    MW_COMPONENT(DelayedPoolRecycle, Component)

  public:
    static void Describe(TypeBuilder<DelayedPoolRecycle>& t);

    // A delay of 0 or less uses m_RecycleDelay.
    void Init(const std::string& poolName, std::function<void()> resetMethod, float recycleDelay);
    void Init(const std::string& poolName, Component* component, std::function<void()> resetMethod,
              float recycleDelay);
    // Takes the delay as given, and the manager found by an earlier Init (the scene's otherwise).
    void StartDelay(const std::string& poolName, float recycleDelay, Component* component,
                    std::function<void()> resetMethod);

    bool IsDelayRunning() const { return m_IsDelayRunning; }
    float FinalRecycleDelay() const { return m_FinalRecycleDelay; }

    void OnFrame() override;

  private:
    void Recycle();

    float m_RecycleDelay = 3;
    std::string m_PoolName;
    float m_FinalRecycleDelay = 0;
    Ref<Component> m_Component;
    std::function<void()> m_ResetMethod;
    Ref<PoolingManager> m_PoolingManager;
    bool m_IsDelayRunning = false;
    float m_SpentTime = 0;
};

}  // namespace mw::BaseTemplate
