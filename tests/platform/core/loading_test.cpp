// Authored data: scenes, authored objects, data assets, resources, and how bad data is reported.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/field_codec.h"
#include "platform/core/scene_loader.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

// Checks that JSON scenes, prefabs and data assets turn into live objects with the right field
// values, and that bad input costs one error line and not the whole load. The small component and
// asset types describe their fields by name. The fixture registers them, since JSON names types by
// string, and then hands documents to the loader or writes files into the asset folder for the
// engine to find. Tests read the resulting objects back, or compare the captured log with the
// expected message.
enum class Hue { Blue = 0, Yellow = 1 };

struct Step {
    int count = 0;
    float weight = 1;
    static void Describe(TypeBuilder<Step>& t) {
        t.Field("count", &Step::count);
        t.Field("weight", &Step::weight);
    }
};

class Palette : public DataAsset {
    MW_ASSET(Palette, DataAsset)
  public:
    static void Describe(TypeBuilder<Palette>& t) {
        t.Field("tint", &Palette::tint);
        t.Field("steps", &Palette::steps);
    }
    Color tint = Color::White();
    std::vector<Step> steps;
};

class Holder : public Component {
    MW_COMPONENT(Holder, Component)
  public:
    static void Describe(TypeBuilder<Holder>& t) {
        // Speed has to stay the first field described: the first test expects it at the front of
        // the type's field list. The same test reads back the category and the upper bound 20 set
        // here.
        t.Field("speed", &Holder::speed).Tag(DebugPanel{"Physic", "Speed"}).Range(0, 20);
        t.Field("hue", &Holder::hue);
        t.Field("offset", &Holder::offset);
        t.Field("target", &Holder::target);
        t.Field("peer", &Holder::peer);
        t.Field("palette", &Holder::palette);
        t.Field("spawn", &Holder::spawn);
        t.Field("names", &Holder::names);
        t.Field("lives", &Holder::lives);
    }
    // Copies what the fields hold at the moment the hook runs. Checking speed after loading could
    // not tell a value set before creation from one set afterwards.
    void OnCreate() override { speedAtCreate = speed, peerAtCreate = static_cast<bool>(peer); }

    float speed = 3;
    Hue hue = Hue::Blue;
    glm::vec3 offset{0};
    Ref<SceneObject> target;
    Ref<Holder> peer;
    AssetRef<Palette> palette;
    PrefabRef spawn;
    std::vector<std::string> names;
    int lives = 3;
    // Left out of Describe, so a scene cannot fill it in. It stays -1 if OnCreate never ran, a
    // value that the expected 7.5 cannot be confused with.
    float speedAtCreate = -1;
    bool peerAtCreate = false;
};
class FastHolder : public Holder {
    MW_COMPONENT(FastHolder, Holder)
  public:
    // Only the new field is described here; speed and the others come from Holder's own
    // description, ahead of boost.
    static void Describe(TypeBuilder<FastHolder>& t) { t.Field("boost", &FastHolder::boost); }
    float boost = 2;
};

}  // namespace
}  // namespace mw::test

// An explicit specialisation cannot be written inside mw::test, because the template belongs to
// mw. That is why the namespaces are closed here and opened again below.
template <>
struct mw::EnumNames<mw::test::Hue> {
    static constexpr bool defined = true;
    // Pairs with values by index, so both arrays need the same length and order: "Yellow" at index
    // 1 goes with 1, which is Hue::Yellow.
    static constexpr const char* names[] = {"Blue", "Yellow"};
    static constexpr long long values[] = {0, 1};
};

