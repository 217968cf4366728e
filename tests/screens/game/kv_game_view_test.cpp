// The in-game screen: the slot row, the combo badge, the failure marker and the loss display, the
// move counter, bonus levels and the world-unlock presentation.
#include <gtest/gtest.h>

#include <functional>

#include "framework/roles/camera_roles.h"
#include "framework/roles/meta_panel_roles.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/tween/tween.h"
#include "puzzle/rules/level_fixture.h"

namespace mw::test {
namespace {

// Stands in for the world presentation. Init only notes the world and keeps the callback, so the
// presentation lasts until the test calls `done`.
class FakeWorlds : public Component, public IWorldUnlock {
    MW_COMPONENT(FakeWorlds, Component)
  public:
    int GetWorldToUnlock(int level) override { return 2; }
    bool AreAllWorldUnlock() override { return false; }
    // With five levels per world, a stored level of 5 is the first of a new world.
    int LevelPerWorld() const override { return 5; }
    bool Init(int worldIndex, std::function<void()> onDone) override {
        started = worldIndex;
        done = std::move(onDone);
        return true;
    }
    const WorldDetail* World(int) const override { return nullptr; }
    int started = -1;
    std::function<void()> done;
};

class FakeBoardIntro : public Component, public IBoardIntro {
    MW_COMPONENT(FakeBoardIntro, Component)
  public:
    void StartBoardTween() override { ++slides; }
    int slides = 0;
};

class GameViewTest : public LevelTest {
  protected:
    GameViewTest() {
        assets.WriteJson("resources/EColors/Blue.asset.json",
                         {{"type", "MarbleColor"}, {"Type", "Blue"}, {"ColorUI", {0, 0, 1, 1}}});
        assets.WriteJson("resources/EColors/Yellow.asset.json",
                         {{"type", "MarbleColor"}, {"Type", "Yellow"}, {"ColorUI", {1, 1, 0, 1}}});
    }
    // Stops alternate blue and yellow, starting with blue, and lie 2 units apart; only the first
    // gets the true flag.
    void BuildWithStops(int n) {
        Build([&] {
            for (int i = 0; i < n; ++i)
                AddStop(i % 2 ? MColors::Yellow : MColors::Blue, i == 0, static_cast<float>(i) * 2.0f);
        });
    }
    // Waits on the game clock, so the number of frames grows as the time scale falls and the loop
    // would never end at 0. Tests that change the scale use StepSeconds.
    void StepGame(double seconds) {
        const double until = engine->GetClocks().now + seconds;
        while (engine->GetClocks().now < until - 1e-9) Step(1);
    }
    // Objects already marked for destruction are still among the roots and are left out of the
    // count.
    int CountRoots(const std::string& name) {
        int n = 0;
        for (SceneObject* o : engine->ActiveScene()->Roots())
            n += o->Name() == name && !o->IsBeingDestroyed();
        return n;
    }
    RectTransform& Row() { return *view->_validationFeedbackParent.Get(); }
    Transform& Badge() { return view->Combo.Get()->GetTransform(); }
};

struct RowCase {
    int stops;
    std::vector<float> xs;
    float parentWidth;
};
// gtest would print the raw bytes (the vector's pointer among them), so the listed name would change
// from one test discovery to the next.
void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.stops << " stops";
}

class SlotRowTest : public GameViewTest, public ::testing::WithParamInterface<RowCase> {};

// Slots 80 wide, 10 apart: x = i(w + s) - (wn + s(n - 1)) / 2 + w / 2; the parent (w + s)n + 48 wide.
TEST_P(SlotRowTest, TheRowIsCentredOnItsParentOneSlotPerStop) {
    const RowCase& c = GetParam();
    BuildWithStops(c.stops);
    // An ASSERT, because the loop below indexes the slots by the expected count.
    ASSERT_EQ(view->Feedbacks().size(), c.xs.size());
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
        UIValidationFeedback* slot = view->Feedbacks()[i].Get();
        EXPECT_NEAR(slot->GetTransform().LocalPosition().x, c.xs[i], 1e-3);
        EXPECT_EQ(slot->GetTransform().LocalPosition().y, 0);
        EXPECT_FALSE(slot->Activated());
        EXPECT_FALSE(slot->_foreground.Get()->Owner().ActiveSelf()) << "slots are created empty";
    }
    EXPECT_FLOAT_EQ(Row().Size().x, c.parentWidth);
    EXPECT_FLOAT_EQ(Row().Size().y, 90) << "the height stays as authored";
}

// For three stops the first slot is at 0 - (240 + 20) / 2 + 40 = -90 and the parent is 90 * 3 + 48
// = 318 wide. With no stops there are no slots and only the 48 of margin remains.
INSTANTIATE_TEST_SUITE_P(Stops, SlotRowTest,
                         ::testing::Values(RowCase{3, {-90, 0, 90}, 318}, RowCase{2, {-45, 45}, 228},
                                           RowCase{1, {0}, 138}, RowCase{0, {}, 48}));

