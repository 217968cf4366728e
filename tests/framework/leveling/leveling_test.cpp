/*
 * Checks how KVLevelManager turns the stored level into tuning values and how it chooses a
 * pipeline variant. LevelingTest attaches a manager by hand and feeds it steps built in code: the
 * level selects a step, and the step's access and ordering modes select an element of its array.
 * PipelineVariantTest goes through scene and asset files instead, so the stored variant index must
 * be set before the manager is loaded. Failures are expected to log an error and still answer with
 * a usable value.
 */
#include <gtest/gtest.h>

#include "framework/framework_fixture.h"
#include "framework/leveling/kv_level_manager.h"
#include "platform/core/game_time.h"

namespace mw::test {
namespace {

using namespace BaseTemplate;

class LevelingTest : public FrameworkTest {
  protected:
    // The variables object is filled in by hand because no asset is loaded in these tests. The
    // manager pointer is only borrowed: the component belongs to the object created in the engine.
    LevelingTest() {
        TestScene();
        manager = &engine->CreateObject("Leveling").AddComponent<KVLevelManager>();
        manager->m_LevelingVariables = std::make_shared<KVLevelVariable>();
    }
    // Sets the stored level and the manager's own idea of it together. Once a level has been
    // saved, writing the preference alone might not change what GetLevel answers.
    void AtLevel(int level) {
        prefs().SetInt("LEVEL_ID", level);
        manager->SaveLevel(level);
    }
    static LevelingInts Step(int from, std::vector<int> values, AccessMode access = AccessMode::ORDERED,
                             OrderingMode ordering = OrderingMode::LOOP) {
        LevelingInts s;
        s.LowerStepLevel = from;
        s.AccessMode = access;
        s.OrderingMode = ordering;
        s.ContentArray = std::move(values);
        return s;
    }
    KVLevelManager* manager;
};

// Each step holds a single value, so the answer shows which step was chosen. For level 7 the step
// from 5 qualifies and the one from 10 does not, which gives 200.
TEST_F(LevelingTest, TheStepOfALevelIsTheLastOneStartingAtOrBelowIt) {
    const std::vector<LevelingInts> steps = {Step(0, {100}), Step(5, {200}), Step(10, {300})};
    struct {
        int level;
        int expected;
    } cases[] = {{0, 100}, {4, 100}, {5, 200}, {7, 200}, {10, 300}, {12, 300}};
    for (auto c : cases) {
        AtLevel(c.level);
        EXPECT_EQ(manager->GetStepValue(steps), c.expected) << "level " << c.level;
    }

    LogCapture log;
    // Level 1 lies before both steps. The first step is used all the same, and an error records
    // it. With no steps at all the answer is the type's zero value.
    AtLevel(1);
    EXPECT_EQ(manager->GetStepValue(std::vector<LevelingInts>{Step(3, {30}), Step(6, {60})}), 30);
    EXPECT_TRUE(
        log.Contains("The leveling step for level 1 could not be found. The scene has been loaded with "
                     "values from the first step."));
    EXPECT_EQ(manager->GetStepValue(std::vector<LevelingInts>{}), 0);
    EXPECT_TRUE(log.Contains("The leveling content array is null or empty."));
}

TEST_F(LevelingTest, ArrayPicksByAccessAndOrderingMode) {
    struct Case {
        const char* name;
        int level;
        LevelingInts step;
        // The offset is the level minus LowerStepLevel. LOOP takes it modulo the size: 9 - 5 = 4
        // and 4 mod 3 = 1 gives 11, while 11 - 5 = 6 wraps to index 0 and gives 10.
        // KEEP_LAST_VALUE caps it: 20 - 5 = 15 stops at index 2, so 12. A single element is the
        // answer whatever the mode, which keeps the random case predictable.
        int expected;
    } cases[] = {
        {"ordered loop", 9, Step(5, {10, 11, 12}), 11},
        {"ordered loop wraps twice", 11, Step(5, {10, 11, 12}), 10},
        {"keep last", 20, Step(5, {10, 11, 12}, AccessMode::ORDERED, OrderingMode::KEEP_LAST_VALUE), 12},
        {"keep last inside", 6, Step(5, {10, 11, 12}, AccessMode::ORDERED, OrderingMode::KEEP_LAST_VALUE),
         11},
        {"one element ordered", 40, Step(0, {7}), 7},
        {"one element random", 40, Step(0, {7}, AccessMode::RANDOM), 7},
    };
    for (const Case& c : cases) {
        AtLevel(c.level);
        EXPECT_EQ(manager->GetStepValue(c.step), c.expected) << c.name;
    }
}

TEST_F(LevelingTest, FailedPicksLogAndAnswerTheFirstElementOrTheDefault) {
    LogCapture log;
    AtLevel(2);
    // Level 2 minus step 5 is negative, so no index can be formed. The answer is the first
    // element, and the error is logged once for this call and once for the unknown mode below.
    EXPECT_EQ(manager->GetStepValue(Step(5, {10, 11, 12})), 10) << "a level below the step";
    EXPECT_EQ(manager->GetStepValue(Step(0, {10, 11}, static_cast<AccessMode>(5))), 10) << "an unknown mode";
    EXPECT_EQ(log.Count(LogLevel::Error, "The leveling value could not be found."), 2u);

    LevelingColors colors;
    EXPECT_EQ(manager->GetStepValue(colors), Color::Clear()) << "an empty array answers a zero colour";
    EXPECT_TRUE(log.Contains("The leveling variables array for level 2 is null or empty."));
    // Only the access mode and the content are set here. Level 2 reaches index 2, as counting from
    // level 0 does.
    LevelingStrings strings;
    strings.ContentArray = {"a", "b", "c"};
    strings.AccessMode = AccessMode::ORDERED;
    EXPECT_EQ(manager->GetStepValue(strings), "c");
}

TEST_F(LevelingTest, RandomPicksRepeatForTheSameLevel) {
    const LevelingInts step = Step(0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, AccessMode::RANDOM);
    // Init runs before each series, since it seeds the generator. Without it the second series
    // would carry on where the first one stopped. The level has to be stored before the first call
    // because the seed comes from it.
    auto picks = [&] {
        manager->Init();
        std::vector<int> out;
        for (int i = 0; i < 8; ++i) out.push_back(manager->GetStepValue(step));
        return out;
    };
    prefs().SetInt("LEVEL_ID", 3);
    const auto first = picks();
    for (int v : first) EXPECT_TRUE(v >= 0 && v <= 9);
    EXPECT_EQ(picks(), first) << "Init seeds the generator with the level";
}

TEST_F(LevelingTest, AStoredLevelOutOfRangeIsOneLineAndAPlayableLevel) {
    // c_MaxLevel itself is still in range and logs nothing, so the upper limit is inclusive.
    const struct {
        int stored, level;
    } cases[] = {{2147483647, c_MaxLevel}, {-5, 0}, {c_MaxLevel, c_MaxLevel}};
    for (const auto& c : cases) {
        prefs().SetInt("LEVEL_ID", c.stored);
        // A new capture for each case keeps the count to one GetLevel call.
        LogCapture log;
        EXPECT_EQ(manager->GetLevel(), c.level) << c.stored;
        EXPECT_EQ(log.Count(LogLevel::Error, "is out of range"), c.stored == c.level ? 0u : 1u) << c.stored;
    }
}

TEST_F(LevelingTest, ForcedLevelAndSavedLevel) {
    prefs().SetInt("LEVEL_ID", 3);
    EXPECT_EQ(manager->GetLevel(), 3) << "before Init the stored level is read";
    // Forcing hides the stored level without replacing it. SaveLevel(8) still writes 8 while
    // GetLevel keeps answering 7, and 8 shows up as soon as forcing is switched off.
    manager->m_ForceLevel = true;
    manager->m_ForcedLevelNumber = 7;
    EXPECT_EQ(manager->GetLevel(), 7);
    manager->SaveLevel(8);
    EXPECT_EQ(prefs().GetInt("LEVEL_ID"), 8);
    EXPECT_EQ(manager->GetLevel(), 7);
    manager->m_ForceLevel = false;
    EXPECT_EQ(manager->GetLevel(), 8);

    // The curve is read at the current level, 8. On a line from (0, 0) to (10, 100) that gives 80.
    AnimationCurve curve = AnimationCurve::Linear(0, 0, 10, 100);
    EXPECT_FLOAT_EQ(manager->GetCurveValue(curve), 80);
}

class PipelineVariantTest : public FrameworkTest {
  protected:
    PipelineVariantTest() { WriteStandardData(); }
    // The reference points into the object held by the current manager, so a test should read it
    // before loading another scene.
    KVLevelVariable& LoadManager() {
        WriteScene("scenes/l", LevelObjects());
        Load("scenes/l");
        return *KVLevelManager::Instance()->LevelingVars();
    }
};

TEST_F(PipelineVariantTest, TheStoredIndexPicksTheVariant) {
    // Must be stored before LoadManager, because the variant is chosen while the manager is being
    // set up.
    prefs().SetInt("LevelPipeline", 2);
    LogCapture log;
    KVLevelVariable& vars = LoadManager();
    ASSERT_NE(vars.LevelPipeline, nullptr);
    EXPECT_EQ(vars.LevelPipeline->AssetPath(), "data/p2");
    EXPECT_TRUE(log.Contains("KVLevelManager : using pipeline variant 2"));
    EXPECT_EQ(KVLevelManager::Instance()->GetLevelPipeline(), vars.LevelPipeline);
}

TEST_F(PipelineVariantTest, AnIndexOutsideTheVariantsFallsBackToTheFirst) {
    // The asset names p1 on purpose. Finding p0 afterwards shows that a bad index selects the
    // first variant, not that the asset's own pipeline was left in place.
    WriteAsset("data/vars", {{"type", "KVLevelVariable"}, {"LevelPipeline", {{"asset", "data/p1"}}}});
    // One index past the last of the three variants and one below the first.
    for (int stored : {3, -1}) {
        prefs().SetInt("LevelPipeline", stored);
        LogCapture log;
        KVLevelVariable& vars = LoadManager();
        ASSERT_NE(vars.LevelPipeline, nullptr);
        EXPECT_EQ(vars.LevelPipeline->AssetPath(), "data/p0") << stored;
        EXPECT_EQ(log.Count(LogLevel::Error, "is outside ABPipelines"), 1u) << stored;
        EXPECT_TRUE(log.Contains("KVLevelManager : using pipeline variant 0"));
    }
}

TEST_F(PipelineVariantTest, TheVariablesAssetLoadsWithItsDebugPanelTags) {
    const TypeInfo* info = TypeRegistry::Global().Find("KVLevelVariable");
    ASSERT_NE(info, nullptr);
    KVLevelVariable defaults;
    EXPECT_FLOAT_EQ(defaults.TimeScale, 1.8f);
    EXPECT_FLOAT_EQ(defaults.BumperEdge2, 0.85f);
    EXPECT_TRUE(defaults.BumperApplyTorque);
    // Counts only the fields that carry a debug panel tag, grouped by category. Adding, removing
    // or moving a tagged field changes these totals, so the expected map has to be updated with
    // it.
    std::map<std::string, int> perCategory;
    for (const FieldInfo& f : info->fields)
        if (f.tags.debugPanel) ++perCategory[f.tags.debugPanel->category];
    EXPECT_EQ(perCategory, (std::map<std::string, int>{{"Physic", 10}, {"Emitter", 4}, {"Bumper", 6}}));
    ASSERT_NE(info->FindField("PressionDown"), nullptr);
    EXPECT_EQ(info->FindField("PressionDown")->tags.debugPanel->category, "Physic");
    EXPECT_EQ(info->FindField("AllowHold")->tags.debugPanel->category, "Emitter");
}

}  // namespace
}  // namespace mw::test
