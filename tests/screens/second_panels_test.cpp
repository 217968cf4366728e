// The success screen's second panels on the shipped success screen with a small catalogue: the skin
// progress over wins and videos, the search over the list, tasting through the panel, the bonus,
// gold and world offers and what their videos do; the gold-run button and the menu's coin video.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/framework_registry.h"
#include "framework/game_manager/game_manager.h"
#include "framework/roles/ad_roles.h"
#include "framework/roles/meta_panel_roles.h"
#include "framework/roles/role_ref.h"
#include "framework/state/global_state_manager.h"
#include "meta/inventory/inventory_manager.h"
#include "meta/meta_registry.h"
#include "meta/worlds/world_unlock.h"
#include "platform/core/scene.h"
#include "platform/core/type_registry_impl.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_types.h"
#include "puzzle/cannon/cannon_mode_button.h"
#include "puzzle/puzzle_pieces_registry.h"
#include "screens/menu/menu_coins_button.h"
#include "screens/screens_registry.h"
#include "screens/success/alternate_second_screens.h"
#include "screens/success/kv_succes_view.h"
#include "screens/success/win_screen_unlock.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

using namespace BaseTemplate;
using nlohmann::json;

// Stands in for the ad service, so a test decides when a video ends and how. ShowRV keeps the
// callback, and nothing runs until the test calls Finish with the outcome; until then the panel is
// waiting for its video.
class PanelAds : public Component, public IRewardedAds {
    MW_COMPONENT(PanelAds, Component)
  public:
    bool ShowRV(AdCallback cb, std::string_view source) override {
        // The source is noted before availability is looked at, so a refused request is listed
        // too. The length of the list therefore counts requests, not videos shown.
        sources.emplace_back(source);
        if (!available) return false;
        // There is one slot: a second request before Finish replaces the callback of the first.
        pending = std::move(cb);
        return true;
    }
    bool IsRVAvailable() const override { return available; }
    bool IsPlayingAd() const override { return false; }
    void Finish(bool success) {
        // The callback leaves the slot before it runs, so one that asks for another video from
        // inside can fill the slot again without being overwritten. With an empty slot nothing is
        // called.
        if (auto cb = std::move(pending)) cb(success);
    }
    bool available = true;
    std::vector<std::string> sources;
    AdCallback pending;
};

