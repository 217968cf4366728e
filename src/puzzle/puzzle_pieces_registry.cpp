/*
 * Registers the puzzle piece types and three automation commands that let a driver press buttons
 * and inspect stops and marbles. Each command looks its objects up afresh, skips those already
 * being destroyed and answers with a JSON object. The two read commands only report state, while
 * press_color hands its presses to the input module, so their effect is not yet visible in its
 * reply.
 */
#include "puzzle/puzzle_pieces_registry.h"

#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry_impl.h"
#include "platform/input/input.h"
#include "platform/physics/rigid_body.h"
#include "puzzle/cannon/cannon_mode_button.h"
#include "puzzle/cannon/coin.h"
#include "puzzle/cannon/coin_position.h"
#include "puzzle/marbles/coin_marble.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/marbles/marble_color.h"
#include "puzzle/spawners/button_board.h"
#include "puzzle/spawners/emitter_button.h"
#include "puzzle/spawners/marble_detector.h"
#include "puzzle/spawners/marble_spawner.h"
#include "puzzle/stops/bumper.h"
#include "puzzle/stops/marble_stop.h"
#include "puzzle/stops/marble_stop_pusher.h"
#include "puzzle/stops/marble_switch.h"

namespace mw {

void RegisterPuzzlePieceTypes() {
    RegisterTypes<MarbleColor, Marble, CoinMarble, MarbleSpawner, MarbleDetector, ButtonBoard, EmitterButton,
                  MarbleStop, MarbleStopPusher, MarbleSwitch, Bumper, CoinPosition, Coin, CannonModeButton>();
}

namespace {

using nlohmann::json;

json Vec(const glm::vec3& v) {
    return json::array({v.x, v.y, v.z});
}

json MarbleRef(const Marble* m) {
    // Gives JSON null for an empty stop, so the "marble" key is present in each entry either way.
    if (!m) return nullptr;
    return {{"name", m->Owner().Name()}, {"color", ToString(m->ColorType())}};
}

// "press_color" {"color": "Blue"}: the press-and-release of every button of that colour, as a finger
// would make it (down in the next frame's input phase, up in the one after).
json PressColor(Engine& engine, const json& request) {
    const auto name = Arg<std::string>(request, "color");
    MColors color;
    // A name that does not parse ends the command here, before any button is pressed.
    if (!ParseMColors(name, color)) throw CommandError("unknown colour \"" + name + "\" (Blue or Yellow)");
    int pressed = 0;
    InputModule& input = engine.GetModule<InputModule>();
    for (EmitterButton* b : engine.FindAll<EmitterButton>()) {
        if (b->Color() != color || b->IsBeingDestroyed()) continue;
        input.PressObject(b->Owner());
        ++pressed;
    }
    // Finding no button is an error and not a count of 0, so a driver cannot take a press that did
    // nothing for a success.
    if (pressed == 0) throw CommandError("no " + name + " button in the scene");
    return {{"buttons", pressed}};
}

json ReadStops(Engine& engine, const json&) {
    // Created as an array on purpose: a default json value is null, and a scene without stops
    // would then answer null instead of an empty list.
    json stops = json::array();
    for (MarbleStop* s : engine.FindAll<MarbleStop>()) {
        if (s->IsBeingDestroyed()) continue;
        stops.push_back({{"path", ObjectPath(s->Owner())},
                         {"type", s->TypeName()},
                         {"color", ToString(s->Color())},
                         {"toValidate", s->ToValidate()},
                         {"done", s->IsDone()},
                         {"available", s->IsAvailable()},
                         {"marble", MarbleRef(s->HeldMarble())}});
    }
    return {{"stops", stops}};
}

// Names a marble's state by the first test that holds, so the order is part of the result: a
// marble that is both being destroyed and caught is "ending", and one that is both settled and
// caught is "settled". Moving a test changes what drivers read.
const char* MarbleState(const Marble& m) {
    if (m.OnDestruction()) return "ending";
    if (m.OnCleaning()) return "lost";
    if (m.OnStop()) return "settled";
    if (m.Stopped()) return "caught";
    if (m.Launched()) return m.StartLaunched() ? "preplaced" : "rolling";
    const RigidBody* rb = m.Rigidbody();
    // Reached only by a marble that has not been launched. A body frozen on all axes means it
    // still waits; a marble without a body falls through to "released".
    if (rb && rb->Constraints() == RigidbodyConstraints::FreezeAll) return "queued";
    return "released";
}

json ReadMarbles(Engine& engine, const json&) {
    json marbles = json::array();
    for (Marble* m : engine.FindAll<Marble>()) {
        if (m->IsBeingDestroyed()) continue;
        const RigidBody* rb = m->Rigidbody();
        const MarbleStop* stop = m->GetStop();
        // A marble without a rigid body reports speed 0 and kinematic false, and one that no stop
        // has caught reports a null stop, so the set of keys stays the same.
        marbles.push_back({{"path", ObjectPath(m->Owner())},
                           {"color", ToString(m->ColorType())},
                           {"state", MarbleState(*m)},
                           {"coin", m->IsCoinMarble()},
                           {"launched", m->Launched()},
                           {"position", Vec(m->GetTransform().Position())},
                           {"speed", rb ? glm::length(rb->Velocity()) : 0.0f},
                           {"kinematic", rb && rb->IsKinematic()},
                           {"stop", stop ? json(ObjectPath(stop->Owner())) : json(nullptr)}});
    }
    return {{"marbles", marbles}};
}

}  // namespace

void RegisterPuzzlePieceCommands() {
    // The table is global, so the commands are not tied to one engine; each handler receives the
    // engine to work on with its request.
    CommandTable& table = CommandTable::Global();
    table.Add("press_color", "press and release every colour button of {\"color\": \"Blue\"|\"Yellow\"}",
              PressColor);
    table.Add("read_stops", "every stop: path, colour, toValidate, done, available, the marble it holds",
              ReadStops);
    table.Add("read_marbles", "every marble: path, colour, state, position, speed, the stop that caught it",
              ReadMarbles);
}

}  // namespace mw
