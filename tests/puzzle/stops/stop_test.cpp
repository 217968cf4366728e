// Stops, switches and bumpers acting on marbles under real physics.
#include "platform/core/scene.h"
#include "puzzle/marbles/coin_marble.h"
#include "puzzle/marbles/pieces_fixture.h"
#include "puzzle/stops/bumper.h"
#include "puzzle/stops/marble_stop_pusher.h"
#include "puzzle/stops/marble_switch.h"

namespace mw::test {
namespace {

// Tests build stops, switches and bumpers, begin play, then put marbles in or above their zones
// and let physics run, so the pieces react through their own trigger handling. Marbles are created
// with _launched set, since no spawner fires them here. Many tests turn gravity off so that a
// marble stays where it is put and its speed comes only from the piece under test.
class StopTest : public PiecesTest {
  protected:
    // A pre-placed marble dropped into a zone from just above it.
    template <class TMarble = Marble>
    TMarble& Drop(const std::string& name, const glm::vec3& over, MColors color) {
        // The marble starts 1.2 above the centre at 3 units a second, so it is there within 0.4 s
        // even without gravity. The waits in the tests are fitted to this.
        TMarble& m = AddMarble<TMarble>(name, over + glm::vec3(0, 1.2f, 0), color, {{"_launched", true}});
        m.Rigidbody()->SetVelocity({0, -3, 0});
        return m;
    }
};

// A stop that validates keeps its own colour and is done, and rejects any other. One that does not
// validate also keeps a yellow marble, yet as a blue stop it is not done by it.
struct EnterCase {
    const char* name;
    bool toValidate;
    MColors marble;
    bool held, lost, done;
};

class EnterPath : public StopTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterPath, WhatAFreeStopDoesWithAMarbleThatEnters) {
    const EnterCase& c = GetParam();
    MarbleStop& stop = AddStop("Stop", {0, 0, 0}, MColors::Blue, c.toValidate);
    AddStop("Other", {20, 0, 0}, MColors::Blue, true);  // keeps the level from being won
    BeginPlay(true);
    Marble& m = Drop("m", {0, 0, 0}, c.marble);
    Seconds(0.5);
    // Stopped() is true for a rejected marble as well, so it does not tell whether the stop kept
    // it. HeldMarble() does.
    EXPECT_TRUE(m.Stopped());
    EXPECT_EQ(stop.HeldMarble() == &m, c.held);
    EXPECT_EQ(m.OnCleaning(), c.lost);
    EXPECT_EQ(stop.IsDone(), c.done);
    EXPECT_FALSE(LossRegistered()) << "the enter path never registers a loss";
    // Only a kept marble is required to be pinned in place. A rejected one is on its way out.
    if (c.held) {
        EXPECT_TRUE(m.OnStop());
        EXPECT_TRUE(m.Rigidbody()->IsKinematic());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stop, EnterPath,
    ::testing::Values(EnterCase{"WrongColour", true, MColors::Yellow, false, true, false},
                      EnterCase{"RightColour", true, MColors::Blue, true, false, true},
                      EnterCase{"AnyColourWhenNotValidating", false, MColors::Yellow, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StopTest, RejectedMarbleBlinksAwayWhileTheStopTakesTheNextRightOne) {
    MarbleStop& stop = AddStop("Stop", {0, 0, 0}, MColors::Blue, true);
    AddStop("Other", {20, 0, 0}, MColors::Blue, true);
    BeginPlay(true);
    // Yellow is destroyed during the test, so it is watched through a Ref, which then turns empty.
    // Blue stays and can be a plain reference.
    Ref<Marble> yellow(Drop("yellow", {0, 0, 0}, MColors::Yellow));
    Seconds(0.4);
    Marble& blue = Drop("blue", {0, 0, 0}, MColors::Blue);
    Seconds(0.4);
    EXPECT_TRUE(yellow) << "still blinking";
    EXPECT_EQ(stop.HeldMarble(), &blue);
    // The two checks on yellow fall 0.8 s and 1.2 s after it was dropped, on either side of the
    // moment it is removed.
    Seconds(0.4);
    EXPECT_FALSE(yellow) << "removed a second after it was lost";
    EXPECT_TRUE(stop.IsDone());
}

// The resting marble lies in Near from the start and is judged only when Far is filled. A blue one
// completes Near, a yellow one costs the game.
struct ChainCase {
    const char* name;
    MColors resting;
    bool loss;
};

class ChainStay : public StopTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainStay, StopCatchesWhatLiesInItOnceItsNextStopIsFilled) {
    const ChainCase& c = GetParam();
    // Without gravity the marble stays in Near's zone, so it is caught without entering again.
    vars->Gravity = glm::vec3(0);
    MarbleStop& far = AddStop("Far", {5, 0, 0}, MColors::Blue, true);
    // Near names Far as its next stop and is not available until Far holds a marble. Far is
    // created first so that the path leads somewhere.
    MarbleStop& near = AddStop("Near", {0, 0, 0}, MColors::Blue, true, {{"_next", {{{"ref", "Far"}}}}});
    // With a blue marble both Near and Far end up done, so a third, empty stop is needed to keep
    // the level going.
    AddStop("Other", {20, 0, 0}, MColors::Blue, true);
    BeginPlay(true);
    Ref<Marble> resting(AddMarble("resting", {0, 0, 0}, c.resting, {{"_launched", true}}));
    Seconds(0.5);
    EXPECT_FALSE(resting->Stopped()) << "a stop whose next stop is empty lets marbles through";
    EXPECT_FALSE(near.IsAvailable());

    // The filler appears inside Far's zone, and filling Far is the event that opens Near.
    AddMarble("filler", {5, 0, 0}, MColors::Blue, {{"_launched", true}});
    Frames(3);
    ASSERT_TRUE(far.IsDone());
    // The resting marble is held whatever its colour. Unlike a marble rejected on entry, a wrong
    // one caught this way registers a loss.
    EXPECT_EQ(near.HeldMarble(), resting.Get());
    EXPECT_EQ(LossRegistered(), c.loss);
    EXPECT_EQ(resting->OnCleaning(), c.loss);
    // This outlasts the second a lost marble takes to go, so the wrong one has been destroyed and
    // Near is open again.
    Seconds(1.3);
    EXPECT_EQ(!resting, c.loss);
    EXPECT_EQ(near.IsDone(), !c.loss);
    EXPECT_EQ(near.IsAvailable(), c.loss) << "a destroyed marble does not count as held";
}

INSTANTIATE_TEST_SUITE_P(Stop, ChainStay,
                         ::testing::Values(ChainCase{"RightColour", MColors::Blue, false},
                                           ChainCase{"WrongColourRegistersALoss", MColors::Yellow, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StopTest, PusherWakesItsMarbleAfterTheDelayWhateverItCaught) {
    vars->Gravity = glm::vec3(0);
    AddMarble("sleeper", {0, 5, 0}, MColors::Blue, {{"_launched", true}, {"_waitForPush", true}});
    Marble& sleeper = *engine->ActiveScene()->Find("sleeper")->GetComponent<Marble>();
    // The sleeper is kinematic and waiting for a push. The pusher has to clear both before its
    // force can have an effect.
    sleeper.Rigidbody()->SetKinematic(true);
    auto& pusher = AddStop<MarbleStopPusher>(
        "Pusher", {0, 0, 0}, MColors::Blue, true,
        {{"ToPush", {{"ref", "sleeper"}}}, {"Force", {2, 0, 0}}, {"_pushDelay", 0.3}});
    BeginPlay(false);
    // The marble has the wrong colour on purpose: it is held and lost at once, and still starts
    // the pusher's delay.
    Marble& m = AddMarble("wrong", {0, 0, 0}, MColors::Yellow, {{"_launched", true}});
    Frames(2);
    EXPECT_EQ(pusher.HeldMarble(), &m);
    EXPECT_TRUE(m.OnCleaning());
    // Two frames are about 0.03 s, well short of the 0.3 s delay. With the 0.35 s that follow, the
    // delay has passed.
    EXPECT_TRUE(sleeper.Rigidbody()->IsKinematic());
    Seconds(0.35);
    EXPECT_FALSE(sleeper.Rigidbody()->IsKinematic());
    EXPECT_FALSE(sleeper.WaitForPush());
    // The Force of 2 along x shows up as a speed of 2, so the push is given once and not added up
    // over frames.
    EXPECT_NEAR(sleeper.Rigidbody()->Velocity().x, 2, 1e-3f);
}

TEST_F(StopTest, CoinMarbleIsRemovedByTheFirstStopItEnters) {
    MarbleStop& stop = AddStop("Stop", {0, 0, 0}, MColors::Blue, true);
    BeginPlay(false);
    // The coin has the stop's own colour, so its removal is not the rejection of a wrong marble,
    // and the stop stays empty.
    Ref<CoinMarble> coin(Drop<CoinMarble>("coin", {0, 0, 0}, MColors::Blue));
    Seconds(0.3);
    EXPECT_FALSE(coin);
    EXPECT_FALSE(stop.HoldsMarble());
}

// The switch is a zone 2 units wide around the origin that pushes along +x, so the tests place a
// marble at its centre and read the x speed.
class SwitchTest : public StopTest {
  protected:
    // The fields are taken by value, so adding the direction leaves the caller's object alone. The
    // component is activated only after they are set.
    MarbleSwitch& AddSwitch(nlohmann::json fields) {
        SceneObject& o = Zone("Switch", {0, 0, 0}, glm::vec3(2));
        o.SetActive(false);
        auto& s = o.AddComponent<MarbleSwitch>();
        fields["_direction"] = {1, 0, 0};
        SetFields(s, fields);
        o.SetActive(true);
        return s;
    }
    void SetUp() override { vars->Gravity = glm::vec3(0); }
};

TEST_F(SwitchTest, RampTimeZeroPushesAtFullStrengthAtOnce) {
    for (float delay : {0.0f, 0.6f}) {
        SCOPED_TRACE(delay);
        // Each ramp time runs in a new engine, so the marble and switch of the first pass cannot
        // disturb the second.
        engine = std::make_unique<Engine>(assets.Path().string());
        engine->GetClocks().fixedDelta = kDt;
        TestScene();
        AddSwitch({{"_delay", delay}});
        BeginPlay(false);
        Marble& m = AddMarble("m", {0, 0, 0}, MColors::Blue, {{"_launched", true}});
        Frames(3);  // entry, then two pushed steps
        const float full = 50 * kDt;
        // With no ramp both steps push at full strength. With one, the strength is the time since
        // entry divided by the delay. At steps of 1/60 s a full push adds 0.833, so the results
        // are 1.667 without a ramp and 0.833 * 0.05 / 0.6 = 0.069 with 0.6 s.
        const float expected = delay == 0 ? 2 * full : full * (kDt + 2 * kDt) / delay;
        EXPECT_NEAR(m.Rigidbody()->Velocity().x, expected, 0.02f * full);
    }
}

TEST_F(SwitchTest, PushesOnlyWhileItsActiveStopHoldsAMarble) {
    // The gate stands 20 units from the switch, so it takes no part except through the reference.
    MarbleStop& gate = AddStop("Gate", {20, 0, 0}, MColors::Yellow, false);
    AddSwitch({{"_playIfActive", {{"ref", "Gate"}}}});
    BeginPlay(false);
    Marble& m = AddMarble("m", {0, 0, 0}, MColors::Blue, {{"_launched", true}});
    Seconds(0.2);
    EXPECT_EQ(m.Rigidbody()->Velocity().x, 0);
    // The marble is placed 20 above the gate and handed over by hand, so the gate's own entry
    // rules do not come into it.
    Marble& any = AddMarble("held", {20, 20, 0}, MColors::Blue, {{"_launched", true}});
    gate.SetHeldMarble(&any);  // any colour counts
    Frames(2);
    EXPECT_GT(m.Rigidbody()->Velocity().x, 0);
}

TEST_F(SwitchTest, KinematicMarbleIsPushedOnceItIsFreedInsideTheZone) {
    AddSwitch({{"_delay", 0}});
    BeginPlay(false);
    Marble& m = AddMarble("m", {0, 0, 0}, MColors::Blue, {{"_launched", true}});
    // The marble is made kinematic inside the zone and freed there, so it does not enter a second
    // time. The switch must go on watching the marbles within it.
    m.Rigidbody()->SetKinematic(true);
    Seconds(0.2);
    m.Rigidbody()->SetKinematic(false);
    Frames(3);
    // One full push adds 50 * kDt, about 0.83 at 1/60 s, so a single step is enough to pass 0.5.
    EXPECT_GT(m.Rigidbody()->Velocity().x, 0.5f);
}

// The two flags are opposites: a bumper acts only while the stop under it is still free.
struct BumperCase {
    const char* name;
    bool stopDone;
    bool bumped;
};

class BumperCases : public StopTest, public ::testing::WithParamInterface<BumperCase> {};

TEST_P(BumperCases, SlowsAndSquashesOnlyOverAStopThatIsNotDone) {
    const BumperCase& c = GetParam();
    vars->Gravity = glm::vec3(0);
    vars->BumperApplyTorque = false;
    // The stop lies 1.2 below the bumper, which finds it by itself. No field links the two, hence
    // the check of StopUnder() before the marble is added.
    MarbleStop& stop = AddStop("Stop", {0, -1.2f, 0}, MColors::Blue, false);
    SceneObject& b = Zone("Bumper", {0, 0, 0}, glm::vec3(0.6f));
    Bumper& bumper = b.AddComponent<Bumper>();
    BeginPlay(false);
    // The marble that fills the stop is kept 20 units away, so it neither touches the bumper nor
    // blocks the falling one.
    if (c.stopDone) stop.SetHeldMarble(&AddMarble("done", {20, 0, 0}, MColors::Blue, {{"_launched", true}}));
    Frames(1);
    ASSERT_EQ(bumper.StopUnder(), &stop);
    Marble& m = AddMarble("m", {0, 0.8f, 0}, MColors::Blue, {{"_launched", true}});
    m.Rigidbody()->SetVelocity({0, -4, 0});
    // At 4 units a second the marble covers the 0.8 to the bumper's centre in 0.2 s, so it has met
    // the bumper by now.
    Seconds(0.25);
    // The bumper halves the speed from 4 to 2. Over a done stop the marble keeps all of it.
    EXPECT_NEAR(Speed(m), c.bumped ? 2.0f : 4.0f, 1e-3f);
    // The squash is applied to the mesh's transform, so that scale is read and not the one of the
    // marble's own object.
    const float scale = m.Owner().GetComponentInChildren<MeshRenderer>()->GetTransform().LocalScale().x;
    if (c.bumped) {
        EXPECT_GT(scale, 0.54f) << "squashing along its way";
    } else {
        EXPECT_EQ(scale, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Bumper, BumperCases,
                         ::testing::Values(BumperCase{"FreeStop", false, true},
                                           BumperCase{"DoneStop", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mw::test