// Builds a small game on disk and plays it. The constructor writes the assets that stay the same,
// Load writes the scene around them and opens it, and WinAndOpenSecondPanel takes the player to
// the panel under test. Preferences set before Load are there when the scene starts, which is how
// most tests choose their case.
class SecondPanelsTest : public EngineTest {
  protected:
    SecondPanelsTest() {
        Log::SetConsoleEnabled(false);
        RegisterUiTypes();
        RegisterFrameworkTypes();
        RegisterScreenTypes();
        RegisterMetaTypes();
        RegisterPuzzlePieceTypes();
        // The scene written by Load names PanelAds as a component type, so it has to be registered
        // like the game's own types before that scene is read.
        RegisterTypes<PanelAds>();
        const std::filesystem::path shipped(MW_ASSET_ROOT);
        const std::string prefab = "prefabs/ui/success_screen.prefab.json";
        // copy_file does not create missing folders, so the target's parent has to exist first.
        // The sprite and thumbnail folders below are made beforehand for the same reason.
        std::filesystem::create_directories((assets.Path() / prefab).parent_path());
        std::filesystem::copy_file(shipped / prefab, assets.Path() / prefab);
        std::filesystem::create_directories(assets.Path() / "resources/sprites");
        for (const char* folder : {"end", "progression"})
            std::filesystem::copy(shipped / "resources/sprites" / folder,
                                  assets.Path() / "resources/sprites" / folder);
        std::filesystem::create_directories(assets.Path() / "resources/ItemsThumbnails");
        // Copies bonus_01_0 to bonus_08_0. The picture test depends on this range: its index 7
        // needs the last of them.
        for (int i = 1; i <= 8; ++i) {
            const std::string name = "resources/ItemsThumbnails/bonus_0" + std::to_string(i) + "_0.png";
            std::filesystem::copy_file(shipped / name, assets.Path() / name);
        }
        // The default ball costs 0 and the other three 500. The labels double as file names, which
        // lets Load build its asset references from the same list.
        for (const char* label : {"ball_default", "ball_a", "ball_b", "ball_c"})
            assets.WriteJson(std::string("data/items/") + label + ".asset.json",
                             {{"type", "ItemObject"},
                              {"label", label},
                              {"itemType", "ball"},
                              {"price", std::string(label) == "ball_default" ? 0 : 500}});
        assets.WriteJson("data/vars.asset.json", {{"type", "KVLevelVariable"}});
        // The bonus scenes are empty because the tests look at which path was loaded, not at what
        // is in it.
        for (const char* bonus : {"scenes/bonus_a.scene.json", "scenes/bonus_b.scene.json"})
            assets.WriteJson(bonus, {{"objects", json::array()}});
        assets.WriteJson("data/pipeline.asset.json", {{"type", "LevelPipelineScriptable"},
                                                      {"ReloadSameScene", true},
                                                      {"BonusScenes", {"scenes/bonus_a", "scenes/bonus_b"}},
                                                      {"BonusSceneOccurenceStep", 5}});
        assets.WriteJson(
            "data/worlds.asset.json",
            {{"type", "WorldsDetails"},
             {"Worlds", {{{"WorldLabel", "Meadow"}}, {{"WorldLabel", "Dunes"}}, {{"WorldLabel", "Moon"}}}}});
        // Counts loads and keeps the last path as a copy, so a test can still compare it after
        // later steps.
        engine->SceneLoaded.Subscribe([this](Scene& s) {
            ++loads;
            lastLoaded = s.Path();
        });
    }

    // Opens the success screen's scene with the given stored level. Preferences other than
    // LEVEL_ID are left alone, so a second Load in one test acts as the next level of the same
    // player, and a test that wants a new player calls DeleteAll first.
    void Load(int level = 7) {
        prefs().SetInt("LEVEL_ID", level);
        // The inventory gets all four balls, but the success screen's list below takes items 1 to
        // 3. Index 0 in that list, and in the preferences that store such an index, is therefore
        // ball_a and not ball_default.
        json items = json::array();
        for (const char* label : {"ball_default", "ball_a", "ball_b", "ball_c"})
            items.push_back({{"asset", std::string("data/items/") + label}});
        const json managers = {{"name", "Managers"},
                               {"components",
                                {{{"type", "GlobalStateManager"}},
                                 {{"type", "KVLevelManager"},
                                  {"m_LevelingVariables", {{"asset", "data/vars"}}},
                                  {"ABPipelines", {{{"asset", "data/pipeline"}}}}},
                                 {{"type", "UIManager"}},
                                 {{"type", "GameManager"}, {"m_UsingVirtualCamera", false}},
                                 {{"type", "PanelAds"}},
                                 {{"type", "InventoryManager"},
                                  {"galleryObjects", items},
                                  {"winscreenUnlockableObjects", {items[1], items[2], items[3]}}}}}};
        const json worlds = {
            {"name", "Worlds"},
            {"transform", {{"type", "RectTransform"}}},
            {"components", {{{"type", "WorldUnlock"}, {"_worldsDetails", {{"asset", "data/worlds"}}}}}}};
        const json success = {{"prefab", "prefabs/ui/success_screen"}, {"name", "Success"}};
        const json canvas = {{"name", "Canvas"},
                             {"transform", {{"type", "RectTransform"}}},
                             {"components", {{{"type", "Canvas"}, {"ReferenceResolution", {1080, 1920}}}}},
                             {"children", {success, worlds}}};
        const json scene = {{"objects", {managers, canvas}}};
        assets.WriteJson("scenes/level.scene.json", scene);
        engine->LoadScene("scenes/level");
        Step(1);
        // Drops the load made here, so that a test's count covers just the loads its own clicks
        // cause.
        loads = 0;
    }

