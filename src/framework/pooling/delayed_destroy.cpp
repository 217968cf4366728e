/*
 * Destroys its owner once enough frame time has passed since Init, which arms the countdown; until
 * then OnFrame does nothing.
 */
#include "framework/pooling/delayed_destroy.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"

namespace mw::BaseTemplate {

void DelayedDestroy::Describe(TypeBuilder<DelayedDestroy>& t) {
    t.Field("m_DestroyDelay", &DelayedDestroy::m_DestroyDelay).Min(0);
    t.Field("m_IsAutoInit", &DelayedDestroy::m_IsAutoInit);
}

void DelayedDestroy::Init(float destroyDelay) {
    SetTimers(destroyDelay);
    m_IsInit = true;
}

void DelayedDestroy::SetTimers(float destroyDelay) {
    m_DestroyTime = destroyDelay;
    m_TimeSpent = 0;
}

void DelayedDestroy::OnCreate() {
    if (m_IsAutoInit) Init();
}

void DelayedDestroy::OnFrame() {
    if (!m_IsInit) return;
    // Compared before adding, so the owner goes one frame after the delay is filled, and a delay
    // of 0 acts on the first frame.
    if (m_DestroyTime > m_TimeSpent) {
        m_TimeSpent += Time::DeltaTime();
        return;
    }
    // Disarmed first, so a later OnFrame does not ask for the destruction again.
    m_IsInit = false;
    GetEngine().Destroy(Owner());
}

}  // namespace mw::BaseTemplate
