// The settings panel over a small hand-made canvas: the column layout and the hidden data button,
// opening and closing with the frozen clock, the haptics switch and its pulses, the sound switches,
// the policy address, restoring purchases and closing outside play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/framework_fixture.h"
#include "framework/roles/purchases_roles.h"
#include "framework/state/global_state_manager.h"
#include "meta/settings/settings.h"
#include "meta/settings/settings_registry.h"
#include "platform/audio/audio.h"
#include "platform/core/game_time.h"
#include "platform/core/type_registry_impl.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_types.h"

namespace mw::test {
namespace {

using BaseTemplate::GameState;
using BaseTemplate::Settings;
using BaseTemplate::SettingsToggle;

// Journals what the panel asks of the store and the No-Ads panel.
class FakeStore : public Component, public IPurchases, public INoAdsPanel {
    MW_COMPONENT(FakeStore, Component)

  public:
    static void Describe(TypeBuilder<FakeStore>&) {}
    void BuyItem(std::string_view, PurchaseCallback) override {}
    // Calls back at once, inside the call, so a test can check the whole restore sequence right
    // after the click without stepping frames.
    void RestorePurchases(RestoreCallback callback) override {
        calls.push_back("RestorePurchases");
        callback(restoreSucceeds);
    }
    bool IsInitialized() const override { return true; }
    std::optional<ProductInfo> GetProduct(std::string_view) const override { return std::nullopt; }
    bool ForceOwnership(std::string_view) override { return false; }
    void Open() override {}
    void Close() override {}
    bool IsOpen() const override { return false; }
    bool UsePremiumOffer() const override { return false; }
    void RestoreNoAds() override { calls.push_back("RestoreNoAds"); }

    // Static because each LoadPanel creates a new store component, while the journal and the
    // chosen answer are set or read from outside it. The fixture's constructor resets both, so
    // nothing carries over from an earlier test.
    static inline std::vector<std::string> calls;
    static inline bool restoreSucceeds = true;
};

// A plain canvas element 600 wide and 100 high. The frame is made with this too, which is where
// the width of 600 expected in the layout test comes from.
nlohmann::json Rect(const std::string& name, nlohmann::json components = nlohmann::json::array(),
                    nlohmann::json children = nlohmann::json::array()) {
    return {{"name", name},
            {"transform", {{"type", "RectTransform"}, {"SizeDelta", {600, 100}}}},
            {"components", components},
            {"children", children}};
}

// The image gives the button a surface that can receive a pointer; the tests themselves call
// Click() on the button directly.
nlohmann::json Pressable(const std::string& name) {
    return Rect(name,
                nlohmann::json::array({{{"type", "Image"}, {"RaycastTarget", true}}, {{"type", "Button"}}}));
}

// The switch finds its own parts by full path, so it works only as a direct child of Canvas/Panel.
// Button and background are the same object, while the knob is a child with its own image.
nlohmann::json Switch(const std::string& name) {
    return Rect(name,
                nlohmann::json::array(
                    {{{"type", "Image"}, {"RaycastTarget", true}},
                     {{"type", "Button"}},
                     {{"type", "SettingsToggle"},
                      {"_button", {{"ref", "Canvas/Panel/" + name}}},
                      {"_toggleBackground", {{"ref", "Canvas/Panel/" + name}, {"component", "Image"}}},
                      {"_toggle", {{"ref", "Canvas/Panel/" + name + "/Knob"}, {"component", "Image"}}}}}),
                nlohmann::json::array({Rect("Knob", nlohmann::json::array({{{"type", "Image"}}}))}));
}

class SettingsTest : public FrameworkTest {
  protected:
    // Registers the types the scene names and resets the store's static fields. The browser
    // launcher is replaced so that no real browser starts: the last argument, the address, is
    // noted and the launch is reported as successful.
    SettingsTest() {
        RegisterUiTypes();
        RegisterSettingsTypes();
        RegisterTypes<FakeStore>();
        FakeStore::calls.clear();
        FakeStore::restoreSucceeds = true;
        services().SystemBrowserService().SetLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        });
    }

