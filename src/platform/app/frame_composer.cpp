#include "platform/app/frame_composer.h"

#include "platform/core/engine.h"
#include "platform/render/screen.h"
#include "platform/services/services.h"
#include "platform/ui/canvas_system.h"

namespace mw {

void FrameComposer::Input() { _engine.GetModule<CanvasSystem>().SetScreenSize(Screen::Width(), Screen::Height()); }

void FrameComposer::Compose() {
    // Clear keeps the capacity: no allocation once the list has grown to a frame's size.
    _list.commands.clear();
    const CanvasDrawList& canvas = _engine.GetModule<CanvasSystem>().DrawList();
    _list.commands.insert(_list.commands.end(), canvas.commands.begin(), canvas.commands.end());
    if (Services* services = _engine.FindModule<Services>())
        services->Draw(_list, glm::vec2(Screen::Width(), Screen::Height()));
}

}  // namespace mw
