/*
 * Turns the stored level number into a list entry. The three pools share one path: each getter
 * hands its list to Pick, which asks CurrentIndex for a position and answers null for an empty
 * list, and the getter then supplies its own fallback.
 */
#include "puzzle/props/level_pools.h"

#include "framework/leveling/stored_level.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/material.h"

namespace mw {

namespace LevelPools {

int CurrentIndex(int count) {
    if (count <= 0) return -1;
    Engine* engine = Engine::Current();
    // Without a current engine the level counts as 0, so the first entry is chosen.
    const int level = engine ? BaseTemplate::StoredLevel(engine->Prefs()) : 0;
    const int i = level % count;
    // The C++ remainder keeps the sign of the level: level -1 with 4 entries gives -1, which
    // becomes 3, the last entry.
    return i < 0 ? i + count : i;
}

}  // namespace LevelPools

namespace {
// The result points into the caller's list, so it must be used before that list changes; the
// getters copy the entry at once.
template <class T>
const T* Pick(const std::vector<T>& list, const char* type, const std::string& path) {
    const int i = LevelPools::CurrentIndex(static_cast<int>(list.size()));
    if (i < 0) {
        Log::Warning(std::string(type) + " : " + (path.empty() ? "(made in code)" : path) + " is empty");
        return nullptr;
    }
    return &list[static_cast<std::size_t>(i)];
}
}  // namespace

void ColorPool::Describe(TypeBuilder<ColorPool>& t) {
    t.Field("Colors", &ColorPool::Colors);
}

Color ColorPool::GetCurrentColor() const {
    const Color* c = Pick(Colors, kTypeName, AssetPath());
    return c ? *c : Color{1, 1, 1, 1};
}

void MaterialPool::Describe(TypeBuilder<MaterialPool>& t) {
    t.Field("Materials", &MaterialPool::Materials);
}

AssetRef<Material> MaterialPool::GetCurrentMaterial() const {
    const AssetRef<Material>* m = Pick(Materials, kTypeName, AssetPath());
    return m ? *m : nullptr;
}

void PropPool::Describe(TypeBuilder<PropPool>& t) {
    t.Field("Props", &PropPool::Props);
}

PrefabRef PropPool::GetCurrentProp() const {
    const PrefabRef* p = Pick(Props, kTypeName, AssetPath());
    return p ? *p : nullptr;
}

}  // namespace mw