namespace mw::test {
namespace {

class LoadingTest : public EngineTest {
  protected:
    // Has to come before any load, because a "type" entry is looked up by its registered name.
    void SetUp() override { RegisterTypes<Holder, FastHolder, Palette, Recorder>(); }
    // Loads straight from memory. The file name is only a label for error messages, and
    // BadDataTest searches the log for it, so the two must match.
    Scene& Load(const nlohmann::json& doc) {
        Scene& s = engine->CreateScene("Loaded");
        SceneLoader::LoadInto(*engine, s, doc, "test.scene.json");
        return s;
    }
};

// Object A points at B and B/Inner, which come later in the document. Resolving each reference as
// it is read would therefore fail, and the loader has to build all the objects first.
TEST_F(LoadingTest, FieldsAndReferencesAreSetBeforeCreation) {
    assets.WriteJson("data/warm.asset.json", {{"type", "Palette"},
                                              {"tint", "#FF8000"},
                                              {"steps", {{{"count", 2}}, {{"count", 5}, {"weight", 0.5}}}}});
    assets.WriteJson("prefabs/ball.prefab.json", {{"name", "Ball"}});
    Scene& s = Load(
        {{"objects",
          {{{"name", "A"},
            {"position", {1, 2, 0}},
            {"components",
             {{{"type", "FastHolder"},
               {"speed", 7.5},
               {"boost", 4},
               {"hue", "Yellow"},
               {"target", {{"ref", "B/Inner"}}},
               {"peer", {{"ref", "B"}, {"component", "Holder"}}},
               {"palette", {{"asset", "data/warm"}}},
               {"spawn", {{"asset", "prefabs/ball"}}},
               {"names", {"x", "y"}}}}}},
           {{"name", "B"}, {"components", {{{"type", "Holder"}}}}, {"children", {{{"name", "Inner"}}}}}}}});
    auto* h = s.Find("A")->GetComponent<FastHolder>();
    ASSERT_NE(h, nullptr);
    EXPECT_FLOAT_EQ(h->speedAtCreate, 7.5f);
    EXPECT_TRUE(h->peerAtCreate);  // references resolve before OnCreate, even forward ones
    EXPECT_FLOAT_EQ(h->boost, 4);
    EXPECT_EQ(h->hue, Hue::Yellow);
    // A path joins object names with slashes from a root down, so "B/Inner" is the child Inner of
    // root B.
    EXPECT_EQ(h->target.Get(), s.Find("B/Inner"));
    EXPECT_EQ(h->peer.Get(), s.Find("B")->GetComponent<Holder>());
    ASSERT_TRUE(h->palette);
    // "#FF8000" has the green byte 0x80, which is 128, so the channel is 128 / 255, about 0.502.
    EXPECT_FLOAT_EQ(h->palette->tint.g, 128 / 255.0f);
    ASSERT_EQ(h->palette->steps.size(), 2u);
    EXPECT_FLOAT_EQ(h->palette->steps[1].weight, 0.5f);
    ASSERT_TRUE(h->spawn);
    EXPECT_EQ(h->names, (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(s.Find("A")->GetTransform().Position(), glm::vec3(1, 2, 0), 1e-6f)));

    // Tags are readable at run time; inherited fields come first.
    const TypeInfo* info = TypeRegistry::Global().Find("FastHolder");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->fields.front().name, "speed");
    EXPECT_EQ(info->fields.back().name, "boost");
    EXPECT_EQ(info->FindField("speed")->tags.debugPanel->category, "Physic");
    EXPECT_FLOAT_EQ(*info->FindField("speed")->tags.max, 20);
}

TEST_F(LoadingTest, DataAssetsAreLoadedOncePerPathSharedAndMutable) {
    assets.WriteJson("data/p.asset.json", {{"type", "Palette"}, {"tint", {0.1, 0.2, 0.3, 1}}});
    auto a = engine->Assets().Load<Palette>("data/p");
    auto b = engine->Assets().Load<Palette>("data/p");
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    // The file says 0.1. Reading 0.9 from the next Load shows that it hands out the same object
    // and does not parse the file again.
    a->tint.r = 0.9f;
    EXPECT_FLOAT_EQ(engine->Assets().Load<Palette>("data/p")->tint.r, 0.9f);
    EXPECT_EQ(a->AssetPath(), "data/p");
}

// One row of the table below: a single faulty component entry and a piece of the message it must
// cause.
struct BadCase {
    const char* what;
    nlohmann::json component;  // one component entry on object "A"
    const char* expectedLine;  // part of the single error line
};

class BadDataTest : public LoadingTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadDataTest, GivesOneLineNamingFileAndFieldAndKeepsTheDefault) {
    const BadCase& c = GetParam();
    LogCapture log;
    Scene& s = Load({{"objects", {{{"name", "A"}, {"components", {c.component}}}, {{"name", "B"}}}}});
    // Stops the test on a mismatch, because the messages below call Lines().front(), which needs
    // at least one captured line.
    ASSERT_EQ(log.Count(LogLevel::Error, ""), 1u) << c.what;
    EXPECT_TRUE(log.Contains("test.scene.json")) << log.Lines().front().text;
    EXPECT_TRUE(log.Contains(c.expectedLine)) << log.Lines().front().text;
    ASSERT_NE(s.Find("B"), nullptr);  // loading went on
    // The "unknown type" row creates no Holder, so there are no defaults to compare. In the other
    // rows the faulty field must still hold its initial value.
    if (auto* h = s.Find("A")->GetComponent<Holder>()) {
        EXPECT_FLOAT_EQ(h->speed, 3);
        EXPECT_EQ(h->hue, Hue::Blue);
        EXPECT_EQ(h->lives, 3);
    }
}

