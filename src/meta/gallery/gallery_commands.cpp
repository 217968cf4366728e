/*
 * Registers JSON commands that let a driver read and operate the gallery panel without a player.
 * Each handler finds the panel through RequireGallery, acts on it through its public methods or
 * through injected pointer input, and ends by answering the state built by GalleryJson, so a
 * caller sees the result of its action in the same reply. An unusable request throws CommandError
 * before anything is clicked or injected. The handlers keep no state between commands.
 */
#include "meta/gallery/gallery_commands.h"

#include <nlohmann/json.hpp>

#include "meta/gallery/gallery.h"
#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

namespace mw {

namespace {

using nlohmann::json;

// Turns a missing panel into a CommandError, so the handlers can use the reference without a null
// check.
Gallery& RequireGallery(Engine& engine) {
    Gallery* gallery = engine.FindAny<Gallery>();
    if (!gallery) throw CommandError("no Gallery in the scene");
    return *gallery;
}

// An unset reference reads as not shown instead of failing, so a gallery without arrows can still
// be described.
bool ShownObject(const Ref<SceneObject>& o) {
    const SceneObject* p = o.Get();
    return p && p->ActiveInHierarchy();
}

json GalleryJson(const Gallery& gallery) {
    json cells = json::array();
    int i = 0;
    for (const Ref<GalleryLevel>& c : gallery.Cells()) {
        const GalleryLevel* cell = c.Get();
        if (!cell) continue;
        const GalleryLevel::State s = cell->Read();
        // A negative star count means that no stars are displayed and is sent as null, which keeps
        // it apart from a real zero: -1 gives null, 0 gives 0.
        cells.push_back({{"index", i++},
                         {"reachable", s.reachable},
                         {"completed", s.completed},
                         {"bonus", s.bonus},
                         {"lock", s.locked},
                         {"picture", s.picture},
                         {"rv", s.rv},
                         {"stars", s.stars < 0 ? json() : json(s.stars)}});
    }
    // Without a title label the field is null, which differs from a label whose text is empty.
    const Label* title = gallery._galleryTitle.Get();
    return {{"open", gallery.IsOpen()},
            {"world", gallery.CurrentWorld()},
            {"worlds", gallery.WorldCount()},
            {"levelsPerWorld", gallery.LevelsPerWorld()},
            {"switching", gallery.Switching()},
            {"title", title ? json(title->Text()) : json()},
            {"arrows",
             {{"left", ShownObject(gallery._galleryWorldArrowLeft)},
              {"right", ShownObject(gallery._galleryWorldArrowRight)}}},
            {"cells", cells}};
}

}  // namespace

void RegisterGalleryCommands() {
    CommandTable& table = CommandTable::Global();
    table.Add(
        "read_gallery",
        "the gallery: open, world shown, worlds, title, arrows, cells [{index, reachable, completed, bonus, "
        "lock, picture, rv, stars}]",
        [](Engine& engine, const json&) -> json { return GalleryJson(RequireGallery(engine)); });
    table.Add("open_gallery", "opens the gallery (the main menu's LEVELS button)",
              [](Engine& engine, const json&) -> json {
                  Gallery& gallery = RequireGallery(engine);
                  gallery.Open();
                  return GalleryJson(gallery);
              });
    table.Add("close_gallery", "closes the gallery (its close control)",
              [](Engine& engine, const json&) -> json {
                  Gallery& gallery = RequireGallery(engine);
                  gallery.Close();
                  return GalleryJson(gallery);
              });
    table.Add("press_gallery_cell",
              "{index}: taps a cell as the player would; `pressed` is false for a cell that takes no tap "
              "(not reached)",
              [](Engine& engine, const json& request) -> json {
                  Gallery& gallery = RequireGallery(engine);
                  if (!gallery.IsOpen()) throw CommandError("the gallery is not open");
                  // A missing index becomes -1 and fails the check below like any other unknown
                  // cell. The sign must be tested before the cast to size_t, where -1 would become
                  // a huge value.
                  const int i = request.value("index", -1);
                  const auto& cells = gallery.Cells();
                  if (i < 0 || i >= static_cast<int>(cells.size()) || !cells[static_cast<std::size_t>(i)])
                      throw CommandError("no gallery cell " + std::to_string(i));
                  // The Button is looked up on the object that carries the GalleryLevel. `pressed`
                  // tells only that one was found; what the click led to is read from the rest of
                  // the answer, built after it.
                  Button* button = cells[static_cast<std::size_t>(i)]->Owner().GetComponent<Button>();
                  if (button) button->Click();
                  json answer = GalleryJson(gallery);
                  answer["pressed"] = button != nullptr;
                  return answer;
              });
    table.Add("swipe_gallery",
              "{direction: \"left\"/\"right\", fraction?: 0.4}: drags across the screen over three frames "
              "(left shows "
              "the next world) and answers the gallery",
              [](Engine& engine, const json& request) -> json {
                  Gallery& gallery = RequireGallery(engine);
                  const std::string direction = request.value("direction", std::string("left"));
                  if (direction != "left" && direction != "right")
                      throw CommandError("direction is \"left\" or \"right\"");
                  const float fraction = request.value("fraction", 0.4f);
                  const float w = static_cast<float>(Screen::Width());
                  const float h = static_cast<float>(Screen::Height());
                  // The drag is centred on the screen. With a width of 1000, "left" and 0.4,
                  // from.x is 500 + 200 = 700 and to.x is 700 - 400 = 300; "right" runs from 300
                  // to 700.
                  const float sign = direction == "left" ? -1.0f : 1.0f;
                  const glm::vec2 from{w * 0.5f - sign * w * fraction * 0.5f, h * 0.5f};
                  const glm::vec2 to{from.x + sign * w * fraction, from.y};
                  auto& input = engine.GetModule<InputModule>();
                  const double dt = 1.0 / 60.0;
                  // Each phase gets its own tick, so press, move and release fall in separate
                  // frames. The three ticks add up to 0.05 s, so with the default switch duration
                  // of 0.35 s the answer can still report `switching` as true.
                  input.InjectPointer(PointerPhase::Down, from);
                  engine.Tick(dt);
                  input.InjectPointer(PointerPhase::Move, to);
                  engine.Tick(dt);
                  input.InjectPointer(PointerPhase::Up, to);
                  engine.Tick(dt);
                  return GalleryJson(gallery);
              });
}

}  // namespace mw
