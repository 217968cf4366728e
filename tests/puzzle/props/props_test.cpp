// Level props acting on marbles and on themselves, under real physics and tweens.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "framework/pooling/pooling_manager.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/tween/tween.h"
#include "puzzle/marbles/coin_marble.h"
#include "puzzle/marbles/pieces_fixture.h"
#include "puzzle/props/animate_on_trigger.h"
#include "puzzle/props/animation_chariot.h"
#include "puzzle/props/animation_starter.h"
#include "puzzle/props/ping_pong_scale_tweener.h"
#include "puzzle/props/ping_pong_translate.h"
#include "puzzle/props/props_registry.h"
#include "puzzle/props/reset_rigidbody_center.h"
#include "puzzle/props/shake_object.h"
#include "puzzle/props/smart_raycaster.h"

namespace mw::test {
namespace {

using nlohmann::json;

// Zero tangents make the curve leave and reach each key flat, so a slide between two keys starts
// and ends slowly.
json Key(float t, float v) {
    return {{"time", t}, {"value", v}, {"inTangent", 0}, {"outTangent", 0}};
}

// One non-looping state moving `path` along x from 0 to 4 over `seconds`.
json SlideController(const std::string& path, float seconds, bool loop = false) {
    // Only x has two keys; y and z hold a single key at 0 and stay constant. The path must name a
    // child of the object with the Animator, since that child is what moves.
    return {{"type", "AnimatorController"},
            {"States",
             {{{"Name", "ride"},
               {"Clip",
                {{"Loop", loop},
                 {"Tracks",
                  {{{"Path", path},
                    {"Property", "localPosition"},
                    {"Curves",
                     {{{"keys", {Key(0, 0), Key(seconds, 4)}}},
                      {{"keys", {Key(0, 0)}}},
                      {{"keys", {Key(0, 0)}}}}}}}}}}}}}};
}

class PropsTest : public PiecesTest {
  protected:
    // The prop types are registered on top of the base's, before any prefab that names
    // AnimationChariot is loaded. The ride lasts 0.3 s, which is 18 frames, and the chariot's
    // _seat refers to the same child that the animation moves.
    PropsTest() {
        RegisterPropTypes();
        assets.WriteJson("anim/ride.asset.json", SlideController("Seat", 0.3f));
        assets.WriteJson(
            "prefabs/chariot.prefab.json",
            {{"name", "chariot"},
             {"components",
              {{{"type", "Animator"}, {"Controller", {{"asset", "anim/ride"}}}},
               {{"type", "AnimationChariot"}, {"EndForce", {5, 0, 0}}, {"_seat", {{"ref", "Seat"}}}}}},
             {"children", {{{"name", "Seat"}}}}});
    }

    // The fields are set while the object is inactive, so the prefab and the count are in place
    // when the starter wakes.
    AnimationStarter& Starter(int validCount) {
        SceneObject& o = Zone("Starter", {0, 0, 0}, glm::vec3(2));
        o.SetActive(false);
        auto& s = o.AddComponent<AnimationStarter>();
        SetFields(s, {{"ChariotPrefab", {{"asset", "prefabs/chariot"}}}, {"ValidCount", validCount}});
        o.SetActive(true);
        return s;
    }

