// Queries, transforms, scenes kept across loads, loading by index and path.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/scene_loader.h"
#include "platform/core/type_registry_impl.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

// Exercises how objects are found, posed and kept while a scene changes. Query tests add small
// components with ids, change activity, parents or lifetime, and ask again at once, since an
// answer held from before the change would be wrong. Transform tests compare world and local poses
// with values worked out by hand, and check that a rotation handed over for later is taken once at
// most. The scene loading tests write three scene files and a build order, then step the engine,
// because a requested load takes effect only in the next frame.
class Tagged : public Component {
    MW_COMPONENT(Tagged, Component)
  public:
    int id = 0;
};
class SpecialTagged : public Tagged {
    MW_COMPONENT(SpecialTagged, Tagged)
};

// First added after FindAll<Tagged> has already answered several times. Using it earlier in that
// test would remove the point of the check, which is a derived type the query has not met before.
class LateTagged : public Tagged {
    MW_COMPONENT(LateTagged, Tagged)
};

using SceneTest = EngineTest;

TEST_F(SceneTest, QueriesAnswerActiveObjectsInCreationOrderAcrossDerivedTypes) {
    TestScene();
    std::vector<SceneObject*> objs;
    for (int i = 0; i < 6; ++i) {
        SceneObject& o = engine->CreateObject("O" + std::to_string(i));
        // Odd ids get the derived type, so 1, 3 and 5 are SpecialTagged and the two types
        // alternate in creation order. Results grouped by type would show up as a wrong sequence.
        Tagged& t = (i % 2) ? o.AddComponent<SpecialTagged>() : o.AddComponent<Tagged>();
        t.id = i;
        objs.push_back(&o);
    }
    // Drops id 2 from the answers without destroying anything.
    objs[2]->SetActive(false);
    auto ids = [&] {
        std::vector<int> out;
        for (Tagged* t : engine->FindAll<Tagged>()) out.push_back(t->id);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 3, 4, 5}));
    EXPECT_EQ(engine->FindAll<SpecialTagged>().size(), 3u);
    // Destroy hides the object from queries at once. The same list is expected before and after
    // the step, so finishing the destruction must not change the answer again.
    engine->Destroy(*objs[3]);
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 4, 5}));
    Step(1);
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 4, 5}));
    // A new derived type appearing later joins the answers.
    engine->CreateObject("L").AddComponent<LateTagged>().id = 9;
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 4, 5, 9}));
}

// A role reached through a cast, as the game's partners are.
struct IMarked {
    // Not a Component, so FindAny<IMarked> can reach it only by casting the components it looks
    // through.
    virtual ~IMarked() = default;
    virtual int Mark() const = 0;
};
class Marked : public Component, public IMarked {
    MW_COMPONENT(Marked, Component)
  public:
    int id = 0;
    int Mark() const override { return id; }
};
class SpecialMarked : public Marked {
    MW_COMPONENT(SpecialMarked, Marked)
};

// One change to the three objects and the id that must come first afterwards.
struct FirstMatchCase {
    // Also becomes the test's name, so it must stay unique once spaces and commas are dealt with.
    const char* change;
    // Applied to the objects of ids 0, 1 (under a parent), 2; the engine for making more.
    std::function<void(Engine&, std::vector<SceneObject*>&, SceneObject& parent)> apply;
    int expectedFirst;  // -1: none
};
// GoogleTest finds this through the argument's namespace and prints the text on failure; without
// it, it would dump the bytes of the struct.
void PrintTo(const FirstMatchCase& c, std::ostream* os) {
    *os << c.change;
}

class FirstMatchTest : public EngineTest, public ::testing::WithParamInterface<FirstMatchCase> {};