    PreferenceStore& prefs() { return engine->Prefs(); }
    KVSuccesView& Success() { return *KVSuccesView::Instance(); }
    // The lookup is done afresh on each call, as are the other accessors here, so they follow the
    // screen of the latest Load. A pointer kept from before a Load must not be used after it. The
    // cast has to succeed, since its result is dereferenced at once.
    WinScreenUnlock& Panel() { return *dynamic_cast<WinScreenUnlock*>(Success()._winScreenUnlock.Get()); }
    PanelAds& Ads() { return *engine->FindAny<PanelAds>(); }
    InventoryManager& Inventory() { return *InventoryManager::Instance(); }
    static std::string Text(const Ref<Label>& l) { return l.Get() ? l.Get()->Text() : "<none>"; }
    // Asks for the whole chain of parents: an object that is active itself but sits under a hidden
    // group counts as not shown.
    bool Shown(const Ref<SceneObject>& o) { return o.Get() && o.Get()->ActiveInHierarchy(); }

    // Wins the level and opens the second panel the way the player does.
    void WinAndOpenSecondPanel() {
        Success().ChangeShowVariables(false, false, false, false, ScoreType::Stars);
        // The game passes through GAME with a step of its own before SUCCESS, so the success state
        // is reached by a real change of state, as after a played level.
        GlobalStateManager::Instance()->ChangeGameState(GameState::GAME);
        Step(1);
        GlobalStateManager::Instance()->ChangeGameState(GameState::SUCCESS);
        StepSeconds(1);
        // The first continue leads from the win screen to the second panel. When there is no panel
        // to show, this same press leaves the level.
        Success().OnContinueButton();
        StepSeconds(1);
    }

    int loads = 0;
    std::string lastLoaded;
};

// One action and what the panel must show right after it. The steps of a row run in order on the
// same preferences, so each builds on the one before.
struct ProgressStep {
    const char* what;  // "win" (a new success screen) or "video" (a watched video on the panel)
    const char* gauge;
    const char* button;
    bool unlocked;
    int searchFrom;  // "CurrentWinscreenObject" afterwards
};

