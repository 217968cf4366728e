/*
 * Plays levels in fixed time steps and judges whether each is won as its solution promises. A
 * level can be played alone, with its presses sent from here, or as part of the whole pipeline in
 * one engine, where the demo player presses and this code watches. Both ways fill the same run
 * record, and a shared judgement then gives it a problem text or leaves it empty. The full check
 * probes the levels in other processes first, then plays the road in order and compares moves and
 * stars with the runs played alone, which shows up anything one level carries over into the next.
 */
#include "game/level_checker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "framework/items/worlds_details.h"
#include "framework/leveling/leveling_manager_base.h"
#include "framework/pipeline/level_pipeline.h"
#include "framework/state/global_state_manager.h"
#include "game/autoplay.h"
#include "game/level_probe.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/event_recorder.h"
#include "platform/services/services.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/props/auto_rotate.h"
#include "puzzle/props/ping_pong_translate.h"
#include "puzzle/props/reset_rigidbody_center.h"
#include "puzzle/rules/kv_game_manager.h"
#include "puzzle/spawners/emitter_button.h"

namespace mw::game {
namespace {

using BaseTemplate::GameState;
using BaseTemplate::GlobalStateManager;

// Each tick is given this step rather than measured time, so the frame a press falls on does not
// depend on how fast the machine runs.
constexpr double kFrame = 1.0 / 60.0;

// The recorder keeps entries from earlier levels in the same engine, so this is a running total.
// Callers take it before and after play and use the difference. Without an "analytics" recorder
// the count is 0.
int CountLosses(Services& services) {
    int n = 0;
    if (EventRecorder* r = services.FindRecorder("analytics"))
        for (const auto& e : r->Entries())
            if (e.value("event", "") == "progression" && e.value("status", "") == "fail") ++n;
    return n;
}

// A press of every button of the colour, as a finger makes it.
bool Press(Engine& engine, MColors color) {
    // True means that a button of the colour exists in the scene, not that its press released a
    // marble.
    bool any = false;
    // Visited, not listed: the frame benchmark counts what a press allocates.
    engine.ForEachOf<EmitterButton>([&](EmitterButton& b) {
        if (b.Color() != color) return;
        engine.GetModule<InputModule>().PressObject(b.Owner());
        any = true;
    });
    return any;
}

// The marbles in play (not those waiting in a hopper), for a designer reading a run.
void TraceMarbles(Engine& engine, double t, std::ostream& out) {
    out << "t " << t << ":";
    for (Marble* m : engine.FindAll<Marble>()) {
        const RigidBody* rb = m->Rigidbody();
        // A marble waiting in a hopper is recognised by its fully frozen body. One without a body
        // is still printed.
        if (m->IsBeingDestroyed() || (rb && rb->Constraints() == RigidbodyConstraints::FreezeAll)) continue;
        const glm::vec3 p = m->GetTransform().Position();
        // The first match wins: a marble being cleaned up reads "lost" even if it also counts as
        // stopped, and "caught" is left for one that is stopped but not on a stop. A marble in
        // motion gets an empty state, so its name is printed without a slash.
        const char* state = m->OnCleaning() ? "lost" : m->OnStop() ? "settled" : m->Stopped() ? "caught" : "";
        // Multiplying by ten around the rounding keeps one decimal: 3.14 becomes 31.4, then 31,
        // then 3.1.
        out << " " << m->Owner().Name() << (*state ? "/" : "") << state << " (" << std::round(p.x * 10) / 10
            << ", " << std::round(p.y * 10) / 10 << ")";
    }
    // The props a marble moves, or that move a marble: where a lock gate stands and a mover is.
    for (ResetRigidbodyCenter* g : engine.FindAll<ResetRigidbodyCenter>())
        out << " " << g->Owner().Name() << (g->Locked() ? "/locked " : " ")
            << std::round(g->GetTransform().LocalEulerAngles().z) << " deg";
    for (AutoRotate* r : engine.FindAll<AutoRotate>())
        out << " " << r->Owner().Name() << " " << std::round(r->GetTransform().LocalEulerAngles().z)
            << " deg";
    for (PingPongTranslate* m : engine.FindAll<PingPongTranslate>()) {
        const glm::vec3 p = m->GetTransform().Position();
        out << " " << m->Owner().Name() << " (" << std::round(p.x * 10) / 10 << ", "
            << std::round(p.y * 10) / 10 << ")";
    }
    out << "\n";
}

// FNV-1a over every marble's pose and state, in creation order.
std::uint64_t Fingerprint(Engine& engine) {
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&](const void* data, std::size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= bytes[i];
            h *= 1099511628211ull;
        }
    };
    // The raw bytes of the floats are hashed, with no tolerance: a difference in the last bit of
    // one coordinate gives another value. Equal fingerprints therefore speak for runs that ended
    // identically, not just similarly. With no marbles the result is the starting constant.
    engine.ForEachOf<Marble>([&](Marble& m) {
        const glm::vec3 p = m.GetTransform().Position();
        const glm::quat q = m.GetTransform().Rotation();
        // Copying the numbers into a plain float array keeps padding bytes, whose content is not
        // defined, out of the hash.
        const float values[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        mix(values, sizeof values);
        const bool stopped = m.Stopped();
        mix(&stopped, sizeof stopped);
    });
    return h;
}

// Expects a record that Fill has completed and whose losses are set. A problem noted earlier is
// kept, and otherwise the first failing test names it: a level won with 2 stars and one loss
// reports the stars. Coins count for cannon levels alone, where collecting one is enough.
void Judge(LevelRun& run, const PlayLimits& limits) {
    if (!run.problem.empty()) return;
    if (!run.won)
        run.problem = "not won within " + std::to_string(static_cast<int>(limits.maxGameSeconds)) + " s";
    else if (run.score != 3)
        run.problem = "won with " + std::to_string(run.score) + " stars, not 3";
    else if (run.losses > 0)
        run.problem = "registered " + std::to_string(run.losses) + " loss(es)";
    else if (run.cannon && run.coinsCollected == 0)
        run.problem = "collected none of its " + std::to_string(run.coinsLaidOut) + " coin(s)";
}

// Reads the manager and the marbles as they stand now, so it must run before another tick moves
// them. Without a manager the score is -1, which cannot be confused with a win of zero stars.
// Losses, frames and game time are left to the caller.
void Fill(LevelRun& run, Engine& engine, const KVGameManager* manager) {
    run.won = manager && manager->Succes();
    run.score = manager ? manager->Score() : -1;
    run.moves = manager ? manager->MoveCount() : 0;
    run.coinsLaidOut = manager ? manager->CoinsLaidOut() : 0;
    run.coinsCollected = manager ? manager->CoinsCollected() : 0;
    run.fingerprint = Fingerprint(engine);
}

}  // namespace