// In the number rows, 4294967297 is 2^32 + 1, which a cast to a 32-bit int would turn into a
// plausible 1, and 2.5 would quietly become 2. 1e300 is far above the largest float, about 3.4e38.
// All of these must be refused with the field left alone.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BadDataTest,
    ::testing::Values(
        BadCase{"wrong type", {{"type", "Holder"}, {"speed", "fast"}}, "A.Holder.speed: expected a number"},
        BadCase{"bad enum name", {{"type", "Holder"}, {"hue", "Green"}}, "A.Holder.hue: unknown value"},
        BadCase{"unknown type", {{"type", "Wobbler"}}, "unknown component type \"Wobbler\""},
        BadCase{
            "dangling ref", {{"type", "Holder"}, {"target", {{"ref", "Nope/Gone"}}}}, "dangling reference"},
        BadCase{"missing asset", {{"type", "Holder"}, {"palette", {{"asset", "data/none"}}}}, "palette"},
        BadCase{"unknown field", {{"type", "Holder"}, {"sped", 2}}, "A.Holder.sped: unknown field"},
        // Numbers that a plain cast would wrap, truncate or turn into undefined behaviour.
        BadCase{
            "int too big", {{"type", "Holder"}, {"lives", 1e18}}, "A.Holder.lives: expected a whole number"},
        BadCase{
            "int wraps", {{"type", "Holder"}, {"lives", 4294967297LL}}, "A.Holder.lives: expected a whole"},
        BadCase{"int far out", {{"type", "Holder"}, {"lives", 1.5e105}}, "A.Holder.lives: expected a whole"},
        BadCase{"int fraction", {{"type", "Holder"}, {"lives", 2.5}}, "A.Holder.lives: expected a whole"},
        BadCase{"float too big", {{"type", "Holder"}, {"speed", 1e300}}, "A.Holder.speed: expected a finite"},
        BadCase{"enum far out", {{"type", "Holder"}, {"hue", 1e30}}, "A.Holder.hue: expected an enum value"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "bad
        // enum name" becomes "bad_enum_name". The descriptions must also stay distinct, since test
        // names may not repeat.
        std::string n = info.param.what;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST_F(LoadingTest, BrokenSceneFileIsReportedAndLeavesTheSceneEmpty) {
    // The text breaks off after a key, so the parser fails at the end of the input.
    assets.Write("scenes/broken.scene.json", "{\"objects\": [ {\"name\": ");
    assets.WriteJson("build.json", {{"scenes", {"scenes/broken"}}});
    ASSERT_TRUE(engine->LoadBuildOrder());
    LogCapture log;
    engine->LoadScene(0);
    // LoadScene only queues the request; the file is read when the next frame starts, so the error
    // cannot be looked for before this step.
    Step(1);
    EXPECT_EQ(log.Count(LogLevel::Error, "scenes/broken.scene.json does not parse"), 1u);
    // A failed parse still leaves an active scene, only one without objects, so callers need not
    // handle a null scene here.
    ASSERT_NE(engine->ActiveScene(), nullptr);
    EXPECT_EQ(engine->ActiveScene()->ObjectCount(), 0u);
}

// Pair holds two copies of Stop. The overrides belong to Right alone: its speed goes from 3 to 9
// and its marker's label from "m" to "rm", while Left keeps what the prefab says.
TEST_F(LoadingTest, AuthoredObjectsNestWithOverridesAndCopiesStartBeforeTheirFirstFrame) {
    std::vector<std::string> journal;
    Recorder::defaultJournal = &journal;
    assets.Write("prefabs/stop.prefab.json", R"({
        "name": "Stop",
        "components": [{"type": "Holder", "target": {"ref": "Marker"}}],
        "children": [{"name": "Marker", "components": [{"type": "Recorder", "label": "m"}]}]
    })");
    assets.Write("prefabs/pair.prefab.json", R"({
        "name": "Pair",
        "children": [
            {"prefab": "prefabs/stop", "name": "Left", "position": [-1, 0, 0]},
            {"prefab": "prefabs/stop", "name": "Right",
             "overrides": {"": {"Holder": {"speed": 9}}, "Marker": {"Recorder": {"label": "rm"}}}}
        ]
    })");
    TestScene();
    auto prefab = engine->Assets().LoadPrefab("prefabs/pair");
    ASSERT_TRUE(prefab);
    // The quaternion takes w first, so (1, 0, 0, 0) means no rotation. Create and Enable run
    // inside this call, before any frame; Start waits for the next step.
    SceneObject* pair = engine->Instantiate(*prefab, glm::vec3(0, 5, 0), glm::quat(1, 0, 0, 0));
    Recorder::defaultJournal = nullptr;
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"m:Create", "m:Enable", "rm:Create", "rm:Enable"}));
    auto* left = pair->GetTransform().Find("Left");
    auto* right = pair->GetTransform().Find("Right");
    ASSERT_TRUE(left && right);
    EXPECT_FLOAT_EQ(left->Owner().GetComponent<Holder>()->speed, 3);
    EXPECT_FLOAT_EQ(right->Owner().GetComponent<Holder>()->speed, 9);
    // References inside an authored object resolve inside its own copy.
    EXPECT_EQ(right->Owner().GetComponent<Holder>()->target.Get(), &right->Find("Marker")->Owner());
    // Left's own offset (-1, 0, 0) is added to the spawn position (0, 5, 0).
    EXPECT_TRUE(glm::all(glm::epsilonEqual(left->Position(), glm::vec3(-1, 5, 0), 1e-6f)));
    Recorder::defaultJournal = &journal;
    journal.clear();
    Step(1);
    EXPECT_EQ(journal[0], "m:Start");
    // The pointer is static while the vector is local, so it has to be reset before the vector
    // goes away.
    Recorder::defaultJournal = nullptr;
}

