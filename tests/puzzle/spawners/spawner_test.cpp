// Spawners and buttons: the queue, the rules that let a spawner fire (ButtonDelay on the game clock,
// the mouth detector), the button row, hold mode and cannon mode.
#include <cmath>
#include <tuple>

#include "framework/pooling/pooling_manager.h"
#include "platform/core/game_time.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/trail_renderer.h"
#include "puzzle/marbles/pieces_fixture.h"
#include "puzzle/spawners/button_board.h"
#include "puzzle/spawners/emitter_button.h"
#include "puzzle/spawners/marble_detector.h"
#include "puzzle/spawners/marble_spawner.h"

namespace mw::test {
namespace {

// The fixture writes two button prefabs and builds spawners and a board on inactive objects, so
// each component first becomes active with its fields set. Tests add the pieces, call BeginPlay,
// let frames pass, then call TryLaunch and read Spawned(). In that list index 0 is the next marble
// out and index 3 the newest tail, so a marble's index drops by one with each launch. Take a Ref
// or pointer to the head before launching it, because afterwards index 0 is its successor.
class SpawnerTest : public PiecesTest {
  protected:
    SpawnerTest() {
        nlohmann::json button = {{"name", "button"},
                                 {"components", {{{"type", "BoxCollider"}}, {{"type", "EmitterButton"}}}}};
        assets.WriteJson("prefabs/button.prefab.json", button);
        // The two prefabs differ in name alone, which is how the cannon test tells from a button's
        // name which prefab the board copied.
        button["name"] = "cannon_button";
        assets.WriteJson("prefabs/cannon_button.prefab.json", button);
    }

    // Anchors to the right of the mouth, behind the board; the mouth one unit below, just off it.
    MarbleSpawner& AddSpawner(const std::string& name, float x, MColors color, bool detector = true,
                              float detectorSize = 1) {
        SceneObject& s = engine->CreateObject(name);
        // The object stays inactive until the anchors exist and the fields are set. Activated
        // earlier, the spawner would start without a prefab or a queue.
        s.SetActive(false);
        s.GetTransform().SetPosition({x, 5, 1});
        nlohmann::json anchors = nlohmann::json::array();
        // The anchors stand at x + 0.6, x + 1.2, x + 1.8 and x + 2.4 on the spawner's own height
        // and depth. The first is the place nearest the mouth.
        for (int i = 0; i < 4; ++i) {
            const std::string a = "a" + std::to_string(i);
            engine->CreateObject(a, &s.GetTransform())
                .GetTransform()
                .SetLocalPosition({0.6f * static_cast<float>(i + 1), 0, 0});
            // Anchors are referred to by path, such as S/a0, so two spawners in one scene need
            // different names.
            anchors.push_back({{"ref", std::string(name).append("/").append(a)}});
        }
        SceneObject& spawn = engine->CreateObject("spawn", &s.GetTransform());
        // From the spawner at (x, 5, 1) this puts the mouth at (x, 4, 0.01), the point where a
        // launched marble is expected.
        spawn.GetTransform().SetLocalPosition({0, -1, -0.99f});
        // Without the mouth object nothing counts marbles in front of the spawner, so tests of the
        // delay, the buttons or the game state are not held up by the marble that was just fired.
        if (detector) {
            SceneObject& mouth = engine->CreateObject("mouth", &spawn.GetTransform());
            auto& box = mouth.AddComponent<BoxCollider>();
            box.SetSize(glm::vec3(detectorSize));
            // As a trigger the box reports the marble without stopping its fall.
            box.SetTrigger(true);
            mouth.AddComponent<MarbleDetector>();
        }
        auto& spawner = s.AddComponent<MarbleSpawner>();
        // Both spawn anchors name the same object, so a launch starts from the same point in
        // either mode.
        SetFields(spawner, {{"_color", ToString(color)},
                            {"_marblePrefab", {{"asset", "prefabs/marble"}}},
                            {"_waitingMarbleAnchor", anchors},
                            {"_spawnAnchor", {{"ref", name + "/spawn"}}},
                            {"_cannonSpawnAnchor", {{"ref", name + "/spawn"}}}});
        s.SetActive(true);
        return spawner;
    }

