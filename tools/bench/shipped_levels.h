#pragma once
// The shipped game as the level benchmarks see it: its assets, its types registered once, and the
// pipeline level with the most objects (the one whose frames cost the most).
#include <cstddef>
#include <string>

#include "game/game_registry.h"
#include "game/level_checker.h"
#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/services.h"

namespace bench {

inline const std::string& Assets() {
    static const std::string root = MW_ASSET_ROOT;
    return root;
}

inline void RegisterOnce() {
    static const bool done = [] {
        mw::Log::SetConsoleEnabled(false);
        mw::RegisterEngineTypesAndCommands();
        mw::game::RegisterAll();
        return true;
    }();
    (void)done;
}

inline const std::string& BusiestLevel() {
    static const std::string busiest = [] {
        RegisterOnce();
        std::string best;
        std::size_t most = 0;
        for (const std::string& scene : mw::game::PipelineScenes(Assets())) {
            mw::Engine engine(Assets());
            engine.GetModule<mw::Services>().Init({});
            engine.LoadScene(scene);
            engine.Tick(1.0 / 60);
            std::size_t count = 0;
            if (mw::Scene* s = engine.ActiveScene()) count = s->ObjectCount();
            if (count > most) most = count, best = scene;
        }
        return best;
    }();
    return busiest;
}

}  // namespace bench
