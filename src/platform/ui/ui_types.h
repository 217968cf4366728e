#pragma once
namespace mw {
// Registers every component type of the canvas (RectTransform, Canvas, UIGroup, Image, Label, Button,
// Toggle, ToggleGroup, TextField, ScrollView, GridLayout) with the global type registry.
void RegisterUiTypes();
}  // namespace mw
