#pragma once
// The designer fields of GameManagerBase. Include from the .cpp of a concrete game manager, which
// instantiates the Describe of its base there.
#include "framework/game_manager/game_manager_base.h"
#include "platform/core/field_codec.h"

namespace mw::BaseTemplate {

template <class TGameManager>
void GameManagerBase<TGameManager>::Describe(TypeBuilder<GameManagerBase>& t) {
    t.Field("_isBonusLevel", &GameManagerBase::_isBonusLevel);
    t.Field("IOSAnalyticsKey", &GameManagerBase::IOSAnalyticsKey);
    t.Field("AndroidAnalyticsKey", &GameManagerBase::AndroidAnalyticsKey);
    t.Field("m_UsingVirtualCamera", &GameManagerBase::m_UsingVirtualCamera);
}

}  // namespace mw::BaseTemplate
