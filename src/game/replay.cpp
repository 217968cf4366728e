/*
 * Turns replay files into press lists and back, plays one headless, and builds one from live play.
 * RunReplay reads a file and gives its presses and seed to PlayLevel. ReplayRecorder starts afresh
 * on each scene load, waits for the GAME state, then compares the buttons' press counters after
 * each frame and rewrites the whole file when one has changed.
 */
#include "game/replay.h"

#include <algorithm>
#include <fstream>
#include <ostream>

#include <nlohmann/json.hpp>

#include "framework/state/global_state_manager.h"
#include "game/level_checker.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "puzzle/rules/kv_game_manager.h"
#include "puzzle/spawners/emitter_button.h"

namespace mw::game {

using nlohmann::json;

bool ReadReplay(const std::filesystem::path& file, Replay& out, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the check below.
    const json doc = json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("scene") || !doc["scene"].is_string() || !doc.contains("Presses") ||
        !doc["Presses"].is_array()) {
        error = file.string() + " is not a replay (it needs \"scene\" and \"Presses\")";
        return false;
    }
    Replay replay;
    replay.scene = doc["scene"].get<std::string>();
    if (doc.contains("seed") && doc["seed"].is_number_integer())
        replay.seed = doc["seed"].get<std::int32_t>();
    for (std::size_t i = 0; i < doc["Presses"].size(); ++i) {
        const json& p = doc["Presses"][i];
        SolutionPress press;
        const bool colour = p.is_object() && p.contains("Color") && p["Color"].is_string() &&
                            ParseMColors(p["Color"].get<std::string>(), press.Color);
        // The type is tested before get, which would throw on a string or null.
        const bool time =
            p.is_object() && p.contains("Time") && p["Time"].is_number() && p["Time"].get<double>() >= 0;
        if (!colour || !time) {
            error = file.string() + ": press " + std::to_string(i) +
                    " needs a known \"Color\" and a \"Time\" >= 0";
            return false;
        }
        press.Time = p["Time"].get<float>();
        replay.presses.push_back(press);
    }
    // A stable sort keeps presses with equal times in file order: Blue then Red, both at 1.0, stay
    // Blue then Red.
    std::stable_sort(replay.presses.begin(), replay.presses.end(),
                     [](const SolutionPress& a, const SolutionPress& b) { return a.Time < b.Time; });
    // The caller's replay is touched only here, so a failed read leaves it as it was.
    out = std::move(replay);
    return true;
}

bool WriteReplay(const std::filesystem::path& file, const Replay& replay) {
    json presses = json::array();
    for (const SolutionPress& p : replay.presses)
        presses.push_back({{"Color", ToString(p.Color)}, {"Time", p.Time}});
    const json doc = {{"scene", replay.scene}, {"seed", replay.seed}, {"Presses", presses}};
    // Through a side file, so a run killed mid-write leaves the last whole replay.
    const std::filesystem::path part = file.string() + ".part";
    {
        // The inner scope closes the stream, flushing its buffer, before the rename below.
        std::ofstream out(part, std::ios::trunc);
        if (!(out << doc.dump(2) << "\n")) return false;
    }
    std::error_code ec;
    std::filesystem::rename(part, file, ec);
    return !ec;
}

int RunReplay(const std::string& assetsDir, const std::filesystem::path& file, std::ostream& out,
              int traceFrames) {
    Replay replay;
    std::string error;
    if (!ReadReplay(file, replay, error)) {
        Log::Error("Replay: " + error);
        out << "FAIL replay: " << error << "\n";
        return 2;
    }
    Log::SetConsoleEnabled(false);
    PlayLimits limits;
    limits.seed = replay.seed;
    if (traceFrames > 0) {
        limits.trace = &out;
        limits.traceFrames = traceFrames;
    }
    const LevelRun run = PlayLevel(assetsDir, replay.scene, &replay.presses, limits);
    Log::SetConsoleEnabled(true);
    // std::hex sticks to the stream, so std::dec restores it for whatever the caller prints next.
    out << RunLine(run) << "; " << run.frames << " frames, fingerprint " << std::hex << run.fingerprint
        << std::dec << "\n";
    // 1 means the level was played but not passed; 2, above, that there was nothing to play.
    return run.Passed() ? 0 : 1;
}

void ReplayRecorder::SceneLoaded(Scene& scene) {
    _inPlay = false;
    _seen.clear();
    _replay = Replay{};
    _replay.scene = scene.Path();
}

// The clock read after one frame is the start of the next, so _frameStart must move on before any
// early return. If play is first seen at 10.0, a press during the frame that began at 11.0 is
// saved with time 1.0.
void ReplayRecorder::AfterFrame() {
    const double now = _engine.GetClocks().unscaledNow;
    const double frameStart = _frameStart;
    _frameStart = now;
    auto* state = BaseTemplate::GlobalStateManager::Instance();
    auto* manager = KVGameManager::Instance();
    if (_file.empty() || !state || !manager) return;
    const std::vector<EmitterButton*> buttons = _engine.FindAll<EmitterButton>();
    if (!_inPlay) {
        if (state->CurrentGameState != BaseTemplate::GameState::GAME) return;
        // Play began during this frame: its presses are timed from the next frame's start, as the
        // checker times them from the state change.
        _inPlay = true;
        _start = now;
        _replay.seed = manager->RandomSeed;
        _seen.clear();
        // These counts are the baseline: presses made before play began are not recorded.
        for (EmitterButton* b : buttons) _seen.push_back(b->Presses());
        WriteReplay(_file, _replay);
        return;
    }
    bool pressed = false;
    // A colour's buttons all fire on one press: one recorded press per colour and frame.
    std::vector<MColors> colours;
    // Counters are matched to buttons by position in the list, up to the shorter of the two.
    for (std::size_t i = 0; i < buttons.size() && i < _seen.size(); ++i) {
        if (buttons[i]->Presses() == _seen[i]) continue;
        // The counter is brought up to date before the colour test, or a second button of the same
        // colour would be recorded one frame late.
        _seen[i] = buttons[i]->Presses();
        if (std::find(colours.begin(), colours.end(), buttons[i]->Color()) != colours.end()) continue;
        colours.push_back(buttons[i]->Color());
        _replay.presses.push_back({buttons[i]->Color(), static_cast<float>(frameStart - _start)});
        pressed = true;
    }
    if (pressed && !WriteReplay(_file, _replay)) Log::Error("Replay: cannot write " + _file.string());
}

}  // namespace mw::game
