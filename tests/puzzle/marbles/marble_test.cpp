// Marbles: the stall rules, what a collision does and when it does nothing, the blink and the end of
// lost marbles, and the squash curve of a bump.
#include <cmath>

#include "platform/core/game_time.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "puzzle/marbles/pieces_fixture.h"

namespace mw::test {
namespace {

// AddMarble writes the fields while the object is inactive, so a preplaced marble wakes with
// _launched already true. The other kind wakes unlaunched and is released by SetLaunched, which is
// the moment the stall grace of the tests below is counted from.
class MarbleTest : public PiecesTest {
  protected:
    // A released marble at rest on the board, launched from now on.
    Marble& RestingMarble(const std::string& name, glm::vec3 pos, MColors color, bool preplaced) {
        Marble& m = AddMarble(name, pos, color, {{"_launched", preplaced}});
        if (!preplaced) m.SetLaunched();
        return m;
    }
    AssetRef<Material> FirstMaterial(const Marble& m) {
        return m.Owner().GetComponentInChildren<MeshRenderer>()->GetMaterial(0);
    }
};

// Each row runs one marble for the given simulated seconds and says whether it must be in cleaning
// by then. Rows differ only in how the marble came into play, whether its colour is still needed,
// and the time.
struct StallCase {
    const char* name;
    bool preplaced;
    bool colorStillOpen;  // a required stop of the marble's colour is still free
    double seconds;
    bool lost;
};

class StallRules : public MarbleTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(StallRules, LoseAResterOnlyAfterThreeSecondsOrWhenItsColourIsComplete) {
    const StallCase& c = GetParam();
    // Without gravity the marble keeps zero velocity; otherwise it would fall and never count as
    // resting.
    vars->Gravity = glm::vec3(0);
    // The stop sits far from the marble at the origin, so it stays free for the whole run. When
    // the colour should be complete it is Yellow instead, which leaves no required Blue stop. It
    // has to be added before BeginPlay(true), because the manager expects the stops to exist when
    // the level starts.
    AddStop("Required", {10, 10, 0}, c.colorStillOpen ? MColors::Blue : MColors::Yellow, true);
    BeginPlay(true);
    Marble& m = RestingMarble("m", {0, 0, 0}, MColors::Blue, c.preplaced);
    Seconds(c.seconds);
    EXPECT_EQ(m.OnCleaning(), c.lost);
    EXPECT_FALSE(LossRegistered()) << "LoseOnNoVelocity is off";
}

// 2.8 s is 168 frames and 3.2 s is 192, on either side of the 180 frames of grace. With its colour
// complete the marble goes after only 0.2 s, and a preplaced one still rests untouched after 5 s.
INSTANTIATE_TEST_SUITE_P(Marble, StallRules,
                         ::testing::Values(StallCase{"InsideGrace", false, true, 2.8, false},
                                           StallCase{"PastGrace", false, true, 3.2, true},
                                           StallCase{"ColourCompleteInsideGrace", false, false, 0.2, true},
                                           StallCase{"PreplacedNever", true, false, 5.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MarbleTest, StallGraceRunsOnTheUnscaledClock) {
    vars->Gravity = glm::vec3(0);
    AddStop("Required", {10, 10, 0}, MColors::Blue, true);
    BeginPlay(true);
    Marble& m = RestingMarble("m", {0, 0, 0}, MColors::Blue, false);
    // At a quarter speed the 3.3 s below are about 0.83 game seconds. A grace measured in game
    // time would still be running then, so only an unscaled clock passes.
    Time::SetTimeScale(0.25f);
    Seconds(3.3);  // under one game second
    EXPECT_TRUE(m.OnCleaning());
}

TEST_F(MarbleTest, PreplacedResterStillRegistersALossWithLoseOnNoVelocity) {
    vars->Gravity = glm::vec3(0);
    AddStop("Required", {10, 10, 0}, MColors::Blue, true);
    BeginPlay(true);
    // This comes after BeginPlay because the manager pointer is null until then.
    manager->LoseOnNoVelocity = true;
    Marble& m = RestingMarble("m", {0, 0, 0}, MColors::Blue, true);
    // No grace applies here: two frames at rest are enough. The marble itself is not cleaned up,
    // only the level's loss is scheduled.
    Frames(2);
    EXPECT_TRUE(LossRegistered());
    EXPECT_FALSE(m.OnCleaning());
}

// One row of the collision rules. All but the first row change a single condition from the
// reacting case, so a failure names the condition that broke.
struct CollisionCase {
    const char* name;
    bool launched;  // false: both released less than a second ago
    float z;
    BaseTemplate::GameState state;
    bool effect;
};

class CollisionRules : public MarbleTest, public ::testing::WithParamInterface<CollisionCase> {};

// The hitter starts 2 units away and touches when the centres are 0.5 apart, two radii of 0.25.
// That is 1.5 units at speed 6, so contact comes after about 0.25 s. The 0.6 s run leaves room for
// it, yet stays inside the first second that the grace row depends on.
TEST_P(CollisionRules, OnlyLaunchedMarblesOnThePlaneInPlayReact) {
    const CollisionCase& c = GetParam();
    vars->Gravity = glm::vec3(0);
    AddStop("Required", {10, 10, 0}, MColors::Blue, true);
    BeginPlay(true, c.state);
    manager->LoseOnCollision = true;
    Marble& hitter = AddMarble("hitter", {-2, 0, c.z}, MColors::Blue, {{"_launched", c.launched}});
    Marble& target = AddMarble("target", {0, 0, c.z}, MColors::Yellow, {{"_launched", c.launched}});
    // Freezing z holds both marbles at the height the row chose, so the impact can't move one onto
    // or off the plane.
    for (Marble* m : {&hitter, &target})
        m->Rigidbody()->SetConstraints(RigidbodyConstraints::FreezePositionZ);
    hitter.Rigidbody()->SetVelocity({6, 0, 0});
    LogCapture log;
    Seconds(0.6);
    EXPECT_EQ(LossRegistered(), c.effect);
    // Only the marbles that react make sparks; with a loss registered they make none.
    EXPECT_EQ(engine->ActiveScene()->Find("hitter_parts"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Marble, CollisionRules,
    ::testing::Values(CollisionCase{"OnPlane", true, 0, BaseTemplate::GameState::GAME, true},
                      CollisionCase{"InGraceSecond", false, 0, BaseTemplate::GameState::GAME, false},
                      CollisionCase{"OffPlane", true, 0.5f, BaseTemplate::GameState::GAME, false},
                      CollisionCase{"MainMenu", true, 0, BaseTemplate::GameState::MAIN_MENU, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Two pairs run side by side, 3 units apart in y so that they can't touch each other. Both hitters
// have the same gap and speed, so the waiter has been struck by the time the sleeper wakes, and
// its staying kinematic comes from _waitForPush alone.
TEST_F(MarbleTest, AHitWakesAKinematicMarbleUnlessItWaitsForAPushAndMakesSparks) {
    vars->Gravity = glm::vec3(0);
    BeginPlay(false);
    Marble& hitter = AddMarble("hitter", {-2, 0, 0}, MColors::Blue, {{"_launched", true}});
    Marble& sleeper = AddMarble("sleeper", {0, 0, 0}, MColors::Yellow, {{"_launched", true}});
    Marble& waiter =
        AddMarble("waiter", {0, 3, 0}, MColors::Yellow, {{"_launched", true}, {"_waitForPush", true}});
    Marble& hitter2 = AddMarble("hitter2", {-2, 3, 0}, MColors::Blue, {{"_launched", true}});
    for (Marble* m : {&sleeper, &waiter}) m->Rigidbody()->SetKinematic(true);
    hitter.Rigidbody()->SetVelocity({6, 0, 0});
    hitter2.Rigidbody()->SetVelocity({6, 0, 0});
    // Stepping one frame at a time and stopping at the wake-up lets the next lookup find the
    // sparks while they still exist. The limit of 36 frames is 0.6 s, well past the expected
    // contact at about 15 frames, so a hit that never wakes the marble fails the ASSERT instead of
    // looping forever.
    for (int i = 0; i < 36 && sleeper.Rigidbody()->IsKinematic(); ++i) Frames(1);
    ASSERT_FALSE(sleeper.Rigidbody()->IsKinematic());
    // The sparks play out and remove themselves.
    EXPECT_NE(engine->ActiveScene()->Find("sleeper_parts"), nullptr);
    Seconds(0.3);
    EXPECT_GT(sleeper.GetTransform().Position().x, 0.1f);
    EXPECT_TRUE(waiter.Rigidbody()->IsKinematic());

    // A push releases the marble in both ways at once: it becomes dynamic and stops waiting, so
    // later hits are no longer held off by the wait.
    waiter.Push({0, 2, 0});
    EXPECT_FALSE(waiter.Rigidbody()->IsKinematic());
    EXPECT_FALSE(waiter.WaitForPush());
}

TEST_F(MarbleTest, SparkCountsAreTruncatedFromTheFullStrengthRange) {
    BeginPlay(false);
    // At strength 0.75 the range 10 to 21 becomes 7.5 to 15.75. Truncation gives 7 and 15, where
    // rounding would give 8 and 16, so these numbers tell the two apart.
    Marble& m = AddMarble("m", {0, 0, 0}, MColors::Blue, {{"MinMaxBurstParticle", {{"x", 10}, {"y", 21}}}});
    m.SpawnParticle({1, 2, 0}, 0.75f);
    SceneObject* fx = engine->ActiveScene()->Find("m_parts");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->GetTransform().Position(), glm::vec3(1, 2, 0));
    auto* ps = fx->GetComponentInChildren<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->Bursts.size(), 1u);
    EXPECT_EQ(ps->Bursts[0].MinCount, 7);
    EXPECT_EQ(ps->Bursts[0].MaxCount, 15);
    EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(MarbleTest, LostMarbleBlinksAndTheFirstToEndHalvesTheOthersBlink) {
    vars->Gravity = glm::vec3(0);
    BeginPlay(false);
    Marble& first = AddMarble("first", {0, 0, 0}, MColors::Blue, {{"_launched", true}});
    Marble& second = AddMarble("second", {3, 0, 0}, MColors::Blue, {{"_launched", true}});
    // A Ref turns empty once its marble is destroyed, while the plain references would dangle.
    // After the first marble has ended only a and b may be used.
    Ref<Marble> a(first), b(second);
    first.OnLose();
    Seconds(0.35);
    EXPECT_EQ(FirstMaterial(first), first.GetMarbleColor()->LooseMaterial);
    Seconds(0.15);
    second.OnLose();  // half a second behind: it would end at 1.5 s
    // The second marble was lost at 0.5 s, so 0.45 s of its one-second blink remain when the first
    // ends at about 1 s. Halved, that puts its end near 1.28 s, between the checks at 1.2 s and
    // 1.35 s. Unhalved it would still be there at the last check.
    Seconds(0.55);    // 1.05 s: the first has ended
    EXPECT_FALSE(a);
    ASSERT_TRUE(b);
    Seconds(0.15);  // 1.2 s: what was left of the second (0.45 s) is now about 0.23 s
    EXPECT_TRUE(b);
    Seconds(0.15);  // 1.35 s
    EXPECT_FALSE(b);
}

// The row gives how the marble stood when it was lost, and the two outcomes to expect: whether it
// is gone afterwards, and whether an end effect is in the scene (0 or 1).
struct EndCase {
    const char* name;
    bool launched;
    bool regenerate;
    bool removed;
    int endEffects;
};

class DestroyCases : public MarbleTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DestroyCases, QueuedGoQuietlyRegeneratingReturnOthersLeaveTheirEffect) {
    const EndCase& c = GetParam();
    // The prefab is a bare named object, enough for a lookup by name. It must be on disk before
    // AddMarble, whose EndFX field refers to it.
    assets.WriteJson("prefabs/end_fx.prefab.json", {{"name", "end_fx"}});
    vars->Gravity = glm::vec3(0);
    BeginPlay(false);
    Marble& m = AddMarble("m", {1, 1, 0}, MColors::Blue,
                          {{"_launched", c.launched},
                           {"_regenerateOnDestroy", c.regenerate},
                           {"EndFX", {{"asset", "prefabs/end_fx"}}}});
    Ref<Marble> ref(m);
    // Moving the marble off its start at (1, 1, 0) makes the later position check prove a real
    // return.
    m.GetTransform().SetPosition({4, 1, 0});
    m.OnLose();
    // This outlasts the one-second blink, so the marble has either ended or come back.
    Seconds(1.5);
    EXPECT_EQ(!ref, c.removed);
    // The cast turns found or not found into 1 or 0, so a second effect would go unnoticed here;
    // DestroyMarbleRunsOnce does the counting.
    EXPECT_EQ(static_cast<int>(engine->ActiveScene()->Find("end_fx") != nullptr), c.endEffects);
    // EXPECT does not stop the test, so the ref is checked again before it is used.
    if (c.regenerate && ref) {
        // Back at its start and in play again, not stuck blinking there.
        EXPECT_EQ(ref->GetTransform().Position(), glm::vec3(1, 1, 0));
        EXPECT_FALSE(ref->OnCleaning());
        EXPECT_FALSE(ref->OnDestruction());
        EXPECT_EQ(FirstMaterial(*ref), ref->GetMarbleColor()->StandartMateral);
    }
}

INSTANTIATE_TEST_SUITE_P(Marble, DestroyCases,
                         ::testing::Values(EndCase{"Queued", false, false, true, 0},
                                           EndCase{"Launched", true, false, true, 1},
                                           EndCase{"Regenerating", true, true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MarbleTest, DestroyMarbleRunsOnce) {
    assets.WriteJson("prefabs/end_fx.prefab.json", {{"name", "end_fx"}});
    BeginPlay(false);
    Marble& m = AddMarble("m", {0, 0, 0}, MColors::Blue,
                          {{"_launched", true}, {"EndFX", {{"asset", "prefabs/end_fx"}}}});
    m.DestroyMarble();
    // The second call comes before any frame has run, while the marble object is still there to
    // receive it.
    m.DestroyMarble();
    Frames(1);
    int effects = 0;
    // Each comparison adds 0 or 1, so the loop counts the effects among the scene's root objects,
    // where a name lookup would find just one.
    for (SceneObject* root : engine->ActiveScene()->Roots()) effects += root->Name() == "end_fx";
    EXPECT_EQ(effects, 1);
}

// The curve has three stretches: a rise up to e1, a fall from max to min between e1 and e2, and a
// last one from min to the caught size at 1. Halfway between the edges, at 0.725, the scale is
// halfway between 0.8 and 0.6, which is 0.7.
TEST(MarbleBump, SquashCurveAtItsEdges) {
    const float e1 = 0.6f, e2 = 0.85f, max = 0.8f, min = 0.6f;
    struct Point {
        float adv, scale;
    } points[] = {
        {0.0f, 0.54f},                 // 0.04 above the rest size
        {0.5999f, 0.84f},              // max + 0.04 just before the first edge
        {0.6f, max},                   // jumps down to max at the edge
        {0.725f, 0.7f},                // halfway between the edges
        {0.85f, min},                  // the second edge
        {1.0f, Marble::kCaughtScale},  // the size a stop gives
        {1.7f, Marble::kCaughtScale},  // clamped
    };
    for (const Point& p : points)
        EXPECT_NEAR(Marble::BumpScale(p.adv, e1, e2, max, min), p.scale, 1e-3f) << "adv " << p.adv;
    // With the second edge at 1 the last stretch has no length, and a plain interpolation at 1
    // would divide zero by zero.
    EXPECT_FALSE(std::isnan(Marble::BumpScale(1.0f, 0.6f, 1.0f, max, min)));
}

TEST_F(MarbleTest, BumpAdvancementScalesTheBallWithTheLevelValues) {
    vars->MarbleMaxScale = 0.9f;
    BeginPlay(false);
    Marble& m = AddMarble("m", {0, 0, 0}, MColors::Blue);
    // At the first edge the curve is exactly its maximum, so the expected scale is the 0.9 set
    // above. It is read from the ball child that carries the mesh, not from the marble's root.
    m.SetBumpAdvancement(vars->BumperEdge1);
    EXPECT_NEAR(m.Owner().GetComponentInChildren<MeshRenderer>()->GetTransform().LocalScale().x, 0.9f, 1e-5f);
}

}  // namespace
}  // namespace mw::test
