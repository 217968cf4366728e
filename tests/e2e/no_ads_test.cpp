// Buying No-Ads through the real executable and the shipped assets: the main menu's button opens the
// panel, the standard offer is bought in the store's dialog, and from then on interstitials are
// refused and the banner is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/executable_runner.h"

namespace mw::test {
namespace {

// The whole script is queued up front and played in one run, and the checks afterwards look
// answers up by id, so they need not follow the script's order. The same reading, read_ads, is
// taken before the purchase, after it and after a second interstitial request, so the cases differ
// just by the purchase between them.
TEST(NoAdsEndToEnd, BuyingNoAdsStopsInterstitialsAndTakesTheBannerAway) {
    TempDir dir;
    // LEVEL_ID is written before the first advance, so level 5 is already stored when the frames
    // start to run. The final callbacks reading comes four seconds after the second show_is, which
    // leaves time for a late callback to turn up in it.
    const auto answers =
        RunScript(
            dir,
            std::vector<nlohmann::json>{
                R"({"cmd": "set_pref", "key": "LEVEL_ID", "int": 5})",
                R"({"cmd": "advance", "seconds": 3})",
                R"({"id": "before", "cmd": "read_ads"})",
                R"({"cmd": "advance", "seconds": 15})",
                R"({"id": "is1", "cmd": "show_is", "source": "EndOfLevels"})",
                R"({"cmd": "advance", "seconds": 4})",
                R"({"id": "menu", "cmd": "press_ui", "path": "Frame/Canvas/Menu/NoAdsButton"})",
                R"({"cmd": "advance", "seconds": 1})",
                R"({"id": "panel", "cmd": "read_no_ads"})",
                R"({"id": "buy", "cmd": "press_ui", "path": "Frame/Canvas/NoAdsPanel/Panel/Card/Standard/Buy"})",
                R"({"cmd": "advance", "frames": 2})",
                R"({"id": "dialog", "cmd": "read_service_screens"})",
                R"({"id": "confirm", "cmd": "press_service_button", "index": 0})",
                R"({"cmd": "advance", "seconds": 1})",
                R"({"id": "bought", "cmd": "get_pref", "key": "bg_no_ads"})",
                R"({"id": "after", "cmd": "read_ads"})",
                R"({"id": "closed", "cmd": "read_no_ads"})",
                R"({"cmd": "advance", "seconds": 20})",
                R"({"id": "is2", "cmd": "show_is", "source": "EndOfLevels"})",
                R"({"cmd": "advance", "seconds": 4})",
                R"({"id": "callbacks", "cmd": "read_monetisation_callbacks"})",
                R"({"id": "again", "cmd": "read_ads"})",
                R"({"cmd": "quit"})",
            },
            "--release")
            .lines;
    // Returns a copy of the first answer with that id, or a null JSON value. Indexing the returned
    // null by key gives another null, so a comparison fails as a normal expectation, whereas
    // value() throws on a null.
    auto answer = [&](const std::string& id) {
        for (auto& a : answers)
            if (a.value("id", "") == id) return a;
        return nlohmann::json();
    };
    ASSERT_FALSE(answers.empty()) << "no answer from " << MW_EXECUTABLE;
    ASSERT_EQ(answer("before").value("ok", false), true) << answer("before").dump();
    EXPECT_EQ(answer("before")["bannerShown"], true);
    EXPECT_EQ(answer("is1")["shown"], true)
        << "an interstitial before the purchase: " << answer("is1").dump();
    EXPECT_EQ(answer("panel")["open"], true) << answer("panel").dump();
    ASSERT_EQ(answer("buy").value("ok", false), true) << answer("buy").dump();
    // The last screen in the list is taken as the purchase dialog. back() must not be called on an
    // empty list, so the next check ends the test first; a missing "screens" member is null, which
    // also counts as empty.
    const auto screens = answer("dialog")["screens"];
    ASSERT_FALSE(screens.empty()) << answer("dialog").dump();
    EXPECT_NE(screens.back()["body"].get<std::string>().find("$2.99"), std::string::npos) << screens.dump();
    EXPECT_EQ(answer("confirm")["pressed"], true);
    EXPECT_EQ(answer("bought")["value"], 1);
    EXPECT_EQ(answer("after")["bannerShown"], false);
    EXPECT_EQ(answer("closed")["open"], false);
    EXPECT_EQ(answer("is2")["shown"], false) << "interstitials stop once No-Ads is bought";
    EXPECT_EQ(answer("again")["bannerShown"], false);
    // Two interstitials were requested, yet the count stays at 1 because the refused one does not
    // add to it.
    EXPECT_EQ(answer("again")["FS_Seen"], 1);
    // The size is asserted before element 0 is read.
    const auto callbacks = answer("callbacks")["callbacks"];
    ASSERT_EQ(callbacks.size(), 1u) << "only the interstitial before the purchase answered: "
                                    << callbacks.dump();
    EXPECT_EQ(callbacks[0]["kind"], "is");
    EXPECT_EQ(callbacks[0]["success"], true);
}

}  // namespace
}  // namespace mw::test
