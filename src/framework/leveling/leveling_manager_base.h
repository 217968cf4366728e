#pragma once
// The leveling manager: owns the player's current level (preference "LEVEL_ID", 0-based), seeds the
// engine's random generator with it, sets the frame rate and serves the leveling variables and
// per-level values from stepped tables and curves.
//
// ILevelingManager is how the game manager and the screens reach it; LevelingManagerBase<TManager,
// TLevelingVariables> is the template's implementation. Its designer fields are described in
// leveling_manager_base_fields.h, which the concrete manager's .cpp includes.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/leveling/leveling_content.h"
#include "framework/leveling/leveling_variables.h"
#include "framework/leveling/stored_level.h"
#include "framework/state/mono_singleton.h"
#include "platform/core/engine.h"
#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"
#include "platform/time/random.h"
#include "platform/tween/animation_curve.h"

namespace mw::BaseTemplate {

class ILevelingManager {
  public:
    virtual ~ILevelingManager() = default;

    // Reads the current level, seeds the random generator with it (when asked to) and requests
    // the variables' frame rate. Called by the game manager's set-up.
    virtual void Init() = 0;
    // The curve at the current level.
    virtual float GetCurveValue(const AnimationCurve& curve) = 0;
    // One step's value at the current level.
    virtual int GetStepValue(const LevelingInts& step) = 0;
    virtual float GetStepValue(const LevelingFloats& step) = 0;
    virtual std::string GetStepValue(const LevelingStrings& step) = 0;
    virtual glm::vec2 GetStepValue(const LevelingVector2s& step) = 0;
    virtual glm::vec3 GetStepValue(const LevelingVector3s& step) = 0;
    virtual Color GetStepValue(const LevelingColors& step) = 0;
    // The value of the step the current level falls in. Missing steps are logged and answered with
    // the first step, an empty array with the type's default.
    virtual int GetStepValue(const std::vector<LevelingInts>& steps) = 0;
    virtual float GetStepValue(const std::vector<LevelingFloats>& steps) = 0;
    virtual std::string GetStepValue(const std::vector<LevelingStrings>& steps) = 0;
    virtual glm::vec2 GetStepValue(const std::vector<LevelingVector2s>& steps) = 0;
    virtual glm::vec3 GetStepValue(const std::vector<LevelingVector3s>& steps) = 0;
    virtual Color GetStepValue(const std::vector<LevelingColors>& steps) = 0;
    // Stores the level under "LEVEL_ID" and flushes the store at once.
    virtual void SaveLevel(int level) = 0;
    virtual int GetLevel() = 0;
    // The variables' pipeline; nullptr when the manager has no variables or they have none.
    virtual AssetRef<LevelPipelineScriptable> GetLevelPipeline() = 0;
    // The variables asset under its base type (the debug panel lists its fields).
    virtual AssetRef<LevelingVariablesBase> GetLevelingVariables() = 0;
};

inline constexpr const char* c_LevelIdentifier = "LEVEL_ID";

template <class TManager, class TLevelingVariables>
class LevelingManagerBase : public MonoSingleton<TManager>, public ILevelingManager {
    static_assert(std::is_base_of_v<LevelingVariablesBase, TLevelingVariables>);

  public:
    using Super = MonoSingleton<TManager>;
    static void Describe(TypeBuilder<LevelingManagerBase>& t);

    void Init() override {
        m_Level = GetLevel();
        if (m_IsRandomSeededOnLevels) Random::InitState(m_Level);
        if (m_LevelingVariables) {
            Time::SetTargetFrameRate(m_LevelingVariables->TargetFrameRate);
        } else {
            Log::Error(std::string(TManager::kTypeName) +
                       " : no leveling variables; the frame rate is left as it is");
        }
    }

    float GetCurveValue(const AnimationCurve& curve) override {
        return curve.Evaluate(static_cast<float>(m_Level));
    }

    int GetStepValue(const LevelingInts& step) override { return StepValue(step); }
    float GetStepValue(const LevelingFloats& step) override { return StepValue(step); }
    std::string GetStepValue(const LevelingStrings& step) override { return StepValue(step); }
    glm::vec2 GetStepValue(const LevelingVector2s& step) override { return StepValue(step); }
    glm::vec3 GetStepValue(const LevelingVector3s& step) override { return StepValue(step); }
    Color GetStepValue(const LevelingColors& step) override { return StepValue(step); }
    int GetStepValue(const std::vector<LevelingInts>& steps) override { return StepsValue(steps); }
    float GetStepValue(const std::vector<LevelingFloats>& steps) override { return StepsValue(steps); }
    std::string GetStepValue(const std::vector<LevelingStrings>& steps) override { return StepsValue(steps); }
    glm::vec2 GetStepValue(const std::vector<LevelingVector2s>& steps) override { return StepsValue(steps); }
    glm::vec3 GetStepValue(const std::vector<LevelingVector3s>& steps) override { return StepsValue(steps); }
    Color GetStepValue(const std::vector<LevelingColors>& steps) override { return StepsValue(steps); }

