/*
 * Builds and draws an on-screen editor for the tagged fields of the running level's variables.
 * OnStart registers a widget factory per value type, finds the variables object through the
 * leveling manager and the type registry, and passes each tagged field to AddField, which files a
 * new widget under its category. After that OnFrame handles the toggle button and Draw shows the
 * tabs, the step controls and the widgets of the open category. The widgets work on the variables
 * object itself, so there is no separate apply step.
 */
#include "framework/tools/level_variables_debug_panel.h"

#include <algorithm>

#include "framework/leveling/leveling_manager_base.h"
#include "framework/leveling/leveling_variables.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/devgui/dev_gui.h"
#include "platform/render/screen.h"

namespace mw::BaseTemplate {

namespace {

// typeid names differ between compilers, so the comparison is made against typeid itself. The
// result is used in log text only; factory lookups keep the raw name.
std::string ReadableType(const std::string& typeName) {
    if (typeName == typeid(float).name()) return "float";
    if (typeName == typeid(int).name()) return "int";
    if (typeName == typeid(bool).name()) return "bool";
    if (typeName == typeid(glm::vec2).name()) return "vec2";
    if (typeName == typeid(glm::vec3).name()) return "vec3";
    return typeName;
}

}  // namespace

void LevelVariablesDebugPanel::Describe(TypeBuilder<LevelVariablesDebugPanel>&) {}

// The first factory registered for a type name wins; a later one for the same name is dropped.
void LevelVariablesDebugPanel::RegisterFactory(std::string typeName, FieldFactory factory) {
    const bool known = std::any_of(_fieldModelsByType.begin(), _fieldModelsByType.end(),
                                   [&](const auto& entry) { return entry.first == typeName; });
    if (!known) _fieldModelsByType.emplace_back(std::move(typeName), std::move(factory));
}

// This destroys the widgets, so pointers obtained earlier from FindField must not be used
// afterwards.
void LevelVariablesDebugPanel::ClearCategories() {
    _categoryContents.clear();
    _openedCategory.clear();
}

void LevelVariablesDebugPanel::OnStart() {
    // Starting from an empty list means that factories registered before OnStart are dropped. The
    // built-in ones must be in place before the field loop below, because AddField looks them up
    // at once.
    _fieldModelsByType.clear();
    RegisterPanelForFieldType<int>([] { return std::make_unique<DebugPanelFieldInt>(); });
    RegisterPanelForFieldType<float>([] { return std::make_unique<DebugPanelFieldFloat>(); });
    RegisterPanelForFieldType<bool>([] { return std::make_unique<DebugPanelFieldBool>(); });
    RegisterPanelForFieldType<glm::vec2>([] { return std::make_unique<DebugPanelFieldVector2>(); });
    RegisterPanelForFieldType<glm::vec3>([] { return std::make_unique<DebugPanelFieldVector3>(); });
    ClearCategories();

    Scene* scene = GetEngine().ActiveScene();
    ILevelingManager* manager = scene ? scene->FindFirst<ILevelingManager>() : nullptr;
    if (!manager) {
        Log::Warning("No leveling manager found, debug panel will not display anything");
        return;
    }
    _levelingVars = manager->GetLevelingVariables();
    const TypeInfo* info = _levelingVars ? TypeRegistry::Global().Find(_levelingVars->TypeName()) : nullptr;
    if (!info) {
        Log::Warning("Cannot find LevelingVars property on leveling manager");
        return;
    }
    // The field entries belong to the concrete type found by name, so the base pointer is
    // converted before the widgets receive it. They write through this pointer, so the object has
    // to outlive them.
    void* vars = info->fromBase(_levelingVars.get());
    for (const FieldInfo& field : info->fields) {
        if (!field.tags.debugPanel) continue;
        const DebugPanel& tag = *field.tags.debugPanel;
        Log::Info("Found field to debug: " + field.name + " (Type: " + ReadableType(field.typeName) +
                  ") - Category: " + tag.category + " - Display Name: " + tag.displayName);
        AddField(field, vars);
    }
    // The category met first becomes the open tab; with no tagged field there is nothing to open.
    if (!_categoryContents.empty()) OpenCategory(_categoryContents.front()->name);
}

void LevelVariablesDebugPanel::AddField(const FieldInfo& field, void* vars) {
    const std::string& category = field.tags.debugPanel->category;
    auto it = std::find_if(_categoryContents.begin(), _categoryContents.end(),
                           [&](const auto& c) { return c->name == category; });
    DebugPanelCategoryContent* content = nullptr;
    // The category is created before the type lookup below, so a category whose field types have
    // no factory still gets a tab, with no rows in it.
    if (it == _categoryContents.end()) {
        auto fresh = std::make_unique<DebugPanelCategoryContent>();
        fresh->name = category;
        content = fresh.get();
        _categoryContents.push_back(std::move(fresh));
    } else {
        content = it->get();
    }
    auto model = std::find_if(_fieldModelsByType.begin(), _fieldModelsByType.end(),
                              [&](const auto& entry) { return entry.first == field.typeName; });
    if (model == _fieldModelsByType.end()) {
        Log::Warning("Field type " + ReadableType(field.typeName) +
                     " is not handled by LevelVariablesDebugPanel");
        return;
    }
    std::unique_ptr<DebugPanelField> widget = model->second();
    widget->InitFromField(field, vars);
    // SetStep reaches just the widgets that exist when it is called, so a new one is given the
    // current step here.
    widget->SetStep(_step);
    content->AddField(std::move(widget));
}

void LevelVariablesDebugPanel::TogglePanel() {
    _opened = !_opened;
}

// An unknown name returns before anything changes, so the tab on show stays. Otherwise exactly the
// widgets of the matching category are marked as shown, and _openedCategory follows for the tab
// labels.
bool LevelVariablesDebugPanel::OpenCategory(std::string_view category) {
    const bool known = std::any_of(_categoryContents.begin(), _categoryContents.end(),
                                   [&](const auto& c) { return c->name == category; });
    if (!known) return false;
    for (auto& c : _categoryContents) c->Show(c->name == category);
    _openedCategory = std::string(category);
    return true;
}

DebugPanelField* LevelVariablesDebugPanel::FindField(std::string_view name) const {
    for (const auto& c : _categoryContents)
        for (const auto& f : c->fields)
            if (f->FieldName() == name) return f.get();
    return nullptr;
}

void LevelVariablesDebugPanel::SetStep(float step) {
    // Written as !(step > 0) so that NaN is refused along with zero and negatives. Repeated "step
    // /10" presses that underflow to 0, or "step x10" presses that reach infinity, leave the last
    // valid step in force.
    if (!(step > 0) || !std::isfinite(step)) return;
    _step = step;
    for (const auto& c : _categoryContents)
        for (const auto& f : c->fields) f->SetStep(step);
}

void LevelVariablesDebugPanel::OnFrame() {
    if (!DevGui::Enabled()) return;
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    const float font = std::max(14.0f, w / 40);
    // The toggle is handled before the _opened test, so a press opens or closes the panel in the
    // same frame.
    if (DevGui::Button(ScreenRect{w * 0.02f, h * 0.80f, w * 0.2f, font * 1.8f}, kToggleText, font))
        TogglePanel();
    if (_opened) Draw();
}

void LevelVariablesDebugPanel::Draw() {
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    const float font = std::max(14.0f, w / 40);
    const ScreenRect box{w * 0.02f, h * 0.12f, w * 0.96f, h * 0.66f};
    DevGui::Box(box, "Level variables", font);
    // Tabs across the top of the box.
    const float tabY = box.y + box.height - font * 3.6f;
    // The tabs share the box width equally: on a screen 1000 pixels wide the box is 960 and font
    // 25, so three categories get (960 - 25) / 3, about 312 pixels each. The minimum of 1 avoids a
    // division by zero when there are no categories.
    const float tabW =
        (box.width - font) / static_cast<float>(std::max<std::size_t>(1, _categoryContents.size()));
    std::string pressedTab;
    for (std::size_t i = 0; i < _categoryContents.size(); ++i) {
        const std::string& name = _categoryContents[i]->name;
        const std::string label = (name == _openedCategory ? "[" + name + "]" : name) + "##tab";
        if (DevGui::Button(ScreenRect{box.x + font * 0.5f + tabW * static_cast<float>(i), tabY,
                                      tabW - font * 0.3f, font * 1.8f},
                           label, font))
            pressedTab = name;
    }
    // The switch waits until the loop is done, so all tab labels of one frame are built from the
    // same open category.
    if (!pressedTab.empty()) OpenCategory(pressedTab);
    // The step every float gauge uses.
    const float stepY = box.y + font * 0.5f;
    DevGui::Label(ScreenRect{box.x + font * 0.5f, stepY, box.width * 0.4f, font * 1.6f},
                  "step " + FloatGauge::Format(_step), font);
    if (DevGui::Button(ScreenRect{box.x + box.width * 0.45f, stepY, box.width * 0.24f, font * 1.6f},
                       "step /10", font))
        SetStep(_step / 10);
    if (DevGui::Button(ScreenRect{box.x + box.width * 0.72f, stepY, box.width * 0.24f, font * 1.6f},
                       "step x10", font))
        SetStep(_step * 10);

    DebugPanelLayout layout;
    layout.left = box.x + font * 0.5f;
    layout.width = box.width - font;
    // Rows begin a little below the tab row; y grows upward, hence the subtraction.
    layout.top = tabY - font * 0.4f;
    layout.rowHeight = font * 1.5f;
    layout.fontSize = font;
    for (const auto& c : _categoryContents) {
        if (!c->shown) continue;
        for (const auto& f : c->fields) f->Draw(layout);
    }
}

}  // namespace mw::BaseTemplate
