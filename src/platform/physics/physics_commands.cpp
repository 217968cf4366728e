/*
 * Registers three named commands in the global command table, so that a JSON request can inspect a
 * rigid body and read or change the world's gravity. Each handler looks up what it needs through
 * the engine it is passed and keeps no state between calls. Bad input or a missing target leaves a
 * handler as a CommandError whose message names the field or path at fault.
 */
#include "platform/physics/physics_commands.h"

#include <cmath>
#include <string>

#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/core/json_number.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace mw {

namespace {

nlohmann::json Vec(const glm::vec3& v) {
    // Same [x, y, z] form that ReadVec accepts, so the value from read_gravity can be sent back
    // through set_gravity.
    return nlohmann::json::array({v.x, v.y, v.z});
}

glm::vec3 ReadVec(const nlohmann::json& request, const char* name) {
    if (!request.contains(name)) throw CommandError(std::string("missing \"") + name + "\"");
    const nlohmann::json& j = request.at(name);
    if (!j.is_array() || j.size() != 3) throw CommandError(std::string("\"") + name + "\" must be [x, y, z]");
    glm::vec3 v;
    for (int i = 0; i < 3; ++i) {
        if (!j[i].is_number()) throw CommandError(std::string("\"") + name + "\" must hold three numbers");
        // A JSON number may still not fit a float, so the conversion is checked apart from the
        // type.
        const std::optional<float> f = CheckedNumber<float>(j[i]);
        if (!f) throw CommandError(std::string("\"") + name + "\" must be finite floats");
        v[i] = *f;
    }
    return v;
}

}  // namespace

void RegisterPhysicsCommands() {
    CommandTable& table = CommandTable::Global();
    table.Add("read_body",
              "{\"path\": \"Object/Path\"} -> position, velocity, angularVelocity, sleeping of its RigidBody",
              [](Engine& engine, const nlohmann::json& request) -> nlohmann::json {
                  const auto path = Arg<std::string>(request, "path");
                  SceneObject* o = engine.FindObject(path);
                  if (!o) throw CommandError("no object at \"" + path + "\"");
                  RigidBody* rb = o->GetComponent<RigidBody>();
                  if (!rb) throw CommandError("\"" + path + "\" has no RigidBody");
                  // The JSON library builds an object from braces only while every entry is a pair
                  // starting with a string; otherwise it builds an array.
                  return {{"position", Vec(rb->GetTransform().Position())},
                          {"velocity", Vec(rb->Velocity())},
                          {"angularVelocity", Vec(rb->AngularVelocity())},
                          {"sleeping", rb->IsSleeping()}};
              });
    table.Add("set_gravity", "{\"value\": [x, y, z]} -> sets the world gravity (m/s²)",
              [](Engine& engine, const nlohmann::json& request) -> nlohmann::json {
                  // ReadVec throws before SetGravity is entered, so a malformed request leaves
                  // gravity as it was.
                  engine.GetModule<PhysicsWorld>().SetGravity(ReadVec(request, "value"));
                  return nlohmann::json::object();
              });
    table.Add("read_gravity", "-> {\"value\": [x, y, z]}, the world gravity (m/s²)",
              [](Engine& engine, const nlohmann::json&) -> nlohmann::json {
                  return {{"value", Vec(engine.GetModule<PhysicsWorld>().Gravity())}};
              });
}

}  // namespace mw
