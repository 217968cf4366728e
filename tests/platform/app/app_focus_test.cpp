/*
 * Takes an engine through losing and regaining focus and checks that the frames stepped in between
 * move no clock, and that a preference set beforehand reaches the data directory without a
 * shutdown.
 */
#include "platform/app/app_focus.h"

#include <gtest/gtest.h>

#include "platform/prefs/preference_store.h"
#include "support/engine_fixture.h"

namespace mw {
namespace {

class AppFocusTest : public test::EngineTest {};

TEST_F(AppFocusTest, LosingFocusStopsEveryClockAndFlushesWhatWasEarned) {
    test::TempDir data;
    engine->SetPrefs(std::make_unique<PreferenceStore>(data.Path()));
    Step(10);
    engine->Prefs().SetInt("Currency", 250);
    const Clocks before = engine->GetClocks();

    SetAppFocused(*engine, false);
    Step(120);
    EXPECT_EQ(engine->GetClocks().now, before.now);
    EXPECT_EQ(engine->GetClocks().unscaledNow, before.unscaledNow);
    EXPECT_EQ(engine->GetClocks().frameCount, before.frameCount);
    // A second store opened on the same directory has to get the 250 from disk, not from the
    // engine's store.
    EXPECT_EQ(PreferenceStore(data.Path()).GetInt("Currency"), 250) << "flushed on the way out";

    SetAppFocused(*engine, true);
    Step(1);
    EXPECT_GT(engine->GetClocks().now, before.now);
    // Exactly one more frame: the 120 steps taken without focus are dropped, not caught up later.
    EXPECT_EQ(engine->GetClocks().frameCount, before.frameCount + 1);
}

}  // namespace
}  // namespace mw
