/*
 * Checks how Remote takes values from the remote configuration, keeps them in its map, stores them
 * in the preferences and announces them through OnRemoteFetched. Tests place overrides in the
 * simulated services, create the component, then make the configuration ready and step frames
 * until it has been polled. The fetched_once preference links one start to the next: with it set,
 * a new Remote loads the stored values. Two helpers at the end give other test files access to the
 * same simulated services.
 */
#include <gtest/gtest.h>

#include "framework/framework_fixture.h"
#include "framework/remote/publisher_values.h"
#include "framework/remote/remote.h"
#include "platform/services/remote_config.h"

namespace mw::test {
namespace {

using BaseTemplate::Remote;

class RemoteTest : public FrameworkTest {
  protected:
    RemoteTest() { TestScene(); }
    // The subscription follows AddComponent, so raised counts only what is announced after
    // creation. The handler captures the fixture, which must outlive any raise.
    Remote& Create() {
        Remote& r = engine->CreateObject("Remote").AddComponent<Remote>();
        r.OnRemoteFetched.Subscribe([this] { ++raised; });
        return r;
    }
    // Ready in the services' pump of the next frame; Remote polls it on the frame after.
    void ConfigReady() {
        services().SimulatedAnalyticsService().MakeRemoteConfigReadyNow();
        Step(2);
    }
    int raised = 0;
};

TEST_F(RemoteTest, AFirstStartWithoutNetworkKeepsNoneAndStoresNothing) {
    Remote& r = Create();
    EXPECT_EQ(r.Value("banned_lvl1"), "None");
    EXPECT_EQ(r.Value("banned_lvl2"), "None");
    EXPECT_TRUE(r.HaveKey("banned_lvl1"));
    // FSStandard is not among the keys fetched by default; a key has to be added to _keysToFetch
    // to be asked for.
    EXPECT_FALSE(r.HaveKey("FSStandard"));
    Step(30);
    EXPECT_EQ(raised, 0) << "nothing before the configuration is ready";
    EXPECT_FALSE(r.IsFetched());
    EXPECT_FALSE(prefs().HasKey("fetched_once"));
    EXPECT_FALSE(prefs().HasKey("banned_lvl1"));
    EXPECT_EQ(&r.Owner().GetScene(), &engine->PersistentScene()) << "kept across scene loads";
}

TEST_F(RemoteTest, ArrivingValuesAreStoredAndAnnouncedOnce) {
    services().Remote().SetOverride("banned_lvl1", "level_3,level_7");
    Remote& r = Create();
    r._keysToFetch.push_back("FSStandard");
    LogCapture log;
    ConfigReady();
    // Five more frames after the fetch show that the announcement is not repeated once a value has
    // arrived.
    Step(5);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(r.IsFetched());
    EXPECT_EQ(r.Value("banned_lvl1"), "level_3,level_7");
    // No override was set for banned_lvl2, so it arrives empty and replaces the initial \"None\".
    EXPECT_EQ(r.Value("banned_lvl2"), "") << "an empty value overwrites the map entry";
    EXPECT_EQ(prefs().GetInt("fetched_once"), 1);
    EXPECT_EQ(prefs().GetString("banned_lvl1"), "level_3,level_7");
    EXPECT_FALSE(prefs().HasKey("banned_lvl2")) << "but not the stored copy";
    EXPECT_TRUE(log.Contains("Remote value fetched [banned_lvl1]=>[level_3,level_7]"));
}

TEST_F(RemoteTest, ALaterStartLoadsTheStoredValuesOnCreation) {
    // The preferences must be filled before Create, because the stored values are read while the
    // component is being added.
    prefs().SetInt("fetched_once", 1);
    prefs().SetString("banned_lvl1", "level_2");
    LogCapture log;
    Remote& r = Create();
    EXPECT_EQ(r.Value("banned_lvl1"), "level_2");
    EXPECT_EQ(r.Value("banned_lvl2"), "") << "a key never received reads empty from the store";
    EXPECT_TRUE(log.Contains("Loading fetched from playerpref"));
    EXPECT_TRUE(log.Contains("Loading remote from player prefs : banned_lvl1 : level_2"));
}

TEST_F(RemoteTest, EveryValueEmptyRaisesOnEveryFrameAndStoresNothing) {
    Remote& r = Create();
    ConfigReady();
    Step(4);
    // The second frame of ConfigReady raises once and the four frames after it once each, which
    // makes 5. With no value received the fetch does not count as done, so polling goes on.
    EXPECT_EQ(raised, 5);
    EXPECT_FALSE(r.IsFetched());
    EXPECT_FALSE(prefs().HasKey("fetched_once"));
    EXPECT_EQ(r.Value("banned_lvl1"), "");
}

TEST_F(RemoteTest, ALaterCopyDestroysItself) {
    Remote& first = Create();
    Remote& second = engine->CreateObject("Remote2").AddComponent<Remote>();
    // The later copy is already marked inside AddComponent; the step then lets the destruction
    // happen before the instance is looked up.
    EXPECT_TRUE(second.Owner().IsBeingDestroyed());
    Step();
    EXPECT_EQ(Remote::Instance(), &first);
}

TEST_F(RemoteTest, PublisherValuesAnswerTheDefaultUntilTheSdkIsReady) {
    services().Remote().SetOverride("GameProgression", "1");
    // The override is already in place, but the default 0 is answered until the SDK is ready.
    EXPECT_EQ(BaseTemplate::PublisherValues::GetInt("GameProgression", 0), 0);
    services().PublisherSdk().Initialize();
    services().SimulatedSdk().MakeReadyNow();
    Step(2);
    EXPECT_EQ(BaseTemplate::PublisherValues::GetInt("GameProgression", 0), 1);
    // ABcooldown has no override, so the caller's default is still answered after the SDK is
    // ready.
    EXPECT_FLOAT_EQ(BaseTemplate::PublisherValues::GetFloat("ABcooldown", 15), 15);
}

}  // namespace

// For tests in files that cannot include the services' headers next to DevGui's (both declare a
// ScreenRect).
void OverrideRemoteValue(Engine& engine, const std::string& key, const std::string& value) {
    engine.GetModule<Services>().Remote().SetOverride(key, value);
}
void MakeRemoteConfigReady(Engine& engine) {
    engine.GetModule<Services>().SimulatedAnalyticsService().MakeRemoteConfigReadyNow();
}

}  // namespace mw::test
