// The level kit as level designers get it: every authored object, material and look asset under
// assets/ loads and runs in the real engine with the game's types, without a single error line, and
// the pieces keep the promises docs/levels.md makes (chained stops 2 units apart, spawners that build
// a full queue with a clear mouth, colliders standing across the board plane).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "game/game_registry.h"
#include "platform/app/application.h"
#include "platform/core/asset_database.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/material.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/spawners/marble_detector.h"
#include "puzzle/spawners/marble_spawner.h"
#include "puzzle/stops/marble_stop.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

namespace fs = std::filesystem;

void RegisterOnce() {
    static const bool done = [] {
        RegisterEngineTypesAndCommands();
        game::RegisterAll();
        return true;
    }();
    (void)done;
}

// Asset paths (relative to assets/, without the extension) of every file ending in `suffix` under
// `folder`, sorted so failures read in a stable order.
std::vector<std::string> AuthoredFiles(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> out;
    const fs::path root(MW_ASSET_ROOT);
    if (!fs::exists(root / folder)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
        const std::string rel = fs::relative(e.path(), root).generic_string();
        if (e.is_regular_file() && rel.size() > suffix.size() && rel.ends_with(suffix))
            out.push_back(rel.substr(0, rel.size() - suffix.size()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string Errors(const LogCapture& log) {
    std::string s;
    for (const LogLine& l : log.Lines())
        if (l.level == LogLevel::Error) s += "  " + l.text + "\n";
    return s;
}

// A level scene as designers start one: the shared frame, plus whatever the test adds.
class LevelKitTest : public ::testing::Test {
  protected:
    LevelKitTest() {
        RegisterOnce();
        engine = std::make_unique<Engine>(MW_ASSET_ROOT);
        engine->CreateScene("KitCheck");
    }

    SceneObject* Place(const std::string& path, glm::vec3 at = glm::vec3(0)) {
        PrefabRef prefab = engine->Assets().LoadPrefab(path);
        if (!prefab) return nullptr;
        return engine->Instantiate(*prefab, at, glm::quat(1, 0, 0, 0));
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i) engine->Tick(1.0 / 60.0);
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(LevelKitTest, EveryMaterialAndLookAssetLoadsWithoutErrors) {
    std::vector<std::string> assets = AuthoredFiles("materials", ".asset.json");
    ASSERT_FALSE(assets.empty());
    for (const std::string& path : AuthoredFiles("data/look", ".asset.json")) assets.push_back(path);
    for (const std::string& path : assets) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_NE(engine->Assets().LoadAsset(path), nullptr);
        EXPECT_EQ(Errors(log), "");
    }
    for (const std::string& path : AuthoredFiles("materials", ".asset.json")) {
        SCOPED_TRACE(path);
        EXPECT_NE(engine->Assets().Load<Material>(path), nullptr) << "not a Material";
    }
}

// Each piece is placed into its own level frame and played for a second: loading, reference
// resolution, creation, first frames, physics and the intro must all stay free of error lines.
TEST_F(LevelKitTest, EveryAuthoredObjectBuildsAndRunsWithoutErrors) {
    const std::vector<std::string> prefabs = AuthoredFiles("prefabs", ".prefab.json");
    ASSERT_GT(prefabs.size(), 20u);
    for (const std::string& path : prefabs) {
        SCOPED_TRACE(path);
        engine = std::make_unique<Engine>(MW_ASSET_ROOT);
        engine->CreateScene("KitCheck");
        LogCapture log;
        if (path != "prefabs/level_frame") {
            ASSERT_NE(Place("prefabs/level_frame"), nullptr);
        }
        EXPECT_NE(Place(path, {0, 2, 0}), nullptr);
        Step(60);
        EXPECT_EQ(Errors(log), "");
    }
}

TEST_F(LevelKitTest, ChainedStopsSitTwoUnitsApartAndFillFromTheFarEnd) {
    const std::vector<std::string> chains = [] {
        std::vector<std::string> out;
        for (const std::string& p : AuthoredFiles("prefabs", ".prefab.json"))
            if (p.find("stop_chain_") != std::string::npos) out.push_back(p);
        return out;
    }();
    ASSERT_FALSE(chains.empty());
    for (const std::string& path : chains) {
        SCOPED_TRACE(path);
        SceneObject* chain = Place(path);
        ASSERT_NE(chain, nullptr);
        std::vector<MarbleStop*> stops;
        for (Transform* child : chain->GetTransform().Children())
            if (auto* s = child->Owner().GetComponent<MarbleStop>()) stops.push_back(s);
        ASSERT_GE(stops.size(), 2u);
        int ends = 0;
        for (MarbleStop* s : stops) {
            if (s->Next().empty()) ++ends;
            for (const Ref<MarbleStop>& n : s->Next()) {
                ASSERT_TRUE(n);
                const float d = glm::distance(s->GetTransform().Position(), n->GetTransform().Position());
                EXPECT_NEAR(d, MarbleStop::kSnapDistance, 0.01f) << s->Owner().Name();
                // The far end is the lowest stop: marbles fall onto it first.
                EXPECT_GT(s->GetTransform().Position().y, n->GetTransform().Position().y);
            }
        }
        EXPECT_EQ(ends, 1) << "one far end per chain";
        engine->DestroyImmediate(*chain);
    }
}

// A spawner needs four anchors to build its queue, and its mouth zone must start empty: anything
// counted there (a queued marble, a wall) would keep it from ever firing.
TEST_F(LevelKitTest, SpawnersBuildAFullQueueBehindAClearMouth) {
    ASSERT_NE(Place("prefabs/level_frame"), nullptr);
    for (const char* path : {"prefabs/spawner_blue", "prefabs/spawner_yellow"}) {
        SCOPED_TRACE(path);
        SceneObject* s = Place(path, {0, 4, 0});
        ASSERT_NE(s, nullptr);
        Place("prefabs/tube_straight", {0, 1.5f, 0});
        Step(90);
        auto* spawner = s->GetComponent<MarbleSpawner>();
        ASSERT_NE(spawner, nullptr);
        EXPECT_GE(spawner->RemainingMarblesCount(), 4);
        auto* mouth = s->GetComponentInChildren<MarbleDetector>();
        ASSERT_NE(mouth, nullptr);
        EXPECT_EQ(mouth->GetMarbleCount(), 0);
        for (Marble* m : engine->FindAll<Marble>()) engine->DestroyImmediate(m->Owner());
        engine->DestroyImmediate(*s);
    }
}

// Marbles are held on z = 0: a solid collider of the kit that does not reach across that plane lets
// them pass behind or in front of it.
TEST_F(LevelKitTest, SolidCollidersStandAcrossTheBoardPlane) {
    for (const std::string& path : AuthoredFiles("prefabs", ".prefab.json")) {
        if (path.starts_with("prefabs/frame") || path == "prefabs/level_frame") continue;
        SCOPED_TRACE(path);
        SceneObject* piece = Place(path);
        ASSERT_NE(piece, nullptr);
        for (auto* box : piece->GetComponentsInChildren<BoxCollider>(true)) {
            if (box->IsTrigger()) continue;
            const Transform& t = box->GetTransform();
            const float halfDepth = box->Size().z * t.LossyScale().z / 2;
            const float z = t.Position().z + box->Center().z;
            EXPECT_GE(halfDepth - std::abs(z), 0.9f) << box->Owner().Name();
        }
        engine->DestroyImmediate(*piece);
    }
}

// Designers resize a wall in the scene by overriding its box (and the block and caps that show it).
// A floor shortened from 2 to 1.5 must end, rounded, at 1: a ball dropped just past that falls by,
// untouched, as one dropped on it rests.
TEST_F(LevelKitTest, AWallResizedByASceneOverrideEndsWhereItsBoxEnds) {
    TempDir dir;
    auto ball = [](const char* name, float x) {
        return nlohmann::json{
            {"name", name},
            {"position", {x, 1.5, 0}},
            {"components", {{{"type", "RigidBody"}}, {{"type", "SphereCollider"}, {"Radius", 0.15}}}}};
    };
    const nlohmann::json floor = {{"prefab", "prefabs/wall_short"},
                                  {"name", "Floor"},
                                  {"rotation", {0, 0, 90}},
                                  {"overrides",
                                   {{"", {{"BoxCollider", {{"Size", {0.5, 1.5, 2}}}}}},
                                    {"Block", {{"scale", {0.5, 1.5, 2}}}},
                                    {"Top", {{"position", {0, 0.75, 0}}}},
                                    {"Bottom", {{"position", {0, -0.75, 0}}}}}}};
    dir.WriteJson("wall.scene.json", {{"objects", {floor, ball("Past", 1.2f), ball("On", 0.4f)}}});
    const std::string scene = fs::relative(dir.Path() / "wall", fs::path(MW_ASSET_ROOT)).generic_string();
    LogCapture log;
    engine->LoadScene(scene);
    engine->GetModule<PhysicsWorld>().SetGravity({0, -10, 0});
    Step(60);
    EXPECT_EQ(Errors(log), "");
    const SceneObject* past = engine->FindObject("Past");
    const SceneObject* on = engine->FindObject("On");
    ASSERT_TRUE(past && on);
    EXPECT_LT(past->GetTransform().Position().y, -1.5f) << "caught by the wall's old end";
    EXPECT_NEAR(past->GetTransform().Position().x, 1.2f, 1e-4f) << "grazed the wall's end";
    EXPECT_NEAR(on->GetTransform().Position().y, 0.4f, 0.02f) << "resting on the box";
}

}  // namespace
}  // namespace mw::test
