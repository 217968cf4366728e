#include "puzzle/marbles/marble.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <glm/geometric.hpp>

#include "framework/leveling/leveling_variables.h"
#include "framework/pooling/pooled_effects.h"
#include "framework/pooling/pooling_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/trail_renderer.h"
#include "platform/services/haptics.h"
#include "platform/time/random.h"
#include "platform/tween/tween.h"
#include "puzzle/marbles/marble_skin_role.h"
#include "puzzle/marbles/puzzle_context.h"
#include "puzzle/rules/kv_game_manager.h"
#include "puzzle/stops/marble_stop.h"

namespace mw {

namespace {
constexpr float kStallSpeed = 0.25f;
constexpr float kRestSpeed = 0.5f;
constexpr double kStallGrace = 3.0;   // unscaled seconds after becoming launched
constexpr float kLaunchGrace = 1.0f;  // game seconds before a released marble takes part in play
constexpr float kPlaneLockZ = 0.05f;
constexpr float kOnPlaneZ = 0.01f;
constexpr float kSettleDelay = 0.15f;
constexpr float kStopPull = 0.2f;
// Softer touches than this make no sound; this and faster play at full volume.
constexpr float kClickSpeed = 0.6f;
constexpr float kLoudImpactSpeed = 8.0f;

std::int16_t BurstCount(int base, float factor) {
    const float v = std::trunc(static_cast<float>(base) * factor);
    if (!(v > -32768.0f)) return -32768;  // NaN lands here too
    if (v > 32767.0f) return 32767;
    return static_cast<std::int16_t>(v);
}
}  // namespace

void ParticleCountRange::Describe(TypeBuilder<ParticleCountRange>& t) {
    t.Field("x", &ParticleCountRange::x);
    t.Field("y", &ParticleCountRange::y);
}

void Marble::Describe(TypeBuilder<Marble>& t) {
    t.Field("MinMaxBurstParticle", &Marble::MinMaxBurstParticle);
    t.Field("_lockedParticle", &Marble::_lockedParticle);
    t.Field("_blinkRate", &Marble::_blinkRate).Min(0.01f);
    t.Field("_stop", &Marble::_stop);
    t.Field("_launched", &Marble::_launched);
    t.Field("_waitForPush", &Marble::_waitForPush);
    t.Field("_regenerateOnDestroy", &Marble::_regenerateOnDestroy);
    t.Field("_marbleColor", &Marble::_marbleColor);
    t.Field("EndFX", &Marble::EndFX);
}

bool Marble::Stopped() const {
    return _stop.Get() != nullptr;
}

RigidBody* Marble::Rigidbody() const {
    return _rigidbody.Get();
}

MarbleStop* Marble::GetStop() const {
    return _stop.Get();
}

MColors Marble::ColorType() const {
    return _marbleColor ? _marbleColor->Type : MColors::Blue;
}

Animator* Marble::GetAnimator() const {
    return Owner().GetComponentInChildren<Animator>(true);
}

void Marble::SetAnimationBool(std::string_view parameter, bool value) {
    if (Animator* a = GetAnimator(); a && a->Controller) a->SetBool(parameter, value);
}

void Marble::OnCreate() {
    // Marbles are small and slow next to Bullet's defaults (0.8 m/s, 1 rad/s), which would put a
    // slowly rolling marble to sleep mid-board: the world they roll in lets bodies sleep only when
    // nearly still.
    GetEngine().GetModule<PhysicsWorld>().SetSleepThresholds(0.05f, 0.1f);
    _startLaunched = _launched;
    _startPosition = GetTransform().Position();
    _rigidbody = GetComponent<RigidBody>();
    // Children may not count as active yet while their parent's creation step runs.
    _renderer = Owner().GetComponentInChildren<MeshRenderer>(true);
    _trail = Owner().GetComponentInChildren<TrailRenderer>(true);
    if (!_rigidbody) Log::Error("Marble : \"" + Owner().Name() + "\" has no rigid body");
    // The marble's animations live on a child; their events reach the components of that child.
    // Registrations end with the animator, a child of this marble: the marble outlives them, and a
    // reused marble (a new id) keeps them.
    if (Animator* a = GetAnimator()) {
        AnimationEvents::Add(a, "Haptic1", [this] { Haptic1(); });
        AnimationEvents::Add(a, "Haptic2", [this] { Haptic2(); });
        AnimationEvents::Add(a, "Haptic3", [this] { Haptic3(); });
    }
    // The effects a marble leaves come from pools made with the level, not in the frame of the first
    // spark.
    if (BaseTemplate::PoolingManager::Instance()) {
        if (!_collisionFeedback) _collisionFeedback = Resources::LoadPrefab("collision_feedback");
        BaseTemplate::PooledEffects::Prepare(_collisionFeedback);
        BaseTemplate::PooledEffects::Prepare(EndFX);
    }
    _authoredWaitForPush = _waitForPush;
    if (RigidBody* rb = _rigidbody.Get()) {
        _authoredKinematic = rb->IsKinematic();
        _authoredConstraints = rb->Constraints();
    }
    if (TrailRenderer* trail = _trail.Get()) _trailEnabled = trail->Enabled();
    if (ParticleSystem* p = _lockedParticle.Get()) {
        // The root's own id changes with each reuse; a child's parent is held by its id.
        Transform* parent = p->GetTransform().Parent();
        _lockedParticleParent = parent == &GetTransform() ? nullptr : parent;
        _lockedParticleSibling = p->GetTransform().SiblingIndex();
        _lockedParticleStopAction = p->StopAction;
    }
    _systems.clear();
    for (ParticleSystem* p : Owner().GetComponentsInChildren<ParticleSystem>(true)) _systems.emplace_back(p);
    _authoredScale = GetTransform().LocalScale();
    _authoredPoses.clear();
    for (Transform* t : Owner().GetComponentsInChildren<Transform>(true))
        if (t != &GetTransform())
            _authoredPoses.push_back({t, t->LocalPosition(), t->LocalRotation(), t->LocalScale()});
}

void Marble::AttachSkin(IMarbleSkin* skin) {
    _skin = BaseTemplate::RoleRef<IMarbleSkin>(skin);
}

void Marble::SetFirstMaterial(const AssetRef<Material>& material) {
    // Other skins keep their own look through stops, locks and blinks.
    if (IMarbleSkin* skin = _skin.Get(); skin && !skin->IsStandardSkin()) return;
    if (MeshRenderer* r = _renderer.Get()) r->SetMaterial(0, material);
}

void Marble::Init(AssetRef<MarbleColor> marbleColor) {
    // A pooled copy was made elsewhere: where it is queued is where it starts.
    _startPosition = GetTransform().Position();
    _marbleColor = std::move(marbleColor);
    if (!_marbleColor) {
        Log::Error("Marble : \"" + Owner().Name() + "\" was given no colour");
        return;
    }
    SetFirstMaterial(_marbleColor->StandartMateral);
    if (IMarbleSkin* skin = _skin.Get()) skin->SetColor(_marbleColor);
    if (RigidBody* rb = _rigidbody.Get()) rb->SetConstraints(RigidbodyConstraints::FreezeAll);
    PrepareDressing(_marbleColor);
}

void Marble::PrepareDressing(const AssetRef<MarbleColor>& marbleColor) {
    TrailRenderer* trail = _trail.Get();
    if (!trail || !marbleColor) return;
    // Made once per colour: a pooled marble is dressed again each time it is queued.
    const Color c = marbleColor->Color;
    if (!_trailMade || !(_trailColor == c)) {
        _trailGradient = Gradient({{c, 0.0f}, {c, 1.0f}}, {{1.0f, 0.0f}, {0.4f, 0.5f}, {0.0f, 1.0f}});
        _trailColor = c;
        _trailMade = true;
    }
    trail->SetColorGradient(_trailGradient);
}

void Marble::Launch(bool cannonMode) {
    if (RigidBody* rb = _rigidbody.Get()) rb->SetConstraints(RigidbodyConstraints::None);
    SetForce(cannonMode);
    Invoke("SetLaunched", kLaunchGrace, [this] { SetLaunched(); });
    if (RigidBody* rb = _rigidbody.Get())
        rb->AddTorque(PuzzleContext::PlayRandom().InsideUnitSphere() * 50.0f, ForceMode::Impulse);
}

void Marble::SetForce(bool cannonMode) {
    RigidBody* rb = _rigidbody.Get();
    if (!rb) return;
    const KVLevelVariable& v = PuzzleContext::Tuning();
    rb->SetVelocity(rb->Velocity() + kWorldDown * (cannonMode ? v.StartForceCannon : v.StartForce));
}

void Marble::SetLaunched() {
    _launchedTime = Time::UnscaledNow();
    _launched = true;
}

void Marble::OnPhysicsStep() {
    if (_onDestruction || _onCleaning) return;
    Transform& t = GetTransform();
    RigidBody* rb = _rigidbody.Get();
    if (_onStop) {
        if (MarbleStop* stop = _stop.Get()) {
            const glm::vec3 s = stop->GetTransform().Position();
            t.SetPosition(glm::mix(t.Position(), glm::vec3(s.x, s.y, 0), kStopPull));
        }
    } else if (_launched && !_isCoinMarble && !Stopped() && rb) {
        const float v = glm::length(rb->Velocity());
        KVGameManager* manager = PuzzleContext::Manager();
        if (v < kRestSpeed && manager && manager->LoseOnNoVelocity) manager->Lose();
        if (!_startLaunched && v < kStallSpeed) {
            if (Time::UnscaledNow() - _launchedTime > kStallGrace) {
                OnLose();
                return;
            }
            if (manager && manager->IsColorCompleted(ColorType())) {
                OnLose();
                return;
            }
        }
    }
    if (_lockedOnZ && !_isCoinMarble && rb) {
        glm::vec3 p = t.Position();
        if (p.z < kPlaneLockZ) {
            p.z = 0;
            t.SetPosition(p);
            if (rb->Constraints() != RigidbodyConstraints::FreezePositionZ) SetForce(false);
            rb->SetConstraints(RigidbodyConstraints::FreezePositionZ);
        }
    }
}

void Marble::OnCollisionEnter(const Collision& collision) {
    if (!_launched || std::abs(GetTransform().Position().z) > kOnPlaneZ || !PuzzleContext::InGame()) return;
    Marble* other = collision.collider ? collision.collider->Owner().GetComponentInParent<Marble>() : nullptr;
    if (!other) return;
    const float s = glm::length(collision.relativeVelocity);
    KVGameManager* manager = PuzzleContext::Manager();
    if (manager && manager->LoseOnCollision && !other->Stopped()) {
        manager->Lose();
        return;
    }
    RigidBody* rb = _rigidbody.Get();
    if (!Stopped() && rb && rb->IsKinematic() && !_waitForPush) ActivateMarble(collision.relativeVelocity);
    const glm::vec3 point =
        collision.contactCount > 0 ? collision.GetContact(0).point : GetTransform().Position();
    SpawnParticle(point, s / 10.0f);
    // Both marbles of a contact hear it; one of them speaks for the pair.
    if (s > kClickSpeed && Owner().GetHandle().index < other->Owner().GetHandle().index)
        PuzzleContext::Sound("collision", std::clamp(s / kLoudImpactSpeed, 0.15f, 1.0f));
}

void Marble::SpawnParticle(const glm::vec3& point, float factor) {
    if (!_collisionFeedback) _collisionFeedback = Resources::LoadPrefab("collision_feedback");
    if (!_collisionFeedback) return;
    SceneObject* fx = BaseTemplate::PooledEffects::Spawn(GetEngine(), _collisionFeedback, point);
    if (!fx) return;
    // A pooled copy that this marble used last already has the name: no new string in steady play.
    const std::string& own = Owner().Name();
    const std::string& name = fx->Name();
    if (!(name.size() == own.size() + 6 && name.starts_with(own) && name.ends_with("_parts"))) {
        // Composed on the stack: the copy's own name buffer has room for it (made with the level).
        constexpr std::string_view kSuffix = "_parts";
        std::array<char, 64> composed{};
        if (own.size() + kSuffix.size() <= composed.size()) {
            std::copy(own.begin(), own.end(), composed.begin());
            std::copy(kSuffix.begin(), kSuffix.end(),
                      composed.begin() + static_cast<std::ptrdiff_t>(own.size()));
            fx->SetName(std::string_view(composed.data(), own.size() + kSuffix.size()));
        } else {
            fx->SetName(own + std::string(kSuffix));
        }
    }
    ParticleSystem* ps = fx->GetComponentInChildren<ParticleSystem>();
    if (!ps) return;
    ParticleBurst burst;
    burst.Time = 0;
    burst.MinCount = BurstCount(MinMaxBurstParticle.x, factor);
    burst.MaxCount = BurstCount(MinMaxBurstParticle.y, factor);
    ps->Bursts.assign(1, burst);
    // An effect that played on creation would ignore the new burst.
    if (ps->IsPlaying()) ps->Stop(false, true);
    ps->Play(false);
}

void Marble::ActivateMarble(const glm::vec3& velocity) {
    if (!_isCoinMarble && _marbleColor) SetFirstMaterial(_marbleColor->StandartMateral);
    RigidBody* rb = _rigidbody.Get();
    if (!rb) return;
    rb->SetKinematic(false);
    rb->SetVelocity(rb->Velocity() + velocity);
}

void Marble::Push(const glm::vec3& force) {
    ActivateMarble(force);
    _waitForPush = false;
}

void Marble::StopMarble(MarbleStop& stop) {
    _stop = &stop;
    if (MeshRenderer* r = _renderer.Get()) r->GetTransform().SetLocalScale(glm::vec3(kCaughtScale));
    Invoke("DelayedStop", kSettleDelay, [this] { DelayedStop(); });
}

float Marble::RollSpeed() const {
    if (!_launched || _onStop || _onCleaning || _onDestruction || _isCoinMarble) return 0;
    const RigidBody* rb = _rigidbody.Get();
    return rb && !rb->IsKinematic() ? glm::length(rb->Velocity()) : 0.0f;
}

void Marble::DelayedStop() {
    MarbleStop* stop = _stop.Get();
    const bool matches = stop && stop->Color() == ColorType();
    if (stop) PuzzleContext::Sound(matches ? "catch" : "wrong", matches ? 0.9f : 0.8f);
    if (matches) {
        if (_marbleColor) SetFirstMaterial(_marbleColor->LockedMateral);
        if (IInGameScreen* view = PuzzleContext::GameView()) view->PopCombo(GetTransform().Position());
    }
    _onStop = true;
    if (RigidBody* rb = _rigidbody.Get()) rb->SetKinematic(true);
    Tween::Rotate(GetTransform(), glm::vec3(-85, 0, 0), 0.5f);
    if (matches) {
        if (ParticleSystem* p = _lockedParticle.Get()) p->Play();
        if (MeshRenderer* r = _renderer.Get())
            if (ParticleSystem* p = r->Owner().GetComponentInChildren<ParticleSystem>()) p->Play();
    }
    if (ParticleSystem* p = _lockedParticle.Get()) {
        // The burst plays on where the catch was while the marble moves on; a pooled marble takes
        // it back when reused, so it must not destroy itself.
        if (!_pool.empty()) p->StopAction = ParticleStopAction::None;
        p->GetTransform().SetParent(nullptr, true);
    }
    if (Animator* a = GetAnimator(); a && a->Controller) a->Play("marble_stop_anim");
}

void Marble::Bumped() {
    const KVLevelVariable& v = PuzzleContext::Tuning();
    if (RigidBody* rb = _rigidbody.Get()) {
        rb->SetVelocity(rb->Velocity() * v.BumperSowFactor);
        if (v.BumperApplyTorque) rb->AddTorque(kWorldLeft * 1000.0f, ForceMode::Impulse);
    }
    PuzzleContext::Haptic(HapticKind::RigidImpact);
}

float Marble::BumpScale(float adv, float e1, float e2, float maxScale, float minScale) {
    adv = std::clamp(adv, 0.0f, 1.0f);
    // The first leg starts 0.04 above the rest size and ends 0.04 above maxScale: the authored look.
    if (adv < e1) return 0.54f + (adv / e1) * (maxScale - kCaughtScale);
    if (adv < e2) return maxScale + (minScale - maxScale) * ((adv - e1) / (e2 - e1));
    if (e2 >= 1.0f) return kCaughtScale;
    const float k = (adv - e2) / (1.0f - e2);
    return minScale + (kCaughtScale - minScale) * k;
}

void Marble::SetBumpAdvancement(float adv) {
    const KVLevelVariable& v = PuzzleContext::Tuning();
    const float s = BumpScale(adv, v.BumperEdge1, v.BumperEdge2, v.MarbleMaxScale, v.MarbleMinScale);
    if (MeshRenderer* r = _renderer.Get()) r->GetTransform().SetLocalScale(glm::vec3(s));
}

void Marble::OnLose() {
    // Losing twice would restart the blink and show the marker again for one marble.
    if (_onCleaning) return;
    SetAnimationBool("done", true);
    _onCleaning = true;
    _loseTime = Time::Now();
    IInGameScreen* view = PuzzleContext::GameView();
    if (view) view->ShowFailure(GetTransform().Position());
    PuzzleContext::Haptic(HapticKind::Failure);
    Invoke("PingMaterialChange", _blinkRate, [this] { PingMaterialChange(); });
    if (view) view->CancelCombo();
}

float Marble::NextBlinkDelay() const {
    return Random::Range(_blinkRate, 1.4f * _blinkRate);
}

void Marble::PingMaterialChange() {
    if (_marbleColor) SetFirstMaterial(_marbleColor->LooseMaterial);
    Invoke("PongMaterialChange", NextBlinkDelay(), [this] { PongMaterialChange(); });
}

void Marble::PongMaterialChange() {
    if (_marbleColor) SetFirstMaterial(_marbleColor->StandartMateral);
    Invoke("PingMaterialChange", NextBlinkDelay(), [this] { PingMaterialChange(); });
}

void Marble::OnFrame() {
    if (_onCleaning && !_onDestruction && Time::Now() - _loseTime > kCleaningDuration) DestroyMarble();
}

void Marble::ChangeCleaningDuration() {
    const double target = Time::Now() - kCleaningDuration;
    _loseTime = _loseTime + (target - _loseTime) * 0.5;
}

void Marble::DestroyMarble() {
    if (_onDestruction) return;
    _onDestruction = true;
    GetEngine().ForEachOf<Marble>([this](Marble& m) {
        if (&m != this && m._onCleaning && !m.IsBeingDestroyed()) m.ChangeCleaningDuration();
    });
    if (!_launched) {
        Finish();
        return;
    }
    if (_regenerateOnDestroy) {
        GetTransform().SetPosition(_startPosition);
        _onDestruction = false;
        // A lost marble that comes back is in play again; left cleaning, the next frame would
        // destroy it again and it would stay stuck at its start, blinking.
        if (_onCleaning) {
            _onCleaning = false;
            CancelInvoke("PingMaterialChange");
            CancelInvoke("PongMaterialChange");
            if (_marbleColor) SetFirstMaterial(_marbleColor->StandartMateral);
            SetAnimationBool("done", false);
        }
        return;
    }
    if (TrailRenderer* trail = _trail.Get()) trail->SetEnabled(false);
    End();
    PopEndFX();
}

void Marble::End() {
    Finish();
}

void Marble::Finish() {
    if (!_pool.empty())
        if (BaseTemplate::PoolingManager* pools = BaseTemplate::PoolingManager::Instance()) {
            // The pool's own check: only what it handed out goes back.
            if (pools->Recycle(_pool, Owner())) {
                ResetForReuse();
                return;
            }
        }
    GetEngine().Destroy(Owner());
}

void Marble::ResetForReuse() {
    // The pool gave the object and the components on it new ids: what this marble holds to them
    // is taken again; its children kept theirs.
    _rigidbody = GetComponent<RigidBody>();
    if (IMarbleSkin* skin = _skin.Get()) skin->AttachedTo(*this);
    CancelInvoke();
    Tween::Kill(&GetTransform());
    GetTransform().SetLocalScale(_authoredScale);
    for (const AuthoredPose& pose : _authoredPoses)
        if (Transform* t = pose.transform.Get()) {
            Tween::Kill(t);
            t->SetLocalPosition(pose.position);
            t->SetLocalRotation(pose.rotation);
            t->SetLocalScale(pose.scale);
        }
    if (ParticleSystem* p = _lockedParticle.Get()) {
        Transform& pt = p->GetTransform();
        Transform* parent = _lockedParticleParent ? _lockedParticleParent.Get() : &GetTransform();
        if (parent && pt.Parent() != parent) {
            pt.SetParent(parent, false);
            pt.SetSiblingIndex(_lockedParticleSibling);
            // Its authored pose was taken with the others; the detach moved it to world space.
            for (const AuthoredPose& pose : _authoredPoses)
                if (pose.transform.Get() == &pt) {
                    pt.SetLocalPosition(pose.position);
                    pt.SetLocalRotation(pose.rotation);
                    pt.SetLocalScale(pose.scale);
                }
        }
        p->StopAction = _lockedParticleStopAction;
    }
    for (const Ref<ParticleSystem>& r : _systems)
        if (ParticleSystem* p = r.Get()) p->Rewind();
    if (TrailRenderer* trail = _trail.Get()) {
        trail->Clear();
        trail->SetEnabled(_trailEnabled);
    }
    if (Animator* a = GetAnimator()) {
        // The controller again from its default state, its parameters as authored.
        a->SetController(a->Controller);
    }
    if (RigidBody* rb = _rigidbody.Get()) {
        rb->SetKinematic(false);
        rb->SetConstraints(RigidbodyConstraints::None);
        rb->SetVelocity(glm::vec3(0));
        rb->SetAngularVelocity(glm::vec3(0));
        rb->SetConstraints(_authoredConstraints);
        rb->SetKinematic(_authoredKinematic);
    }
    _stop.Reset();
    _onStop = false;
    _lockedOnZ = true;
    _launched = _startLaunched;
    _waitForPush = _authoredWaitForPush;
    _launchedTime = 0;
    _onCleaning = false;
    _loseTime = 0;
    _onDestruction = false;
}

void Marble::PopEndFX() {
    SceneObject* fx = BaseTemplate::PooledEffects::Spawn(GetEngine(), EndFX, GetTransform().Position());
    if (!fx) return;
    if (ParticleSystem* ps = fx->GetComponentInChildren<ParticleSystem>()) ps->Play(true);
}

void Marble::Haptic1() {
    PuzzleContext::HapticTransient(0.5f, 0.9f);
}
void Marble::Haptic2() {
    PuzzleContext::HapticTransient(0.3f, 0.8f);
}
void Marble::Haptic3() {
    PuzzleContext::HapticTransient(0.2f, 0.7f);
}

}  // namespace mw
