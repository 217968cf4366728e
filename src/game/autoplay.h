#pragma once
// AutoPlayer: plays the level sequence by itself, as a demo (--autoplay), windowed or headless: it
// starts each level from the main menu, presses the level's designer solution, and continues from the
// end screens to the next level.
#include <cstddef>

#include "platform/core/engine_module.h"

namespace mw {
class Engine;
}

namespace mw::game {

class AutoPlayer : public EngineModule {
public:
    explicit AutoPlayer(Engine& engine) : _engine(engine) {}
    void AfterFrame() override;
    void SceneLoaded(Scene& scene) override;

private:
    Engine& _engine;
    double _stateSince = 0;  // unscaled clock when the current game state was first seen
    int _state = -1;
    std::size_t _nextPress = 0;
};

}  // namespace mw::game