    // The board goes in after the spawners and before BeginPlay, and its buttons are there a frame
    // later. The offset is added to each button's place in the row, as ButtonRows checks.
    ButtonBoard& AddBoard(const glm::vec3& offset) {
        SceneObject& o = engine->CreateObject("Board");
        o.SetActive(false);
        auto& board = o.AddComponent<ButtonBoard>();
        SetFields(board, {{"_buttonPrefab", {{"asset", "prefabs/button"}}},
                          {"_buttonCannonPrefab", {{"asset", "prefabs/cannon_button"}}},
                          {"_buttonBaseOffset", {offset.x, offset.y, offset.z}}});
        o.SetActive(true);
        return board;
    }
};

TEST_F(SpawnerTest, QueueIsBuiltOnTheFirstFrameAndKeepsItsLengthAcrossLaunches) {
    // A stop still waiting for its marble, 20 units off, keeps the level from being won while the
    // queue is watched.
    AddStop("Required", {20, 0, 0}, MColors::Blue, true);
    MarbleSpawner& s = AddSpawner("S", 0, MColors::Blue);
    EXPECT_EQ(s.RemainingMarblesCount(), 0);
    BeginPlay(true);
    // Just over a second is enough for the marbles to come to rest on their anchors, which the
    // loop below checks to within 1e-4.
    Seconds(1.1);
    ASSERT_EQ(s.RemainingMarblesCount(), 4);
    for (int i = 0; i < 4; ++i) {
        Marble* m = s.Spawned()[i].Get();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Owner().Name(), "m_Blue_" + std::to_string(i));
        EXPECT_NEAR(glm::distance(m->GetTransform().Position(), {0.6f * (i + 1), 5, 1}), 0, 1e-4f);
    }
    // The Ref is taken before the launch, since the launch moves every index down by one.
    Ref<Marble> head = s.Spawned()[0];
    ASSERT_TRUE(s.TryLaunch());
    EXPECT_EQ(s.RemainingMarblesCount(), 4);
    // Only the first four marbles carry numbered names. After one launch the queue reads m_Blue_1,
    // m_Blue_2, m_Blue_3, new_marble, so its length is still 4.
    EXPECT_EQ(s.Spawned()[3]->Owner().Name(), "new_marble");
    EXPECT_EQ(s.Spawned()[0], Ref<Marble>(engine->ActiveScene()->Find("m_Blue_1")->GetComponent<Marble>()));
    EXPECT_NEAR(glm::distance(head->GetTransform().Position(), {0, 4, 0.01f}), 0, 1e-5f);
    EXPECT_EQ(head->Rigidbody()->Constraints(), RigidbodyConstraints::None);
    // No frame has run since TryLaunch, so the launch itself must enter the marble in the
    // detector's count. If the count waited for the next physics step, a second launch in the same
    // frame could get through.
    EXPECT_EQ(s.Detector()->GetMarbleCount(), 1);
    EXPECT_FALSE(s.TryLaunch()) << "the mouth still counts the marble";
    // The wait has to cover both rules: the marble must fall clear of the mouth and the button
    // delay must run out before the last launch can succeed.
    Seconds(1.2);
    EXPECT_TRUE(head->Launched());
    EXPECT_EQ(s.Detector()->GetMarbleCount(), 0) << "it fell out of the mouth";
    EXPECT_TRUE(s.TryLaunch());
}

TEST_F(SpawnerTest, WithAPoolEveryQueuedMarbleIsAnUnusedCopyPlacedAsAFreshOne) {
    // The pooling manager has to be in the scene before play begins, because the queue is built on
    // the first frame and takes its marbles from there.
    engine->CreateObject("Pools").AddComponent<BaseTemplate::PoolingManager>();
    AddStop("Required", {20, 0, 0}, MColors::Blue, true);
    MarbleSpawner& s = AddSpawner("S", 0, MColors::Blue);
    BeginPlay(true);
    Seconds(1.1);
    auto* pools = BaseTemplate::PoolingManager::Instance();
    // The pool's key is "marbles:" followed by the prefab's path.
    const auto* pool = pools->FindPool("marbles:prefabs/marble");
    ASSERT_NE(pool, nullptr);
    // The queue of 4 and the spares (no solution in this scene) were made up front.
    EXPECT_EQ(pool->ActiveList.size(), 4u);
    EXPECT_EQ(pool->FreeStack.size(), 8u);

    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        ASSERT_TRUE(s.TryLaunch());
        Marble* tail = s.Spawned()[3].Get();
        ASSERT_NE(tail, nullptr);
        // What a fresh copy made at the last anchor would be: at the root, there, frozen, at rest.
        EXPECT_EQ(tail->GetTransform().Parent(), nullptr);
        EXPECT_NEAR(glm::distance(tail->GetTransform().Position(), {0.6f * 4, 5, 1}), 0, 1e-5f);
        EXPECT_EQ(tail->Rigidbody()->Constraints(), RigidbodyConstraints::FreezeAll);
        EXPECT_EQ(tail->Rigidbody()->Velocity(), glm::vec3(0));
        EXPECT_FALSE(tail->Launched());
        EXPECT_FALSE(tail->Stopped());
        EXPECT_EQ(tail->Owner().Name(), "new_marble");
        // Each launch takes one spare for the new tail and the fired marbles have not come back
        // yet, so the 8 spares go to 7 and then to 6.
        EXPECT_EQ(pool->FreeStack.size(), 7u - static_cast<std::size_t>(launch));
        // This gives the fired marble time to leave the mouth and the delay time to pass,
        // otherwise the next round's launch would be refused.
        Seconds(1.3);
    }