TEST_F(LoadingTest, SaveRoundTripsFieldsAndInternalReferences) {
    Scene& s = Load({{"objects",
                      {{{"name", "A"},
                        {"components", {{{"type", "Holder"}, {"speed", 4}, {"target", {{"ref", "A/Kid"}}}}}},
                        {"children", {{{"name", "Kid"}}}}}}}});
    // References are written relative to the saved object: "A/Kid" in the scene comes out as
    // "Kid". The result then does not depend on the name or place of A.
    const nlohmann::json saved = SceneLoader::Save(*s.Find("A"));
    EXPECT_EQ(saved["components"][0]["speed"], 4.0);
    EXPECT_EQ(saved["components"][0]["target"]["ref"], "Kid");
}

TEST_F(LoadingTest, ResourcePathsCannotLeaveTheirFolder) {
    assets.WriteJson("resources/EColors/Blue.asset.json", {{"type", "Palette"}});
    // This file exists but lies outside the resources folder, so a failed load below comes from
    // the path check and not from a missing file.
    assets.WriteJson("secret.asset.json", {{"type", "Palette"}});
    // Links back to the asset root from inside resources. "escape/secret" has no ".." in it yet
    // leads to the file outside, so checking the text of the path is not enough.
    std::filesystem::create_directory_symlink(assets.Path(), assets.Path() / "resources" / "escape");
    EXPECT_TRUE(Resources::Load<Palette>("EColors/Blue"));
    // "EColors/../../secret" steps down once and up twice, which ends one level above resources. A
    // new log per path keeps the count at one for each.
    for (const char* bad : {"../secret", "EColors/../../secret", "/etc/passwd", "escape/secret", ""}) {
        LogCapture log;
        EXPECT_FALSE(Resources::Load<Palette>(bad)) << bad;
        EXPECT_EQ(log.Count(LogLevel::Error, "refused path"), 1u) << bad;
    }
}

}  // namespace
}  // namespace mw::test