    // A resting marble away from everything, so only the ride moves it.
    template <class TMarble = Marble>
    TMarble& Resting(const std::string& name, float x) {
        return AddMarble<TMarble>(name, {x, 20, 0}, MColors::Blue,
                                  {{"_launched", true}, {"_waitForPush", true}});
    }
};

// ValidCount goes from 3 to 2, 1 and 0 over the first three regular marbles, which are released,
// and to -1 on the fourth, which is ended. The coin marble rides second and is released without
// changing the count.
TEST_F(PropsTest, RideReleasesTheFirstValidCountRegularMarblesAndEndsTheRest) {
    BeginPlay(false);
    // This has to follow BeginPlay, which sets gravity from the level values. Without gravity,
    // EndForce alone decides a released marble's velocity.
    World().SetGravity({0, 0, 0});
    AnimationStarter& starter = Starter(3);
    Ref<Marble> regular[4];
    for (int i = 0; i < 4; ++i) regular[i] = &Resting("m" + std::to_string(i), 10.0f + 3 * i);
    Ref<Marble> coin(&Resting<CoinMarble>("coin", 30));
    Frames(1);

    // One at a time, so released marbles never meet at the ride's end.
    for (Ref<Marble> m : {regular[0], coin, regular[1], regular[2], regular[3]}) {
        // The name is copied first because a failure message may need it after the marble is gone.
        const std::string name = m->Owner().Name();
        // Calling StartRide directly keeps the order of riders exact; the marbles wait at y = 20,
        // far from the starter's trigger.
        AnimationChariot* ride = starter.StartRide(*m.Get());
        ASSERT_NE(ride, nullptr);
        EXPECT_EQ(m->GetTransform().Parent(), &ride->Seat()) << name;
        // While it rides, the marble's own script, its dynamics and its collider are all off, so
        // the seat alone moves it.
        EXPECT_FALSE(m->Enabled());
        EXPECT_TRUE(m->Rigidbody()->IsKinematic());
        EXPECT_FALSE(m->GetComponent<Collider>()->Enabled());
        Frames(10);
        // The distance counts from the starter at the origin, not from the marble's old place.
        // After 10 of 18 frames an even slide would be at 2.22; the flat curve ends give about
        // 2.33, well within the tolerance.
        EXPECT_NEAR(m->GetTransform().Position().x, 4.0f * 10 / 18, 0.6f) << "follows the seat";
        // Together with the 10 frames above this makes 28, past the ride's 18.
        Seconds(0.3);
        EXPECT_TRUE(engine->FindAll<AnimationChariot>().empty()) << "the carrier is gone at its ride's end";
        // The fourth marble is not released, so the checks below don't apply to it.
        if (m == regular[3]) break;
        ASSERT_TRUE(m) << name;
        EXPECT_TRUE(m->Enabled());
        EXPECT_EQ(m->GetTransform().Parent(), nullptr);
        EXPECT_FALSE(m->Rigidbody()->IsKinematic());
        EXPECT_TRUE(m->GetComponent<Collider>()->Enabled());
        EXPECT_NEAR(m->Rigidbody()->Velocity().x, 5, 0.2f) << name << " is pushed with EndForce";
        EXPECT_FALSE(m->OnDestruction());
    }
    EXPECT_EQ(starter.ValidCount, -1) << "four regular marbles counted, the coin marble not";
    // Either outcome counts as ended: already removed, or still present and marked for
    // destruction.
    EXPECT_TRUE(!regular[3] || regular[3]->OnDestruction()) << "the fourth regular marble is ended";
}

// Two rides through the same pool must look alike. Anything the first leaves behind, such as a
// moved seat or a marble still attached, would show in the second.
TEST_F(PropsTest, APooledCarrierGoesBackAsMadeAndCarriesTheNextMarbleTheSameWay) {
    auto& pools = engine->CreateObject("Pools").AddComponent<BaseTemplate::PoolingManager>();
    BeginPlay(false);
    World().SetGravity({0, 0, 0});
    AnimationStarter& starter = Starter(5);
    Frames(1);
    const BaseTemplate::PoolingManager::Pool* pool = pools.FindPool("rides:prefabs/chariot");
    ASSERT_NE(pool, nullptr) << "made with the level";
    // The stock is noted before the first ride; finding the same number after each ride shows that
    // the carrier came back and no extra one was made.
    const std::size_t made = pool->FreeStack.size();
    for (int ride = 0; ride < 2; ++ride) {
        Ref<Marble> m(&Resting("m" + std::to_string(ride), 10.0f + 3.0f * static_cast<float>(ride)));
        Frames(1);
        AnimationChariot* carrier = starter.StartRide(*m.Get());
        ASSERT_NE(carrier, nullptr);
        // The previous ride left the seat at x = 4, so on the second pass this shows that it was
        // put back.
        EXPECT_NEAR(carrier->Seat().LocalPosition().x, 0, 1e-4)
            << "the seat starts as authored, ride " << ride;
        Frames(10);
        EXPECT_NEAR(m->GetTransform().Position().x, 4.0f * 10 / 18, 0.6f) << "ride " << ride;
        Seconds(0.3);
        // The pool still holds its carriers at this point, so FindAll passes over the ones resting
        // there.
        EXPECT_TRUE(engine->FindAll<AnimationChariot>().empty()) << "ride " << ride;
        EXPECT_TRUE(pool->ActiveList.empty());
        EXPECT_EQ(pool->FreeStack.size(), made) << "back to the pool, none made in play";
        EXPECT_EQ(pool->Recycled, ride + 1);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->GetTransform().Parent(), nullptr);
        EXPECT_NEAR(m->Rigidbody()->Velocity().x, 5, 0.2f) << "released with EndForce, ride " << ride;
    }
}

// The trigger's top is at y = 1 and the marble's lower edge starts at 1.75. At speed 4 plus
// gravity it enters after about 0.16 s, so at 0.2 s the 0.3 s ride is still going on.
TEST_F(PropsTest, MarbleEnteringTheStarterRidesAndAnEmptyCarrierSimplyEnds) {
    BeginPlay(false);
    AnimationStarter& starter = Starter(3);
    Marble& m = AddMarble("m", {0, 2, 0}, MColors::Blue, {{"_launched", true}});
    m.Rigidbody()->SetVelocity({0, -4, 0});
    Seconds(0.2);
    EXPECT_FALSE(m.Enabled()) << "taken off physics by the trigger";
    // The count drops when the ride starts, not when the marble is released.
    EXPECT_EQ(starter.ValidCount, 2);

    LogCapture log;
    // This carrier is made without a starter and has no marble on its seat. Its ride must still
    // finish and remove it, and 0.6 s is twice the ride's length.
    engine->Instantiate(*engine->Assets().LoadPrefab("prefabs/chariot"));
    Seconds(0.6);
    EXPECT_TRUE(engine->FindAll<AnimationChariot>().empty());
    EXPECT_TRUE(log.Contains("END TRA"));
}

TEST_F(PropsTest, TriggeredAnimationStartsOnTheFirstRegularPassAndIsNotRestarted) {
    BeginPlay(false);
    assets.WriteJson("anim/flag.asset.json", SlideController("Flag", 5, true));
    SceneObject& o = Zone("Flagger", {0, 0, 0}, glm::vec3(2));
    o.SetActive(false);
    // The animation track names Flag as its path, so the child must be there before the object is
    // activated.
    engine->CreateObject("Flag", &o.GetTransform());
    auto& animator = o.AddComponent<Animator>();
    SetFields(animator, {{"Controller", {{"asset", "anim/flag"}}}});
    auto& trigger = o.AddComponent<AnimateOnTrigger>();
    o.SetActive(true);

    CoinMarble& coin = AddMarble<CoinMarble>("coin", {0, 2, 0}, MColors::Blue, {{"_launched", true}});
    coin.Rigidbody()->SetVelocity({0, -6, 0});
    // In one second the coin falls about 11 units, right through the zone and out below, so the
    // next marble has the trigger to itself.
    Seconds(1);
    EXPECT_FALSE(trigger.Started()) << "coin marbles are ignored";

    Marble& first = AddMarble("first", {0, 2, 0}, MColors::Blue, {{"_launched", true}});
    first.Rigidbody()->SetVelocity({0, -6, 0});
    Seconds(1);
    ASSERT_TRUE(trigger.Started());
    // The first marble enters after about 0.11 s, so close to 0.9 s of the 5 s clip has played. A
    // restart by the second marble would give about the same value again, so only a larger one
    // shows that the animation ran on. After two seconds the clip is still in its first loop and
    // has not wrapped.
    const float played = animator.NormalizedTime();
    EXPECT_GT(played, 0);

    Marble& second = AddMarble("second", {0, 2, 0}, MColors::Blue, {{"_launched", true}});
    second.Rigidbody()->SetVelocity({0, -6, 0});
    Seconds(1);
    EXPECT_GT(animator.NormalizedTime(), played) << "a later pass does not rewind the animation";
}

// The part's starting angle about z, and whether it must lock from there.
struct LockCase {
    float degrees;
    bool locks;
};
// Without it gtest prints the raw bytes, padding included, and the test's listed name changes from
// one discovery to the next.
void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.degrees << (c.locks ? " locks" : " stays free");
}

