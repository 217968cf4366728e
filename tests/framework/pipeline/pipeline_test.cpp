/*
 * Checks the way from the entry scene to a level: which scene a pipeline names for a level, when
 * the return reminder is due, and what makes the loader leave the entry scene. SceneRuleTest calls
 * the scene rules directly, with banned lists read through a Remote. ReminderTest starts a loader
 * at chosen clock times and inspects the one pending notification. EntrySequenceTest runs real
 * scenes frame by frame, so there the result also depends on the order of remote values, time-out
 * and scene change. Preferences link the parts, holding the level, the pipeline variant, the
 * banned lists and the first start.
 */
#include <gtest/gtest.h>

#include "framework/framework_fixture.h"
#include "framework/pipeline/advanced_entry_loader.h"
#include "framework/pipeline/kv_entry_loader.h"
#include "framework/pipeline/level_pipeline.h"
#include "framework/pipeline/level_scene_loading.h"
#include "framework/pipeline/return_reminder.h"
#include "framework/remote/remote.h"
#include "platform/services/remote_config.h"

namespace mw::test {
namespace {

using namespace BaseTemplate;

std::vector<SceneReference> Scenes(std::initializer_list<const char*> paths) {
    std::vector<SceneReference> out;
    for (const char* p : paths) out.emplace_back(p);
    return out;
}

class SceneRuleTest : public FrameworkTest {
  protected:
    SceneRuleTest() { TestScene(); }
    // A Remote holding the banned lists, as stored by an earlier run.
    void Ban(const std::string& first, const std::string& second) {
        // All three keys are written before the component is created, so the lists are already
        // stored when Remote starts.
        prefs().SetInt("fetched_once", 1);
        prefs().SetString("banned_lvl1", first);
        prefs().SetString("banned_lvl2", second);
        engine->CreateObject("Remote").AddComponent<Remote>();
    }
};

// The three tutorial scenes cover levels 0 to 2 and are not repeated. After that the index is the
// level minus 3, wrapped over the ten looping scenes: 12 gives 9, 13 gives 10 mod 10 = 0, and 25
// gives 22 mod 10 = 2.
TEST_F(SceneRuleTest, TutorialOnceThenLoopingThenLoopingWithLoop) {
    const auto tutorial = Scenes({"scenes/t0", "scenes/t1", "scenes/t2"});
    std::vector<SceneReference> looping;
    for (int i = 0; i < 10; ++i) looping.emplace_back("scenes/l" + std::to_string(i));
    struct {
        int level;
        const char* scene;
    } cases[] = {{0, "scenes/t0"},  {2, "scenes/t2"},  {3, "scenes/l0"},
                 {12, "scenes/l9"}, {13, "scenes/l0"}, {25, "scenes/l2"}};
    for (auto c : cases)
        EXPECT_EQ(AdvancedEntryLoader::GetScenePath(tutorial, looping, c.level), c.scene)
            << "level " << c.level;

    // The messages print the level as passed in, not the wrapped index: level 25 is logged as 25
    // although scene l2 is chosen.
    LogCapture log;
    AdvancedEntryLoader::GetScenePath(tutorial, looping, 1);
    AdvancedEntryLoader::GetScenePath(tutorial, looping, 4);
    AdvancedEntryLoader::GetScenePath(tutorial, looping, 25);
    EXPECT_TRUE(
        log.Contains("AdvancedEntryLoader : loading tutorial scene , current index :1, TutorialScenes count "
                     ": 3, scenes/t1"));
    EXPECT_TRUE(
        log.Contains("AdvancedEntryLoader : loading Looping scene , current index :4, LoopingScenes count : "
                     "10, scenes/l1"));
    EXPECT_TRUE(
        log.Contains("AdvancedEntryLoader : loading Looping (With loop) scene , current index :25, "
                     "LoopingScenes count : 10, scenes/l2"));

    // With one tutorial scene the border moves: level 1 is already looping index 1 - 1 = 0.
    const auto one = Scenes({"scenes/only_tutorial"});
    EXPECT_EQ(AdvancedEntryLoader::GetScenePath(one, looping, 0), "scenes/only_tutorial");
    EXPECT_EQ(AdvancedEntryLoader::GetScenePath(one, looping, 1), "scenes/l0");
}

TEST_F(SceneRuleTest, BannedScenesShortenTheList) {
    // The first list is split at commas, and each name is compared with the whole last part of the
    // path. That is why level_bb and Level_b stay allowed.
    Ban("level_b,level_d", "None");
    LevelPipelineScriptable pipeline;
    pipeline.TutorialScenes = Scenes({"scenes/tutorial"});
    pipeline.LoopingScenes =
        Scenes({"scenes/level_a", "scenes/level_b", "scenes/level_c", "scenes/level_d", "scenes/level_e"});
    EXPECT_TRUE(AdvancedEntryLoader::IsLevelBanned("scenes/level_b"));
    EXPECT_FALSE(AdvancedEntryLoader::IsLevelBanned("scenes/Level_b")) << "case-sensitive";
    EXPECT_FALSE(AdvancedEntryLoader::IsLevelBanned("scenes/level_bb"));
    EXPECT_EQ(AdvancedEntryLoader::RemoveBannedScenes(pipeline.LoopingScenes),
              Scenes({"scenes/level_a", "scenes/level_c", "scenes/level_e"}));
    // Banned scenes are removed before the index is worked out, leaving a, c and e. Level 2 is
    // index 2 - 1 = 1, level_c. Removing scenes therefore shifts which scene a given level plays.
    EXPECT_EQ(AdvancedEntryLoader::GetScenePath(pipeline, 2), "scenes/level_c");
    EXPECT_EQ(AdvancedEntryLoader::GetScenePath(pipeline, 4), "scenes/level_a")
        << "3 looping scenes left: 3 mod 3";
    // Without a level argument the overload takes the stored one: 3 - 1 = 2, the last of the three
    // scenes left.
    prefs().SetInt("LEVEL_ID", 3);
    EXPECT_EQ(AdvancedEntryLoader::GetScenePath(pipeline), "scenes/level_e");
}

TEST_F(SceneRuleTest, NothingIsBannedWithoutARemote) {
    // The scene name equals the "None" text that another test passes as a list. With no Remote
    // there is no list for it to match.
    EXPECT_FALSE(AdvancedEntryLoader::IsLevelBanned("scenes/None"));
}

TEST_F(SceneRuleTest, NoLoopingSceneLeftFallsBackWithoutDividingByZero) {
    // Both looping scenes are banned, so wrapping would mean a remainder by zero. The fallbacks
    // come in a fixed order: the tutorial scene of the level, the last tutorial scene, the build
    // scene at index 1, and finally an empty path.
    Ban("level_a", "level_b");
    engine->SetBuildOrder({"scenes/entry", "scenes/first_level", "scenes/other"});
    LevelPipelineScriptable pipeline;
    pipeline.TutorialScenes = Scenes({"scenes/t0", "scenes/t1"});
    pipeline.LoopingScenes = Scenes({"scenes/level_a", "scenes/level_b"});
    LogCapture log;
    EXPECT_EQ(AdvancedEntryLoader::GetScenePath(pipeline, 1), "scenes/t1") << "the tutorial still plays";
    EXPECT_EQ(AdvancedEntryLoader::GetScenePath(pipeline, 7), "scenes/t1") << "the last tutorial scene";
    EXPECT_EQ(log.Count(LogLevel::Error, "no looping scene for level 7"), 1u);
    pipeline.TutorialScenes.clear();
    EXPECT_EQ(AdvancedEntryLoader::GetScenePath(pipeline, 7), "scenes/first_level");
    // With only the entry scene in the build there is no index 1, so the caller gets an empty path
    // and has to handle it.
    engine->SetBuildOrder({"scenes/entry"});
    EXPECT_EQ(AdvancedEntryLoader::GetScenePath(pipeline, 7), "");
    EXPECT_EQ(AdvancedEntryLoader::GetScenePath(Scenes({"scenes/t0"}), Scenes({"scenes/l0"}), -4),
              "scenes/t0")
        << "a negative stored level counts as 0";
}

TEST_F(SceneRuleTest, BonusWalk) {
    LevelPipelineScriptable pipeline;
    pipeline.BonusScenes = Scenes({"scenes/b0", "scenes/b1", "scenes/b2"});
    // Clears all three flags before setting the chosen ones, so a call describes the full state
    // and nothing carries over from the one before. The key is the scene path followed by
    // "_played".
    auto played = [&](std::initializer_list<int> which) {
        for (int i = 0; i < 3; ++i) prefs().DeleteKey("scenes/b" + std::to_string(i) + "_played");
        for (int i : which) prefs().SetInt("scenes/b" + std::to_string(i) + "_played", 1);
    };
    // The walk starts at the given index and takes the first unplayed scene: 1 is played, so the
    // answer is 2. An index that is itself unplayed is returned as it is.
    played({1});
    EXPECT_EQ(pipeline.GetBonusSceneIndex(1), 2);
    EXPECT_EQ(pipeline.GetBonusScenePath(1), "scenes/b2");
    EXPECT_EQ(pipeline.GetBonusSceneIndex(0), 0);
    played({2});
    EXPECT_EQ(pipeline.GetBonusSceneIndex(2), 0) << "past the end the walk starts again from 0";
    // An index beyond the list starts again from 0 and is not wrapped: 7 mod 3 would have given 1,
    // which is unplayed too.
    EXPECT_EQ(pipeline.GetBonusSceneIndex(7), 0);
    EXPECT_FALSE(pipeline.AreAllBonusScenesPlayed());
    // Once every scene has been played there is nothing to search for, and the index is simply
    // wrapped: 4 mod 3 = 1.
    played({0, 1, 2});
    EXPECT_EQ(pipeline.GetBonusSceneIndex(4), 1);
    EXPECT_EQ(pipeline.GetBonusScenePath(4), "scenes/b1");
    EXPECT_TRUE(pipeline.AreAllBonusScenesPlayed());

    // Without bonus scenes the index comes back unchanged, which avoids a remainder by zero, and
    // "all played" holds because no scene is left to play. Asking for a path gives an empty string
    // and an error.
    LevelPipelineScriptable empty;
    EXPECT_EQ(empty.GetBonusSceneIndex(5), 5);
    EXPECT_TRUE(empty.AreAllBonusScenesPlayed());
    LogCapture log;
    EXPECT_EQ(empty.GetBonusScenePath(0), "");
    EXPECT_EQ(log.Count(LogLevel::Error, "has no bonus scene"), 1u);
}

class ReminderTest : public FrameworkTest {
  protected:
    ReminderTest() { TestScene(); }
    // The clock is set first because creating the loader is what schedules the reminder. Exactly
    // one may be pending afterwards, even when a test starts several times. The empty check keeps
    // back() from being called on an empty list, since a failed EXPECT does not stop the function.
    ScheduledReminder StartAt(LocalDateTime now) {
        clock.now = now;
        engine->CreateObject("Loader").AddComponent<KVEntryLoader>();
        const auto pending = services().Notifications().Pending();
        EXPECT_EQ(pending.size(), 1u) << "starting cancels the reminders still pending";
        return pending.empty() ? ScheduledReminder{} : pending.back();
    }
};

TEST_F(ReminderTest, AFirstStartRemindsInFiveMinutes) {
    const ScheduledReminder r = StartAt(LocalClock::FromCivil(2024, 3, 1, 10, 0, 0));
    EXPECT_DOUBLE_EQ(r.request.delaySeconds, 300);
    EXPECT_EQ(r.request.title, "Relax with a juicy game!");
    EXPECT_EQ(r.request.text, "New levels are waiting for you with new surprises!");
    EXPECT_EQ(r.request.smallIcon, "icon_0");
    EXPECT_EQ(r.request.largeIcon, "");
    EXPECT_EQ(r.request.data, "");
    // The default passed here differs from the expected value, so a key that was never written
    // fails the check. The same goes for On_Retry below.
    EXPECT_EQ(prefs().GetInt("firstLaunchNotification", 1), 0);
    EXPECT_EQ(prefs().GetString("firstLaunch_datetime"), "2024-03-01 10:00:00");
    EXPECT_EQ(prefs().GetInt("On_Retry", 5), 0);
}

TEST_F(ReminderTest, LaterStartsRemindAtTheFirstStartsClockTime) {
    // Stores 10:00 as the first start, which every case below is measured against. The cases share
    // the store, so none of them may overwrite it.
    StartAt(LocalClock::FromCivil(2024, 3, 1, 10, 0, 0));
    const struct {
        const char* name;
        LocalDateTime now;
        double hours;
        const char* span;
    } cases[] = {
        {"30 hours later, at 16:00", LocalClock::FromCivil(2024, 3, 2, 16, 0, 0), 18, "span : 1.06:00:00"},
        {"at 08:00, two hours before", LocalClock::FromCivil(2024, 3, 2, 8, 0, 0), 26, "span : 22:00:00"},
        {"exactly at 10:00 a day later", LocalClock::FromCivil(2024, 3, 2, 10, 0, 0), 24,
         "span : 1.00:00:00"},
        {"at 06:00, four hours before", LocalClock::FromCivil(2024, 3, 5, 6, 0, 0), 4, nullptr},
        {"at 06:00:01, under four hours before", LocalClock::FromCivil(2024, 3, 5, 6, 0, 1), 28 - 1.0 / 3600,
         nullptr},
        {"the clock set back to the day before", LocalClock::FromCivil(2024, 2, 29, 16, 0, 0), 18,
         "span : -18:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const ScheduledReminder r = StartAt(c.now);
        // Compared with a tolerance because 28 - 1.0 / 3600 hours has no exact binary form.
        EXPECT_NEAR(r.request.delaySeconds, c.hours * 3600, 1e-6);
        EXPECT_EQ(r.request.smallIcon, "");
        EXPECT_EQ(r.request.largeIcon, "icon_0");
        EXPECT_EQ(r.request.title, "Relax with a juicy game!");
        // A null span means that the case checks only the delay, not the logged time since the
        // first start.
        if (c.span) {
            EXPECT_TRUE(log.Contains(c.span));
        }
    }
    EXPECT_EQ(prefs().GetString("firstLaunch_datetime"), "2024-03-01 10:00:00") << "the first start is kept";
}

TEST_F(ReminderTest, AnUnreadableFirstStartCountsFromNow) {
    // Marks the first start as done, so the loader takes the later-start path and has to read the
    // stored date.
    prefs().SetInt("firstLaunchNotification", 0);
    prefs().SetString("firstLaunch_datetime", "3/1/2024 10:00:00 AM");
    LogCapture log;
    const ScheduledReminder r = StartAt(LocalClock::FromCivil(2024, 3, 4, 12, 0, 0));
    EXPECT_EQ(log.Count(LogLevel::Error, "firstLaunch_datetime"), 1u);
    // The current time replaces the unreadable one, so the next occurrence of that clock time is a
    // full day away, 86400 seconds. The new value is stored in the readable format, ready for the
    // next start.
    EXPECT_DOUBLE_EQ(r.request.delaySeconds, 86400);
    EXPECT_EQ(prefs().GetString("firstLaunch_datetime"), "2024-03-04 12:00:00");
}

TEST(LocalClockTest, FormatAndParseRoundTrip) {
    const LocalDateTime t = LocalClock::FromCivil(2024, 2, 29, 23, 59, 58);
    EXPECT_EQ(LocalClock::Format(t), "2024-02-29 23:59:58");
    EXPECT_EQ(LocalClock::Parse("2024-02-29 23:59:58"), t);
    // 2023 is not a leap year, so this day does not exist and is refused instead of rolling over
    // to 1 March. Text after a complete date is refused as well.
    EXPECT_EQ(LocalClock::Parse("2023-02-29 10:00:00"), std::nullopt);
    EXPECT_EQ(LocalClock::Parse("2024-02-01 10:00:00 junk"), std::nullopt);
    EXPECT_EQ(LocalClock::Parse(""), std::nullopt);
    // A date before 1970 checks that the time of day stays right on the far side of the Unix
    // epoch.
    EXPECT_EQ(LocalClock::Format(LocalClock::FromCivil(1969, 12, 31, 1, 2, 3)), "1969-12-31 01:02:03");
}

// The entry scene end to end: Remote and KVEntryLoader in the entry scene, level scenes by path.
class EntrySequenceTest : public FrameworkTest {
  protected:
    EntrySequenceTest() {
        WriteStandardData({"scenes/level_a", "scenes/level_b"});
        WriteScene("scenes/level_a", LevelObjects());
        WriteScene("scenes/level_b", LevelObjects());
        // Index 0 is the entry scene that Load(0) opens. Index 1 is level_a, the scene expected
        // when a pipeline reloads the same scene.
        engine->SetBuildOrder({"scenes/entry", "scenes/level_a", "scenes/level_b"});
    }
    // The two flags select what the loader has to wait for. Without a Remote it loads on the first
    // frame, with one it waits for the values, and with analytics initialisation off they do not
    // come, so the time-out decides.
    void WriteEntry(bool withRemote, bool initializeAnalytics = true) {
        nlohmann::json objects = nlohmann::json::array();
        if (withRemote)
            objects.push_back(
                {{"name", "Remote"},
                 {"components", {{{"type", "Remote"}, {"_initializeAnalytics", initializeAnalytics}}}}});
        objects.push_back({{"name", "Loader"},
                           {"components",
                            {{{"type", "KVEntryLoader"},
                              {"_levelVariable", {{"asset", "data/vars"}}},
                              {"ABPipelines",
                               {{{"asset", "data/p0"}}, {{"asset", "data/p1"}}, {{"asset", "data/p2"}}}}}}}});
        WriteScene("scenes/entry", objects);
    }
    // Answers an empty name when no scene is active, so a failed load shows up as a failed
    // comparison and not as a null access.
    std::string ActiveScene() { return engine->ActiveScene() ? engine->ActiveScene()->Name() : ""; }
};

TEST_F(EntrySequenceTest, TheRemoteValuesTriggerTheLoadAndBanScenes) {
    // Set before the entry scene is loaded, so the ban is among the values when they arrive. It
    // leaves level_b as the only looping scene, which makes the effect visible at level 0.
    services().Remote().SetOverride("banned_lvl1", "level_a");
    WriteEntry(true);
    LogCapture log;
    Load(0);
    StepSeconds(1.9);
    EXPECT_EQ(ActiveScene(), "entry") << "the analytics configuration arrives after 2 seconds";
    StepSeconds(0.3);
    EXPECT_EQ(ActiveScene(), "level_b") << "level 0 is the first looping scene left";
    EXPECT_TRUE(log.Contains("Advanced EntryLoader : loading (remote fetched"));
    EXPECT_TRUE(log.Contains("Advanced EntryLoader : Load reload : False"));
    EXPECT_TRUE(log.Contains("Advanced EntryLoader : loading with scene name scenes/level_b"));
    ASSERT_NE(Remote::Instance(), nullptr) << "Remote survives the scene change";
    EXPECT_EQ(Remote::Instance()->OnRemoteFetched.Count(), 0u) << "the loader unsubscribed when it loaded";
    EXPECT_EQ(Remote::Instance()->Value("banned_lvl1"), "level_a");
}

TEST_F(EntrySequenceTest, WithoutRemoteValuesTheTimeOutLoadsTheStoredLevel) {
    prefs().SetInt("LEVEL_ID", 3);
    WriteEntry(true, false);
    Load(0);
    // 4.9 seconds is just short of the time-out and 5.2 just past it. Level 3 over two looping
    // scenes is 3 mod 2 = 1, level_b.
    StepSeconds(4.9);
    EXPECT_EQ(ActiveScene(), "entry");
    StepSeconds(0.3);
    EXPECT_EQ(ActiveScene(), "level_b") << "level 3 of two looping scenes";
}

TEST_F(EntrySequenceTest, WithoutARemoteTheFirstFrameLoads) {
    WriteEntry(false);
    Load(0);
    Step();
    EXPECT_EQ(ActiveScene(), "level_a");
}

TEST_F(EntrySequenceTest, ReloadSameSceneLoadsTheFirstSceneIndexWhateverTheLevel) {
    WriteAsset("data/p0", {{"type", "LevelPipelineScriptable"},
                           {"ReloadSameScene", true},
                           {"LoopingScenes", {"scenes/level_a", "scenes/level_b"}}});
    // Level 1 would give level_b by the looping rule. Ending in level_a therefore shows that
    // ReloadSameScene takes precedence.
    prefs().SetInt("LEVEL_ID", 1);
    // Ready with every value empty: Remote raises its event on every frame from then on.
    WriteEntry(true);
    Load(0);
    // Well short of the five-second time-out, so it is the Remote becoming ready that triggers the
    // load, even with empty values.
    StepSeconds(2.2);
    EXPECT_EQ(ActiveScene(), "level_a");
    Step(10);  // a handler left on Remote by the destroyed loader would be called here
    ASSERT_NE(Remote::Instance(), nullptr);
    EXPECT_FALSE(Remote::Instance()->IsFetched());
    EXPECT_EQ(Remote::Instance()->OnRemoteFetched.Count(), 0u);
}

TEST_F(EntrySequenceTest, EveryLoadPicksTheStoredPipelineVariantAndClearsTheRetryFlag) {
    // This variant holds only level_b, so the scene reached tells which pipeline was used.
    WriteAsset("data/p2", {{"type", "LevelPipelineScriptable"},
                           {"ReloadSameScene", false},
                           {"LoopingScenes", {"scenes/level_b"}}});
    prefs().SetInt("LevelPipeline", 2);
    prefs().SetInt("On_Retry", 1);
    WriteEntry(false);
    LogCapture log;
    Load(0);
    // Checked before the first step: the flag is cleared when the loader starts, not when the
    // level is loaded.
    EXPECT_EQ(prefs().GetInt("On_Retry", -1), 0);
    Step();
    EXPECT_EQ(ActiveScene(), "level_b");
    EXPECT_EQ(log.Count("KVLevelManager : using pipeline variant 2"), 3u)
        << "the loader's creation, its Load, and the level manager";
}

// Moving on to a level: the pipeline's scene, or the caller's fallback for every case that has none.
TEST_F(EntrySequenceTest, LoadingTheStoredLevelFallsBackWhereThePipelineNamesNoScene) {
    using Reason = BaseTemplate::LevelSceneChoice::Reason;
    using BaseTemplate::FallbackScene;
    struct Case {
        const char* name;
        bool withPipeline;
        bool reloadSame;
        bool withScenes;
        FallbackScene fallback;
        Reason reason;
        const char* loaded;
    };
    // Each fallback leads to a scene other than the wrong outcome would. In the first case it is
    // index 1, level_a, so reaching level_b proves that the pipeline chose. In the third it is
    // index 2, level_b, while the active scene is level_a.
    const Case cases[] = {
        {"stored level", true, false, true, FallbackScene::BuildIndex(1), Reason::StoredLevel, "level_b"},
        {"no pipeline", false, false, true, FallbackScene::ActiveScene(), Reason::NoPipeline, "level_a"},
        {"reload same", true, true, true, FallbackScene::BuildIndex(2), Reason::ReloadSameScene, "level_b"},
        {"no scene found", true, false, false, FallbackScene::ActiveScene(), Reason::NoSceneFound, "level_a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without scenes of its own and a build of one scene, the pipeline's rule finds nothing.
        engine->SetBuildOrder(
            c.withScenes ? std::vector<std::string>{"scenes/entry", "scenes/level_a", "scenes/level_b"}
                         : std::vector<std::string>{"scenes/level_a"});
        Load("scenes/level_a");
        // The reference turns false when its object is destroyed with the old scene. Two cases
        // load level_a over level_a, where the scene name alone could not show that a load took
        // place.
        Ref<SceneObject> marker(&engine->CreateObject("Marker"));
        // Level 1 selects the second looping scene, level_b, which differs from the scene already
        // active.
        prefs().SetInt("LEVEL_ID", 1);
        BaseTemplate::LevelPipelineScriptable pipeline;
        pipeline.ReloadSameScene = c.reloadSame;
        if (c.withScenes)
            pipeline.LoopingScenes = {std::string("scenes/level_a"), std::string("scenes/level_b")};
        const BaseTemplate::LevelSceneChoice choice = BaseTemplate::LoadStoredLevelScene(
            *engine, c.withPipeline ? &pipeline : nullptr, c.fallback, false);
        EXPECT_EQ(choice.reason, c.reason);
        // The new scene is checked one frame after the request, while the choice and its reason
        // are returned at once.
        Step();
        EXPECT_EQ(ActiveScene(), c.loaded);
        EXPECT_FALSE(marker) << "a scene was loaded, not left as it was";
    }
}

}  // namespace
}  // namespace mw::test
