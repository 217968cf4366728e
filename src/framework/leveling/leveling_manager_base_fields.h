#pragma once
// The designer fields of LevelingManagerBase. Include from the .cpp of a concrete leveling manager,
// which instantiates the Describe of its base there.
#include "framework/leveling/leveling_manager_base.h"
#include "platform/core/field_codec.h"

namespace mw::BaseTemplate {

template <class TManager, class TLevelingVariables>
void LevelingManagerBase<TManager, TLevelingVariables>::Describe(TypeBuilder<LevelingManagerBase>& t) {
    t.Field("m_IsRandomSeededOnLevels", &LevelingManagerBase::m_IsRandomSeededOnLevels);
    t.Field("m_LevelingVariables", &LevelingManagerBase::m_LevelingVariables);
    t.Field("m_ForceLevel", &LevelingManagerBase::m_ForceLevel);
    t.Field("m_ForcedLevelNumber", &LevelingManagerBase::m_ForcedLevelNumber);
}

}  // namespace mw::BaseTemplate