class LockAngle : public PropsTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockAngle, PartLocksOnlyWithinFifteenDegreesAndThenStaysPut) {
    BeginPlay(false);
    World().SetGravity({0, 0, 0});
    SceneObject& o = engine->CreateObject("Gate");
    o.SetActive(false);
    o.GetTransform().SetLocalEulerAngles({0, 0, GetParam().degrees});
    auto& rb = o.AddComponent<RigidBody>();
    // Everything but rotation about z is frozen, so the part can only swing like a gate.
    rb.SetConstraints(RigidbodyConstraints::FreezePosition | RigidbodyConstraints::FreezeRotationX |
                      RigidbodyConstraints::FreezeRotationY);
    o.AddComponent<BoxCollider>().SetSize({4, 0.4f, 2});
    auto& lock = o.AddComponent<ResetRigidbodyCenter>();
    o.SetActive(true);
    Frames(2);
    EXPECT_EQ(lock.Locked(), GetParam().locks);
    EXPECT_EQ(rb.IsKinematic(), GetParam().locks);
    if (!GetParam().locks) {
        // A free part must still answer to physics. The rest of the test is about the locked part,
        // so this branch returns early.
        rb.SetAngularVelocity({0, 0, 1});
        Frames(5);
        EXPECT_FALSE(lock.Locked()) << "still free to turn";
        EXPECT_NE(o.GetTransform().LocalEulerAngles().z, GetParam().degrees) << "moves physically";
        return;
    }
    // The part is not just held at its 14 degrees: locking brings it to the rest angle.
    EXPECT_NEAR(lock.AngleToRest(), 0, 1e-3f);
    // A marble crashing into the locked part moves it no more.
    Marble& m = AddMarble("m", {1.5f, 2, 0}, MColors::Blue, {{"_launched", true}});
    // The marble lands 1.5 units from the centre of a part 4 units wide, where it would turn a
    // free part. It has 1.55 units to fall at speed 15 and hits after about 0.1 s, well inside the
    // half second.
    m.Rigidbody()->SetVelocity({0, -15, 0});
    Seconds(0.5);
    EXPECT_TRUE(lock.Locked());
    EXPECT_NEAR(lock.AngleToRest(), 0, 1e-3f);
}

