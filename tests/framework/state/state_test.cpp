/*
 * Checks the lookup of scene singletons and the state manager built for the game's states. The
 * singleton tests add and destroy Probe objects and watch both which instance is answered and
 * which warnings are logged, since the log shows whether a search took place. The state tests
 * record raised states in a list and compare it with the changes requested, including a change
 * made from inside a handler. The development flag is shared by these tests, so one that turns it
 * off turns it on again.
 */
#include <gtest/gtest.h>

#include "framework/framework_fixture.h"
#include "framework/state/global_state_manager.h"
#include "framework/state/mono_singleton.h"

namespace mw::test {
namespace {

using BaseTemplate::GameState;
using BaseTemplate::GlobalStateManager;

// The smallest possible singleton component, used to try the lookup without any behaviour of its
// own.
class Probe : public BaseTemplate::MonoSingleton<Probe> {
    MW_COMPONENT(Probe, BaseTemplate::MonoSingleton<Probe>)
  public:
    int id = 0;
};

class SingletonTest : public FrameworkTest {
  protected:
    // The warnings counted below are logged only in development builds, so the flag has to be on
    // before a test begins.
    SingletonTest() { BuildFlavour::SetDevelopment(true); }
    Probe& AddProbe(int id, Scene* scene = nullptr) {
        auto& p = engine->CreateObject("Probe" + std::to_string(id), nullptr, scene).AddComponent<Probe>();
        p.id = id;
        return p;
    }
};

TEST_F(SingletonTest, AbsentUntilOneExistsSearchingAnewEachTime) {
    TestScene();
    LogCapture log;
    EXPECT_EQ(Probe::Instance(), nullptr);
    EXPECT_EQ(Probe::Instance(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "NO instance found for the type \"Probe\""), 2u)
        << "each access without an instance searches again";
    Probe& p = AddProbe(1);
    EXPECT_EQ(Probe::Instance(), &p);
    // Lines from the earlier lookups are dropped, so an empty log afterwards speaks for the last
    // access alone.
    log.Clear();
    EXPECT_EQ(Probe::Instance(), &p);
    EXPECT_TRUE(log.Lines().empty()) << "a registered instance is answered without a search";
}

TEST_F(SingletonTest, WithTwoTheFirstIsKeptWhileItLivesThenTheOther) {
    TestScene();
    Probe& first = AddProbe(1);
    Probe& second = AddProbe(2);
    LogCapture log;
    EXPECT_EQ(Probe::Instance(), &first);
    // The count is taken after a single access: the search that found two instances warns once and
    // settles on the first.
    EXPECT_EQ(log.Count(LogLevel::Warning, "MULTIPLE instances of \"Probe\" in the scene"), 1u);
    EXPECT_EQ(Probe::Instance(), &first);

    engine->Destroy(first.Owner());
    // This runs before any frame step, so the first object is only marked. The lookup must already
    // pass over it.
    EXPECT_EQ(Probe::Instance(), &second) << "an instance marked for destruction counts as absent at once";
    Step();
    EXPECT_EQ(Probe::Instance(), &second);
}

TEST_F(SingletonTest, EditorWarningsOnlyInTheEditorStandIn) {
    TestScene();
    BuildFlavour::SetDevelopment(false);
    LogCapture log;
    EXPECT_EQ(Probe::Instance(), nullptr);
    AddProbe(1);
    AddProbe(2);
    // Three situations would warn in development: no instance, two instances, and the search
    // between them. The log must stay empty through them.
    EXPECT_NE(Probe::Instance(), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    BuildFlavour::SetDevelopment(true);
}

TEST_F(SingletonTest, ASceneLoadHandsOverToTheNewScenesInstance) {
    WriteScene("scenes/one", {{{"name", "State"}, {"components", {{{"type", "GlobalStateManager"}}}}}});
    Load("scenes/one");
    GlobalStateManager* before = GlobalStateManager::Instance();
    ASSERT_NE(before, nullptr);
    // The state is moved away from its starting value, otherwise a manager surviving the load
    // could not be told from a new one.
    before->ChangeGameState(GameState::GAME);
    Load("scenes/one");
    GlobalStateManager* after = GlobalStateManager::Instance();
    ASSERT_NE(after, nullptr);
    // The states are compared and not the pointers, since a new object may be given the address of
    // the old one.
    EXPECT_EQ(after->CurrentGameState, GameState::MAIN_MENU) << "the state does not survive a scene load";
}

class StateTest : public FrameworkTest {
  protected:
    // The recorder is subscribed first, so in the tests it sees a state before handlers added
    // later do.
    StateTest() {
        TestScene();
        gs = &engine->CreateObject("State").AddComponent<GlobalStateManager>();
        gs->OnGameStateChanged.Subscribe([this](GameState s) { seen.push_back(s); });
    }
    GlobalStateManager* gs;
    std::vector<GameState> seen;
};

TEST_F(StateTest, AChangeToTheSameStateRaisesNothing) {
    gs->ChangeGameState(GameState::GAME);
    gs->ChangeGameState(GameState::GAME);
    EXPECT_EQ(seen, std::vector<GameState>{GameState::GAME});
    // Assigning the field skips the raise, so the list still holds the single GAME.
    gs->CurrentGameState = GameState::FAILURE;
    EXPECT_EQ(seen.size(), 1u) << "the setter changes the state silently";
    gs->ChangeGameState(GameState::MAIN_MENU);
    EXPECT_EQ(seen.back(), GameState::MAIN_MENU) << "any state may follow any other";
}

TEST_F(StateTest, ANestedChangeIsAppliedAndAnnouncedInsideTheOuterOne) {
    // Subscribed after the recorder, this one turns GAME into SUCCESS from inside the raise.
    gs->OnGameStateChanged.Subscribe([this](GameState s) {
        if (s == GameState::GAME) gs->ChangeGameState(GameState::SUCCESS);
    });
    std::vector<GameState> late;
    gs->OnGameStateChanged.Subscribe([&](GameState s) { late.push_back(s); });
    // GAME reaches the recorder, then the second handler, which changes to SUCCESS. That inner
    // raise runs through all three handlers before the outer one resumes, so late receives SUCCESS
    // and then GAME. The last value a late subscriber gets can thus differ from CurrentGameState,
    // which is SUCCESS.
    gs->ChangeGameState(GameState::GAME);
    EXPECT_EQ(gs->CurrentGameState, GameState::SUCCESS);
    EXPECT_EQ(seen, (std::vector<GameState>{GameState::GAME, GameState::SUCCESS}));
    EXPECT_EQ(late, (std::vector<GameState>{GameState::SUCCESS, GameState::GAME}))
        << "the inner change reaches later subscribers before the outer one does";
}

TEST_F(StateTest, InitAppliesTheStartState) {
    // The start state equals the current one here, so Init changes nothing and raises nothing.
    gs->Init();
    EXPECT_TRUE(seen.empty()) << "MAIN_MENU is the state of a fresh manager";
    auto& other = engine->CreateObject("Other").AddComponent<GlobalStateManager>();
    other.StartState = GameState::GAME;
    std::vector<GameState> otherSeen;
    // The handler holds a reference to a local list, so this manager must not raise anything after
    // the test body ends.
    other.OnGameStateChanged.Subscribe([&](GameState s) { otherSeen.push_back(s); });
    other.Init();
    EXPECT_EQ(otherSeen, std::vector<GameState>{GameState::GAME});
}

}  // namespace
}  // namespace mw::test