// The text has no line break at its end, so callers can put a prefix before it and end the line
// themselves, as the in-order check does.
std::string RunLine(const LevelRun& run) {
    std::ostringstream s;
    s << (run.Passed() ? "PASS " : "FAIL ") << run.scene << ": " << (run.won ? "won" : "not won") << ", "
      << run.score << " stars, " << run.moves << " moves, " << run.losses << " losses, " << run.gameSeconds
      << " s game time"
      << (run.cannon
              ? ", " + std::to_string(run.coinsCollected) + "/" + std::to_string(run.coinsLaidOut) + " coins"
              : std::string())
      << (run.Passed() ? "" : " - " + run.problem);
    return s.str();
}

// Gathers the scenes of all pipelines in the folder, tutorial, looping and bonus, in the order
// they are first met. A scene shared by two pipelines is listed once, so it is checked once.
std::vector<std::string> PipelineScenes(const std::string& assetsDir) {
    std::vector<std::string> scenes;
    auto add = [&](const std::string& path) {
        if (!path.empty() && std::find(scenes.begin(), scenes.end(), path) == scenes.end())
            scenes.push_back(path);
    };
    const std::filesystem::path folder = std::filesystem::path(assetsDir) / "data" / "pipelines";
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, and the result is an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().string().ends_with(".asset.json")) files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the list of levels, and so the report, come
    // out in the same order everywhere.
    std::sort(files.begin(), files.end());
    Engine engine(assetsDir);
    for (const auto& file : files) {
        std::string name = file.filename().string();
        // Assets are loaded by path without the ending, so "pipeline_variant_0.asset.json" is
        // asked for as "data/pipelines/pipeline_variant_0".
        name.resize(name.size() - std::string(".asset.json").size());
        auto pipeline = engine.Assets().Load<BaseTemplate::LevelPipelineScriptable>("data/pipelines/" + name);
        if (!pipeline) continue;
        for (const auto* list : {&pipeline->TutorialScenes, &pipeline->LoopingScenes, &pipeline->BonusScenes})
            for (const auto& ref : *list) add(ref.ScenePath());
    }
    return scenes;
}

