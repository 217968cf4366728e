#pragma once
// LevelVariablesDebugPanel: tunes a running level. On its first frame it finds the scene's leveling
// manager, lists the fields of its variables asset that carry a DebugPanel tag, and builds one widget
// per field (int, float, bool, 2- and 3-vectors), grouped in one tab per category, in the order the
// type lists them. A widget writes its field at once, within the field's Min/Max tags. Drawn on the
// developer overlays (development builds only): a "Tuning" button opens and closes it. The
// automation driver lists and writes the same fields ("list_level_vars", "write_level_var").
// Main thread.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "framework/state/mono_singleton.h"
#include "framework/tools/debug_panel_fields.h"
#include "platform/core/asset_database.h"

namespace mw::BaseTemplate {

class LevelingVariablesBase;

struct DebugPanelCategoryContent {
    std::string name;
    std::vector<std::unique_ptr<DebugPanelField>> fields;
    bool shown = false;
    void AddField(std::unique_ptr<DebugPanelField> field) { fields.push_back(std::move(field)); }
    void Show(bool show) { shown = show; }
};

class LevelVariablesDebugPanel : public MonoSingleton<LevelVariablesDebugPanel> {
    MW_COMPONENT(LevelVariablesDebugPanel, MonoSingleton<LevelVariablesDebugPanel>)

  public:
    static void Describe(TypeBuilder<LevelVariablesDebugPanel>& t);

    static constexpr const char* kToggleText = "Tuning";

    using FieldFactory = std::function<std::unique_ptr<DebugPanelField>()>;
    // Adds the widget for value type T unless T already has one.
    template <class T>
    void RegisterPanelForFieldType(FieldFactory factory) {
        RegisterFactory(typeid(T).name(), std::move(factory));
    }

    bool IsOpened() const { return _opened; }
    void TogglePanel();
    // Shows the tab of that category (and hides the others); false when there is none.
    bool OpenCategory(std::string_view category);
    const std::string& OpenedCategory() const { return _openedCategory; }

    // Categories in the order they were met.
    const std::vector<std::unique_ptr<DebugPanelCategoryContent>>& Categories() const {
        return _categoryContents;
    }
    // The widget of a field by its label, or nullptr.
    DebugPanelField* FindField(std::string_view name) const;
    // Every float gauge steps by this much.
    void SetStep(float step);
    float StepValue() const { return _step; }

    void OnStart() override;
    void OnFrame() override;

  private:
    void RegisterFactory(std::string typeName, FieldFactory factory);
    void ClearCategories();
    void AddField(const FieldInfo& field, void* vars);
    void Draw();

    AssetRef<LevelingVariablesBase> _levelingVars;
    std::vector<std::pair<std::string, FieldFactory>> _fieldModelsByType;  // registration order
    std::vector<std::unique_ptr<DebugPanelCategoryContent>> _categoryContents;
    std::string _openedCategory;
    bool _opened = false;
    float _step = 0.1f;
};

}  // namespace mw::BaseTemplate
