// The level variables debug panel: widgets built from the tagged fields, writing them at once.
#include <memory>

#include "framework/framework_registry.h"
#include "framework/leveling/kv_level_manager.h"
#include "framework/leveling/leveling_variables.h"
#include "framework/tools/level_variables_debug_panel.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/devgui/dev_gui.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

using BaseTemplate::DebugPanelFieldFloat;
using BaseTemplate::DebugPanelFieldVector3;
using BaseTemplate::FloatGauge;
using BaseTemplate::IntGauge;
using BaseTemplate::LevelVariablesDebugPanel;

// Reads the tuning record on every physics step, as the puzzle's pieces do.
class TuningReader : public Component {
    MW_COMPONENT(TuningReader, Component)

  public:
    // Must be set before the first physics step, because the record is read there without a null
    // check.
    std::shared_ptr<KVLevelVariable> vars;
    std::vector<float> seen;
    void OnPhysicsStep() override { seen.push_back(vars->Gravity.y); }
};

// Fixture with one tuning record shared between the test and the level manager, and a panel that
// edits that same record. A test can therefore check a widget's effect by reading vars directly.
class DebugPanelTest : public EngineTest {
  protected:
    DebugPanelTest() {
        RegisterFrameworkTypes();
        TestScene();
        vars = std::make_shared<KVLevelVariable>();
        SceneObject& levels = engine->CreateObject("Leveling");
        // The object is kept inactive until the record has been handed over, so the manager does
        // not become active without its variables.
        levels.SetActive(false);
        levels.AddComponent<KVLevelManager>().SetLevelingVars(vars);
        levels.SetActive(true);
        panel = &engine->CreateObject("Panel").AddComponent<LevelVariablesDebugPanel>();
    }

    std::shared_ptr<KVLevelVariable> vars;
    LevelVariablesDebugPanel* panel = nullptr;
};

TEST_F(DebugPanelTest, TabsHoldOneWidgetPerTaggedFieldInTypeOrder) {
    LogCapture log;
    Step();
    const auto& tabs = panel->Categories();
    ASSERT_EQ(tabs.size(), 3u);
    // Both the order of the tabs and the number of widgets are fixed here. Adding, removing or
    // moving a tagged field means changing this table.
    const std::pair<const char*, std::size_t> expected[] = {{"Physic", 10}, {"Emitter", 4}, {"Bumper", 6}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs[i]->name, expected[i].first);
        EXPECT_EQ(tabs[i]->fields.size(), expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(tabs[0]->fields.front()->FieldName(), "TimeScale");
    EXPECT_NE(dynamic_cast<DebugPanelFieldVector3*>(panel->FindField("Gravity")), nullptr)
        << "three float gauges";
    EXPECT_TRUE(
        log.Contains("Found field to debug: TimeScale (Type: float) - Category: Physic - Display Name: "));
    EXPECT_EQ(panel->OpenedCategory(), "Physic");
}

TEST_F(DebugPanelTest, IncrementWritesTheAssetAndTheNextPhysicsStepReadsIt) {
    auto& reader = engine->CreateObject("Reader").AddComponent<TuningReader>();
    reader.vars = vars;
    Step();
    auto* timeScale = dynamic_cast<DebugPanelFieldFloat*>(panel->FindField("TimeScale"));
    ASSERT_NE(timeScale, nullptr);
    // One increment must show in two places at once: in the gauge's text, with three decimals, and
    // in the shared record.
    timeScale->gauge.Inc();
    EXPECT_EQ(timeScale->gauge.ValueText(), "1.900");
    EXPECT_NEAR(vars->TimeScale, 1.9f, 1e-6f);

    // The vector is written as a JSON array in the order x, y, z, so -25 lands in the y that the
    // reader records.
    ASSERT_TRUE(panel->FindField("Gravity")->Write(nlohmann::json::array({0, -25, 0})));
    // Readings from before the write are dropped, which makes the front entry the first physics
    // step after it.
    reader.seen.clear();
    Step();
    ASSERT_FALSE(reader.seen.empty());
    EXPECT_FLOAT_EQ(reader.seen.front(), -25);
}

TEST_F(DebugPanelTest, GaugesKeepToTheirBoundsAndIgnoreWhatIsNotANumber) {
    IntGauge ig;
    // The lower bound is switched on but keeps its default value; the cases below place it at 0.
    ig.hasMinValue = ig.hasMaxValue = true;
    ig.maxValue = 10;
    struct Case {
        int value;
        bool accepted;
    };
    // Both bounds are inclusive: 0 and 10 are taken, -1 and 11 are not. The gauge is put back to 5
    // before each case, a value no case uses, so it equals the case's value only if that was
    // accepted.
    for (Case c : {Case{-1, false}, Case{0, true}, Case{10, true}, Case{11, false}}) {
        ig.SetValue(5);
        ig.SetValue(c.value);
        EXPECT_EQ(ig.Value() == c.value, c.accepted) << c.value;
    }
    FloatGauge fg;
    fg.SetValue(2);
    // The whole text has to be a finite number. Reading just the leading digits would turn \"1,5\"
    // into 1 and \"2.5x\" into 2.5, and \"nan\" is a form that standard number parsing accepts, so
    // it needs refusing separately.
    for (const char* text : {"abc", "1,5", "", "2.5x", "nan"}) {
        fg.SubmitValue(text);
        EXPECT_EQ(fg.Value(), 2) << '"' << text << '"';
    }
    fg.SubmitValue("2.5");
    EXPECT_EQ(fg.Value(), 2.5f);
    EXPECT_EQ(fg.ValueText(), "2.500");
}

TEST_F(DebugPanelTest, ToggleButtonExistsOnlyInDevelopmentBuilds) {
    const bool wasDev = BuildFlavour::IsDevelopment();
    for (bool dev : {true, false}) {
        BuildFlavour::SetDevelopment(dev);
        Step(2);
        bool drawn = false;
        for (const DevGuiItem& item : DevGui::LastFrameItems())
            drawn |= item.text == LevelVariablesDebugPanel::kToggleText;
        EXPECT_EQ(drawn, dev);
        // In the release pass no such button is drawn, so the press must leave the panel closed.
        DevGui::PressButton(LevelVariablesDebugPanel::kToggleText);
        Step();
        EXPECT_EQ(panel->IsOpened(), dev);
        // The panel is closed again before the next pass; left open, it would make the release
        // check fail for the wrong reason.
        if (panel->IsOpened()) panel->TogglePanel();
    }
    // The flag outlives this test, so the value found at the start is put back.
    BuildFlavour::SetDevelopment(wasDev);
}

}  // namespace
}  // namespace mw::test
