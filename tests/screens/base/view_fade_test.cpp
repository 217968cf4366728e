// The screens' fade: cut-short fades, zero-length fades, instant changes, and the game clock.
#include <gtest/gtest.h>

#include "platform/core/game_time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"
#include "screens/base/view_impl.h"
#include "support/engine_fixture.h"

namespace mw::test {

// Outside the unnamed namespace: the explicit instantiation below would otherwise leave the unused
// View::Describe of a type nobody else can name, and the compiler warns.
class FadingScreen : public BaseTemplate::View<FadingScreen> {
    MW_COMPONENT(FadingScreen, BaseTemplate::View<FadingScreen>)
  public:
    // Counts completions per direction, which lets the tests tell a fade that ran to its end from
    // one that was cut short or applied instantly.
    void OnFadeComplete(bool in) override { (in ? fadedIn : fadedOut) += 1; }
    int fadedIn = 0;
    int fadedOut = 0;
};

}  // namespace mw::test

template class mw::BaseTemplate::View<mw::test::FadingScreen>;

namespace mw::test {
namespace {

class ViewFadeTest : public EngineTest {
  protected:
    ViewFadeTest() {
        Log::SetConsoleEnabled(false);
        TestScene();
        SceneObject& canvas = engine->CreateObject<RectTransform>("Canvas");
        canvas.AddComponent<Canvas>();
        SceneObject& panel = engine->CreateObject<RectTransform>("Panel", &canvas.GetTransform());
        group = &panel.AddComponent<UIGroup>();
        view = &panel.AddComponent<FadingScreen>();
        view->m_CanvasGroup = group;
        // The two durations differ so that a fade run with the wrong one misses the checks: 0.25 s
        // is past a full fade-in but well short of a full fade-out.
        view->m_FadeInTime = 0.2f;
        view->m_FadeOutTime = 0.4f;
        view->Init();
        Step(1);
    }
    // Steps until `seconds` of game time have passed.
    void StepGame(double seconds) {
        // Advances in whole frames, so it can end slightly late; the 1e-9 keeps rounding from
        // adding one more frame. It needs a running game clock: at time scale 0 the loop would
        // never end, so the stopped-clock test steps a fixed number of frames.
        const double until = engine->GetClocks().now + seconds;
        while (engine->GetClocks().now < until - 1e-9) Step(1);
    }
    // Hidden and Shown compare exactly and demand both input flags, so a screen in the middle of a
    // fade is neither.
    bool Hidden() const { return group->Alpha() == 0 && !group->Interactable() && !group->BlocksInput(); }
    bool Shown() const { return group->Alpha() == 1 && group->Interactable() && group->BlocksInput(); }

