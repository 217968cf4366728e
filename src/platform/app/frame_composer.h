#pragma once
// FrameComposer: joins what the canvas and the simulated service screens draw into the one list the
// renderer shows, and keeps the canvas at the screen's size. Part of the app: it is the only place that
// knows both the canvas and the services.
#include "platform/core/engine_module.h"
#include "platform/ui/canvas_draw_list.h"

namespace mw {

class Engine;

class FrameComposer : public EngineModule {
public:
    explicit FrameComposer(Engine& engine);
    // Before the canvas (input phase) and before the renderer (render phase).
    int Order() const override { return -100; }

    void Input() override;
    void Render() override { Compose(); }

    // Rebuilds the list from the canvas's current frame and the service screens on top of it.
    void Compose();
    const CanvasDrawList& List() const { return _list; }

private:
    Engine& _engine;
    CanvasDrawList _list;
};

}  // namespace mw