// A win adds 10 % and a video 20 %. From 0.7 a win gives 80 % and a video fills the gauge to 100
// %, yet the skin stays locked; the next win finds the gauge full and turns the button to
// "Unlock", and it takes one more video to unlock. A stored ratio outside 0 to 1, such as 57 or
// -0.5, starts from 0, so the first win shows 10 %.
TEST_F(SecondPanelsTest, ProgressOverWinsAndVideosUnlocksAndSelectsPastFull) {
    struct Row {
        const char* name;
        float stored;  // "WinscreenObjectRatio_0" before the first win
        std::vector<ProgressStep> steps;
    } rows[] = {
        {"from 70 %",
         0.7f,
         {{"win", "80%", "+ 20%", false, 0},
          {"video", "100%", "+ 20%", false, 0},
          {"win", "100%", "Unlock", false, 0},
          {"video", "100%", "Unlock", true, 1}}},
        {"a fresh skin", 0.0f, {{"win", "10%", "+ 20%", false, 0}, {"video", "30%", "+ 20%", false, 0}}},
        {"out of range counts as 0", 57.0f, {{"win", "10%", "+ 20%", false, 0}}},
        {"below 0 counts as 0", -0.5f, {{"win", "10%", "+ 20%", false, 0}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Without this, the ball unlocked by the first row and its moved search index would carry
        // over to the next rows.
        prefs().DeleteAll();
        prefs().SetFloat("WinscreenObjectRatio_0", r.stored);
        for (const ProgressStep& s : r.steps) {
            SCOPED_TRACE(s.what);
            // A win loads a new scene, while a video acts on the panel already open. That is why a
            // "video" step needs a "win" somewhere before it in its row.
            if (std::string(s.what) == "win") {
                Load();
                WinAndOpenSecondPanel();
                ASSERT_TRUE(Panel().IsSetUp());
                EXPECT_TRUE(Shown(Panel().rvGroup));
            } else {
                Panel().RV_ButtonClicked();
                ASSERT_TRUE(Ads().pending);
                Ads().Finish(true);
                StepSeconds(1);
                EXPECT_FALSE(Shown(Panel().rvGroup)) << "the video offer gives way to continue";
                EXPECT_TRUE(Shown(Panel().continueGroup));
            }
            EXPECT_EQ(Panel().ShownItem()->label, "ball_a");
            EXPECT_EQ(Text(Panel().jaugeText), s.gauge);
            EXPECT_EQ(Text(Panel().buttonText), s.button);
            EXPECT_EQ(Inventory().ItemIsUnlocked(*Inventory().GetItemByName("ball_a")), s.unlocked);
            // Checked against the same flag as the unlocking: the video that unlocks the skin also
            // puts it on.
            EXPECT_EQ(Inventory().ItemIsSelected(*Inventory().GetItemByName("ball_a")), s.unlocked);
            EXPECT_EQ(Shown(Panel().fx), s.unlocked);
            // Unlocking index 0 moves the start of the search to 1; until then it stays at 0, so
            // the same skin is offered again after the next win.
            EXPECT_EQ(prefs().GetInt("CurrentWinscreenObject", 0), s.searchFrom);
        }
    }
}

TEST_F(SecondPanelsTest, TheLastSkinIsNeverOfferedAndWithNothingLeftTheFirstContinueLeaves) {
    Load();
    // The search gives the first skin still locked, as an index into the success screen's list: 0
    // for ball_a, then 1 once ball_a is owned. -1 means nothing is left to offer.
    EXPECT_EQ(Panel().GetNextObjectIndex(), 0);
    Inventory().UnlockItem(*Inventory().GetItemByName("ball_a"));
    EXPECT_EQ(Panel().GetNextObjectIndex(), 1);
    Inventory().UnlockItem(*Inventory().GetItemByName("ball_b"));
    EXPECT_EQ(Panel().GetNextObjectIndex(), -1) << "ball_c, the last of the list, is not offered";
    WinAndOpenSecondPanel();
    EXPECT_FALSE(Panel().IsSetUp());
    EXPECT_EQ(loads, 1) << "the first continue already moved on";
}

// The win takes 0.95 to a full gauge. Leaving with Continue instead of the video lends the skin:
// its index and the ball worn before are stored, and the lent ball is selected. The next panel
// then either unlocks it or puts the old ball back.
TEST_F(SecondPanelsTest, AFullGaugeLendsTheSkinAndTheNextPanelKeepsItByVideoOrGivesItBack) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept by video" : "given back");
        prefs().DeleteAll();
        prefs().SetInt("allow_taste", 1);
        prefs().SetFloat("WinscreenObjectRatio_0", 0.95f);
        Load();
        WinAndOpenSecondPanel();
        EXPECT_EQ(Text(Panel().buttonText), "Unlock");
        Panel().Continue();
        EXPECT_EQ(prefs().GetInt("tasting_skin", -1), 0);
        EXPECT_EQ(prefs().GetString("skin_before_tasting"), "ball_default");
        EXPECT_EQ(prefs().GetString("ball_selected"), "ball_a");
        // The search has already moved on to 1, so the next panel can show index 0 only because it
        // follows the stored lent skin.
        EXPECT_EQ(prefs().GetInt("CurrentWinscreenObject", 0), 1);

        // No DeleteAll here: the lent skin has to survive in the preferences into the next level's
        // panel.
        Load(8);
        WinAndOpenSecondPanel();
        EXPECT_EQ(Panel().ShownItemIndex(), 0) << "the lent skin, not the next of the search";
        EXPECT_EQ(Text(Panel().buttonText), "Keep it");
        EXPECT_TRUE(Panel().EnjoyThisSkinLabel->Owner().ActiveInHierarchy());
        if (keep) {
            Panel().RV_ButtonClicked();
            // Keeping a lent skin is requested under a source name of its own.
            EXPECT_EQ(Ads().sources.back(), "WinScreenTastedUnlockReward");
            Ads().Finish(true);
            Panel().Continue();
            EXPECT_TRUE(Inventory().ItemIsUnlocked(*Inventory().GetItemByName("ball_a")));
            EXPECT_EQ(prefs().GetString("ball_selected"), "ball_a");
        } else {
            Panel().Continue();
            EXPECT_FALSE(Inventory().ItemIsUnlocked(*Inventory().GetItemByName("ball_a")));
            EXPECT_EQ(prefs().GetString("ball_selected"), "ball_default");
        }
        EXPECT_EQ(prefs().GetInt("tasting_skin", -1), -1) << "nothing is lent after either way";
    }
}

