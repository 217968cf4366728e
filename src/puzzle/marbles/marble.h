#pragma once
// Marble: the ball the player moves. A spawner creates it frozen in its queue (Init), releases it
// (Launch), and from then on physics, stops, switches and bumpers act on it until it settles in a
// stop, is lost (blinks, then ends) or is destroyed. Pre-placed marbles start launched.
//
// The board is the plane z = 0: once a marble dips below z 0.05 it is held on that plane.
// Scheduled calls and tweens run on the game clock; the stall timer on the unscaled clock.
// Everything here runs on the main thread; the hooks in the engine's frame order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "framework/roles/role_ref.h"
#include "platform/core/asset_database.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/gradient.h"
#include "puzzle/marbles/marble_color.h"

namespace mw {

class Animator;
class IMarbleSkin;
class MarbleStop;
class MeshRenderer;
class ParticleSystem;
class RigidBody;
class TrailRenderer;
enum class RigidbodyConstraints : std::uint32_t;
enum class ParticleStopAction : std::uint8_t;

// Particle counts of a collision effect at full strength (x: minimum, y: maximum).
struct ParticleCountRange {
    static void Describe(TypeBuilder<ParticleCountRange>& t);
    int x = 0;
    int y = 0;
};

class Marble : public Component {
    MW_COMPONENT(Marble, Component)

  public:
    static void Describe(TypeBuilder<Marble>& t);

    // Seconds a lost marble blinks before it is destroyed; never changed.
    static constexpr float kCleaningDuration = 1.0f;
    // Uniform renderer scale of a marble caught by a stop, and of the end of a bumper's squash.
    static constexpr float kCaughtScale = 0.5f;

    // ---- state ----
    // Caught by a stop (it may still be lost if the stop rejects its colour).
    bool Stopped() const;
    // Speed while rolling in play (launched, not caught, not being cleared); 0 otherwise.
    float RollSpeed() const;
    bool IsCoinMarble() const { return _isCoinMarble; }
    bool Launched() const { return _launched; }
    void SetLaunched(bool launched) { _launched = launched; }
    const AssetRef<MarbleColor>& GetMarbleColor() const { return _marbleColor; }
    void SetMarbleColor(AssetRef<MarbleColor> color) { _marbleColor = std::move(color); }
    // The colour of its colour asset; Blue when it has none.
    MColors ColorType() const;
    RigidBody* Rigidbody() const;
    MarbleStop* GetStop() const;
    bool OnStop() const { return _onStop; }
    bool OnCleaning() const { return _onCleaning; }
    bool OnDestruction() const { return _onDestruction; }
    bool WaitForPush() const { return _waitForPush; }
    void SetWaitForPush(bool wait) { _waitForPush = wait; }
    bool StartLaunched() const { return _startLaunched; }
    // The animation controller among its children (the puzzle game manager sets its bool "done").
    Animator* GetAnimator() const;
    // Sets a bool of that controller; nothing when it has none.
    void SetAnimationBool(std::string_view parameter, bool value);