TEST_F(GameViewTest, SlotsFillInOrderAndAFullRowIgnoresMore) {
    BuildWithStops(3);
    // Yellow goes first although the first stop is blue, so the check shows that slots fill in the
    // order of the calls and not by the stops' colours.
    view->AddBallFeedback(MColors::Yellow);
    view->AddBallFeedback(MColors::Blue);
    view->AddBallFeedback(MColors::Yellow);
    // Blue on purpose: had it replaced the last slot, the yellow expected there would be missing.
    view->AddBallFeedback(MColors::Blue);  // a fourth on a row of three
    const auto& slots = view->Feedbacks();
    ASSERT_EQ(slots.size(), 3u);
    const MColors expected[] = {MColors::Yellow, MColors::Blue, MColors::Yellow};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(slots[i]->Activated());
        ASSERT_TRUE(slots[i]->Color());
        EXPECT_EQ(slots[i]->Color()->Type, expected[i]);
        EXPECT_EQ(slots[i]->_foreground.Get()->GetColor(), slots[i]->Color()->ColorUI);
        EXPECT_TRUE(slots[i]->_foreground.Get()->Owner().ActiveSelf());
    }
    StepGame(0.7);
    EXPECT_EQ(slots[2]->_foreground.Get()->GetTransform().LocalScale(), glm::vec3(1))
        << "the fill pop ends at 1";
}

TEST_F(GameViewTest, TheComboWindowRunsOnTheUnscaledClock) {
    BuildWithStops(1);
    // At quarter speed the two clocks give different answers. The 0.7 s pause further down is only
    // 0.175 s of game time, so a window measured on the game clock would continue the combo there.
    Time::SetTimeScale(0.25f);
    const int coins = manager->Currency();
    view->PopCombo({0, 0, 0});
    EXPECT_EQ(view->CurrentCombo(), 1);
    EXPECT_FALSE(view->Combo.Get()->ActiveSelf()) << "a combo of one shows nothing";
    StepSeconds(0.5);  // only 0.125 s of game time
    view->PopCombo({0, 0, 0});
    EXPECT_EQ(view->CurrentCombo(), 2);
    EXPECT_TRUE(view->Combo.Get()->ActiveSelf());
    EXPECT_EQ(view->Combo.Get()->GetComponentInChildren<Label>()->Text(), "Combo x2");
    EXPECT_FLOAT_EQ(Badge().LocalScale().x, 0.66f);
    // The second pop pays 25 coins and spawns one effect; the first pays nothing, and neither does
    // the pop that starts a new combo at the end.
    EXPECT_EQ(manager->Currency(), coins + 25);
    EXPECT_EQ(CountRoots("CoinFX"), 1);
    // No camera: the badge sits at the clamped offset of the screen centre, 5 % of the height lower.
    const glm::vec2 at = static_cast<RectTransform&>(Badge()).AnchoredPosition();
    EXPECT_NEAR(at.x, 0, 1e-3);
    // The shift is 5 % of the height in pixels; dividing by the canvas scale factor turns it into
    // the canvas units that AnchoredPosition uses.
    EXPECT_NEAR(at.y, -0.05f * Screen::Height() / Row().GetCanvas()->ScaleFactor(), 1e-2);
    const float tilt = Badge().LocalEulerAngles().z;
    EXPECT_TRUE(tilt >= -12.5f && tilt <= 11.5f) << tilt;

    StepSeconds(0.7);
    view->PopCombo({0, 0, 0});
    EXPECT_EQ(view->CurrentCombo(), 1) << "0.7 s later a new combo starts";
    EXPECT_EQ(manager->Currency(), coins + 25);
    EXPECT_EQ(CountRoots("CoinFX"), 1);
}

TEST_F(GameViewTest, ALostMarbleEndsTheComboAndTheBadgeShrinks) {
    BuildWithStops(1);
    view->PopCombo({0, 0, 0});
    view->PopCombo({0, 0, 0});
    view->CancelCombo();
    EXPECT_EQ(view->CurrentCombo(), 0);
    // -1 means that no combo is running, so the pop at the end counts as 1 even though it comes
    // soon after the others.
    EXPECT_EQ(view->LastComboTime(), -1);
    StepGame(0.5);
    EXPECT_NEAR(Badge().LocalScale().x, 0, 1e-4);
    EXPECT_TRUE(view->Combo.Get()->ActiveSelf()) << "the badge shrinks but stays active";
    view->PopCombo({0, 0, 0});
    EXPECT_EQ(view->CurrentCombo(), 1);
}

TEST_F(GameViewTest, TheFailureMarkerStaysWhereItWasWhileItIsUp) {
    BuildWithStops(1);
    // The marker's place comes from projecting a world position, so this test needs a main camera.
    // It looks from z = -10, and positive x lands right of the centre.
    SceneObject& cam = engine->CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition({0, 0, -10});
    cam.AddComponent<Camera>();
    RectTransform& marker = *view->_looseImage.Get()->Rect();
    EXPECT_EQ(marker.LocalScale(), glm::vec3(0));

    view->ShowFailure({2, 0, 0});
    const glm::vec2 first = marker.AnchoredPosition();
    EXPECT_GT(first.x, 0);
    // On the opposite side, so a marker that followed the second call would change the sign of its
    // x.
    view->ShowFailure({-2, 0, 0});
    EXPECT_EQ(marker.AnchoredPosition(), first);
    StepGame(0.55);
    EXPECT_NEAR(marker.LocalScale().x, 1, 1e-4);
    EXPECT_FALSE(view->IsOnLoose()) << "a lost marble alone does not block launches";
    StepGame(0.5 + 0.25);  // _duration, then the marker shrinks
    EXPECT_NEAR(marker.LocalScale().x, 0, 1e-4);
    // Once the marker has shrunk to 0 it is free again and takes the new position.
    view->ShowFailure({-2, 0, 0});
    EXPECT_LT(marker.AnchoredPosition().x, 0);
}

