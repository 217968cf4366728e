/*
 * Checks what an event does when its subscribers change in the middle of a raise, and which log
 * lines appear under each build flavour.
 */
#include <gtest/gtest.h>

#include "platform/core/event.h"
#include "platform/core/log.h"

namespace mw {
namespace {

TEST(EventTest, SubscribersRunInOrderAndChangesDuringARaiseAreSafe) {
    Event<int> ev;
    std::vector<std::string> calls;
    SubscriptionId second = 0;
    // Captures second by reference, because its id is known only once the next Subscribe returns.
    // On the second raise that id is already gone, and removing it again has to do no harm.
    ev.Subscribe([&](int v) {
        calls.push_back("a" + std::to_string(v));
        ev.Unsubscribe(second);  // removed before its turn: not called
        ev.Subscribe([&](int w) { calls.push_back("late" + std::to_string(w)); });
    });
    second = ev.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    SubscriptionId self = 0;
    self = ev.Subscribe([&](int v) {
        calls.push_back("c" + std::to_string(v));
        ev.Unsubscribe(self);
    });
    ev.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c1"}));
    calls.clear();
    ev.Raise(2);
    // "late" from the first raise now runs, and the first subscriber adds another for next time.
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "late2"}));
    // The first subscriber and the two "late" ones it added, one for each raise.
    EXPECT_EQ(ev.Count(), 3u);
}

TEST(LogTest, DevelopmentAndEditorLinesFollowTheBuildFlavour) {
    const bool was = BuildFlavour::IsDevelopment();
    LogCapture log;
    BuildFlavour::SetDevelopment(false);
    Log::DevWarning("dev only");
    Log::EditorWarning("editor only");
    Log::Warning("always");
    BuildFlavour::SetDevelopment(true);
    Log::EditorWarning("editor only");
    // The flavour is set through static calls and outlives this test, so the earlier value is put
    // back.
    BuildFlavour::SetDevelopment(was);
    EXPECT_EQ(log.Count("dev only"), 0u);
    // Written under both flavours but counted once: the line from the non-development one is
    // dropped.
    EXPECT_EQ(log.Count(LogLevel::Warning, "editor only"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "always"), 1u);
}

}  // namespace
}  // namespace mw
