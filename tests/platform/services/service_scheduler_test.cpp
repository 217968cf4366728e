/*
 * Checks when and in what order the service scheduler runs posted work. Tasks push names into a
 * vector while the test steps frames through ServiceFrames, so the vector shows which frame ran
 * what. Cancelling by id, cancelling by owner and posting from inside a running task are covered
 * as well.
 */
#include "platform/services/service_scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service_test_support.h"

namespace mw::test {
namespace {

TEST(ServiceScheduler, NeverAnswersInTheFrameOfTheRequest) {
    ServiceFrames f;
    std::vector<std::string> ran;
    f.Frame();
    f.scheduler.Post(0, [&] { ran.push_back("a"); });
    f.scheduler.Pump();  // same frame: a second pump must not run it
    EXPECT_TRUE(ran.empty());
    f.Frame();
    EXPECT_EQ(ran, std::vector<std::string>{"a"});
}

TEST(ServiceScheduler, RunsByDueTimeThenPostingOrderAndWaitsForTheUnscaledDelay) {
    ServiceFrames f;
    std::vector<std::string> ran;
    f.scheduler.Post(0.5, [&] { ran.push_back("late"); });
    f.scheduler.Post(0.1, [&] { ran.push_back("first"); });
    f.scheduler.Post(0.1, [&] { ran.push_back("second"); });
    f.Seconds(0.09);
    EXPECT_TRUE(ran.empty());
    f.Seconds(0.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "late"}));
}

TEST(ServiceScheduler, WorkPostedOrCancelledWhileRunningIsHandledSafely) {
    ServiceFrames f;
    std::vector<std::string> ran;
    ServiceTaskId victim = 0;
    // Posted first, so it runs first and can cancel the victim while that is still queued. It
    // reads the id by reference because the id is not known until the next Post returns. Its own
    // zero-delay post waits for the following frame.
    f.scheduler.Post(0, [&] {
        ran.push_back("a");
        f.scheduler.Cancel(victim);
        f.scheduler.Post(0, [&] { ran.push_back("posted by a"); });
    });
    victim = f.scheduler.Post(0, [&] { ran.push_back("cancelled"); });
    const int owner = 0;
    f.scheduler.Post(
        0, [&] { ran.push_back("owned"); }, &owner);
    // An owner is matched by its address; the int's value plays no part.
    f.scheduler.CancelOwner(&owner);
    f.Frame();
    EXPECT_EQ(ran, std::vector<std::string>{"a"});
    f.Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "posted by a"}));
    EXPECT_EQ(f.scheduler.PendingCount(), 0u);
}

}  // namespace
}  // namespace mw::test