    // ---- operations ----
    // A spawner's fresh marble: takes the colour, freezes it (all constraints), colours the trail.
    void Init(AssetRef<MarbleColor> marbleColor);
    // Makes what Init dresses a marble of this colour with (its trail's colours) ahead of play, for
    // a pool's copies made with the level; changes nothing else.
    void PrepareDressing(const AssetRef<MarbleColor>& marbleColor);
    // Called by the skin component among the marble's children when it is created.
    void AttachSkin(IMarbleSkin* skin);
    // Releases the marble with a downward kick; it becomes launched 1 s (game clock) later.
    virtual void Launch(bool cannonMode);
    // Velocity += world down x StartForce (StartForceCannon in cannon mode).
    void SetForce(bool cannonMode);
    // Scheduled by Launch: launched from now (unscaled clock) on.
    void SetLaunched();
    // Caught by `stop`: drawn small at once, settles 0.15 s later.
    void StopMarble(MarbleStop& stop);
    void DelayedStop();
    // Wakes a resting marble: standard look, not kinematic, velocity += `velocity`.
    void ActivateMarble(const glm::vec3& velocity);
    // ActivateMarble(force), then it no longer waits for a push.
    void Push(const glm::vec3& force);
    // A bumper hit it: slowed down (BumperSowFactor), optionally spun, a haptic pulse.
    void Bumped();
    // Squash of the ball along a bumper's path, adv in [0, 1] (values outside are clamped).
    void SetBumpAdvancement(float adv);
    // The marble is lost: it blinks, then is destroyed after kCleaningDuration.
    void OnLose();
    void PingMaterialChange();
    void PongMaterialChange();
    // Ends the marble (once): queued ones go at once, regenerating ones return to their start,
    // others leave their end effect. Other lost marbles see their remaining blink halved.
    void DestroyMarble();
    // Halves what is left of this lost marble's blink.
    void ChangeCleaningDuration();
    void End();
    void PopEndFX();
    // The pool it came from (empty: none). A marble of a pool that ends goes back to it, every part
    // of it as a fresh copy has it, instead of being destroyed.
    void SetPool(const std::string& poolName) { _pool = poolName; }
    const std::string& Pool() const { return _pool; }
    // Collision particles at `point` (world), counts scaled by `factor`.
    void SpawnParticle(const glm::vec3& point, float factor);
    // Animation events of the marble's animations.
    void Haptic1();
    void Haptic2();
    void Haptic3();

    // Renderer scale for a bump advancement with the given level values (pure, for tests and tools).
    static float BumpScale(float adv, float edge1, float edge2, float maxScale, float minScale);

    void OnCreate() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const Collision& collision) override;

    // Designer values.
    ParticleCountRange MinMaxBurstParticle;
    PrefabRef EndFX;

  protected:
    bool _isCoinMarble = false;
    Ref<RigidBody> _rigidbody;

  private:
    // Where the copy's parts sit as authored, taken at creation, put back before it is reused.
    struct AuthoredPose {
        Ref<Transform> transform;
        glm::vec3 position{0};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1};
    };
    void SetFirstMaterial(const AssetRef<Material>& material);
    // Ends the marble: back to its pool when it has one, else destroyed.
    void Finish();
    // Everything a use changed, back to what a fresh copy has; the object is out of play.
    void ResetForReuse();
    BaseTemplate::RoleRef<IMarbleSkin> _skin;
    float NextBlinkDelay() const;

    Ref<ParticleSystem> _lockedParticle;
    PrefabRef _collisionFeedback;  // looked up once: sparks come every few seconds
    float _blinkRate = 0.3f;
    Ref<MarbleStop> _stop;
    bool _onStop = false;
    bool _lockedOnZ = true;
    AssetRef<MarbleColor> _marbleColor;
    bool _launched = false;
    bool _waitForPush = false;
    bool _regenerateOnDestroy = false;
    Ref<MeshRenderer> _renderer;
    Ref<TrailRenderer> _trail;
    bool _startLaunched = false;
    glm::vec3 _startPosition{0};
    double _launchedTime = 0;
    bool _onCleaning = false;
    double _loseTime = 0;
    bool _onDestruction = false;

    std::string _pool;
    std::vector<AuthoredPose> _authoredPoses;  // below the marble
    glm::vec3 _authoredScale{1};
    std::vector<Ref<ParticleSystem>> _systems;
    bool _authoredWaitForPush = false;
    bool _authoredKinematic = false;
    RigidbodyConstraints _authoredConstraints{};
    Ref<Transform> _lockedParticleParent;  // none: the marble itself
    int _lockedParticleSibling = 0;
    ParticleStopAction _lockedParticleStopAction{};
    bool _trailEnabled = true;
    Gradient _trailGradient;
    Color _trailColor;
    bool _trailMade = false;
};

}  // namespace mw