// Takes the cannon levels from the folder's files rather than from a pipeline, so a new scene file
// there is picked up without being listed anywhere. Subfolders are not searched.
std::vector<std::string> CannonScenes(const std::string& assetsDir) {
    std::vector<std::string> scenes;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(assetsDir) / "scenes" / "cannon", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".scene.json"))
            scenes.push_back("scenes/cannon/" +
                             name.substr(0, name.size() - std::string(".scene.json").size()));
    }
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

std::vector<RoadWorld> RoadWorlds(const std::string& assetsDir) {
    std::vector<RoadWorld> worlds;
    Engine engine(assetsDir);
    auto pipeline =
        engine.Assets().Load<BaseTemplate::LevelPipelineScriptable>("data/pipelines/pipeline_variant_0");
    if (!pipeline) return worlds;
    // The game's own count; without the asset every level sits in one open-ended world of ten.
    auto details = engine.Assets().Load<WorldsDetails>("data/worlds/worlds");
    // The lower bound of 1 keeps the division below from dividing by zero.
    const std::size_t perWorld = details ? static_cast<std::size_t>(std::max(1, details->LevelPerWorld)) : 10;
    const std::size_t named = details ? details->Worlds.size() : 0;
    std::vector<std::string> road;
    for (const auto& ref : pipeline->TutorialScenes) road.push_back(ref.ScenePath());
    for (const auto& ref : pipeline->LoopingScenes) road.push_back(ref.ScenePath());
    for (std::size_t i = 0; i < road.size(); ++i) {
        // With 10 levels per world and 3 named worlds, index 25 gives w = 2, which is world 3.
        // Index 30 gives w = 3, past the names, and opens the group after the last world, with
        // number 3 again and first level 31. If no names are known, `after` stays false and the
        // worlds simply count on.
        const std::size_t w = i / perWorld;
        const bool after = named > 0 && w >= named;
        // The group after the last world repeats that world's number, so the number alone cannot
        // show where it begins; its flag is compared as well. Once open, it takes all the levels
        // that remain.
        if (worlds.empty() || (!after && static_cast<std::size_t>(worlds.back().world) != w + 1) ||
            (after && !worlds.back().afterLastWorld)) {
            RoadWorld world;
            world.world = after ? static_cast<int>(named) : static_cast<int>(w + 1);
            world.afterLastWorld = after;
            world.firstLevel = static_cast<int>(i + 1);
            worlds.push_back(std::move(world));
        }
        worlds.back().scenes.push_back(road[i]);
    }
    return worlds;
}

LevelRun PlayLevel(const std::string& assetsDir, const std::string& scene,
                   const std::vector<SolutionPress>* presses, const PlayLimits& limits) {
    // Prepares what PlayLevelIn relies on, the build order and initialised services, in an engine
    // that lives for this one call. Nothing held in the engine's memory passes on to the next
    // level played this way.
    Engine engine(assetsDir);
    engine.LoadBuildOrder();
    engine.GetModule<Services>().Init({});
    return PlayLevelIn(engine, scene, presses, limits);
}