    // type: "Settings" or "KVSettings"; the switches live outside the link column.
    void LoadPanel(const std::string& type, nlohmann::json extra = nlohmann::json::object()) {
        // The references are full scene paths, so they must match the tree built below; renaming
        // or moving an element there means changing its path here as well.
        nlohmann::json panel = {
            {"type", type},
            {"_backgroundButton", {{"ref", "Canvas/Panel/Background"}}},
            {"_privacyPoliciesButton", {{"ref", "Canvas/Panel/Column/Policy"}}},
            {"_privacySettingsButton", {{"ref", "Canvas/Panel/Column/Privacy"}}},
            {"_dataSettingsButton", {{"ref", "Canvas/Panel/Column/Data"}}},
            {"_hapticsButton", {{"ref", "Canvas/Panel/Haptics"}, {"component", "SettingsToggle"}}},
            {"_buttonsParent", {{"ref", "Canvas/Panel/Column"}}},
            {"_popupBackground", {{"ref", "Canvas/Panel/Frame"}}},
            {"_privacyPoliciesURL", "https://example.org/privacy"}};
        // Only this type has a restore button and the sound and music switches. The canvas still
        // contains both switches for the plain "Settings" type, where no field refers to them.
        if (type == "KVSettings") {
            panel["_restoreButton"] = {{"ref", "Canvas/Panel/Column/Restore"}};
            panel["_soundButton"] = {{"ref", "Canvas/Panel/Sound"}, {"component", "SettingsToggle"}};
            panel["_musicButton"] = {{"ref", "Canvas/Panel/Music"}, {"component", "SettingsToggle"}};
        }
        // Merged last, so a test can add a field or replace one set above, as the address test
        // does with _privacyPoliciesURL.
        panel.update(extra);
        // The order of the children is the order down the column: Policy, Privacy, Data, then
        // Restore when there is one.
        nlohmann::json column =
            nlohmann::json::array({Pressable("Policy"), Pressable("Privacy"), Pressable("Data")});
        if (type == "KVSettings") column.push_back(Pressable("Restore"));
        nlohmann::json canvas = {
            {"name", "Canvas"},
            {"transform", {{"type", "RectTransform"}}},
            {"components", {{{"type", "Canvas"}, {"ReferenceResolution", {1080, 1920}}}}},
            {"children", nlohmann::json::array({Rect(
                             "Panel", nlohmann::json::array({{{"type", "UIGroup"}}, panel}),
                             nlohmann::json::array(
                                 {Pressable("Background"), Rect("Column", nlohmann::json::array(), column),
                                  Rect("Frame"), Switch("Haptics"), Switch("Sound"), Switch("Music")}))})}};
        WriteScene("scenes/panel", {{{"name", "States"}, {"components", {{{"type", "GlobalStateManager"}}}}},
                                    {{"name", "Store"}, {"components", {{{"type", "FakeStore"}}}}},
                                    canvas});
        Load("scenes/panel");
        // Gives the freshly loaded components two frames to start before a test touches them.
        Step(2);
        // The panel closes itself outside play, so the state must be GAME or an opened panel would
        // be shut during the steps that follow.
        BaseTemplate::GlobalStateManager::Instance()->CurrentGameState = GameState::GAME;
    }

    Settings& Panel() { return *Settings::Instance(); }
    SceneObject& Find(const std::string& path) {
        return *engine->ActiveScene()->Find("Canvas/Panel/" + path);
    }
    // Where the column put an element (its anchors and pivot are centred, so this is its offset).
    float Y(const std::string& path) {
        return Find(path).GetComponent<RectTransform>()->AnchoredPosition().y;
    }
    // Every haptic request recorded so far, with its kind and its time "t", which the switch test
    // uses to measure the gap.
    std::vector<nlohmann::json> Pulses() { return Recorded("haptics"); }

    std::vector<std::string> opened;
};

