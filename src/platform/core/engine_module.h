#pragma once
// EngineModule: a subsystem that plugs into the frame (physics, scheduled calls, routines, tweens,
// animators, input, rendering). Modules are created on first use through Engine::GetModule<M>() and
// live as long as the engine. Hooks run in ascending Order(), then in creation order.
namespace mw {

class Component;
class SceneObject;
class Scene;
class Transform;

class EngineModule {
  public:
    virtual ~EngineModule() = default;
    virtual int Order() const { return 0; }

    // Each physics step, after the components' OnPhysicsStep: push transforms, step, dispatch events.
    virtual void PhysicsStep(float fixedDelta) {}
    // Once a frame, before OnFrame: pointer and keys.
    virtual void Input() {}
    // Once a frame, after OnFrame and before OnLateFrame: scheduled calls, routines, tweens, animators.
    virtual void AfterFrame() {}
    // Once a frame, after destruction and before Render, headless too; `unscaledNow` is the frame's
    // unscaled clock.
    virtual void FrameEnd(double unscaledNow) {}
    // Once a frame, after destruction, windowed or off-screen only.
    virtual void Render() {}

    // A component is about to be freed (after its OnDestroyed). Drop everything that belongs to it.
    virtual void ComponentDestroyed(Component& component) {}
    // An object became active or inactive in the hierarchy.
    virtual void ActiveChanged(SceneObject& object, bool active) {}
    // A transform was re-parented or moved among its siblings.
    virtual void HierarchyChanged(Transform& transform) {}
    // A scene load is about to unload the loaded scenes.
    virtual void BeforeSceneLoad() {}
    virtual void SceneLoaded(Scene& scene) {}
    virtual void Quit() {}
};

}  // namespace mw