// 20 and 14 lie on either side of the fifteen-degree limit.
INSTANTIATE_TEST_SUITE_P(Props, LockAngle, ::testing::Values(LockCase{20, false}, LockCase{14, true}),
                         [](const auto& info) {
                             // The whole degrees become the test's name, and gtest needs these to
                             // be unique, so two angles that differ only in their fraction would
                             // clash.
                             return std::to_string(static_cast<int>(info.param.degrees));
                         });

TEST_F(PropsTest, PulserPlaysItsCyclesAndStopsAtRest) {
    SceneObject& o = engine->CreateObject("Pulse");
    auto& p = o.AddComponent<PingPongScaleTweener>();
    // The object pulses between scale 1 and 2, with 0.25 s for each way. A cycle is thus 0.5 s,
    // and two are over by 1.0 s, just before the check at 1.1 s.
    p.Init(glm::vec3(1), glm::vec3(2), 0.25f, AnimationCurve());
    p.StartTween(0);
    Frames(2);
    EXPECT_FALSE(Tween::IsTweening(&o.GetTransform())) << "0 cycles start nothing";

    p.StartTween(2);
    Seconds(0.2);
    EXPECT_STREQ(p.Phase(), "growing");
    EXPECT_GT(o.GetTransform().LocalScale().x, 1.5f);
    Seconds(0.9);
    EXPECT_STREQ(p.Phase(), "idle") << "two cycles, then done";
    EXPECT_FLOAT_EQ(o.GetTransform().LocalScale().x, 1);

    p.StartTween(-1);
    Seconds(0.1);
    // The stop comes at 0.1 s, while the object is still growing. The whole cycle would need until
    // 0.5 s, but at 0.4 s the scale is already back at 1, so a soft stop turns back early and does
    // not finish the growth.
    p.Stop(false);
    Seconds(0.3);
    EXPECT_FLOAT_EQ(o.GetTransform().LocalScale().x, 1) << "a soft stop ends at rest";
    Seconds(1);
    EXPECT_STREQ(p.Phase(), "idle") << "and starts no further cycle";
}