// The column is laid out from the buttons still shown, so hiding one moves the others and shrinks
// the frame instead of leaving a hole.
TEST_F(SettingsTest, TheColumnLeavesOutTheDataButtonWhenNoAuthorisationIsNeeded) {
    LoadPanel("Settings", {{"_ySpacing", 128}});
    EXPECT_FALSE(Find("Column/Data").ActiveSelf());
    // Neighbours are 128 apart and the group is centred on -49: two buttons stand 64 above and
    // below it, at 15 and -113.
    EXPECT_FLOAT_EQ(Y("Column/Policy"), 15.0f);
    EXPECT_FLOAT_EQ(Y("Column/Privacy"), -113.0f);
    // The height is the number of shown buttons plus a half, times the spacing, plus 196. Two
    // buttons give 2.5 * 128 + 196 = 516.
    EXPECT_FLOAT_EQ(Find("Frame").GetComponent<RectTransform>()->SizeDelta().y, 128 * 2.5f + 196);
    EXPECT_FLOAT_EQ(Find("Frame").GetComponent<RectTransform>()->SizeDelta().x, 600);

    // The game's panel asks the publisher SDK, which still wants an answer on a first start.
    LoadPanel("KVSettings", {{"_ySpacing", 128}, {"_showRestoreButton", false}});
    EXPECT_TRUE(Find("Column/Data").ActiveSelf());
    EXPECT_FALSE(Find("Column/Restore").ActiveSelf());
    // Three buttons around the same centre of -49 stand at 79, -49 and -177, and the frame grows
    // by one spacing to 3.5 * 128 + 196 = 644. The hidden restore button takes no place.
    EXPECT_FLOAT_EQ(Y("Column/Policy"), 79.0f);
    EXPECT_FLOAT_EQ(Y("Column/Privacy"), -49.0f);
    EXPECT_FLOAT_EQ(Y("Column/Data"), -177.0f);
    EXPECT_FLOAT_EQ(Find("Frame").GetComponent<RectTransform>()->SizeDelta().y, 644.0f);
}

// Opening saves the current time scale and sets it to 0; closing puts the saved value back. The
// saved value must be taken once per opening, or the pace is lost.
TEST_F(SettingsTest, OpeningFreezesTheGameAndClosingGivesItsPaceBack) {
    LoadPanel("KVSettings", {{"_stopTimeScale", true}});
    // A pace other than 1 tells giving back the saved scale apart from simply resetting it to
    // normal.
    Time::SetTimeScale(1.5f);
    Panel().Open();
    Panel().Open();  // a second open must not save the frozen scale
    EXPECT_TRUE(Panel().Opened());
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    // The comparison is exact, since a clock at scale 0 must not advance at all during the second
    // stepped below.
    const double before = engine->GetClocks().now;
    StepSeconds(1);
    EXPECT_EQ(engine->GetClocks().now, before) << "the game clock stands still while the panel is open";
    EXPECT_FLOAT_EQ(Panel()._canvasGroup->Alpha(), 1.0f) << "the fade runs on real time";

    // The background works as a close button, so this takes the same way out as a tap beside the
    // panel.
    Find("Background").GetComponent<Button>()->Click();
    EXPECT_FALSE(Panel().Opened());
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.5f);
    // Closing a panel that is already closed must leave the clock alone.
    Panel().Close();
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.5f);
}

// The panel is not told of the change; it looks at the game state as the game steps and closes
// itself once that is no longer GAME.
TEST_F(SettingsTest, LeavingPlayClosesThePanelOnTheNextPhysicsStep) {
    // The game clock is left running here so that physics steps keep coming while the panel is
    // open.
    LoadPanel("KVSettings", {{"_stopTimeScale", false}});
    Panel().Open();
    // Stepping first while still in play shows that the later close comes from the change of state
    // and not from time passing.
    Step(3);
    EXPECT_TRUE(Panel().Opened());
    BaseTemplate::GlobalStateManager::Instance()->CurrentGameState = GameState::SUCCESS;
    Step(3);
    EXPECT_FALSE(Panel().Opened());
}

