/*
 * Describes the tuning values of the leveling variables, first those the template needs, then the
 * puzzle's own. The puzzle's fields are also tagged with a debug panel group, while the two base
 * fields carry no tag.
 */
#include "framework/leveling/leveling_variables.h"

#include "platform/core/field_codec.h"

namespace mw::BaseTemplate {

void LevelingVariablesBase::Describe(TypeBuilder<LevelingVariablesBase>& t) {
    t.Field("TargetFrameRate", &LevelingVariablesBase::TargetFrameRate);
    // The authored value is only the starting one: ApplyPipelineVariant overwrites it in memory
    // when a variant is chosen.
    t.Field("LevelPipeline", &LevelingVariablesBase::LevelPipeline);
}

}  // namespace mw::BaseTemplate

namespace mw {

// Registers only the puzzle's own fields; TargetFrameRate and LevelPipeline are described by the
// base class.
void KVLevelVariable::Describe(TypeBuilder<KVLevelVariable>& t) {
    using V = KVLevelVariable;
    // The three groups mirror the quoted headings in the class declaration. A field's group comes
    // from its Tag call alone, not from its position, so a new field must be given one explicitly
    // to join a group.
    const DebugPanel physic{"Physic", ""};
    const DebugPanel emitter{"Emitter", ""};
    const DebugPanel bumper{"Bumper", ""};
    t.Field("TimeScale", &V::TimeScale).Tag(physic);
    t.Field("MaxTimeScale", &V::MaxTimeScale).Tag(physic);
    t.Field("CannonTimeScale", &V::CannonTimeScale).Tag(physic);
    t.Field("CannonMaxTimeScale", &V::CannonMaxTimeScale).Tag(physic);
    t.Field("IncreaseStep", &V::IncreaseStep).Tag(physic);
    t.Field("Gravity", &V::Gravity).Tag(physic);
    t.Field("CannonGravity", &V::CannonGravity).Tag(physic);
    t.Field("MaxGravity", &V::MaxGravity).Tag(physic);
    t.Field("CannonMaxGravity", &V::CannonMaxGravity).Tag(physic);
    t.Field("PressionDown", &V::PressionDown).Tag(physic);
    t.Field("ButtonDelay", &V::ButtonDelay).Tag(emitter);
    t.Field("StartForce", &V::StartForce).Tag(emitter);
    t.Field("StartForceCannon", &V::StartForceCannon).Tag(emitter);
    t.Field("AllowHold", &V::AllowHold).Tag(emitter);
    t.Field("MarbleMaxScale", &V::MarbleMaxScale).Tag(bumper);
    t.Field("MarbleMinScale", &V::MarbleMinScale).Tag(bumper);
    t.Field("BumperEdge1", &V::BumperEdge1).Tag(bumper);
    t.Field("BumperEdge2", &V::BumperEdge2).Tag(bumper);
    t.Field("BumperSowFactor", &V::BumperSowFactor).Tag(bumper);
    t.Field("BumperApplyTorque", &V::BumperApplyTorque).Tag(bumper);
}

}  // namespace mw
