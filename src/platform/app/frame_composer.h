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
    // Input phase: before the canvas lays out. After-frame phase: after the canvas and the services
    // have built their frame, so a capture at any point between frames shows the whole screen.
    int Order() const override { return 10000; }

    void Input() override;
    void AfterFrame() override { Compose(); }

    // Rebuilds the list from the canvas's current frame and the service screens on top of it.
    void Compose();
    const CanvasDrawList& List() const { return _list; }

private:
    Engine& _engine;
    CanvasDrawList _list;
};

}  // namespace mw