// A first start has no stored choice and counts as on, without a pulse. Only switching back on by
// hand is confirmed by the pair of pulses.
TEST_F(SettingsTest, HapticsStartOnQuietlyAndComeBackWithTwoPulses) {
    LoadPanel("KVSettings");
    SettingsToggle& haptics = *Find("Haptics").GetComponent<SettingsToggle>();
    EXPECT_TRUE(haptics.ToggledOn());
    EXPECT_TRUE(Pulses().empty());
    EXPECT_TRUE(services().Haptics().IsEnabled());

    Panel().Open();  // the frozen clock must not hold the second pulse back
    Find("Haptics").GetComponent<Button>()->Click();
    // The default of -1 tells a stored 0 from a value that was never written.
    EXPECT_EQ(prefs().GetInt("allow_haptics", -1), 0);
    EXPECT_FALSE(services().Haptics().IsEnabled());
    haptics.Toggle();
    // Longer than the gap between the pulses, so both have been recorded by the time they are
    // read.
    StepSeconds(0.2);
    EXPECT_EQ(prefs().GetInt("allow_haptics", -1), 1);
    const auto pulses = Pulses();
    ASSERT_EQ(pulses.size(), 2u);
    for (const auto& p : pulses) EXPECT_EQ(p.value("kind", ""), "rigid_impact") << p.dump();
    // The second pulse is due after 0.05 s but can only come on a frame, so it may be off by up to
    // one frame at 60 per second; the tiny extra term absorbs rounding.
    EXPECT_NEAR(pulses[1]["t"].get<double>() - pulses[0]["t"].get<double>(), 0.05, 1.0 / 60 + 1e-6);

    // Off is kept and applied the next time a level scene is made.
    haptics.ToggleOff();
    // Loading again creates new components over the same preferences, which is how the stored
    // choice is shown to be read back.
    LoadPanel("KVSettings");
    EXPECT_FALSE(Find("Haptics").GetComponent<SettingsToggle>()->ToggledOn());
    EXPECT_FALSE(services().Haptics().IsEnabled());
}

// Each switch has its own preference and its own part of the audio module, so turning the effects
// off must leave the music playing.
TEST_F(SettingsTest, SoundAndMusicSwitchesAreKeptAndApplied) {
    LoadPanel("KVSettings");
    Audio& audio = engine->GetModule<Audio>();
    Find("Sound").GetComponent<SettingsToggle>()->ToggleOff();
    EXPECT_EQ(prefs().GetInt("allow_sound", -1), 0);
    EXPECT_FALSE(audio.EffectsEnabled());
    EXPECT_TRUE(audio.MusicEnabled());
    Find("Music").GetComponent<SettingsToggle>()->ToggleOff();
    EXPECT_EQ(prefs().GetInt("allow_music", -1), 0);

    // Turns the module back on behind the panel's back, without touching the preferences. If it
    // stayed off, the checks after the reload would pass even if nothing applied the stored
    // values.
    audio.SetEffectsEnabled(true);
    audio.SetMusicEnabled(true);
    LoadPanel("KVSettings");
    EXPECT_FALSE(audio.EffectsEnabled());
    EXPECT_FALSE(audio.MusicEnabled());
    EXPECT_FALSE(Find("Sound").GetComponent<SettingsToggle>()->ToggledOn());
    // The haptics switch was not touched, so its state shows that the stored values are not mixed
    // up between switches.
    EXPECT_TRUE(Find("Haptics").GetComponent<SettingsToggle>()->ToggledOn());
}

// The address comes from scene data, so its scheme is checked before launching: http and https
// pass, while file, javascript and an empty address do not.
TEST_F(SettingsTest, OnlyWebAddressesReachTheBrowser) {
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org/privacy", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        LoadPanel("KVSettings", {{"_privacyPoliciesURL", c.url}});
        Panel().Open();
        Find("Column/Policy").GetComponent<Button>()->Click();
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        // The panel closes on the click whether or not the address was accepted.
        EXPECT_FALSE(Panel().Opened());
    }
}

// The No-Ads panel is asked only after the store reports success, so a failed restore leaves a
// single entry in the journal. Comparing the whole list checks the order as well.
TEST_F(SettingsTest, RestoreAsksTheStoreThenTheNoAdsPanel) {
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        FakeStore::calls.clear();
        FakeStore::restoreSucceeds = succeeds;
        LoadPanel("KVSettings");
        ASSERT_TRUE(Find("Column/Restore").ActiveSelf());
        Panel().Open();
        Find("Column/Restore").GetComponent<Button>()->Click();
        const std::vector<std::string> expected =
            succeeds ? std::vector<std::string>{"RestorePurchases", "RestoreNoAds"}
                     : std::vector<std::string>{"RestorePurchases"};
        EXPECT_EQ(FakeStore::calls, expected);
        // Closing does not depend on the result: the panel is shut after a failed restore too.
        EXPECT_FALSE(Panel().Opened());
    }
}

}  // namespace
}  // namespace mw::test
