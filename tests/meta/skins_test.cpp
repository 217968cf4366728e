/*
 * Checks that the marble, board, tubes and tray wear the look stored in the preferences. The
 * fixture constructor writes materials, skins, palettes and items as assets, and Start puts them
 * into a scene and loads it. Tests then change the selection, run a physics step and compare the
 * asset paths of the materials on the renderers. Start is a separate call so that a test can set
 * preferences before the scene loads; the accessors for the marble and the named objects need it
 * to have run.
 */
#include <gtest/gtest.h>

#include "meta/skins/marble_skin.h"
#include "meta/skins/settings_skin_setter.h"
#include "meta_fixture.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_types.h"
#include "platform/render/trail_renderer.h"
#include "puzzle/marbles/marble_color.h"
#include "puzzle/puzzle_pieces_registry.h"
#include "puzzle/spawners/button_board.h"

namespace mw::test {
namespace {

class SkinsTest : public MetaTest {
  protected:
    SkinsTest() {
        RegisterRenderTypes();
        RegisterPuzzlePieceTypes();
        // The materials carry nothing but their type, because the tests tell them apart by asset
        // path.
        for (const char* m : {"std_b", "std_y", "glass_b", "glass_y", "model_b", "cannon_b", "cannon_y"})
            WriteAsset(std::string("mat/") + m, {{"type", "Material"}});
        // Writes one skin asset with a single material per marble colour. The two prefab keys are
        // written only for a skin with a model, and both colours share the same prefab.
        auto skin = [&](const std::string& name, const std::string& b, const std::string& y, bool model,
                        bool noTrail) {
            nlohmann::json s = {{"type", "MarbleSkinScriptable"},
                                {"SkinName", name},
                                {"MaterialBlue", {{{"asset", "mat/" + b}}}},
                                {"MaterialYellow", {{{"asset", "mat/" + y}}}},
                                {"RemoveTrail", noTrail}};
            if (model) {
                s["PrefabToSpawnBlue"] = {{"asset", "prefabs/model"}};
                s["PrefabToSpawnYellow"] = {{"asset", "prefabs/model"}};
            }
            WriteAsset("skins/" + name, s);
        };
        skin("ball_default", "std_b", "std_y", false, false);
        // The only skin that removes the trail, so moving to and from it shows the trail going off
        // and coming back.
        skin("ball_glass", "glass_b", "glass_y", false, true);
        skin("ball_model", "model_b", "model_b", true, false);
        skin("ball_cannon", "cannon_b", "cannon_y", false, false);
        assets.WriteJson("prefabs/model.prefab.json",
                         {{"name", "model"}, {"components", {{{"type", "MeshRenderer"}, {"Mesh", "box"}}}}});
        // Each palette gets three materials of its own, so one path reveals both the palette and
        // the part: mat/p_b_edge is the edge material of p_b.
        for (const char* p : {"p_default", "p_b", "p_cannon"}) {
            for (const char* part : {"tube", "edge", "back"})
                WriteAsset(std::string("mat/") + p + "_" + part, {{"type", "Material"}});
            WriteAsset(std::string("pal/") + p,
                       {{"type", "AmbiantColorsPalette"},
                        {"Tube", {{"asset", std::string("mat/") + p + "_tube"}}},
                        {"Edge", {{"asset", std::string("mat/") + p + "_edge"}}},
                        {"Background", {{"asset", std::string("mat/") + p + "_back"}}}});
        }
        WriteAsset("resources/EColors/Blue", {{"type", "MarbleColor"}, {"Type", "Blue"}});
        WriteAsset("resources/EColors/Yellow", {{"type", "MarbleColor"}, {"Type", "Yellow"}});
        WriteItem("ball_default", "ball", 0, "Currency");
        WriteItem("p_default", "background", 0, "Currency");
        WriteItem("p_b", "background", 100, "Currency");
        // An item that can be selected but has no entry in the board's palette list, which makes
        // it the unknown key.
        WriteItem("p_missing", "background", 100, "Currency");
    }

