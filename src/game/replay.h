#pragma once
// Replays: a level's presses with their times, saved from play (--record FILE) and played again
// headless (--replay FILE). Play is a function of the presses, so a replay ends as the play did,
// frame for frame. A file holds the scene, the random seed (0: the level's own) and the presses in
// the shape of a level's solution:
//   {"scene": "scenes/level_04", "seed": 0, "Presses": [{"Color": "Blue", "Time": 1.0}, ...]}
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/core/engine_module.h"
#include "puzzle/levels/level_solution.h"

namespace mw {
class Engine;
}

namespace mw::game {

struct Replay {
    std::string scene;
    std::int32_t seed = 0;
    std::vector<SolutionPress> presses;  // in time order
};

// False with `error` set when the file is missing or not a replay; a press with an unknown colour or
// a negative time is an error too, since skipping it would replay something else.
bool ReadReplay(const std::filesystem::path& file, Replay& out, std::string& error);
bool WriteReplay(const std::filesystem::path& file, const Replay& replay);

// Plays the replay headless and prints how it ended; 0 when it ends in a three-star win.
int RunReplay(const std::string& assetsDir, const std::filesystem::path& file, std::ostream& out,
              int traceFrames = 0);

// Records the player's presses in the level being played and keeps `file` up to date with them.
class ReplayRecorder : public EngineModule {
  public:
    explicit ReplayRecorder(Engine& engine) : _engine(engine) {}
    void SetFile(std::filesystem::path file) { _file = std::move(file); }
    void AfterFrame() override;
    void SceneLoaded(Scene& scene) override;

  private:
    Engine& _engine;
    std::filesystem::path _file;
    Replay _replay;
    bool _inPlay = false;
    double _start = 0;       // unscaled clock when play started
    double _frameStart = 0;  // unscaled clock when the frame just run started
    std::vector<int> _seen;  // presses counted per button at the last frame
};

}  // namespace mw::game
