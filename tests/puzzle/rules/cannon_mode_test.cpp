// Cannon mode in a level scene: the run counts down on wins, coins are laid out when play starts
// and a coin pays once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/game_manager/game_manager.h"
#include "platform/physics/collider.h"
#include "platform/prefs/preference_store.h"
#include "puzzle/cannon/coin.h"
#include "puzzle/cannon/coin_position.h"
#include "puzzle/puzzle_pieces_registry.h"
#include "puzzle/rules/level_fixture.h"

namespace mw::test {
namespace {

// The pieces' types must be known before the fixture's scene is made.
struct PieceTypes {
    // The registration sits in a constructor so that it can run as part of building a base class,
    // ahead of any fixture code.
    PieceTypes() { RegisterPuzzlePieceTypes(); }
};

// Bases are constructed in the order they are listed, so PieceTypes registers its types before
// LevelTest's constructor makes the scene. Swapping the two bases would reverse that order.
class CannonModeTest : private PieceTypes, public LevelTest {
  protected:
    // Runs whole steps until the game clock reaches the target, so it can pass the target by part
    // of a step. The clock has to be moving, or the loop does not end.
    void StepGame(double gameSeconds) {
        const double until = engine->GetClocks().now + gameSeconds;
        while (engine->GetClocks().now < until) Step(1);
    }
    static PrefabRef CoinPrefab() {
        return std::make_shared<Prefab>(
            "coin", nlohmann::json{{"name", "Coin"}, {"components", {{{"type", "Coin"}}}}});
    }
    CoinPosition& AddMarker(glm::vec3 at) {
        SceneObject& o = engine->CreateObject("Marker");
        o.GetTransform().SetPosition(at);
        auto& p = o.AddComponent<CoinPosition>();
        p.CoinPrefab = CoinPrefab();
        p.PopDuration = 0.1f;
        return p;
    }
    // Coins already marked for destruction are skipped, so a collected coin stops counting even
    // while the engine still lists it.
    int LiveCoins() {
        int n = 0;
        for (Coin* c : engine->FindAll<Coin>())
            if (!c->IsBeingDestroyed()) ++n;
        return n;
    }
};

struct RunCase {
    int before;
    int after;
};
class CannonRun : public CannonModeTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(CannonRun, AWinUsesOneLevelOfTheRun) {
    // The preference is written before Build, so the run is already stored when the managers are
    // created.
    engine->Prefs().SetInt("cannon_mode", GetParam().before);
    Build();
    ChangeState(GameState::GAME);
    // No stop was added, so nothing holds the win back and the first step of play wins the level.
    Step(1);
    ASSERT_TRUE(manager->Succes());
    StepGame(0.55);
    ASSERT_EQ(CurrentState(), GameState::SUCCESS);
    // The default of -1 matches none of the expected values, so a missing key cannot pass for a
    // finished run at 0.
    EXPECT_EQ(engine->Prefs().GetInt("cannon_mode", -1), GetParam().after);
}

// Three wins take a run from 3 to 0, and a finished run stays at 0.
INSTANTIATE_TEST_SUITE_P(Cannon, CannonRun,
                         ::testing::Values(RunCase{3, 2}, RunCase{2, 1}, RunCase{1, 0}, RunCase{0, 0}));

TEST_F(CannonModeTest, PlayStartTurnsTheLowestFarMarkersIntoCoinsAndClearsTheRest) {
    engine->Prefs().SetInt("cannon_mode", 3);
    AddStop(MColors::Blue, true, 100);  // keeps the level from being won at once
    Build([&] {
        // Six well-spaced markers at heights 5..0, one close pair, one beside a stop.
        for (int i = 0; i < 6; ++i) AddMarker({3.0f * i, 5.0f - i, 0});
        AddMarker({40, -10, 0});
        AddMarker({41, -10, 0});
        // Half a unit from the stop at x = 100. At height -1 it is lower than three of the markers
        // that do become coins, so only its distance to the stop can rule it out.
        AddMarker({100.5f, -1, 0});
    });
    EXPECT_FLOAT_EQ(Scale(), 5.0f) << "coin marbles run fast before play";
    ChangeState(GameState::GAME);
    Step(2);
    EXPECT_EQ(LiveCoins(), 4);
    EXPECT_EQ(manager->CoinsLaidOut(), 4);
    std::vector<float> heights;
    for (Coin* c : engine->FindAll<Coin>())
        if (!c->IsBeingDestroyed()) heights.push_back(c->GetTransform().Position().y);
    std::sort(heights.begin(), heights.end());
    // One of the close pair gives -10 and the three lowest spaced markers give 0, 1 and 2. The
    // markers at 3, 4 and 5 are left out because four coins are already placed.
    EXPECT_EQ(heights, (std::vector<float>{-10, 0, 1, 2}));
    for (CoinPosition* p : engine->FindAll<CoinPosition>()) EXPECT_TRUE(p->IsBeingDestroyed());
}

TEST_F(CannonModeTest, OutsideARunNoCoinAppears) {
    AddStop(MColors::Blue, true, 100);
    // The marker is 100 units from the stop, so closeness to a stop cannot be the reason that no
    // coin appears.
    Build([&] { AddMarker({0, 0, 0}); });
    ChangeState(GameState::GAME);
    Step(2);
    EXPECT_EQ(LiveCoins(), 0);
}

TEST_F(CannonModeTest, ACoinPaysOnceWhenTwoMarblesReachIt) {
    engine->Prefs().SetInt("Currency", 50);
    AddStop(MColors::Blue, true, 100);
    Coin* coin = nullptr;
    Collider* first = nullptr;
    Collider* second = nullptr;
    Collider* notMarble = nullptr;
    Build([&] {
        coin = &engine->CreateObject("Coin").AddComponent<Coin>();
        first = &AddMarble(MColors::Blue, {0, 0, 0}).Owner().AddComponent<SphereCollider>();
        second = &AddMarble(MColors::Yellow, {0, 1, 0}).Owner().AddComponent<SphereCollider>();
        notMarble = &engine->CreateObject("Wall").AddComponent<SphereCollider>();
    });
    // The trigger calls are made by hand, which fixes their order. The wall has a collider but no
    // Marble, so it must not pay.
    coin->OnTriggerEnter(*notMarble);
    EXPECT_EQ(BaseTemplate::GameManager::Instance()->Currency(), 50);
    coin->OnTriggerEnter(*first);
    // No step runs between the two marbles, so the coin object still exists here and has to refuse
    // the second payment itself.
    coin->OnTriggerEnter(*second);
    // 50 + 200 for one coin; paying for both marbles would give 450.
    EXPECT_EQ(BaseTemplate::GameManager::Instance()->Currency(), 250);
    EXPECT_EQ(manager->CoinsCollected(), 1);
    Step(1);
    EXPECT_EQ(LiveCoins(), 0);
}

}  // namespace
}  // namespace mw::test