    // A marble that ends goes back: what remembered it sees it gone, and the pool has it again.
    Marble* fired = s.Spawned()[0].Get();
    // This third launch brings the spares from 6 down to 5, so the 6 counted further down includes
    // the marble that came back.
    ASSERT_TRUE(s.TryLaunch());
    Seconds(1.2);
    // The Refs are made while the marble is in use and must turn empty when it ends. The raw
    // pointer stays usable after that, because the pool keeps the object and only switches it off.
    Ref<Marble> gone(fired);
    Ref<SceneObject> goneObject(&fired->Owner());
    fired->DestroyMarble();
    Frames(2);
    EXPECT_FALSE(gone);
    EXPECT_FALSE(goneObject);
    EXPECT_EQ(pool->FreeStack.size(), 6u);
    // The returned marble lies at the back of the stack, the end the next one is taken from. The
    // reuse test below depends on this order.
    EXPECT_EQ(pool->FreeStack.back().Get(), &fired->GetTransform());
    EXPECT_FALSE(fired->Owner().ActiveSelf());
}

// A marble used every way a level uses one (launched, spun, caught with its burst played off at the
// catch, squashed, blinking), ended, then handed out again, against a copy never used.
TEST_F(SpawnerTest, AReusedMarbleComesBackAsAFreshCopy) {
    nlohmann::json prefab = MarblePrefab();
    // Index 2 relies on the order of the components in MarblePrefab(). It must be the one that
    // reads _lockedParticle, so a change of that order has to be followed here.
    prefab["components"][2]["_lockedParticle"] = {{"ref", "LockedBurst"}};
    nlohmann::json burst = {{"type", "ParticleSystem"},
                            {"Looping", false},
                            {"PlayOnAwake", false},
                            {"Bursts", {{{"Time", 0}, {"MinCount", 8}, {"MaxCount", 8}}}},
                            {"StopAction", "Destroy"}};
    prefab["children"].push_back({{"name", "Trail"}, {"components", {{{"type", "TrailRenderer"}}}}});
    prefab["children"].push_back(
        {{"name", "LockedBurst"}, {"position", {0, 0.5, 0}}, {"components", {burst}}});
    assets.WriteJson("prefabs/marble.prefab.json", prefab);
    // The prefab was rewritten under the path it already had, so loaded assets are dropped before
    // any marble is made from it.
    engine->Assets().Clear();
    engine->CreateObject("Pools").AddComponent<BaseTemplate::PoolingManager>();
    MarbleStop& stop = AddStop("Blue", {20, 0, 0}, MColors::Blue, true);
    MarbleSpawner& s = AddSpawner("S", 0, MColors::Blue);
    BeginPlay(true);
    Seconds(1.1);

    ASSERT_TRUE(s.TryLaunch());
    Marble* used = s.Spawned()[0].Get();
    ASSERT_NE(used, nullptr);
    Seconds(1.2);
    used->Rigidbody()->SetAngularVelocity({3, 1, 2});
    used->SetBumpAdvancement(0.4f);
    used->StopMarble(stop);
    Seconds(0.3);
    ASSERT_EQ(used->Owner().GetTransform().Find("LockedBurst"), nullptr) << "the burst left at the catch";
    used->OnLose();
    // Half a second is less than the second a lost marble lasts, so DestroyMarble ends it in the
    // middle of its blinking and leaves that state for the pool to undo.
    Seconds(0.5);
    used->DestroyMarble();
    Frames(1);

    // The next tail is the reused copy (the pool hands out what came back last); the one after it a
    // copy never used.
    ASSERT_TRUE(s.TryLaunch());
    Marble* reused = s.Spawned()[3].Get();
    ASSERT_EQ(reused, used);
    Seconds(1.2);
    ASSERT_TRUE(s.TryLaunch());
    Marble* fresh = s.Spawned()[3].Get();
    // If the pool handed out the same marble twice, the comparison at the end would set it against
    // itself and prove nothing.
    ASSERT_NE(fresh, used);
    Seconds(1.2);
    // Both now rest one place down the queue; the same frames have passed for each since queued.

    auto look = [](Marble& m) {
        Transform& t = m.GetTransform();
        // A missing burst, ball or trail is not an error here. It is recorded as -1 or false, so a
        // marble that lost a child compares unequal to one that still has it instead of crashing
        // the test.
        const Transform* b = t.Find("LockedBurst");
        const auto* ps = b ? b->Owner().GetComponent<ParticleSystem>() : nullptr;
        const auto* trail = m.Owner().GetComponentInChildren<TrailRenderer>(true);
        const Transform* ball = t.Find("ball");
        // Position is left out on purpose, because the two marbles hold different places in the
        // queue. State newly added to a marble should be added here too, or a leftover from its
        // earlier use will go unnoticed.
        return std::make_tuple(
            t.Parent() == nullptr, t.LocalRotation(), m.Rigidbody()->Velocity(),
            m.Rigidbody()->AngularVelocity(), m.Rigidbody()->Constraints(), m.Rigidbody()->IsKinematic(),
            m.Launched(), m.Stopped(), m.OnStop(), m.OnCleaning(), m.OnDestruction(),
            m.IsInvoking("SetLaunched") || m.IsInvoking("PingMaterialChange") ||
                m.IsInvoking("PongMaterialChange") || m.IsInvoking("DelayedStop"),
            ball ? ball->LocalScale() : glm::vec3(-1), b != nullptr, b ? b->LocalPosition() : glm::vec3(-1),
            b ? b->SiblingIndex() : -1, ps ? static_cast<int>(ps->StopAction) : -1,
            ps ? ps->ParticleCount() : -1, ps && ps->IsPlaying(), trail && trail->Enabled(),
            trail ? trail->PositionCount() : -1);
    };
    EXPECT_EQ(look(*reused), look(*fresh));
}