// A null `presses` means the level's own solution, while an empty list means playing without
// pressing at all. The engine is left in the level as play ended, so a caller can still look at
// the scene afterwards.
LevelRun PlayLevelIn(Engine& engine, const std::string& scene, const std::vector<SolutionPress>* presses,
                     const PlayLimits& limits) {
    LevelRun run;
    run.scene = scene;
    Services& services = engine.GetModule<Services>();
    engine.LoadScene(scene);
    engine.Tick(kFrame);
    // Comparing the path catches a load that left no scene or a different one active, which would
    // otherwise be played and reported under the wrong name.
    if (!engine.ActiveScene() || engine.ActiveScene()->Path() != scene) {
        run.problem = "does not load";
        return run;
    }
    std::vector<SolutionPress> own;
    const LevelSolution* solution = engine.FindAny<LevelSolution>();
    if (!presses) {
        // The presses are copied because the cannon reload below replaces the scene this component
        // belongs to. `solution` must not be used after that reload.
        if (solution) own = solution->Presses;
        presses = &own;
    }
    // Cannon mode is read as the scene starts, so a cannon level is loaded again with the run on.
    run.cannon = solution && solution->Cannon;
    if (run.cannon && engine.Prefs().GetInt("cannon_mode", 0) < 1) {
        engine.Prefs().SetInt("cannon_mode", 3);
        engine.LoadScene(scene);
        engine.Tick(kFrame);
    }
    // Looked up after the possible reload, so that it belongs to the scene that is really played.
    GlobalStateManager* state = GlobalStateManager::Instance();
    if (!state) {
        run.problem = "has no GlobalStateManager";
        return run;
    }
    if (!KVGameManager::Instance()) {
        run.problem = "has no KVGameManager";
        return run;
    }
    const int lossesBefore = CountLosses(services);
    // The half frame guards against rounding in the sum: for 0.5 s the loop makes 30 ticks, and a
    // sum that lands just under 0.5 cannot add one more. A value of 0 makes none.
    for (double menu = 0; menu + kFrame / 2 < limits.menuSeconds; menu += kFrame) engine.Tick(kFrame);
    // Set before the state changes to GAME, so that play begins under this seed. A seed of 0 keeps
    // the one the level brings.
    if (limits.seed != 0) KVGameManager::Instance()->RandomSeed = limits.seed;
    state->ChangeGameState(GameState::GAME);
    // Two clocks are in use. Presses and the settling time follow the unscaled clock, while the
    // time limit and the reported seconds follow game time.
    const double startUnscaled = engine.GetClocks().unscaledNow;
    const double startGame = engine.GetClocks().now;
    const double lastPress = presses->empty() ? 0 : presses->back().Time;
    std::size_t next = 0;
    KVGameManager* manager = nullptr;
    if (limits.playStarted) limits.playStarted();
    while (true) {
        const double t = engine.GetClocks().unscaledNow - startUnscaled;
        const std::size_t before = next;
        // Needs the presses sorted by time, as it looks no further than the next one. Presses due
        // together all go out before the tick, so the same frame plays them.
        while (next < presses->size() && (*presses)[next].Time <= t + kPressTolerance) {
            // Play goes on after this, but the problem stays in the record, so the run fails even
            // if the level is won.
            if (!Press(engine, (*presses)[next].Color))
                run.problem = std::string("has no ") + ToString((*presses)[next].Color) + " button";
            ++next;
        }
        engine.Tick(kFrame);
        ++run.frames;
        if (limits.trace && limits.traceFrames > 0 && run.frames % limits.traceFrames == 0)
            TraceMarbles(engine, t + kFrame, *limits.trace);
        if (limits.framePlayed) limits.framePlayed(next != before);
        // Fetched again after every tick, because a tick can change the scene and a pointer kept
        // from before could be stale.
        manager = KVGameManager::Instance();
        run.gameSeconds = engine.GetClocks().now - startGame;
        if (manager && manager->Succes()) break;
        if (run.gameSeconds >= limits.maxGameSeconds) break;
        // Gives up early on a level that has had its presses and still is not won. With the last
        // press at 4 s and 3 s to settle, play ends on the first frame past 7 s; with no presses
        // the time runs from the start of play, and a setting of 0 turns this off.
        if (limits.settleSeconds > 0 && next == presses->size() && t > lastPress + limits.settleSeconds)
            break;
    }
    if (limits.playEnded) limits.playEnded();
    Fill(run, engine, manager);
    run.losses = CountLosses(services) - lossesBefore;
    // Must come before Judge, which would otherwise describe a vanished manager as a level not won
    // in time.
    if (!manager && run.problem.empty()) run.problem = "has no KVGameManager";
    Judge(run, limits);
    return run;
}