    void SaveLevel(int level) override {
        level = SaneLevel(level, "the level to save");
        m_Level = level;
        PreferenceStore& prefs = this->GetEngine().Prefs();
        prefs.SetInt(c_LevelIdentifier, level);
        prefs.Flush();
    }

    int GetLevel() override {
        if (m_ForceLevel) return SaneLevel(m_ForcedLevelNumber, "the forced level");
        if (m_Level < 0) return StoredLevel(this->GetEngine().Prefs());
        return m_Level;
    }

    AssetRef<LevelPipelineScriptable> GetLevelPipeline() override {
        return m_LevelingVariables ? m_LevelingVariables->LevelPipeline : nullptr;
    }
    AssetRef<LevelingVariablesBase> GetLevelingVariables() override { return m_LevelingVariables; }

    // An element of `array` for the current level: one element answers itself; RANDOM picks with
    // the engine's generator; ORDERED counts from `levelsToSubtract` (the step's first level) and
    // loops or keeps the last value (below the step's first level that is the first value, no
    // fault). Failures are logged and answered with element 0 (or the type's default for an empty
    // array).
    template <class T>
    T FindArrayValue(const std::vector<T>& array, AccessMode accessMode, OrderingMode orderedMode,
                     int levelsToSubtract) {
        if (array.empty()) {
            Log::Error("The leveling variables array for level " + std::to_string(m_Level) +
                       " is null or empty.");
            return LevelingDefault<T>();
        }
        const int length = static_cast<int>(array.size());
        if (length == 1) return array[0];
        int index = -1;
        bool found = false;
        if (accessMode == AccessMode::RANDOM) {
            index = Random::Range(0, length);
            found = true;
        } else if (accessMode == AccessMode::ORDERED) {
            // 64 bits: a designer's step level may sit anywhere in the int range.
            const long long k = static_cast<long long>(m_Level) - levelsToSubtract;
            if (orderedMode == OrderingMode::KEEP_LAST_VALUE) {
                index = k < 0 ? 0 : static_cast<int>(std::min<long long>(k, length - 1));
                found = true;
            } else if (orderedMode == OrderingMode::LOOP) {
                index = k < 0 ? -1 : static_cast<int>(k % length);
                found = true;
            }
        }
        if (!found || index < 0) {
            Log::Error("The leveling value could not be found.");
            index = 0;
        }
        return array[static_cast<std::size_t>(index)];
    }

    const AssetRef<TLevelingVariables>& LevelingVars() const { return m_LevelingVariables; }
    void SetLevelingVars(AssetRef<TLevelingVariables> vars) { m_LevelingVariables = std::move(vars); }

    // Designer values.
    bool m_IsRandomSeededOnLevels = true;
    AssetRef<TLevelingVariables> m_LevelingVariables;
    // Developer switch: report m_ForcedLevelNumber as the level.
    bool m_ForceLevel = false;
    int m_ForcedLevelNumber = 0;

  protected:
    // The level in use; -1 until Init or SaveLevel.
    int m_Level = -1;

  private:
    template <class T>
    T StepValue(const LevelingContent<T>& step) {
        return FindArrayValue(step.ContentArray, step.AccessMode, step.OrderingMode, step.LowerStepLevel);
    }

    template <class T>
    T StepsValue(const std::vector<LevelingContent<T>>& steps) {
        if (steps.empty()) {
            Log::Error("The leveling content array is null or empty.");
            return LevelingDefault<T>();
        }
        const std::size_t n = steps.size();
        std::size_t chosen = n;
        for (std::size_t i = 0; i < n; ++i) {
            if (steps[i].LowerStepLevel <= m_Level && (i + 1 == n || steps[i + 1].LowerStepLevel > m_Level)) {
                chosen = i;
                break;
            }
        }
        if (chosen == n) {
            Log::Error("The leveling step for level " + std::to_string(m_Level) +
                       " could not be found. The scene has been loaded with values from the first step.");
            chosen = 0;
        }
        return StepValue(steps[chosen]);
    }
};

}  // namespace mw::BaseTemplate
