#include "game/level_checker.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "framework/pipeline/level_pipeline.h"
#include "framework/state/global_state_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/services/event_recorder.h"
#include "platform/services/services.h"
#include "puzzle/rules/kv_game_manager.h"
#include "puzzle/spawners/emitter_button.h"

namespace mw::game {
namespace {

using BaseTemplate::GameState;
using BaseTemplate::GlobalStateManager;

constexpr double kFrame = 1.0 / 60.0;

int CountLosses(Services& services) {
    int n = 0;
    if (EventRecorder* r = services.FindRecorder("analytics"))
        for (const auto& e : r->Entries())
            if (e.value("event", "") == "progression" && e.value("status", "") == "fail") ++n;
    return n;
}

// A press of every button of the colour, as a finger makes it.
bool Press(Engine& engine, MColors color) {
    bool any = false;
    for (EmitterButton* b : engine.FindAll<EmitterButton>()) {
        if (b->Color() != color) continue;
        engine.GetModule<InputModule>().PressObject(b->Owner());
        any = true;
    }
    return any;
}

std::string Describe(const std::vector<SolutionPress>& presses) {
    std::string s;
    for (const SolutionPress& p : presses) {
        if (!s.empty()) s += ", ";
        std::ostringstream t;
        t.precision(2);
        t << std::fixed << p.Time;
        s += std::string(ToString(p.Color)) + "@" + t.str();
    }
    return s;
}

}  // namespace

std::vector<std::string> PipelineScenes(const std::string& assetsDir) {
    std::vector<std::string> scenes;
    auto add = [&](const std::string& path) {
        if (!path.empty() && std::find(scenes.begin(), scenes.end(), path) == scenes.end()) scenes.push_back(path);
    };
    const std::filesystem::path folder = std::filesystem::path(assetsDir) / "data" / "pipelines";
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().string().ends_with(".asset.json")) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    Engine engine(assetsDir);
    for (const auto& file : files) {
        std::string name = file.filename().string();
        name.resize(name.size() - std::string(".asset.json").size());
        auto pipeline = engine.Assets().Load<BaseTemplate::LevelPipelineScriptable>("data/pipelines/" + name);
        if (!pipeline) continue;
        for (const auto* list : {&pipeline->TutorialScenes, &pipeline->LoopingScenes, &pipeline->BonusScenes})
            for (const auto& ref : *list) add(ref.ScenePath());
    }
    return scenes;
}

LevelRun PlayLevel(const std::string& assetsDir, const std::string& scene, const std::vector<SolutionPress>* presses,
                   const PlayLimits& limits) {
    LevelRun run;
    run.scene = scene;
    Engine engine(assetsDir);
    engine.LoadBuildOrder();
    Services& services = engine.GetModule<Services>();
    services.Init({});
    engine.LoadScene(scene);
    engine.Tick(kFrame);
    if (!engine.ActiveScene() || engine.ActiveScene()->Path() != scene) {
        run.problem = "does not load";
        return run;
    }
    std::vector<SolutionPress> own;
    if (!presses) {
        if (auto* solution = engine.FindAny<LevelSolution>()) own = solution->Presses;
        presses = &own;
    }
    GlobalStateManager* state = GlobalStateManager::Instance();
    if (!state) {
        run.problem = "has no GlobalStateManager";
        return run;
    }
    if (!KVGameManager::Instance()) {
        run.problem = "has no KVGameManager";
        return run;
    }
    state->ChangeGameState(GameState::GAME);
    const double startUnscaled = engine.GetClocks().unscaledNow;
    const double startGame = engine.GetClocks().now;
    const double lastPress = presses->empty() ? 0 : presses->back().Time;
    std::size_t next = 0;
    KVGameManager* manager = nullptr;
    while (true) {
        const double t = engine.GetClocks().unscaledNow - startUnscaled;
        while (next < presses->size() && (*presses)[next].Time <= t + 1e-9) {
            if (!Press(engine, (*presses)[next].Color))
                run.problem = std::string("has no ") + ToString((*presses)[next].Color) + " button";
            ++next;
        }
        engine.Tick(kFrame);
        manager = KVGameManager::Instance();
        run.gameSeconds = engine.GetClocks().now - startGame;
        if (manager && manager->Succes()) break;
        if (run.gameSeconds >= limits.maxGameSeconds) break;
        if (limits.settleSeconds > 0 && next == presses->size() && t > lastPress + limits.settleSeconds) break;
    }
    run.won = manager && manager->Succes();
    run.score = manager ? manager->Score() : -1;
    run.moves = manager ? manager->MoveCount() : 0;
    run.losses = CountLosses(services);
    if (!run.problem.empty()) return run;
    if (!manager) run.problem = "has no KVGameManager";
    else if (!run.won) run.problem = "not won within " + std::to_string(static_cast<int>(limits.maxGameSeconds)) + " s";
    else if (run.score != 3) run.problem = "won with " + std::to_string(run.score) + " stars, not 3";
    else if (run.losses > 0) run.problem = "registered " + std::to_string(run.losses) + " loss(es)";
    return run;
}

int CheckLevels(const std::string& assetsDir, std::ostream& out, int searchDepth) {
    Log::SetConsoleEnabled(false);  // the levels' own lines would drown the report
    int passed = 0, failed = 0;
    const auto scenes = PipelineScenes(assetsDir);
    for (const std::string& scene : scenes) {
        const LevelRun run = PlayLevel(assetsDir, scene, nullptr);
        out << (run.Passed() ? "PASS " : "FAIL ") << scene << ": " << (run.won ? "won" : "not won") << ", "
            << run.score << " stars, " << run.moves << " moves, " << run.losses << " losses, " << run.gameSeconds
            << " s game time" << (run.Passed() ? "" : " - " + run.problem) << "\n";
        run.Passed() ? ++passed : ++failed;
        if (!run.Passed() || searchDepth <= 0) continue;
        // Cheaper wins: every colour sequence shorter than the designer's, a press a second.
        const int depth = std::min(searchDepth, run.moves - 1);
        for (int len = 1; len <= depth; ++len) {
            for (int bits = 0; bits < (1 << len); ++bits) {
                std::vector<SolutionPress> presses;
                for (int i = 0; i < len; ++i)
                    presses.push_back({(bits >> i) & 1 ? MColors::Yellow : MColors::Blue, 0.5f + 1.0f * i});
                const LevelRun cheap = PlayLevel(assetsDir, scene, &presses, {30, 10});
                if (cheap.won && cheap.moves < run.moves)
                    out << "CHEAPER " << scene << ": won in " << cheap.moves << " moves (designer: " << run.moves
                        << ") with " << Describe(presses) << "\n";
            }
        }
    }
    Log::SetConsoleEnabled(true);
    out << passed << " passed, " << failed << " failed\n";
    return failed == 0 && !scenes.empty() ? 0 : 1;
}

}  // namespace mw::game