    UIGroup* group;
    FadingScreen* view;
};

TEST_F(ViewFadeTest, InitHidesTheScreen) {
    EXPECT_TRUE(Hidden());
    EXPECT_FALSE(view->IsDisplayed());
    EXPECT_FALSE(view->IsFading());
}

TEST_F(ViewFadeTest, ATimedFadeRunsLinearlyAndTakesInputOnlyAtItsEnd) {
    view->Show(false);
    StepGame(0.1);
    // Half of 0.2 s gives 0.5. The tolerance of 0.1 alpha allows for about 0.02 s of frame
    // overshoot.
    EXPECT_NEAR(group->Alpha(), 0.5f, 0.1f);
    EXPECT_FALSE(group->Interactable()) << "a screen fading in takes no input";
    StepGame(0.15);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(view->fadedIn, 1);

    view->Hide(false);
    StepGame(0.2);
    EXPECT_NEAR(group->Alpha(), 0.5f, 0.1f);
    EXPECT_TRUE(group->Interactable()) << "a screen fading out keeps input until the end";
    StepGame(0.25);
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(view->fadedOut, 1);
}

TEST_F(ViewFadeTest, ShowWhileFadingOutRestartsFromZeroOverTheFullFadeIn) {
    view->Show(true);
    view->Hide(false);
    StepGame(0.2);
    // Guards the next check: if the fade-out had already reached 0, Hidden() after Show would
    // prove nothing.
    ASSERT_GT(group->Alpha(), 0.2f);
    view->Show(false);
    EXPECT_TRUE(Hidden()) << "the fade-out is put at its end at once";
    EXPECT_EQ(view->fadedOut, 0) << "a fade cut short raises nothing";
    // A fade-in continuing from about 0.5 would need only 0.1 s and be complete here; one
    // restarted from 0 needs 0.2 s, so it is still running at 0.17 s and done at 0.25 s.
    StepGame(0.17);
    EXPECT_LT(group->Alpha(), 1.0f) << "the fade-in takes its full time";
    StepGame(0.08);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(view->fadedIn, 1);
}

TEST_F(ViewFadeTest, HideWhileFadingInRestartsFromOneOverTheFullFadeOut) {
    view->Show(false);
    StepGame(0.05);
    // Alpha is only about 0.25 here. Hide first puts it at 1, then takes the full 0.4 s: still
    // visible after 0.35 s, gone after 0.45 s.
    view->Hide(false);
    EXPECT_EQ(group->Alpha(), 1.0f);
    StepGame(0.35);
    EXPECT_GT(group->Alpha(), 0.0f);
    StepGame(0.1);
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(view->fadedIn, 0);
    EXPECT_EQ(view->fadedOut, 1);
}

TEST_F(ViewFadeTest, ShowWhileFadingInEndsAtOnceAndCompletesOnTheNextFrame) {
    view->Show(false);
    StepGame(0.05);
    view->Show(false);
    EXPECT_EQ(group->Alpha(), 1.0f);
    EXPECT_TRUE(view->IsFading()) << "a zero-length fade is still a fade";
    Step(1);
    EXPECT_EQ(view->fadedIn, 1);
    EXPECT_TRUE(Shown());
    // Runs past the 0.2 s of the first fade, to show that the replaced fade does not report a
    // second completion.
    StepGame(0.3);
    EXPECT_EQ(view->fadedIn, 1);
}

TEST_F(ViewFadeTest, InstantChangesRaiseNoFadeComplete) {
    view->Show(true);
    EXPECT_TRUE(Shown());
    view->Hide(true);
    EXPECT_TRUE(Hidden());
    StepGame(0.5);
    EXPECT_EQ(view->fadedIn + view->fadedOut, 0);
}

TEST_F(ViewFadeTest, ShowOnAShownScreenAndHideOnAHiddenOneChangeNothing) {
    view->Hide(false);
    EXPECT_FALSE(view->IsFading());
    view->Show(true);
    view->Show(false);
    EXPECT_FALSE(view->IsFading());
    StepGame(0.3);
    EXPECT_EQ(view->fadedIn, 0);
}

TEST_F(ViewFadeTest, AFadeStandsStillWhileTheGameClockDoes) {
    Time::SetTimeScale(0);
    view->Show(false);
    Step(60);
    EXPECT_EQ(group->Alpha(), 0.0f);
    EXPECT_TRUE(view->IsFading());
    Time::SetTimeScale(1);
    StepGame(0.25);
    EXPECT_TRUE(Shown());
}

TEST_F(ViewFadeTest, AFadeOverPartOfTheRangeTakesThatPartOfTheTime) {
    group->SetAlpha(0.5f);  // left half-visible by someone else
    view->Show(false);
    // From 0.5 to 1 is half the range, so 0.5 * 0.2 = 0.1 s: unfinished at 0.08 s, finished at
    // 0.13 s.
    StepGame(0.08);
    EXPECT_LT(group->Alpha(), 1.0f);
    StepGame(0.05);
    EXPECT_TRUE(Shown()) << "half the range, half of m_FadeInTime";
}

}  // namespace
}  // namespace mw::test
