#pragma once
// Scaffolding shared by the time, tween and animation tests: a real engine with one scene, objects
// made on demand, and a bare component that owns calls, routines and tweened values.
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "support/engine_fixture.h"

namespace mw::test {

class Host : public Component {
    MW_COMPONENT(Host, Component)

  public:
    float value = 0;
    std::vector<std::string> calls;
};

class TimingTest : public EngineTest {
  protected:
    TimingTest() { TestScene(); }

    SceneObject& Make(std::string name = "Object", Transform* parent = nullptr) {
        return engine->CreateObject(std::move(name), parent);
    }
    Host& MakeHost(std::string name = "Host") { return Make(std::move(name)).AddComponent<Host>(); }
    void SetTimeScale(float scale) { engine->GetClocks().timeScale = scale; }
    const Clocks& GetClocks() const { return engine->GetClocks(); }
};

}  // namespace mw::test
