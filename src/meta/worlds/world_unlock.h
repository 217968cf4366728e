#pragma once
// WorldUnlock: the banner that announces a new world at the start of the first level after a block,
// then a white flash under which the world's background item is unlocked and selected. It also
// answers which world the current level leads to, for the gauges, the in-game screen and the
// puzzle's end-of-level choices.
//
// Stored keys: "unlocked_world_<i>" and "ready_to_unlock_<i>" (1 or 0), "last_unlocked_world"
// (-1 before the first). "worldsSetup" picks the mode: 0 off, 2 world split (a world must be earned
// by a video first), anything else automatic.
#include <functional>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "framework/items/worlds_details.h"
#include "framework/roles/meta_panel_roles.h"
#include "framework/state/mono_singleton.h"
#include "platform/core/ref.h"

namespace mw {

class Image;
class Label;
class RectTransform;
class SceneObject;
class UIGroup;

class WorldUnlock : public BaseTemplate::MonoSingleton<WorldUnlock>, public IWorldUnlock {
    MW_COMPONENT(WorldUnlock, BaseTemplate::MonoSingleton<WorldUnlock>)

  public:
    using OnWorldUnlocked = std::function<void()>;
    static void Describe(TypeBuilder<WorldUnlock>& t);

    int GetWorldToUnlock(int level) override;
    bool AreAllWorldUnlock() override;
    int LevelPerWorld() const override;
    bool Init(int worldIndex, OnWorldUnlocked callback) override;

    void Hide();
    void SetFlash();
    void SetWorldSkin();

    const std::shared_ptr<WorldsDetails>& GetWorldsDetails() const { return _worldsDetails; }
    void SetWorldsDetails(std::shared_ptr<WorldsDetails> details) { _worldsDetails = std::move(details); }
    int WorldCount() const;
    // The world at `index`, or nullptr outside the list.
    const WorldDetail* World(int index) const override;
    // True while a banner runs.
    bool Running() const { return static_cast<bool>(_onWorldUnlocked) || _running; }

    static std::string UnlockedKey(int index) { return "unlocked_world_" + std::to_string(index); }
    static std::string ReadyKey(int index) { return "ready_to_unlock_" + std::to_string(index); }

    void OnCreate() override;

  private:
    int CurrentLevel() const;
    void ApplyBackground(const WorldDetail& world);
    bool OnRetry() const;

    Ref<SceneObject> _tweenedObject;
    Ref<RectTransform> _tweenedBanner;
    Ref<Image> _flashImage;
    std::shared_ptr<WorldsDetails> _worldsDetails;
    float _duration = 1.5f;
    float _flashInDuration = 0.1f;
    float _flashOutDuration = 0.3f;
    Ref<Image> _worldImage;
    Ref<Label> _worldName;
    OnWorldUnlocked _onWorldUnlocked;
    Ref<UIGroup> _canvasGroup;
    glm::vec3 _startScaleTweened{1};
    bool _running = false;
};

}  // namespace mw
