/*
 * Keeps one pending return per component. Both Init overloads end in StartDelay, which stores the
 * request and zeroes the clock, so starting again while one is pending replaces it. OnFrame adds
 * frame time until the delay is reached and then calls Recycle.
 */
#include "framework/pooling/delayed_pool_recycle.h"

#include "framework/pooling/pooling_manager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"

namespace mw::BaseTemplate {

void DelayedPoolRecycle::Describe(TypeBuilder<DelayedPoolRecycle>& t) {
    t.Field("m_RecycleDelay", &DelayedPoolRecycle::m_RecycleDelay).Min(0);
    t.Field("m_PoolName", &DelayedPoolRecycle::m_PoolName);
}

void DelayedPoolRecycle::Init(const std::string& poolName, std::function<void()> resetMethod,
                              float recycleDelay) {
    Init(poolName, nullptr, std::move(resetMethod), recycleDelay);
}

void DelayedPoolRecycle::Init(const std::string& poolName, Component* component,
                              std::function<void()> resetMethod, float recycleDelay) {
    m_PoolingManager = PoolingManager::Instance();
    // With m_RecycleDelay at 3, passing 0 waits 3 seconds and passing 0.5 waits 0.5.
    StartDelay(poolName, recycleDelay > 0 ? recycleDelay : m_RecycleDelay, component, std::move(resetMethod));
}

void DelayedPoolRecycle::StartDelay(const std::string& poolName, float recycleDelay, Component* component,
                                    std::function<void()> resetMethod) {
    if (!m_PoolingManager) m_PoolingManager = PoolingManager::Instance();
    m_PoolName = poolName;
    m_FinalRecycleDelay = recycleDelay;
    m_Component = component;
    m_ResetMethod = std::move(resetMethod);
    m_SpentTime = 0;
    m_IsDelayRunning = true;
}

void DelayedPoolRecycle::OnFrame() {
    if (!m_IsDelayRunning) return;
    m_SpentTime += Time::DeltaTime();
    // A delay of 0 given straight to StartDelay passes this test on the next OnFrame.
    if (m_SpentTime < m_FinalRecycleDelay) return;
    // Cleared before the recycle, so one start gives one return and the reused object stays idle
    // until the next StartDelay.
    m_IsDelayRunning = false;
    Recycle();
}

void DelayedPoolRecycle::Recycle() {
    // Runs while the object is still on the pool's active list. An empty std::function would throw
    // if called, hence the test.
    if (m_ResetMethod) m_ResetMethod();
    PoolingManager* manager = m_PoolingManager.Get();
    if (!manager || manager->IsBeingDestroyed()) {
        Log::Warning("DelayedPoolRecycle : the manager of the pool \"" + m_PoolName + "\" is gone; \"" +
                     Owner().Name() + "\" is destroyed instead");
        GetEngine().Destroy(Owner());
        return;
    }
    Component* c = m_Component.Get();
    if (c && !c->IsBeingDestroyed()) {
        manager->FreeInstance(m_PoolName, c, false);
    } else {
        manager->FreeInstance(m_PoolName, &Owner(), false);
    }
}

}  // namespace mw::BaseTemplate