TEST_F(SecondPanelsTest, ACannonRunEndsATastingWithTheEarlierSkinAndShowsTheNextOfTheSearch) {
    prefs().SetInt("allow_taste", 1);
    // Sets by hand what the lending of ball_a leaves behind, then adds a running cannon mode, so
    // that one win is enough to reach the case.
    prefs().SetInt("tasting_skin", 0);
    prefs().SetString("skin_before_tasting", "ball_default");
    prefs().SetString("ball_selected", "ball_a");
    prefs().SetInt("CurrentWinscreenObject", 1);
    prefs().SetInt("cannon_mode", 2);
    Load();
    WinAndOpenSecondPanel();
    EXPECT_EQ(Panel().ShownItemIndex(), 1);
    EXPECT_FALSE(Panel().Tasting());
    EXPECT_EQ(prefs().GetString("ball_selected"), "ball_default");
    // A full gauge is what makes Continue lend a skin. It is set for index 1, the skin now on
    // show, so the check below would fail if the run did not prevent the lending.
    prefs().SetFloat("WinscreenObjectRatio_1", 1.0f);
    Panel().Continue();
    EXPECT_EQ(prefs().GetInt("tasting_skin", -1), -1) << "no skin is lent during a run";
}

TEST_F(SecondPanelsTest, TheBonusOfferOpensTheBonusSceneAndAFailedVideoLeavesTheButtonDead) {
    Load(9);  // advanced level 10: (10 - 1) / 5 = 1, the second bonus scene
    Success().UseAlternativeSecondScreen(SecondScreen::BonusLevel);
    WinAndOpenSecondPanel();
    auto* offer = engine->FindAny<KVAlternateSecondScreen>();
    ASSERT_TRUE(offer && offer->Shown());
    EXPECT_FALSE(offer->UseGold()) << "GoldSetup 0 never offers gold";
    offer->PlayRVButtonCallback();
    Ads().Finish(false);
    // The second press comes after the failure. Since PanelAds lists even refused requests, a
    // single entry proves that this press never got as far as asking.
    offer->PlayRVButtonCallback();
    EXPECT_EQ(Ads().sources, (std::vector<std::string>{"WinScreenBonusLevel"})) << "asked once only";
    StepSeconds(0.5);
    EXPECT_EQ(loads, 0);

    Load(9);
    Success().UseAlternativeSecondScreen(SecondScreen::BonusLevel);
    WinAndOpenSecondPanel();
    engine->FindAny<KVAlternateSecondScreen>()->PlayRVButtonCallback();
    Ads().Finish(true);
    // Read before any step, so the mark must be written by the video's callback itself and not by
    // the scene that opens afterwards.
    EXPECT_EQ(prefs().GetInt("scenes/bonus_b_played", 0), 1);
    Step(2);
    EXPECT_EQ(lastLoaded, "scenes/bonus_b");
}

