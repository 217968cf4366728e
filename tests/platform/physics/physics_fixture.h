/*
 * Gives physics tests a scene, object builders and a shared record of contacts. A test builds its
 * objects, attaches logs with Watch, advances time with Frames and then checks the record with
 * Count. All logs made by Watch write to the one journal in the fixture, so entries from different
 * objects stay in the order their hooks ran. A log hears only contacts reported after it was
 * attached, so Watch belongs before the frames of interest.
 */
#pragma once
// A headless engine stepping physics once per 1/60 s frame, builders for the shapes the board is made
// of, and a component that journals the contact hooks it receives.
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "support/engine_fixture.h"

namespace mw::test {

// Journals "<label>:<Hook>:<other object>" for each physics hook.
class ContactLog : public Component {
    MW_COMPONENT(ContactLog, Component)

  public:
    // Borrowed from the fixture and set by Watch; while it is null, hooks write no text, but
    // `collisions` still fills.
    std::vector<std::string>* journal = nullptr;
    std::string label = "log";
    // Copies kept for checks after the hook has returned; the pointers inside them still refer to
    // live scene objects, so read them before destroying those objects.
    std::vector<Collision> collisions;

    void OnTriggerEnter(Collider& other) override { Note("Enter", other); }
    void OnTriggerStay(Collider& other) override { Note("Stay", other); }
    void OnTriggerExit(Collider& other) override { Note("Exit", other); }
    void OnCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        Note("Hit", *c.collider);
    }

  private:
    // A log labelled "floor" hit by object "M" writes "floor:Hit:M".
    void Note(const char* hook, Collider& other) {
        if (journal) journal->push_back(label + ":" + hook + ":" + other.Owner().Name());
    }
};

class PhysicsTest : public EngineTest {
  protected:
    static constexpr float kDt = 1.0f / 60.0f;

    PhysicsTest() {
        engine->GetClocks().fixedDelta = kDt;
        TestScene();
    }

    PhysicsWorld& World() { return engine->GetModule<PhysicsWorld>(); }
    // One frame, exactly one physics step.
    void Frames(int n) { Step(n, kDt); }

    SceneObject& Marble(const std::string& name, const glm::vec3& pos, float radius = 0.25f) {
        SceneObject& o = engine->CreateObject(name);
        o.GetTransform().SetPosition(pos);
        o.AddComponent<RigidBody>();
        o.AddComponent<SphereCollider>().SetRadius(radius);
        return o;
    }
    // Adds no RigidBody, so the box is static unless the test adds one.
    SceneObject& Box(const std::string& name, const glm::vec3& pos, const glm::vec3& size,
                     const glm::vec3& eulerDegrees = glm::vec3(0), bool trigger = false) {
        SceneObject& o = engine->CreateObject(name);
        o.GetTransform().SetPosition(pos);
        o.GetTransform().SetEulerAngles(eulerDegrees);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(trigger);
        return o;
    }
    SceneObject& Zone(const std::string& name, const glm::vec3& pos, const glm::vec3& size) {
        return Box(name, pos, size, glm::vec3(0), true);
    }
    ContactLog& Watch(SceneObject& o, const std::string& label) {
        auto& l = o.AddComponent<ContactLog>();
        l.journal = &journal;
        l.label = label;
        return l;
    }
    // Requires a RigidBody on the object, as Marble provides; the pointer is not checked.
    static RigidBody& Body(SceneObject& o) { return *o.GetComponent<RigidBody>(); }
    // Compares whole entries, so "a:Hit:B" does not count "a:Hit:B2".
    std::size_t Count(const std::string& entry) const {
        std::size_t n = 0;
        for (auto& j : journal) n += j == entry;
        return n;
    }

    // Grows over the whole test and is not cleared between Frames calls, so counts are totals so
    // far.
    std::vector<std::string> journal;
};

}  // namespace mw::test