// The demo player works as a module of the engine, so ticking is enough to move from level to
// level; this loop observes and records. It returns at the first level that fails, and an empty
// `problem` means that the whole road passed.
std::vector<LevelRun> PlayPipelineInOrder(const std::string& assetsDir, std::string& problem,
                                          const PlayLimits& limits) {
    std::vector<LevelRun> runs;
    problem.clear();
    Engine engine(assetsDir);
    engine.LoadBuildOrder();
    Services& services = engine.GetModule<Services>();
    services.Init({});
    AutoPlayer& player = engine.GetModule<AutoPlayer>();
    // Quicker than the demo on the screens between levels; the same presses in play.
    AutoPlaySettings quick;
    quick.menuPause = limits.menuSeconds;
    quick.endPause = 0.5;
    player.Configure(quick);
    engine.LoadScene(0);

    std::vector<std::string> expected;  // the picked pipeline's levels, once the first level tells it
    const Scene* level = nullptr;       // the level scene the current run belongs to
    LevelRun run;
    bool inPlay = false;
    double startGame = 0;
    int lossesBefore = 0, interventionsBefore = 0;
    // Generous: the entry scene's wait, the screens and every level's limit, twice over.
    long framesLeft = 60L * 60 * 20;
    while (framesLeft-- > 0) {
        engine.Tick(kFrame);
        Scene* scene = engine.ActiveScene();
        // On a scene without a KVGameManager `level` stays null, so this branch runs again on each
        // frame until a level is active.
        if (scene != level) {
            level = nullptr;
            inPlay = false;
            if (scene && engine.FindAny<KVGameManager>()) level = scene;
            if (level && expected.empty()) {
                if (auto* leveling = engine.FindAny<BaseTemplate::ILevelingManager>())
                    if (auto pipeline = leveling->GetLevelPipeline()) {
                        // The bonus scenes are not on the road, so they are not expected here.
                        for (const auto& ref : pipeline->TutorialScenes) expected.push_back(ref.ScenePath());
                        for (const auto& ref : pipeline->LoopingScenes) expected.push_back(ref.ScenePath());
                    }
                if (expected.empty()) {
                    problem = "the first level has no level pipeline";
                    return runs;
                }
            }
        }
        if (!level) continue;
        KVGameManager* manager = KVGameManager::Instance();
        GlobalStateManager* state = GlobalStateManager::Instance();
        if (!manager || !state) continue;
        if (!inPlay && state->CurrentGameState == GameState::GAME) {
            inPlay = true;
            // The loss and step-in totals run on across levels, so their values at the start of
            // play are kept and later subtracted or compared.
            run = LevelRun{};
            run.scene = level->Path();
            startGame = engine.GetClocks().now;
            lossesBefore = CountLosses(services);
            interventionsBefore = player.Interventions();
            continue;  // the frame that started play is not one of the level's own
        }
        // An empty scene name marks a run already judged. It keeps the frames of the end screens,
        // where the manager still reports the win, from recording the level a second time.
        if (!inPlay || run.scene.empty()) continue;
        ++run.frames;
        run.gameSeconds = engine.GetClocks().now - startGame;
        const bool over = manager->Succes() || run.gameSeconds >= limits.maxGameSeconds;
        if (!over) continue;
        Fill(run, engine, manager);
        run.losses = CountLosses(services) - lossesBefore;
        if (player.Interventions() > interventionsBefore) run.problem = "the demo player had to step in";
        // Each judged level adds one run, so the number of runs so far is this level's place in
        // the pipeline.
        const std::size_t i = runs.size();
        if (run.problem.empty() && i < expected.size() && run.scene != expected[i])
            run.problem = "played where the pipeline has " + expected[i];
        Judge(run, limits);
        runs.push_back(run);
        run.scene.clear();  // until the next level starts
        if (!runs.back().Passed()) {
            problem = runs.back().scene + " " + runs.back().problem;
            return runs;
        }
        if (runs.size() == expected.size()) return runs;
    }
    problem = expected.empty() ? "no level was loaded from the entry scene"
                               : "the road stalled after " + std::to_string(runs.size()) + " level(s)";
    return runs;
}

