/*
 * Turns a marble that enters the trigger into the passenger of a carrier placed at the starter's
 * pose. OnStart prepares the pool that StartRide draws from; an empty pool name means carriers are
 * instantiated instead. The marble's own motion is switched off here and given back by the carrier
 * when the ride ends, so a change to one side needs its match in AnimationChariot::EndRide.
 */
#include "puzzle/props/animation_starter.h"

#include "framework/pooling/pooling_manager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/props/animation_chariot.h"

namespace mw {

void AnimationStarter::Describe(TypeBuilder<AnimationStarter>& t) {
    t.Field("ChariotPrefab", &AnimationStarter::ChariotPrefab);
    t.Field("ValidCount", &AnimationStarter::ValidCount);
}

namespace {
// Carriers at once on one starter: a ride lasts a few seconds, launches come a second or more apart.
constexpr int kCarriers = 2;
}  // namespace

void AnimationStarter::OnStart() {
    BaseTemplate::PoolingManager* pools = BaseTemplate::PoolingManager::Instance();
    if (!pools || !ChariotPrefab) return;
    // Every starter of this carrier shares the pool.
    _pool = "rides:" + ChariotPrefab->Path();
    // If the pool can't be made, the cleared name sends StartRide to plain instantiation.
    if (!pools->CheckPoolExistence(_pool) && !pools->CreatePool(_pool, ChariotPrefab, kCarriers, true))
        _pool.clear();
}

void AnimationStarter::OnTriggerEnter(Collider& other) {
    Marble* marble = other.Owner().GetComponentInParent<Marble>();
    // A riding marble is disabled, so the Enabled test also keeps it from boarding a second
    // carrier.
    if (!marble || !marble->Enabled() || marble->OnDestruction() || marble->IsBeingDestroyed()) return;
    StartRide(*marble);
}

AnimationChariot* AnimationStarter::StartRide(Marble& marble) {
    if (!ChariotPrefab) {
        Log::Error("AnimationStarter : \"" + Owner().Name() + "\" has no ChariotPrefab; the marble rolls on");
        return nullptr;
    }
    const Transform& here = GetTransform();
    SceneObject* carrier = nullptr;
    BaseTemplate::PoolingManager* pools = _pool.empty() ? nullptr : BaseTemplate::PoolingManager::Instance();
    if (pools) carrier = pools->GetInstanceAt(_pool, here.Position(), here.Rotation(), nullptr);
    // Recorded before the fallback below, because an instantiated carrier must be destroyed, not
    // freed into the pool, and is given no pool name.
    const bool pooled = carrier != nullptr;
    if (!carrier) carrier = GetEngine().Instantiate(*ChariotPrefab, here.Position(), here.Rotation());
    AnimationChariot* chariot = carrier ? carrier->GetComponent<AnimationChariot>() : nullptr;
    if (!chariot) {
        Log::Error("AnimationStarter : " + ChariotPrefab->Path() +
                   " has no AnimationChariot; the marble rolls on");
        if (pooled) {
            pools->FreeInstance(_pool, carrier, true);
        } else if (carrier) {
            GetEngine().Destroy(*carrier);
        }
        return nullptr;
    }
    // The count is read before this marble lowers it: with ValidCount 2, two regular marbles see 2
    // and 1 and are released, and the third sees 0 and is ended. Coin marbles don't lower it but
    // are ended too once it is 0.
    chariot->Init(marble, ValidCount <= 0, pooled ? std::string_view(_pool) : std::string_view());
    marble.SetEnabled(false);
    if (RigidBody* rb = marble.Rigidbody()) rb->SetKinematic(true);
    if (Collider* c = marble.GetComponent<Collider>()) c->SetEnabled(false);
    marble.GetTransform().SetParent(&chariot->Seat(), false);
    // Zero is relative to the seat, so this has to follow the change of parent.
    marble.GetTransform().SetLocalPosition(glm::vec3(0));
    if (!marble.IsCoinMarble()) --ValidCount;
    return chariot;
}

}  // namespace mw