// FindAny keeps its answer between changes; each change below must show in the very next question.
TEST_P(FirstMatchTest, FindAnyFollowsEveryChangeAtOnce) {
    TestScene();
    SceneObject& parent = engine->CreateObject("P");
    std::vector<SceneObject*> objs;
    for (int i = 0; i < 3; ++i) {
        // Only object 1 sits under P, so switching P off removes id 1 and leaves 0 and 2 as they
        // were.
        SceneObject& o =
            engine->CreateObject("M" + std::to_string(i), i == 1 ? &parent.GetTransform() : nullptr);
        (i == 1 ? o.AddComponent<SpecialMarked>() : o.AddComponent<Marked>()).id = i;
        objs.push_back(&o);
    }
    // Both questions have to be asked before the change, so that FindAny already holds an answer
    // for each type that could go stale.
    ASSERT_EQ(engine->FindAny<Marked>()->id, 0);
    ASSERT_EQ(engine->FindAny<IMarked>()->Mark(), 0);
    GetParam().apply(*engine, objs, parent);
    // Both queries must agree afterwards, because the concrete type and the role may each hold an
    // answer of their own.
    const int expected = GetParam().expectedFirst;
    Marked* first = engine->FindAny<Marked>();
    IMarked* role = engine->FindAny<IMarked>();
    if (expected < 0) {
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(role, nullptr);
    } else {
        ASSERT_NE(first, nullptr);
        ASSERT_NE(role, nullptr);
        EXPECT_EQ(first->id, expected);
        EXPECT_EQ(role->Mark(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FirstMatchTest,
    ::testing::Values(
        FirstMatchCase{"deactivated",
                       [](Engine&, std::vector<SceneObject*>& o, SceneObject&) { o[0]->SetActive(false); },
                       1},
        FirstMatchCase{"deactivated then back",
                       [](Engine& e, std::vector<SceneObject*>& o, SceneObject&) {
                           // With 0 off, the question in between makes 1 the held answer.
                           // Switching 0 back on must displace it, although object 1 itself has
                           // not changed.
                           o[0]->SetActive(false);
                           (void)e.FindAny<IMarked>();
                           o[0]->SetActive(true);
                       },
                       0},
        FirstMatchCase{"parent deactivated",
                       [](Engine& e, std::vector<SceneObject*>& o, SceneObject& p) {
                           // After this the answer is 1. Switching off its parent never touches
                           // object 1 directly, yet the next answer has to be 2.
                           o[0]->SetActive(false);
                           (void)e.FindAny<IMarked>();
                           p.SetActive(false);
                       },
                       2},
        FirstMatchCase{"marked for destruction",
                       [](Engine& e, std::vector<SceneObject*>& o, SceneObject&) { e.Destroy(*o[0]); }, 1},
        FirstMatchCase{"component destroyed at once",
                       [](Engine& e, std::vector<SceneObject*>& o, SceneObject&) {
                           // Removes only the component; the object stays alive and active, so the
                           // query must follow components and not just objects.
                           e.DestroyImmediate(*o[0]->GetComponent<Marked>());
                       },
                       1},
        FirstMatchCase{"all gone, then a new one",
                       [](Engine& e, std::vector<SceneObject*>& o, SceneObject& p) {
                           // The question after this loop finds nothing. That empty answer must
                           // not stick: the component then added to P, with id 7, has to be found.
                           for (SceneObject* x : o) e.DestroyImmediate(*x);
                           (void)e.FindAny<IMarked>();
                           p.AddComponent<SpecialMarked>().id = 7;
                       },
                       7},
        FirstMatchCase{"all gone",
                       [](Engine& e, std::vector<SceneObject*>& o, SceneObject&) {
                           for (SceneObject* x : o) e.DestroyImmediate(*x);
                       },
                       -1}),
    [](const auto& info) {
        // "all gone, then a new one" becomes "all_gone_then_a_new_one": spaces turn into
        // underscores and the comma is dropped, as GoogleTest allows neither.
        std::string name = info.param.change;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::erase(name, ',');
        return name;
    });

// Hierarchy order decides here, not creation order. The walk goes A, A1, A1x (id 2), A2 (id 3),
// then B (id 1), although B's component was added first.
TEST_F(SceneTest, FindFirstWalksRootsInOrderDepthFirstOverActiveDescendants) {
    Scene& s = TestScene();
    SceneObject& a = engine->CreateObject("A");
    SceneObject& a1 = engine->CreateObject("A1", &a.GetTransform());
    SceneObject& a1x = engine->CreateObject("A1x", &a1.GetTransform());
    SceneObject& b = engine->CreateObject("B");
    b.AddComponent<Tagged>().id = 1;  // created first, but under a later root
    a1x.AddComponent<Tagged>().id = 2;
    engine->CreateObject("A2", &a.GetTransform()).AddComponent<Tagged>().id = 3;
    EXPECT_EQ(s.FindFirst<Tagged>()->id, 2);
    // Takes the whole branch below A1 out of the walk, so A1x is skipped even though its own flag
    // is still on, and A2 is next.
    a1.SetActive(false);
    EXPECT_EQ(s.FindFirst<Tagged>()->id, 3);
    // Makes B the first root, so its id 1 now comes before everything under A.
    b.GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(s.FindFirst<Tagged>()->id, 1);
    EXPECT_EQ(a.GetComponentInChildren<Tagged>()->id, 3);
    // Passing true includes inactive objects, which brings A1x back ahead of A2.
    EXPECT_EQ(a.GetComponentInChildren<Tagged>(true)->id, 2);
    // The search starts at the object itself and answers 2 even though A1, above it, is inactive.
    EXPECT_EQ(a1x.GetComponentInParent<Tagged>()->id, 2);
}

TEST_F(SceneTest, TransformHierarchyLeftHandedEulerOrder) {
    TestScene();
    SceneObject& parent = engine->CreateObject("P");
    SceneObject& child = engine->CreateObject("C", &parent.GetTransform());
    parent.GetTransform().SetLocalPosition({1, 2, 3});
    parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
    // The turned offset is (0, 0, -1), so the world position is (1, 2, 3) + (0, 0, -1) = (1, 2,
    // 2).
    child.GetTransform().SetLocalPosition({1, 0, 0});
    // +90 about y turns local right (+x) to world back (-z) in a left-handed, y-up world.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(child.GetTransform().Position(), glm::vec3(1, 2, 2), 1e-5f)));
    // Takes a world position, so the local one has to be worked back through the parent's turn and
    // offset; reading the world position again must give zero.
    child.GetTransform().SetPosition({0, 0, 0});
    EXPECT_TRUE(glm::all(glm::epsilonEqual(child.GetTransform().Position(), glm::vec3(0), 1e-5f)));

    // z, then x, then y: (90, 90, 0) differs from applying y first.
    Transform& t = child.GetTransform();
    t.SetParent(nullptr);
    t.SetLocalEulerAngles({30, 40, 50});
    EXPECT_TRUE(glm::all(glm::epsilonEqual(t.LocalEulerAngles(), glm::vec3(30, 40, 50), 1e-3f)));
    // In a quaternion product the rightmost factor acts first, so the manual version reads y * x *
    // z for the order z, x, y.
    const glm::quat q = Transform::EulerToQuat({30, 40, 50});
    const glm::quat manual = glm::angleAxis(glm::radians(40.f), glm::vec3(0, 1, 0)) *
                             glm::angleAxis(glm::radians(30.f), glm::vec3(1, 0, 0)) *
                             glm::angleAxis(glm::radians(50.f), glm::vec3(0, 0, 1));
    // q and -q describe the same rotation, hence the absolute value; 1 means that the two unit
    // quaternions agree.
    EXPECT_NEAR(glm::abs(glm::dot(q, manual)), 1.0f, 1e-6f);
}

// What physics writes back: a rotation taken only when read. Every reader must find what handing
// the quaternion over at once gave, to the bit, and any later write must win over it.
struct HeldRotation final : DeferredRotation {
    glm::quat q{1, 0, 0, 0};
    // Mutable because Get is const. The count is what shows that the rotation is taken late and
    // only once.
    mutable int reads = 0;
    glm::quat Get() const override {
        ++reads;
        return q;
    }
};

TEST_F(SceneTest, ADeferredRotationReadsAsTheEagerOneAndLaterWritesReplaceIt) {
    // The squares add up to 0.81 + 0.01 + 0.09 + 0.04 = 0.95, so skipping the normalisation would
    // change every reader's result.
    const glm::quat turn(0.9f, 0.1f, -0.3f, 0.2f);  // not of unit length: normalised when taken
    const glm::vec3 at(1, 2, 3);
    SceneObject& eager = engine->CreateObject("Eager");
    // The last reader looks at Child(0), so the eager object needs a child posed like the one each
    // deferred object gets.
    engine->CreateObject("EagerChild", &eager.GetTransform()).GetTransform().SetLocalPosition({0, 1, 0});
    eager.GetTransform().SetPositionAndRotation(at, turn);
    using Read = std::function<std::vector<float>(const Transform&)>;
    // Plain float lists make the comparison exact, with no tolerance, and print well when it
    // fails.
    auto quat = [](const glm::quat& q) { return std::vector<float>{q.x, q.y, q.z, q.w}; };
    const std::vector<std::pair<const char*, Read>> readers = {
        {"LocalRotation", [&](const Transform& t) { return quat(t.LocalRotation()); }},
        {"Rotation", [&](const Transform& t) { return quat(t.Rotation()); }},
        {"LocalEulerAngles",
         [](const Transform& t) {
             const glm::vec3 e = t.LocalEulerAngles();
             return std::vector<float>{e.x, e.y, e.z};
         }},
        {"LocalToWorld",
         [](const Transform& t) {
             // glm stores the matrix as 16 floats in a row, column by column, so a pointer to the
             // first one covers it all.
             const glm::mat4& m = t.LocalToWorld();
             return std::vector<float>(&m[0][0], &m[0][0] + 16);
         }},
        {"a child's Rotation", [&](const Transform& t) { return quat(t.Child(0)->Rotation()); }},
    };
    // Each reader gets a fresh object, because the first read uses up the deferral and a second
    // reader would only see the stored result.
    for (const auto& [name, read] : readers) {
        SCOPED_TRACE(name);
        SceneObject& o = engine->CreateObject("Deferred");
        engine->CreateObject("Child", &o.GetTransform()).GetTransform().SetLocalPosition({0, 1, 0});
        // Must outlive the first read of the rotation, since until then the transform still
        // depends on it.
        HeldRotation held;
        held.q = turn;
        o.GetTransform().SetPositionAndDeferredRotation(at, held);
        EXPECT_EQ(held.reads, 0);
        EXPECT_EQ(o.GetTransform().Position(), at);
        EXPECT_EQ(read(o.GetTransform()), read(eager.GetTransform()));
        // Reads again on purpose: the result must be the same, while the count below stays at 1
        // because the value was stored the first time.
        EXPECT_EQ(read(o.GetTransform()), read(eager.GetTransform()));
        EXPECT_EQ(held.reads, 1);
        EXPECT_FALSE(o.GetTransform().RotationDeferredTo(held));
    }

    SceneObject& o = engine->CreateObject("Replaced");
    HeldRotation held;
    held.q = turn;
    o.GetTransform().SetPositionAndDeferredRotation(at, held);
    // A later write drops the waiting rotation without asking for it, so the count is still 0 at
    // the end.
    o.GetTransform().SetEulerAngles({0, 90, 0});
    // Now half a turn about x, so a late read of held would give a result clearly different from
    // the 90 degrees about y.
    held.q = glm::quat(0, 1, 0, 0);
    EXPECT_EQ(o.GetTransform().Rotation(), glm::normalize(Transform::EulerToQuat({0, 90, 0})));
    EXPECT_EQ(held.reads, 0);
    o.GetTransform().SetPositionAndDeferredRotation(at, held);
    o.GetTransform().SetPosition({4, 5, 6});  // a move keeps the rotation waiting
    EXPECT_TRUE(o.GetTransform().RotationDeferredTo(held));

    // Under a parent the local rotation depends on the parent's now: it is taken at once.
    SceneObject& child = engine->CreateObject("Child", &eager.GetTransform());
    child.GetTransform().SetPositionAndDeferredRotation(at, held);
    EXPECT_FALSE(child.GetTransform().RotationDeferredTo(held));
    EXPECT_EQ(held.reads, 1);
}

TEST_F(SceneTest, ReparentingKeepsWorldPoseAndRefusesCycles) {
    TestScene();
    SceneObject& a = engine->CreateObject("A");
    SceneObject& b = engine->CreateObject("B");
    a.GetTransform().SetLocalPosition({5, 0, 0});
    a.GetTransform().SetLocalScale({2, 2, 2});
    // Under A, at x = 5 with scale 2, the world point (1, 1, 1) becomes ((1 - 5) / 2, 1 / 2, 1 /
    // 2) = (-2, 0.5, 0.5) locally.
    b.GetTransform().SetLocalPosition({1, 1, 1});
    // Whoever compares versions to notice movement relies on this growing. Reparenting raises it
    // even though the world position stays the same.
    const auto before = b.GetTransform().WorldVersion();
    b.GetTransform().SetParent(&a.GetTransform());
    EXPECT_TRUE(glm::all(glm::epsilonEqual(b.GetTransform().Position(), glm::vec3(1, 1, 1), 1e-5f)));
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(b.GetTransform().LocalPosition(), glm::vec3(-2, 0.5f, 0.5f), 1e-5f)));
    EXPECT_GT(b.GetTransform().WorldVersion(), before);
    const auto v = b.GetTransform().WorldVersion();
    a.GetTransform().SetLocalPosition({6, 0, 0});
    EXPECT_GT(b.GetTransform().WorldVersion(), v);  // a parent move counts as a change

    LogCapture log;
    // B is already under A, so this would close a loop. It must log one error and leave A a root.
    a.GetTransform().SetParent(&b.GetTransform());
    EXPECT_EQ(log.Count(LogLevel::Error, "own descendant"), 1u);
    EXPECT_EQ(a.GetTransform().Parent(), nullptr);
}

class BuildOrderTest : public EngineTest {
  protected:
    void SetUp() override {
        // Has to be set before any scene loads, so that the recorders in it write to this journal.
        Recorder::defaultJournal = &journal;
        RegisterTypes<Recorder>();
        // The position in this list is the build index: entry is 0, level_a is 1 and level_b is 2.
        assets.WriteJson("build.json", {{"scenes", {"scenes/entry", "scenes/level_a", "scenes/level_b"}}});
        // Each scene gets one root whose recorder carries the scene's name, so a journal line such
        // as "entry:Destroyed" tells which scene it came from.
        for (const char* name : {"entry", "level_a", "level_b"}) {
            assets.WriteJson(std::string("scenes/") + name + ".scene.json",
                             {{"objects",
                               {{{"name", std::string("Root_") + name},
                                 {"components", {{{"type", "Recorder"}, {"label", name}}}}}}}});
        }
        // Reads build.json, so it must follow the writes above.
        ASSERT_TRUE(engine->LoadBuildOrder());
    }
    // The pointer is static and would otherwise carry over into the next test.
    void TearDown() override { Recorder::defaultJournal = nullptr; }
};

TEST_F(BuildOrderTest, LoadsByIndexAndPathAtTheStartOfTheNextFrame) {
    int loaded = 0;
    engine->SceneLoaded.Subscribe([&](Scene& s) { ++loaded; });
    // Only queues the load: the handle is not done and there is no active scene until the next
    // step.
    auto op = engine->LoadScene(0);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(engine->ActiveScene(), nullptr);
    Step(1);
    ASSERT_TRUE(op->isDone);
    EXPECT_EQ(engine->ActiveScene()->Name(), "entry");
    EXPECT_EQ(engine->ActiveScene()->BuildIndex(), 0);
    EXPECT_NE(engine->ActiveScene()->Find("Root_entry"), nullptr);

    // 30 frames at 60 a second make 0.5 s of level time, which the second load must set back to
    // zero.
    Step(30);
    EXPECT_NEAR(Time::SinceLevelLoad(), 30 / 60.0, 1e-9);
    // The short name is enough: it resolves to "scenes/level_b" from the build order, index 2.
    engine->LoadScene("level_b", true);
    Step(1);
    EXPECT_EQ(engine->ActiveScene()->Path(), "scenes/level_b");
    EXPECT_EQ(engine->ActiveScene()->BuildIndex(), 2);
    EXPECT_NEAR(Time::SinceLevelLoad(), 0.0, 1e-9);
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "entry:Destroyed"), 1);

    LogCapture log;
    // Both requests are refused in the call itself, as the errors are counted before the step. The
    // step then shows that nothing was queued and level_b stays active.
    engine->LoadScene(7);
    engine->LoadScene("scenes/nowhere");
    EXPECT_EQ(log.Count(LogLevel::Error, "build index 7"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "nowhere"), 1u);
    Step(1);
    EXPECT_EQ(engine->ActiveScene()->Name(), "level_b");
}

TEST_F(BuildOrderTest, ObjectsKeptAcrossLoadsSurviveAndStayQueryable) {
    engine->LoadScene(0);
    Step(1);
    SceneObject* root = engine->ActiveScene()->Find("Root_entry");
    SceneObject& child = engine->CreateObject("Child", &root->GetTransform());
    engine->KeepAcrossLoads(child);  // moves the whole root
    // A Ref turns false once its object is gone, which the raw root pointer could not show after
    // the load.
    Ref<SceneObject> kept(root), keptChild(child);
    engine->LoadScene(1);
    Step(1);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(keptChild);
    // Kept objects move to the persistent scene, which is why unloading the old one does not
    // destroy them.
    EXPECT_EQ(&kept->GetScene(), &engine->PersistentScene());
    EXPECT_EQ(engine->FindAll<Recorder>().size(), 2u);  // the kept one and level_a's
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "entry:Destroyed"), 0);
}

}  // namespace
}  // namespace mw::test