int CheckLevels(const std::string& assetsDir, std::ostream& out, const CheckOptions& options) {
    // Turned on again before each return; a new way out of this function has to do the same.
    Log::SetConsoleEnabled(false);  // the levels' own lines would drown the report
    ProbeOptions probing;
    probing.seeds = std::max(0, options.seeds);
    probing.search = options.searchCheaperWins;

    if (!options.scene.empty()) {
        const LevelProbe probe = ProbeLevel(assetsDir, options.scene, probing);
        Log::SetConsoleEnabled(true);
        WriteProbeLines(probe, out);
        out << ProbeLine(probe) << "\n";
        out << (probe.Passed() ? "1 passed, 0 failed" : "0 passed, 1 failed");
        if (options.searchCheaperWins) out << ", " << probe.cheaperWins.size() << " cheaper win(s)";
        out << "\n";
        return probe.Passed() ? 0 : 1;
    }

    // These count checks, not levels: a level that passes alone and again in order adds two.
    int passed = 0, failed = 0, cheaper = 0;
    auto scenes = PipelineScenes(assetsDir);
    for (const std::string& scene : CannonScenes(assetsDir)) scenes.push_back(scene);
    std::error_code ec;
    const std::filesystem::path executable = options.executable.empty()
                                                 ? std::filesystem::read_symlink("/proc/self/exe", ec)
                                                 : std::filesystem::path(options.executable);
    // hardware_concurrency may return 0 when the number is unknown, hence the minimum of one job.
    const int jobs =
        options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::vector<LevelProbe> probes = ProbeInProcesses(executable, assetsDir, scenes, probing, jobs);
    for (const LevelProbe& probe : probes) {
        WriteProbeLines(probe, out);
        probe.Passed() ? ++passed : ++failed;
        cheaper += static_cast<int>(probe.cheaperWins.size());
    }

    if (options.inOrder && !scenes.empty()) {
        std::string problem;
        const std::vector<LevelRun> road = PlayPipelineInOrder(assetsDir, problem);
        for (LevelRun run : road) {
            const auto same = std::find_if(probes.begin(), probes.end(),
                                           [&](const LevelProbe& p) { return p.scene == run.scene; });
            // A run that already failed keeps its own problem. The comparison is for a level that
            // passes both times but needs other moves or gets other stars after the levels before
            // it.
            if (run.Passed() && same != probes.end() &&
                (run.moves != same->solution.moves || run.score != same->solution.score))
                run.problem = "plays differently after the levels before it (" + std::to_string(run.moves) +
                              " moves, alone " + std::to_string(same->solution.moves) + ")";
            out << "in order: " << RunLine(run) << "\n";
            run.Passed() ? ++passed : ++failed;
        }
        if (!problem.empty()) {
            out << "FAIL in order: " << problem << "\n";
            ++failed;
        }
    }

    if (!options.report.empty()) {
        std::ofstream report(options.report, std::ios::trunc);
        WriteReport(probes, report, RoadWorlds(assetsDir));
        // One test after writing is enough for a file that could not be opened, because output to
        // a failed stream does nothing.
        if (!report) {
            out << "FAIL report: cannot write " << options.report << "\n";
            ++failed;
        }
    }
    Log::SetConsoleEnabled(true);
    out << passed << " passed, " << failed << " failed";
    if (options.searchCheaperWins) out << ", " << cheaper << " cheaper win(s)";
    out << "\n";
    // A cheaper win fails the full check just as a failed level does, and so does finding no
    // scenes, so a wrong assets folder cannot pass as a success.
    return failed == 0 && cheaper == 0 && !scenes.empty() ? 0 : 1;
}

}  // namespace mw::game