TEST_F(GameViewTest, TheLossDisplayBlocksLaunchesForItsDurationAndSixTenths) {
    BuildWithStops(1);
    view->OnLose();
    EXPECT_TRUE(view->IsOnLoose());
    // The two checks bracket the end of the block: still on at 1.55 s, off at 1.65 s, which puts
    // it at about 1.6 s.
    StepGame(1.55);
    EXPECT_TRUE(view->IsOnLoose());
    StepGame(0.1);
    EXPECT_FALSE(view->IsOnLoose());
}

TEST_F(GameViewTest, EachMoveIsCountedByTheManagerAndShown) {
    BuildWithStops(1);
    EXPECT_EQ(view->_moveCountLabel.Get()->Text(), "0");
    view->AddMove();
    view->AddMove();
    EXPECT_EQ(manager->MoveCount(), 2);
    EXPECT_EQ(view->_moveCountLabel.Get()->Text(), "2");
    // Two moves in the same frame still give 1.5: the second pop does not build on the scale of
    // the first.
    EXPECT_FLOAT_EQ(view->_moveCountLabel.Get()->GetTransform().LocalScale().x, 1.5f);
    StepGame(0.55);
    EXPECT_NEAR(view->_moveCountLabel.Get()->GetTransform().LocalScale().x, 1, 1e-4);
}

TEST_F(GameViewTest, TheLevelLabelReadsTheNextLevelNumber) {
    engine->Prefs().SetInt("LEVEL_ID", 2);
    BuildWithStops(1);
    EXPECT_EQ(view->_levelLabel.Get()->Text(), "LEVEL 3");
}

TEST_F(GameViewTest, OnABonusLevelTheRowIsHiddenAndTheLabelSaysSo) {
    // Has to be set before the build, since the view decides on the row and the label while it is
    // set up.
    bonusLevel = true;
    BuildWithStops(2);
    EXPECT_TRUE(view->Feedbacks().empty());
    EXPECT_FALSE(Row().Owner().ActiveSelf());
    EXPECT_EQ(view->_levelLabel.Get()->Text(), "BONUS LEVEL");
    view->AddBallFeedback(MColors::Blue);  // nothing to fill, nothing breaks
}

TEST_F(GameViewTest, AtTheFirstLevelOfAWorldTheDisplayWaitsForThePresentation) {
    engine->Prefs().SetInt("LEVEL_ID", 5);
    engine->Prefs().SetInt("worldsSetup", 1);
    FakeWorlds* worlds = nullptr;
    FakeBoardIntro* intro = nullptr;
    Build([&] {
        AddStop(MColors::Blue, true);
        worlds = &engine->CreateObject("Worlds").AddComponent<FakeWorlds>();
        intro = &engine->CreateObject("Intro").AddComponent<FakeBoardIntro>();
    });
    // Must be assigned before the change to GAME, because that is when the view decides whether to
    // start the presentation.
    view->_worldUnlock = worlds;
    ChangeState(GameState::GAME);
    // The fake answers world 2 as the one to unlock, and the view starts the presentation with 2 -
    // 1 = 1.
    EXPECT_EQ(worlds->started, 1) << "the world before the one the level leads to";
    EXPECT_EQ(view->_standardGroup.Get()->Alpha(), 0);
    EXPECT_EQ(intro->slides, 0);

    // With the game clock stopped, the fade can only advance on unscaled time: partly visible
    // after 0.3 s and complete after 0.55 s.
    Time::SetTimeScale(0);
    worlds->done();
    EXPECT_EQ(intro->slides, 1);
    StepSeconds(0.3);
    EXPECT_GT(view->_standardGroup.Get()->Alpha(), 0);
    StepSeconds(0.25);
    EXPECT_EQ(view->_standardGroup.Get()->Alpha(), 1) << "the fade-in runs on the unscaled clock";
}

TEST_F(GameViewTest, OtherwiseTheBoardSlidesInAtOnce) {
    FakeBoardIntro* intro = nullptr;
    Build([&] {
        AddStop(MColors::Blue, true);
        intro = &engine->CreateObject("Intro").AddComponent<FakeBoardIntro>();
    });
    ChangeState(GameState::GAME);
    EXPECT_EQ(intro->slides, 1);
    // Checked without a single step after the state change, so the display must be fully visible
    // from the start and not fade in.
    EXPECT_EQ(view->_standardGroup.Get()->Alpha(), 1);
}

}  // namespace
}  // namespace mw::test
