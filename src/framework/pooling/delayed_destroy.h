#pragma once
// DelayedDestroy: destroys its object m_DestroyDelay game seconds after Init (on creation when
// m_IsAutoInit), on the first frame after the time is reached. SetTimers re-arms the time without
// starting. Main thread.
#include "platform/core/component.h"

namespace mw::BaseTemplate {

class DelayedDestroy : public Component {
    MW_COMPONENT(DelayedDestroy, Component)

  public:
    static void Describe(TypeBuilder<DelayedDestroy>& t);

    void Init() { Init(m_DestroyDelay); }
    void Init(float destroyDelay);
    void SetTimers(float destroyDelay);
    bool IsRunning() const { return m_IsInit; }

    void OnCreate() override;
    void OnFrame() override;

  private:
    float m_DestroyDelay = 3;
    bool m_IsAutoInit = true;
    float m_DestroyTime = 0;
    float m_TimeSpent = 0;
    bool m_IsInit = false;
};

}  // namespace mw::BaseTemplate
