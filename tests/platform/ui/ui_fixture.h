#pragma once
// A canvas in a fresh engine, and small builders for elements.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_types.h"
#include "support/engine_fixture.h"

namespace mw::test {

class UiTest : public EngineTest {
  protected:
    UiTest() {
        RegisterUiTypes();
        TestScene();
        system = &engine->GetModule<CanvasSystem>();
        input = &engine->GetModule<InputModule>();
        canvasObject = &engine->CreateObject<RectTransform>("Canvas");
        canvas = &canvasObject->AddComponent<Canvas>();
    }

    RectTransform& Rect(SceneObject& o) { return static_cast<RectTransform&>(o.GetTransform()); }
    RectTransform& CanvasRect() { return Rect(*canvasObject); }

    // An element under `parent` (the canvas by default) placed by its anchors.
    SceneObject& Element(const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                         glm::vec2 anchoredPosition, glm::vec2 sizeDelta, Transform* parent = nullptr) {
        SceneObject& o = engine->CreateObject<RectTransform>(name, parent ? parent : &CanvasRect());
        RectTransform& r = Rect(o);
        r.SetAnchors(anchorMin, anchorMax);
        r.SetPivot(pivot);
        r.SetSizeDelta(sizeDelta);
        r.SetAnchoredPosition(anchoredPosition);
        return o;
    }
    // A centred box of `size` at `center` (canvas units from the canvas centre).
    SceneObject& Box(const std::string& name, glm::vec2 center, glm::vec2 size, Transform* parent = nullptr) {
        return Element(name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, center, size, parent);
    }
    Button& ButtonAt(const std::string& name, glm::vec2 center, glm::vec2 size, int* clicks,
                     Transform* parent = nullptr) {
        SceneObject& o = Box(name, center, size, parent);
        o.AddComponent<Image>();
        auto& b = o.AddComponent<Button>();
        b.OnClick.Subscribe([clicks] { ++*clicks; });
        return b;
    }
    // Screen point of a canvas-space point measured from the canvas centre.
    glm::vec2 Screen(glm::vec2 fromCenter) {
        return glm::vec2(system->ScreenSize()) * 0.5f + fromCenter * canvas->ScaleFactor();
    }
    // Frames as the window loop runs them: the draw reads the canvas, so each one ends laid out.
    void StepDrawn(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Step();
            system->DrawList();
        }
    }
    void Tap(glm::vec2 screen) {
        input->InjectPointer(PointerPhase::Down, screen);
        input->InjectPointer(PointerPhase::Up, screen);
        Step(2);
    }

    CanvasSystem* system;
    InputModule* input;
    SceneObject* canvasObject;
    Canvas* canvas;
};

}  // namespace mw::test