    // The cannon skin is given only through _cannonSkin and is absent from Skins, so finding it on
    // the ball shows that it did not come from the selectable list. References are paths from the
    // scene root, such as Marble/Visual/Ball.
    nlohmann::json MarbleObject() {
        auto ref = [](const std::string& n) { return nlohmann::json{{"asset", "skins/" + n}}; };
        return {{"name", "Marble"},
                {"children",
                 {{{"name", "Visual"},
                   {"components",
                    {{{"type", "MarbleSkin"},
                      {"Skins", {ref("ball_default"), ref("ball_glass"), ref("ball_model")}},
                      {"StandardRenderer", {{"ref", "Marble/Visual/Ball"}, {"component", "MeshRenderer"}}},
                      {"Trail", {{"ref", "Marble/Trail"}, {"component", "TrailRenderer"}}},
                      {"_cannonSkin", ref("ball_cannon")}}}},
                   {"children",
                    {{{"name", "Ball"}, {"components", {{{"type", "MeshRenderer"}, {"Mesh", "sphere"}}}}}}}},
                  {{"name", "Trail"}, {"components", {{{"type", "TrailRenderer"}}}}}}}};
    }
    // As with the marble, the cannon palette stays out of the selectable list and is handed
    // separately to the setter and the tray. The tube has no skin component, only the
    // TubeSkinnable tag, and starts with two empty material slots: slot 0 takes the edge material
    // and slot 1 the tube material.
    nlohmann::json BoardObjects() {
        nlohmann::json palettes = nlohmann::json::array();
        for (const char* p : {"p_default", "p_b"})
            palettes.push_back({{"Key", p}, {"Palette", {{"asset", std::string("pal/") + p}}}});
        return nlohmann::json::array(
            {{{"name", "Board"},
              {"components",
               {{{"type", "MeshRenderer"}, {"Mesh", "box"}},
                {{"type", "SettingsSkinSetter"},
                 {"Palettes", palettes},
                 {"CannonSkin", {{"asset", "pal/p_cannon"}}}}}}},
             {{"name", "Tube"},
              {"tag", "TubeSkinnable"},
              {"components",
               {{{"type", "MeshRenderer"}, {"Mesh", "tube"}, {"Materials", {nullptr, nullptr}}}}}},
             {{"name", "Tray"},
              {"components",
               {{{"type", "MeshRenderer"}, {"Mesh", "box"}},
                {{"type", "ButtonBoard"},
                 {"_renderer", {{"ref", "Tray"}, {"component", "MeshRenderer"}}},
                 {"_cannonSkin", {{"asset", "pal/p_cannon"}}}}}}}});
    }
    void Start() {
        nlohmann::json objects = BoardObjects();
        objects.push_back(InventoryObject({"ball_default", "p_default", "p_b", "p_missing"}));
        objects.push_back(MarbleObject());
        WriteScene("scenes/level", objects);
        Load("scenes/level");
    }
    // Dereferences the search result unchecked, so a marble must be in the loaded scene.
    MarbleSkin& Skin() { return *engine->FindAny<MarbleSkin>(); }
    MeshRenderer& Named(const std::string& name) {
        return *engine->ActiveScene()->Find(name)->GetComponent<MeshRenderer>();
    }
    MeshRenderer& Ball() { return *Skin().StandardRenderer.Get(); }
    // An empty slot gives an empty string, so a missing material shows up as a failed comparison
    // and not as a null access.
    std::string MaterialPath(const MeshRenderer& r, std::size_t i = 0) {
        auto m = r.GetMaterial(i);
        return m ? m->AssetPath() : "";
    }
    // One step of 0.02 seconds, the time within which a changed selection must be visible.
    void PhysicsStep() { Step(1, 0.02); }
};

TEST_F(SkinsTest, TheMarbleFollowsTheSelectionWithinOneStepAndSwapsModels) {
    Start();
    MarbleSkin& skin = Skin();
    // The colour is set once and must survive skin changes: std_y turns into glass_y below without
    // another SetColor.
    skin.SetColor(MarbleColor::Load(MColors::Yellow));
    EXPECT_TRUE(skin.IsStandardSkin());
    PhysicsStep();
    EXPECT_EQ(MaterialPath(Ball()), "mat/std_y");

    prefs().SetString("ball_selected", "ball_glass");
    PhysicsStep();
    EXPECT_EQ(skin.CurrentSkinName(), "ball_glass");
    EXPECT_FALSE(skin.IsStandardSkin());
    EXPECT_EQ(MaterialPath(Ball()), "mat/glass_y");
    EXPECT_FALSE(skin.Trail.Get()->Enabled());

    prefs().SetString("ball_selected", "ball_model");
    PhysicsStep();
    ASSERT_NE(skin.SubMesh(), nullptr);
    // The skin's model stands in for the ball, so the ball's own renderer must be off or both
    // would be drawn.
    EXPECT_FALSE(Ball().Enabled());
    EXPECT_TRUE(skin.Trail.Get()->Enabled());

    // A name no skin carries changes nothing; a skin without a model brings the renderer back.
    prefs().SetString("ball_selected", "ball_unknown");
    PhysicsStep();
    EXPECT_EQ(skin.CurrentSkinName(), "ball_model");
    prefs().SetString("ball_selected", "ball_default");
    PhysicsStep();
    // A further frame runs before the model is checked as gone; the earlier changes are checked
    // straight after the physics step.
    Step();
    EXPECT_EQ(skin.SubMesh(), nullptr);
    EXPECT_TRUE(Ball().Enabled());
    EXPECT_TRUE(skin.IsStandardSkin());
}

TEST_F(SkinsTest, TheBoardTubesAndTrayFollowThePaletteAndKeepItForAnUnknownKey) {
    Start();
    PhysicsStep();
    EXPECT_EQ(MaterialPath(Named("Board")), "mat/p_default_back");
    Inventory().SelectItem(*Item("p_b"), false);
    PhysicsStep();
    EXPECT_EQ(MaterialPath(Named("Board")), "mat/p_b_back");
    EXPECT_EQ(MaterialPath(Named("Tube"), 0), "mat/p_b_edge");
    EXPECT_EQ(MaterialPath(Named("Tube"), 1), "mat/p_b_tube");
    EXPECT_EQ(MaterialPath(Named("Tray")), "mat/p_b_tube");

    // The capture has to exist before the step that logs the message.
    LogCapture log;
    Inventory().SelectItem(*Item("p_missing"), false);
    PhysicsStep();
    EXPECT_TRUE(log.Contains("No skin found for p_missing"));
    // The board keeps p_b, the last palette that was found, and does not fall back to p_default.
    // Selecting p_b first is what makes the two outcomes distinguishable.
    EXPECT_EQ(MaterialPath(Named("Board")), "mat/p_b_back");
    EXPECT_EQ(MaterialPath(Named("Tray")), "mat/p_b_tube");
}

TEST_F(SkinsTest, CannonModeWearsItsOwnLookWhateverIsSelected) {
    // Mode and selections are stored before Start, so they are already there when the scene loads.
    // Both selected names exist in the selectable lists, so the cannon look has to win over valid
    // choices.
    prefs().SetInt("cannon_mode", 1);
    prefs().SetString("ball_selected", "ball_glass");
    prefs().SetString("background_selected", "p_b");
    Start();
    Skin().SetColor(MarbleColor::Load(MColors::Blue));
    // Two steps run, so the cannon look must also outlast the step after the first.
    PhysicsStep();
    PhysicsStep();
    EXPECT_EQ(Skin().CurrentSkinName(), "ball_cannon");
    EXPECT_EQ(MaterialPath(Ball()), "mat/cannon_b");
    // The tubes and the tray keep the cannon palette; the background follows the selection.
    EXPECT_EQ(MaterialPath(Named("Tube")), "mat/p_cannon_edge");
    EXPECT_EQ(MaterialPath(Named("Tray")), "mat/p_cannon_tube");
    EXPECT_EQ(MaterialPath(Named("Board")), "mat/p_b_back");
}

}  // namespace
}  // namespace mw::test
