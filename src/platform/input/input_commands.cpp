// Automation commands that press, hold and type. Every command only queues events; they take effect in
// the Input phase of the next frame the driver runs.
#include "platform/input/input_commands.h"

#include <cmath>

#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"

namespace mw {
namespace {

using nlohmann::json;

// Throws before the caller queues anything, so a refused point leaves the input untouched. The
// check is on the floats: 1e39 is a finite number in JSON but lies beyond a float's range.
glm::vec2 PointArg(const json& r) {
    const float x = Arg<float>(r, "x");
    const float y = Arg<float>(r, "y");
    if (!std::isfinite(x) || !std::isfinite(y)) throw CommandError("\"x\" and \"y\" must be finite");
    return {x, y};
}

// An unknown name becomes a command error that quotes it, so InjectKey, which drops invalid keys
// silently, is not reached with one.
Key KeyArg(const json& r) {
    const auto name = Arg<std::string>(r, "key");
    auto key = KeyFromName(name);
    if (!key) throw CommandError("unknown key \"" + name + "\"");
    return *key;
}

json PointJson(glm::vec2 p) {
    return {{"x", p.x}, {"y", p.y}};
}

}  // namespace

// The handlers capture nothing and get their engine as an argument, so one registration in the
// global table serves whichever engine runs the command.
void RegisterInputCommands() {
    CommandTable& t = CommandTable::Global();
    t.Add("tap", "{x, y}: pointer down at a screen point next frame, up the frame after",
          [](Engine& e, const json& r) {
              const glm::vec2 p = PointArg(r);
              auto& in = e.GetModule<InputModule>();
              // Down and up are queued together; the module's limit of one pointer change a frame
              // is what spreads them over two frames.
              in.InjectPointer(PointerPhase::Down, p);
              in.InjectPointer(PointerPhase::Up, p);
              return json::object();
          });
    t.Add("hold", "{x, y, seconds}: pointer down now, released after that many unscaled seconds",
          [](Engine& e, const json& r) {
              const glm::vec2 p = PointArg(r);
              const float seconds = Arg<float>(r, "seconds");
              // A negative time is refused here, although InjectHold would take it as 0, so that
              // the caller learns of the mistake. NaN is not below 0, hence the separate finite
              // test.
              if (!std::isfinite(seconds) || seconds < 0) throw CommandError("\"seconds\" must be 0 or more");
              e.GetModule<InputModule>().InjectHold(p, seconds);
              return json::object();
          });
    t.Add("pointer_down", "{x, y}: pointer down at a screen point", [](Engine& e, const json& r) {
        // The pointer stays held until an up is applied; a second down before that only moves it.
        e.GetModule<InputModule>().InjectPointer(PointerPhase::Down, PointArg(r));
        return json::object();
    });
    t.Add("pointer_move", "{x, y}: moves the pointer", [](Engine& e, const json& r) {
        // While the pointer is up this changes just the stored position: no enter or exit is sent.
        e.GetModule<InputModule>().InjectPointer(PointerPhase::Move, PointArg(r));
        return json::object();
    });
    t.Add("pointer_up", "{x?, y?}: releases the pointer (where it is, or at the point given)",
          [](Engine& e, const json& r) {
              auto& in = e.GetModule<InputModule>();
              // One coordinate is enough to go through PointArg, so a new x is never paired with
              // the old y.
              const glm::vec2 p = r.contains("x") || r.contains("y") ? PointArg(r) : in.PointerPosition();
              in.InjectPointer(PointerPhase::Up, p);
              return json::object();
          });
    t.Add("press_ui", "{path}: taps the centre of a canvas element; refused when it cannot take the press",
          [](Engine& e, const json& r) {
              SceneObject& o = ObjectArg(e, r);
              auto& in = e.GetModule<InputModule>();
              IPointerRouter* router = in.PointerRouter();
              if (!router) throw CommandError("there is no canvas");
              std::string error;
              // The router checks the element now, while the tap is applied in the next Input
              // phase, by the usual routing at that point.
              auto p = router->PressPointOf(o, error);
              if (!p) throw CommandError(error);
              in.InjectPointer(PointerPhase::Down, *p);
              in.InjectPointer(PointerPhase::Up, *p);
              // Tells the caller where the tap was aimed.
              return PointJson(*p);
          });
    t.Add("press_collider", "{path}: sends pointer down, then up and up-as-button, to an object's components",
          [](Engine& e, const json& r) {
              SceneObject& o = ObjectArg(e, r);
              // SendToObject passes over an inactive object silently, so without this test the
              // command would report success and do nothing.
              if (!o.ActiveInHierarchy())
                  throw CommandError("\"" + Arg<std::string>(r, "path") + "\" is inactive");
              e.GetModule<InputModule>().PressObject(o);
              return json::object();
          });
    t.Add("key_down", "{key}: a key goes down (\"A\", \"Space\", \"Enter\", \"F1\" ...)",
          [](Engine& e, const json& r) {
              // The key stays held over the following frames until key_up; going down again while
              // held changes nothing.
              e.GetModule<InputModule>().InjectKey(KeyArg(r), true);
              return json::object();
          });
    t.Add("key_up", "{key}: a key goes up", [](Engine& e, const json& r) {
        e.GetModule<InputModule>().InjectKey(KeyArg(r), false);
        return json::object();
    });
    t.Add("type_text", "{text}: types UTF-8 text into the focused text field", [](Engine& e, const json& r) {
        // Goes into the frame's text as a whole, without raising any key state; an empty string
        // queues nothing.
        e.GetModule<InputModule>().InjectText(Arg<std::string>(r, "text"));
        return json::object();
    });
}

}  // namespace mw