// The second call comes while the object is displaced. If it took that place as the new rest
// position, the object would stay slightly off for good, and more so with each overlapping shake.
TEST_F(PropsTest, ShakeDuringAShakeKeepsTheFirstRestPosition) {
    SceneObject& o = engine->CreateObject("Shaker");
    o.GetTransform().SetLocalPosition({1, 2, 3});
    auto& s = o.AddComponent<ShakeObject>();
    s.Init(0.5f, 0.05f, AnimationCurve::Constant(0, 1, 1));
    s.Shake(1);
    Seconds(0.3);
    EXPECT_NE(o.GetTransform().LocalPosition(), glm::vec3(1, 2, 3)) << "jittering";
    s.Shake(1);
    // One second after the first call the shaking still goes on, and at 1.5 s it is over.
    Seconds(0.7);
    EXPECT_TRUE(s.IsShaking()) << "the second shake restarted the timing";
    EXPECT_EQ(s.RestPosition(), glm::vec3(1, 2, 3));
    Seconds(0.5);
    EXPECT_FALSE(s.IsShaking());
    EXPECT_EQ(o.GetTransform().LocalPosition(), glm::vec3(1, 2, 3)) << "back at the first rest position";
}

// The mover holds until 0.5 s, goes out until 1.0 s and is back at 1.5 s. The checks fall inside
// each phase, not on its borders.
TEST_F(PropsTest, MoverHoldsGoesOutAndComesBack) {
    SceneObject& o = engine->CreateObject("Mover");
    o.GetTransform().SetLocalPosition({0, 1, 0});
    auto& m = o.AddComponent<PingPongTranslate>();
    m.targetLocalPosition = {4, 1, 0};
    m.firstMovementDuration = 0.5f;
    m.secondMovementDuration = 0.5f;
    Seconds(0.25);
    EXPECT_EQ(m.CurrentPhase(), PingPongTranslate::Phase::Hold);
    EXPECT_EQ(o.GetTransform().LocalPosition(), glm::vec3(0, 1, 0));
    Seconds(0.5);
    EXPECT_EQ(m.CurrentPhase(), PingPongTranslate::Phase::Out);
    // 0.27 s is 16 frames, which makes 61 in all, one past the turn at frame 60. The object has
    // barely left the far end, so x is still near 4.
    Seconds(0.27);
    EXPECT_EQ(m.CurrentPhase(), PingPongTranslate::Phase::Back);
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 4, 0.5f);
    Seconds(0.5);
    EXPECT_EQ(m.Rounds(), 1);
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 0, 0.5f);
}

TEST_F(PropsTest, SmartRaycastForgivesAnOffTargetTouchAndGivesUpAfterOneTurn) {
    // A fixed screen size keeps the pixel offsets below the same on every machine.
    Screen::SetVirtualSize(1000, 2000);
    SceneObject& cam = engine->CreateObject("Cam");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition({0, 0, -20});
    cam.AddComponent<Camera>();
    SceneObject& target = Zone("Target", {0, 0, 0}, glm::vec3(0.6f));
    // Zone builds a trigger, but the target is meant to be a solid object.
    target.GetComponent<BoxCollider>()->SetTrigger(false);
    auto& marker = target.AddComponent<Recorder>();
    auto& picker = engine->CreateObject("Picker").AddComponent<SmartRaycaster>();
    Frames(1);

    const glm::vec2 centre = glm::vec2(cam.GetComponent<Camera>()->WorldToScreenPoint({0, 0, 0}));
    EXPECT_EQ(picker.SmartRaycast<Recorder>(centre, kAllLayers), &marker);
    // A direct hit ends the search at once, so no probes are cast.
    EXPECT_EQ(picker.LastRayCount(), 1);
    // 40 px to the right: outside the 0.6-unit box, inside the 50 px probe circle.
    EXPECT_EQ(picker.SmartRaycast<Recorder>(centre + glm::vec2(40, 0), kAllLayers), &marker);
    // At 400 px the 50 px circle stays far from the target. All eight probes miss and the result
    // is null, with no second turn or wider circle.
    EXPECT_EQ(picker.SmartRaycast<Recorder>(centre + glm::vec2(400, 0), kAllLayers), nullptr);
    EXPECT_EQ(picker.LastRayCount(), 9) << "the touch and 8 probes";
    // A quarter turn takes (1, 0) to (0, 1), so positive angles turn from x towards y.
    const glm::vec2 turned = SmartRaycaster::RotateAroundPivot({1, 0}, {0, 0}, 90);
    EXPECT_NEAR(turned.x, 0, 1e-5f);
    EXPECT_NEAR(turned.y, 1, 1e-5f);
}

}  // namespace
}  // namespace mw::test