TEST_F(SecondPanelsTest, TheBonusOfferShowsTheNamedBonusLevelsPictureWhileItsScreenWasHidden) {
    auto picture = [&] {
        const SpriteRef& s = engine->FindAny<KVAlternateSecondScreen>()->LevelImage.Get()->GetSprite();
        return s ? s->Path() : std::string("<none>");
    };
    struct Case {
        int index;
        std::string shows;
    };
    // The index counts from 0 and the file names from 1: index 1 shows bonus_02_0, and index 7 the
    // last one, bonus_08_0. For 99 there is no such picture, and the offer shows the general
    // bonus_level sprite.
    for (const Case& c : {Case{1, "ItemsThumbnails/bonus_02_0"}, Case{7, "ItemsThumbnails/bonus_08_0"},
                          Case{99, "sprites/progression/bonus_level"}}) {
        Load(9);
        IBonusLevelImage* image = FindPartner<IBonusLevelImage>();
        ASSERT_NE(image, nullptr) << "the puzzle must reach the picture before the offer shows";
        // Set while the offer is still hidden; the picture is compared after the panel has opened,
        // so the index has to be kept until then.
        image->SetIndex(c.index);
        Success().UseAlternativeSecondScreen(SecondScreen::BonusLevel);
        WinAndOpenSecondPanel();
        EXPECT_EQ(picture(), c.shows) << "index " << c.index;
    }
}

TEST_F(SecondPanelsTest, GoldOffersFollowGoldSetupAndAWatchedOneStartsACannonRun) {
    struct Row {
        int goldSetup;
        std::vector<bool> offers;  // gold or plain, screen after screen
    } rows[] = {{0, {false, false}}, {1, {false, true, false}}, {2, {true, true}}, {3, {false, false}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.goldSetup);
        // Shared by the calls of one row and reset for the next. Setup 1 depends on it: the same
        // setup gives plain, gold, plain on three screens in a row. Setup 2 gives gold each time,
        // 0 and 3 give none.
        int alternate = 0;
        for (std::size_t i = 0; i < r.offers.size(); ++i)
            EXPECT_EQ(KVAlternateSecondScreen::DecideGold(r.goldSetup, alternate), r.offers[i]) << i;
    }

    prefs().SetInt("GoldSetup", 2);
    Load(9);
    Success().UseAlternativeSecondScreen(SecondScreen::BonusLevel);
    WinAndOpenSecondPanel();
    auto* offer = engine->FindAny<KVAlternateSecondScreen>();
    ASSERT_TRUE(offer->UseGold());
    offer->PlayRVButtonCallback();
    EXPECT_EQ(Ads().sources.back(), "SpecialLevelRV");
    Ads().Finish(true);
    // The watched gold video stores 3, the value at which the cannon button shows "1/3".
    EXPECT_EQ(prefs().GetInt("cannon_mode", 0), 3);
    Step(2);
    EXPECT_EQ(loads, 1) << "on to the next level, the first of the run";
}

