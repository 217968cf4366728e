/*
 * Defines the field description shared by every stepped value type and instantiates it for the six
 * types in use. The template body is visible only here, so other files rely on these
 * instantiations at link time.
 */
#include "framework/leveling/leveling_content.h"

#include "platform/core/field_codec.h"

namespace mw::BaseTemplate {

template <class T>
void LevelingContent<T>::Describe(TypeBuilder<LevelingContent>& t) {
    t.Field("ContentName", &LevelingContent::ContentName);
    t.Field("LowerStepLevel", &LevelingContent::LowerStepLevel);
    t.Field("AccessMode", &LevelingContent::AccessMode);
    t.Field("OrderingMode", &LevelingContent::OrderingMode);
    t.Field("ContentArray", &LevelingContent::ContentArray);
}

// A new step type needs its own line here as well as an alias in the header; without it, using its
// Describe fails to link.
template struct LevelingContent<int>;
template struct LevelingContent<float>;
template struct LevelingContent<std::string>;
template struct LevelingContent<glm::vec2>;
template struct LevelingContent<glm::vec3>;
template struct LevelingContent<Color>;

}  // namespace mw::BaseTemplate
