/*
 * Hands the canvas's component classes to the type registry in one call; the list is written out
 * by hand, so a new component needs both its include and its name added here.
 */
#include "platform/ui/ui_types.h"

#include <nlohmann/json.hpp>

#include "platform/core/type_registry_impl.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid_layout.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/vertical_layout.h"

namespace mw {

void RegisterUiTypes() {
    RegisterTypes<RectTransform, Canvas, UIGroup, Image, Label, Button, Toggle, ToggleGroup, TextField,
                  ScrollView, GridLayout, VerticalLayout>();
}

}  // namespace mw