TEST_F(SecondPanelsTest, AWorldOfferVideoThatFailedCanBeAskedAgainAndAWatchedOneMarksTheWorldReady) {
    prefs().SetInt("worldsSetup", 2);
    Load(9);  // the stored level is 10 when the screen shows: world 0 is the one on offer
    Success().UseAlternativeSecondScreen(SecondScreen::Worlds);
    WinAndOpenSecondPanel();
    auto* offer = engine->FindAny<WorldAlternateScreen>();
    ASSERT_TRUE(offer && offer->Shown());
    EXPECT_EQ(offer->_worldLabel->Text(), "Meadow");
    offer->PlayRVButtonCallback();
    Ads().Finish(false);
    EXPECT_EQ(prefs().GetInt("ready_to_unlock_0", 0), 0);
    // Unlike the bonus offer, this one asks again after a failure, so the same source is listed
    // twice.
    offer->PlayRVButtonCallback();
    EXPECT_EQ(Ads().sources, (std::vector<std::string>{"WorldSplit", "WorldSplit"}));
    Ads().Finish(true);
    EXPECT_EQ(prefs().GetInt("ready_to_unlock_0", 0), 1);
    EXPECT_EQ(prefs().GetInt("unlocked_world_0", 0), 0) << "unlocked by the next level's banner";
    Step(2);
    EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace mw::test

namespace mw::test {
namespace {

// The gold-run button before play: its offer only with "GoldSetup" 3, the run's progress during one.
TEST_F(SecondPanelsTest, TheCannonButtonShowsTheRunsProgressAndAWatchedVideoStartsARun) {
    // cannon_mode counts down while the text counts up: 3 shows "1/3" with one mark, 2 shows "2/3"
    // and 1 shows "3/3" with all three. At 0 there is no run, and the offer appears if GoldSetup
    // is 3. The row with mode 1 and setup 3 proves that a run hides the offer even then.
    struct Row {
        int cannonMode, goldSetup;
        const char* text;
        int marks;
        bool offer, badge;
    } rows[] = {{3, 0, "1/3", 1, false, true},
                {2, 0, "2/3", 2, false, true},
                {1, 3, "3/3", 3, false, true},
                {0, 0, "", 0, false, false},
                {0, 3, "", 0, true, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cannonMode);
        prefs().SetInt("cannon_mode", r.cannonMode);
        prefs().SetInt("GoldSetup", r.goldSetup);
        Load();
        SceneObject& root = engine->CreateObject("Cannon");
        auto& button = root.AddComponent<CannonModeButton>();
        SceneObject& offer = engine->CreateObject<RectTransform>("Offer", &root.GetTransform());
        offer.AddComponent<Image>();
        button._button = &offer.AddComponent<Button>();
        SceneObject& badge = engine->CreateObject("Run", &root.GetTransform());
        button._image = &badge.AddComponent<Image>();
        button._textAdvancement =
            &engine->CreateObject("Progress", &badge.GetTransform()).AddComponent<Label>();
        for (int i = 0; i < 3; ++i)
            button._thumbs.emplace_back(&engine->CreateObject("Mark", &badge.GetTransform()));
        // The button's references are all filled in by now, so its first step already finds the
        // offer, the badge, the text and the marks.
        Step(1);
        EXPECT_EQ(offer.ActiveSelf(), r.offer);
        EXPECT_EQ(badge.ActiveSelf(), r.badge);
        if (r.badge) EXPECT_EQ(button._textAdvancement->Text(), r.text);
        int shown = 0;
        for (const Ref<SceneObject>& m : button._thumbs) shown += m->ActiveSelf() ? 1 : 0;
        EXPECT_EQ(shown, r.marks);
        // Just the last row has an offer to click; the others end here.
        if (!r.offer) continue;
        button._button->Click();
        ASSERT_FALSE(Ads().sources.empty());
        EXPECT_EQ(Ads().sources.back(), "SpecialLevelRV");
        Ads().Finish(true);
        EXPECT_EQ(prefs().GetInt("cannon_mode", 0), 3);
        Step(2);
        EXPECT_EQ(loads, 1) << "the level on show is played again as the run's first";
    }
}

}  // namespace
}  // namespace mw::test

namespace mw::test {
namespace {

// The main menu's coin video pays once per watched video, nothing for a failed one.
TEST_F(SecondPanelsTest, TheMenuCoinVideoPaysItsRewardOnlyWhenWatched) {
    Load();
    SceneObject& root = engine->CreateObject<RectTransform>("Coins");
    auto& offer = root.AddComponent<MenuCoinsButton>();
    root.AddComponent<Image>();
    offer._button = &root.AddComponent<Button>();
    Step(1);
    // The reward is measured as a difference, so the test does not depend on the amount the player
    // starts with.
    const int before = prefs().GetInt("Currency", 0);
    offer._button->Click();
    ASSERT_FALSE(Ads().sources.empty());
    EXPECT_EQ(Ads().sources.back(), "ShopBuyCoins");
    Ads().Finish(false);
    EXPECT_EQ(prefs().GetInt("Currency", 0), before);
    // The button still works after the failed video, and the reward of 500 comes from this second
    // one.
    offer._button->Click();
    Ads().Finish(true);
    Ads().Finish(true);  // a callback runs once
    EXPECT_EQ(prefs().GetInt("Currency", 0), before + 500);
}

}  // namespace
}  // namespace mw::test