// What counts is realWait times timeScale against a delay of 0.5 s. TooSoon gives 0.4 and is
// refused, After gives 0.6 and fires. SpedUp waits only 0.3 s but gains 0.6 s of game time, so it
// would fail if the delay ran on the real clock.
struct DelayCase {
    const char* name;
    float timeScale;
    double realWait;
    bool secondFires;
};

class ButtonDelayCases : public SpawnerTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(ButtonDelayCases, DelayIsMeasuredOnTheGameClock) {
    const DelayCase& c = GetParam();
    vars->ButtonDelay = 0.5f;
    // With no detector, the delay is the only thing that can refuse the second launch.
    MarbleSpawner& s = AddSpawner("S", 0, MColors::Blue, false);
    BeginPlay(false);
    Frames(1);
    Time::SetTimeScale(c.timeScale);
    // One frame runs at the new scale before the launch that starts the delay.
    Frames(1);
    ASSERT_TRUE(s.TryLaunch());
    EXPECT_FALSE(s.TryLaunch());
    Seconds(c.realWait);
    EXPECT_EQ(s.TryLaunch(), c.secondFires);
}

INSTANTIATE_TEST_SUITE_P(Spawner, ButtonDelayCases,
                         ::testing::Values(DelayCase{"TooSoon", 1, 0.4, false},
                                           DelayCase{"After", 1, 0.6, true},
                                           DelayCase{"SpedUp", 2, 0.3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fresh tail is made at the last anchor while the old tail is still leaving it: drawn at full
// size from the launch frame, the two would show one inside the other.
TEST_F(SpawnerTest, AFreshTailNeverShowsInsideTheMarbleLeavingItsPlace) {
    MarbleSpawner& s = AddSpawner("S", 0, MColors::Blue, false);
    BeginPlay(false);
    Seconds(1.1);
    Ref<Marble> oldTail = s.Spawned()[3];
    // The rest size is read from a settled marble's mesh, because the fresh one is still growing
    // when it is first looked at.
    const glm::vec3 rest =
        oldTail->Owner().GetComponentInChildren<MeshRenderer>()->GetTransform().LocalScale();
    ASSERT_TRUE(s.TryLaunch());
    Ref<Marble> fresh = s.Spawned()[3];
    ASSERT_TRUE(fresh && fresh != oldTail);
    Transform& ball = fresh->Owner().GetComponentInChildren<MeshRenderer>()->GetTransform();
    const float radius = 0.25f;  // the test marble's, on anchors 0.6 apart
    // Thirty frames are half a second, long enough for the queue to move up one place and for the
    // tail to reach full size.
    for (int frame = 0; frame < 30; ++frame) {
        SCOPED_TRACE(frame);
        // The drawn radius follows the mesh's scale. When the old tail has moved 0.3, the fresh
        // marble may show a radius of at most 0.3 - 0.25 = 0.05, a fifth of its size. At the full
        // 0.6 both fit, since 0.25 + 0.25 is 0.5.
        const float shown = radius * ball.LocalScale().x / rest.x;
        // At scale zero nothing is drawn, so the old tail may still stand on the same spot.
        if (shown > 0)
            EXPECT_GE(glm::distance(fresh->GetTransform().Position(), oldTail->GetTransform().Position()),
                      radius + shown - 1e-4f);
        Frames(1);
    }
    EXPECT_NEAR(glm::distance(ball.LocalScale(), rest), 0, 1e-5f) << "grown to its rest size";
    // The old tail has moved from the fourth anchor to the third, at 1.8.
    EXPECT_NEAR(glm::distance(oldTail->GetTransform().Position(), {0.6f * 3, 5, 1}), 0, 1e-4f);
}

TEST_F(SpawnerTest, MouthBlocksASecondLaunchUntilTheMarbleIsGone) {
    // With no gravity and no downward pressure the marble stays in the mouth after its launch.
    vars->Gravity = glm::vec3(0);
    vars->PressionDown = 0;
    MarbleSpawner& s = AddSpawner("S", 0, MColors::Blue, true);
    BeginPlay(false);
    Frames(1);
    ASSERT_TRUE(s.TryLaunch());
    // The fired marble has left Spawned(), so it is looked up by the name it got as first in the
    // queue.
    Ref<Marble> fired(engine->ActiveScene()->Find("m_Blue_0")->GetComponent<Marble>());
    // After 3.5 s the button delay cannot be what refuses the launch, which leaves the mouth.
    Seconds(3.5);
    ASSERT_TRUE(fired);
    EXPECT_FALSE(s.TryLaunch());
    // The marble is destroyed while inside the box and never moves out of it, so the detector must
    // also let go of marbles that cease to exist.
    engine->Destroy(fired->Owner());
    Frames(2);
    EXPECT_TRUE(s.TryLaunch());
}

TEST_F(SpawnerTest, NoLaunchOutsideGame) {
    MarbleSpawner& s = AddSpawner("S", 0, MColors::Blue, false);
    BeginPlay(false, BaseTemplate::GameState::MAIN_MENU);
    Frames(1);
    // CanLaunch does not look at the game state. TryLaunch does, and refuses in the main menu
    // although the spawner is ready.
    EXPECT_TRUE(s.CanLaunch());
    EXPECT_FALSE(s.TryLaunch());
}

// The spawner is built by hand because AddSpawner always makes four anchors. This one has a single
// anchor, no spawn anchor and no detector.
TEST_F(SpawnerTest, ShortAnchorListIsReportedAndNothingBreaks) {
    SceneObject& o = engine->CreateObject("Short");
    o.SetActive(false);
    engine->CreateObject("a0", &o.GetTransform());
    auto& s = o.AddComponent<MarbleSpawner>();
    SetFields(s, {{"_marblePrefab", {{"asset", "prefabs/marble"}}},
                  {"_waitingMarbleAnchor", {{{"ref", "Short/a0"}}}}});
    BeginPlay(false);
    LogCapture log;
    // Activation comes after the log capture starts, so the spawner's error is caught. It must
    // appear once, not once for each frame.
    o.SetActive(true);
    Frames(2);
    EXPECT_EQ(log.Count(LogLevel::Error, "needs at least 4"), 1u);
    // The queue is as long as the anchors given, one here, and it is refilled from there.
    EXPECT_EQ(s.RemainingMarblesCount(), 1);
    EXPECT_TRUE(s.TryLaunch());
}

// In the first case three spawners give two buttons, because the blue ones at -2 and 5 share one.
// Blue stands left of yellow, whose spawner is at 0. Buttons are 3 apart and centred, so two stand
// at -1.5 and 1.5 and a single one at 0.
struct RowCase {
    const char* name;
    std::vector<std::pair<float, MColors>> spawners;
    std::vector<std::pair<MColors, float>> buttons;  // left to right: colour, local x
};

class ButtonRows : public SpawnerTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(ButtonRows, OneButtonPerColourInSpawnerOrder) {
    const RowCase& c = GetParam();
    int i = 0;
    // The counter gives each spawner its own name, which its anchor paths need.
    for (auto [x, color] : c.spawners) AddSpawner("S" + std::to_string(i++), x, color, false);
    ButtonBoard& board = AddBoard({1, -3, 0.5f});
    BeginPlay(false);
    Frames(1);
    ASSERT_EQ(board.Buttons().size(), c.buttons.size());
    for (std::size_t b = 0; b < c.buttons.size(); ++b) {
        EmitterButton* button = board.Buttons()[b].Get();
        EXPECT_EQ(button->Color(), c.buttons[b].first);
        // The board's offset is added to the place in the row, so blue is expected at 1 - 1.5 =
        // -0.5. The comparison is exact, which works because these values are multiples of one
        // half.
        EXPECT_EQ(button->GetTransform().LocalPosition(), glm::vec3(1 + c.buttons[b].second, -3, 0.5f));
        for (const Ref<MarbleSpawner>& s : button->Spawners()) EXPECT_EQ(s->Color(), button->Color());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Board, ButtonRows,
    ::testing::Values(RowCase{"TwoColours",
                              {{-2, MColors::Blue}, {5, MColors::Blue}, {0, MColors::Yellow}},
                              {{MColors::Blue, -1.5f}, {MColors::Yellow, 1.5f}}},
                      RowCase{"OneColour", {{3, MColors::Yellow}}, {{MColors::Yellow, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpawnerTest, ButtonFiresEverySpawnerOfItsColourOnRelease) {
    MarbleSpawner& a = AddSpawner("A", -2, MColors::Blue, false);
    MarbleSpawner& b = AddSpawner("B", 5, MColors::Blue, false);
    MarbleSpawner& y = AddSpawner("Y", 0, MColors::Yellow, false);
    ButtonBoard& board = AddBoard({0, 0, 0});
    BeginPlay(false);
    Frames(1);
    // The press goes through the input module instead of a direct call, and the three frames after
    // it let both press and release arrive.
    engine->GetModule<InputModule>().PressObject(board.Buttons()[0]->Owner());
    Frames(3);
    for (MarbleSpawner* s : {&a, &b}) EXPECT_GT(s->LastPress(), 0) << s->Owner().Name();
    // -1 is the value of a spawner that has never fired.
    EXPECT_EQ(y.LastPress(), -1);
}

TEST_F(SpawnerTest, HoldModeKeepsFiringWhileHeldAndPlainModeOnlyOnRelease) {
    for (bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "hold" : "plain");
        // Each mode gets its own engine, so no spawner, board or running delay from the first pass
        // reaches the second. The fixed step belongs to the engine's clocks and must be set again.
        engine = std::make_unique<Engine>(assets.Path().string());
        engine->GetClocks().fixedDelta = kDt;
        TestScene();
        vars->AllowHold = hold;
        vars->ButtonDelay = 0.2f;
        MarbleSpawner& spawner = AddSpawner("S", 0, MColors::Blue, false);
        ButtonBoard& board = AddBoard({0, 0, 0});
        BeginPlay(false);
        Frames(1);
        EmitterButton& button = *board.Buttons()[0];
        int fired = 0;
        double last = spawner.LastPress();
        // A launch is seen as a change of LastPress. One call can count one launch at most, so it
        // is called after every frame while the button is held.
        auto countLaunches = [&] {
            if (spawner.LastPress() != last) ++fired, last = spawner.LastPress();
        };
        // Calling the handler directly presses the button with no release to follow, so in plain
        // mode nothing may fire.
        button.OnPointerDown();
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            countLaunches();
        }
        // The 0.2 s delay is 12 of the 60 frames, so 5 launches fit into the second.
        EXPECT_EQ(fired, hold ? 5 : 0) << "one second held with a 0.2 s delay";
        button.OnPointerExit();
        // Half a second is more than two delays, so a button that still counted as held would have
        // fired again. In plain mode it also shows that leaving the button is not taken for a
        // release.
        Seconds(0.5);
        countLaunches();
        EXPECT_EQ(fired, hold ? 5 : 0) << "leaving the button stops it";
    }
}

TEST_F(SpawnerTest, CannonModeTiltsTheBoardAndGathersTheQueue) {
    // The mode is read from the preferences, so it is set before the spawner and the board are
    // made.
    engine->Prefs().SetInt("cannon_mode", 1);
    MarbleSpawner& s = AddSpawner("S", 0, MColors::Blue, false);
    ButtonBoard& board = AddBoard({0, 0, 0});
    BeginPlay(false);
    Seconds(1.1);
    EXPECT_TRUE(s.InCannonMode());
    // In cannon mode the whole queue gathers on the last anchor, at 0.6 * 4 = 2.4, instead of
    // spreading over all four.
    for (const Ref<Marble>& m : s.Spawned())
        EXPECT_NEAR(glm::distance(m->GetTransform().Position(), {2.4f, 5, 1}), 0, 1e-4f);
    // An Euler angle may be reported as 337 instead of -23. The remainder by 360 turns both into
    // -23.
    EXPECT_NEAR(std::remainder(board.GetTransform().LocalEulerAngles().x, 360.0f), -23, 1e-3f);
    ASSERT_EQ(board.Buttons().size(), 1u);
    EXPECT_EQ(board.Buttons()[0]->Owner().Name(), "cannon_button");
}

}  // namespace
}  // namespace mw::test
