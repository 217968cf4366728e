/*
 * Measures how hard a level is by playing it over and over, and spreads that work over child
 * processes. ProbeLevel plays the scene's own solution, then the same presses under other seeds,
 * then, on request, generated press sequences, gathering it all in one LevelProbe.
 * ProbeInProcesses starts one child per scene and reads a prefixed JSON line from its standard
 * output, the form ProbeLine makes; ProbeToJson and ProbeFromJson are the two ends of that path
 * and must agree on their keys. WriteProbeLines and WriteReport turn finished probes into console
 * lines and Markdown tables.
 */
#include "game/level_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"

// POSIX leaves this declaration to the program; it is handed to posix_spawn so that children run
// with the parent's environment.
extern char** environ;

namespace mw::game {

using nlohmann::json;

// Both colours at the same instant, a mashing finger, a quick pair, the designers' usual pace, and a
// wait long enough for a marble to land before the next leaves.
const std::vector<float> kSearchGaps = {0.0f, 0.15f, 0.5f, 1.2f, 2.5f};

namespace {

// Where generated sequences start, in the units of SolutionPress::Time. Shared by the search grid,
// both mashing runs and the steady paces, so their timings can be compared.
constexpr float kFirstPress = 1.0f;
// Marks the answer among whatever else a child prints. ProbeLine writes it and ProbeInProcesses
// looks for it, so both sides must use this one constant.
constexpr const char* kProbePrefix = "probe: ";
// Tighter than the default 60 seconds because a search plays hundreds of runs, most of them
// hopeless: a run ends 8 unscaled seconds after its last press, or at 30 game seconds. The seed
// stays 0, the level's own.
const PlayLimits kSearchLimits{.maxGameSeconds = 30, .settleSeconds = 8};

// Joins the presses as colour@time with two decimals, so times 1 and 2.2 read as @1.00 and @2.20.
// An empty list gives an empty string.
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

// Reads the designer's presses straight from the scene file, since a LevelRun tells only how many
// moves were made, not which. The presses of every LevelSolution component in the scene go into
// one list; an unreadable file gives an empty one, which ProbeLevel has to allow for.
std::vector<SolutionPress> OwnSolution(const std::string& assetsDir, const std::string& scene) {
    std::ifstream in(std::filesystem::path(assetsDir) / (scene + ".scene.json"));
    // With exceptions off, a missing or malformed file parses to a discarded value, which is not
    // an object and so ends in the empty list below.
    const json doc = json::parse(in, nullptr, false);
    std::vector<SolutionPress> presses;
    if (!doc.is_object() || !doc["objects"].is_array()) return presses;
    for (const json& object : doc["objects"]) {
        if (!object.is_object() || !object.contains("components") || !object["components"].is_array())
            continue;
        for (const json& c : object["components"]) {
            if (!c.is_object() || c.value("type", "") != "LevelSolution" || !c["Presses"].is_array())
                continue;
            for (const json& p : c["Presses"]) {
                SolutionPress press;
                // A press whose colour does not parse is dropped, which also makes the list, and
                // with it the length the search works from, shorter.
                if (!p.is_object() || !ParseMColors(p.value("Color", ""), press.Color)) continue;
                press.Time = p.value("Time", 0.0f);
                presses.push_back(press);
            }
        }
    }
    // Stable, so that presses at the same instant keep the order the scene file gives them.
    std::stable_sort(presses.begin(), presses.end(),
                     [](const SolutionPress& a, const SolutionPress& b) { return a.Time < b.Time; });
    return presses;
}

// "87 %", or "-" when not measured.
std::string Percent(double share, int decimals = 0) {
    // A negative share stands for "not measured". Other values are taken as percentages already:
    // 62.5 with one decimal prints as "62.5 %", with no scaling here.
    if (share < 0) return "-";
    std::ostringstream s;
    s.precision(decimals);
    s << std::fixed << share << " %";
    return s.str();
}

// Won with no loss on the way: a collision or a stall shows the player the loss display even when
// the last stop fills before it comes up, so such a run is no way through the level.
bool PlaysClean(const LevelRun& run) {
    return run.won && run.losses == 0;
}

// A tie is not cheaper: against a designer's 4 moves, a win in 3 counts and a win in 4 does not.
bool WinsCheaper(const LevelRun& run, int designerMoves) {
    return run.won && run.moves < designerMoves;
}

}  // namespace

// Builds every colour sequence of the given length at every combination of gaps from kSearchGaps:
// 2^length colourings times 5^(length-1) timings. That is 2 sequences for one press, 20 for two
// and 200 for three, so each further press costs ten times as many runs.
std::vector<std::vector<SolutionPress>> SearchGrid(int length) {
    std::vector<std::vector<SolutionPress>> grid;
    if (length <= 0) return grid;
    std::size_t timings = 1;
    // Starts at 1 because the first press has no gap before it; only the later ones multiply the
    // timings.
    for (int i = 1; i < length; ++i) timings *= kSearchGaps.size();
    for (unsigned colours = 0; colours < (1u << length); ++colours) {
        for (std::size_t t = 0; t < timings; ++t) {
            std::vector<SolutionPress> presses;
            float time = kFirstPress;
            std::size_t rest = t;
            for (int i = 0; i < length; ++i) {
                if (i > 0) {
                    // The timing index is read as base-5 digits, lowest first, one digit per gap.
                    // With three presses and t = 7 the digits are 2 and 1, so the gaps are 0.5 and
                    // 0.15 and the presses fall at 1.0, 1.5 and 1.65.
                    time += kSearchGaps[rest % kSearchGaps.size()];
                    rest /= kSearchGaps.size();
                }
                // Bit i colours press i, so colours = 5 (binary 101) gives yellow, blue, yellow.
                presses.push_back({(colours >> i) & 1u ? MColors::Yellow : MColors::Blue, time});
            }
            grid.push_back(std::move(presses));
        }
    }
    return grid;
}

// Names the kinds of piece a scene uses, each once, by matching prefab paths and searching the
// objects' JSON text. A file that cannot be parsed gives an empty list, which the report shows the
// same way as a level with none of these pieces.
std::vector<std::string> SceneMechanics(const std::filesystem::path& sceneFile) {
    std::ifstream in(sceneFile);
    const json doc = json::parse(in, nullptr, false);
    std::set<std::string> found;
    if (!doc.is_object() || !doc["objects"].is_array()) return {};
    // Ordered as the kit introduces them.
    static const std::vector<std::pair<std::string, std::string>> kPieces = {
        {"prefabs/stop_chain_", "chain"},     {"prefabs/bridge", "bridge"},
        {"prefabs/stop_pusher_", "pusher"},   {"prefabs/switch_", "switch"},
        {"prefabs/bumper", "bumper"},         {"prefabs/marble_", "pre-placed marble"},
        {"prefabs/props/ride_start", "ride"}, {"prefabs/props/mover", "mover"},
        {"prefabs/props/rotator", "rotator"}, {"prefabs/props/lock_gate", "lock gate"},
        {"prefabs/coin_marble", "coins"},
    };
    bool conditional = false, cannon = false;
    for (const json& object : doc["objects"]) {
        if (!object.is_object()) continue;
        const std::string prefab = object.value("prefab", "");
        for (const auto& [prefix, name] : kPieces)
            if (prefab.starts_with(prefix)) found.insert(name);
        // Searching the dumped text finds these fields at any depth inside the object, whichever
        // component holds them.
        const std::string text = object.dump();
        if (text.find("_playIfActive") != std::string::npos ||
            text.find("_playIfUnactive") != std::string::npos)
            conditional = true;
        // Relies on dump() without an indent writing no space after the colon; a pretty-printed
        // dump would not match.
        if (text.find("\"_isCannonLevel\":true") != std::string::npos) cannon = true;
    }
    if (conditional) found.insert("conditional switch");
    if (cannon) found.insert("cannon");
    std::vector<std::string> ordered;
    // The set sorts by name, so the list is rebuilt by walking kPieces to get its order back. The
    // second test keeps a name single should two prefixes ever share it.
    for (const auto& [prefix, name] : kPieces)
        if (found.count(name) && std::find(ordered.begin(), ordered.end(), name) == ordered.end())
            ordered.push_back(name);
    for (const char* extra : {"conditional switch", "cannon"})
        if (found.count(extra)) ordered.push_back(extra);
    return ordered;
}

// Works in stages, each resting on the one before: the solution must pass before seeds are tried,
// and the search runs only when asked for. An early return leaves the later fields at their
// defaults, which the writers below test for.
LevelProbe ProbeLevel(const std::string& assetsDir, const std::string& scene, const ProbeOptions& options) {
    LevelProbe probe;
    probe.scene = scene;
    probe.mechanics = SceneMechanics(std::filesystem::path(assetsDir) / (scene + ".scene.json"));
    probe.solution = PlayLevel(assetsDir, scene, nullptr);
    // Without a passing solution there is no move count to beat, so seeds and search would measure
    // nothing.
    if (!probe.solution.Passed()) return probe;

    const std::vector<SolutionPress> own = OwnSolution(assetsDir, scene);
    // Seeds start at 1 because 0 in PlayLimits means the level's own seed, which the run above has
    // already played. A failing seed is noted and the rest still run.
    for (int seed = 1; seed <= options.seeds; ++seed) {
        PlayLimits limits;
        limits.seed = seed;
        const LevelRun run = PlayLevel(assetsDir, scene, nullptr, limits);
        ++probe.seedsTried;
        if (!run.Passed()) probe.seedProblems.push_back("seed " + std::to_string(seed) + ": " + run.problem);
    }
    if (!options.search) return probe;

    probe.searched = true;
    // Shorter than the solution's presses; cheaper than its moves (a press can make more than one).
    const int designer = probe.solution.moves;
    // When no presses could be read from the scene, the move count stands in for the number of
    // presses.
    const int length = own.empty() ? designer : static_cast<int>(own.size());
    // Stops one short of the solution's length. A solution of 4 presses is tried against 2 + 20 +
    // 200 = 222 sequences; one of a single press against none.
    for (int shorter = 1; shorter < length; ++shorter) {
        for (const auto& presses : SearchGrid(shorter)) {
            ++probe.sequencesTried;
            if (WinsCheaper(PlayLevel(assetsDir, scene, &presses, kSearchLimits), designer))
                probe.cheaperWins.push_back(Describe(presses));
        }
    }

    // The mashing and difficulty figures rearrange the designer's own presses, so they need at
    // least one.
    if (!own.empty()) {
        std::vector<SolutionPress> mash = own;
        // Keeps the designer's colour order but presses every 0.15: 1.0, 1.15, 1.3 and so on,
        // whatever the solution's own pace.
        for (std::size_t i = 0; i < mash.size(); ++i)
            mash[i].Time = kFirstPress + 0.15f * static_cast<float>(i);
        probe.mashOrderWins = PlaysClean(PlayLevel(assetsDir, scene, &mash, kSearchLimits));

        std::map<MColors, int> perColour;
        for (const SolutionPress& p : own) ++perColour[p.Color];
        std::vector<SolutionPress> together;
        // Each colour gets its own run of presses from the same start. With two of one colour and
        // one of the other, the times are 1.0 and 1.15 for the first and 1.0 for the second, so
        // the colours go in side by side.
        for (const auto& [colour, count] : perColour)
            for (int i = 0; i < count; ++i)
                together.push_back({colour, kFirstPress + 0.15f * static_cast<float>(i)});
        // Merges the two colour runs into time order, as OwnSolution does for the designer's
        // presses.
        std::stable_sort(together.begin(), together.end(),
                         [](const SolutionPress& a, const SolutionPress& b) { return a.Time < b.Time; });
        probe.mashTogetherWins = PlaysClean(PlayLevel(assetsDir, scene, &together, kSearchLimits));

        // Every colour order of the designer's length, at the designer's timing (the orders that
        // win there are the difficulty figure), then at each gap of the grid as a steady pace
        // (with those, the share that loses).
        const int n = static_cast<int>(own.size());
        // The work doubles with every press: 6 timings times 2^n orders is 48 runs for 3 presses
        // and 6144 for 10. Longer solutions skip this part, and winningOrders keeps its unmeasured
        // value.
        if (n <= 10) {
            // Zero now means "measured, none won"; a negative value means "not measured" and
            // prints as a dash in the report.
            probe.winningOrders = 0;
            // Row 0 holds the designer's times; rows 1 to 5 hold one steady pace for each gap. The
            // gap of 1.2, for instance, gives 1.0, 2.2, 3.4, and the gap of 0 puts all presses at
            // 1.0.
            std::vector<std::vector<float>> timings(1 + kSearchGaps.size(), std::vector<float>(own.size()));
            for (int i = 0; i < n; ++i) {
                timings[0][i] = own[i].Time;
                for (std::size_t g = 0; g < kSearchGaps.size(); ++g)
                    timings[g + 1][i] = kFirstPress + kSearchGaps[g] * static_cast<float>(i);
            }
            for (std::size_t t = 0; t < timings.size(); ++t) {
                for (unsigned colours = 0; colours < (1u << n); ++colours) {
                    std::vector<SolutionPress> order = own;
                    for (int i = 0; i < n; ++i) {
                        order[i].Color = (colours >> i) & 1u ? MColors::Yellow : MColors::Blue;
                        order[i].Time = timings[t][i];
                    }
                    const LevelRun run = PlayLevel(assetsDir, scene, &order, kSearchLimits);
                    // Stricter than the mashing runs, which ask only for a win without a loss:
                    // here three stars are needed too.
                    const bool wins = PlaysClean(run) && run.score == 3;
                    // Only the designer's timing counts towards winningOrders; the steady paces
                    // feed just the tried, lost and won totals, where each run is either a win
                    // listed or a loss counted.
                    if (t == 0 && wins) ++probe.winningOrders;
                    ++probe.designerLengthTried;
                    if (wins)
                        probe.designerLengthWins.push_back(Describe(order));
                    else
                        ++probe.designerLengthLost;
                }
            }
        }
    }
    return probe;
}

// The frame count and fingerprint of the solution run are not sent, so a probe read back has them
// at 0. A new field in LevelProbe must be added both here and in ProbeFromJson to reach the parent
// process.
json ProbeToJson(const LevelProbe& p) {
    const LevelRun& s = p.solution;
    return {{"scene", p.scene},
            {"solution",
             {{"won", s.won},
              {"score", s.score},
              {"moves", s.moves},
              {"losses", s.losses},
              {"gameSeconds", s.gameSeconds},
              {"cannon", s.cannon},
              {"coinsLaidOut", s.coinsLaidOut},
              {"coinsCollected", s.coinsCollected},
              {"problem", s.problem}}},
            {"seedsTried", p.seedsTried},
            {"seedProblems", p.seedProblems},
            {"searched", p.searched},
            {"sequencesTried", p.sequencesTried},
            {"cheaperWins", p.cheaperWins},
            {"mashOrderWins", p.mashOrderWins},
            {"mashTogetherWins", p.mashTogetherWins},
            {"winningOrders", p.winningOrders},
            {"designerLengthTried", p.designerLengthTried},
            {"designerLengthLost", p.designerLengthLost},
            {"designerLengthWins", p.designerLengthWins},
            {"mechanics", p.mechanics}};
}

// A missing key takes its default, with -1 for a score or order count that is not known. The
// argument must be a JSON object, since value() throws on other kinds; ProbeInProcesses checks
// that before calling.
LevelProbe ProbeFromJson(const json& j) {
    LevelProbe p;
    p.scene = j.value("scene", "");
    const json s = j.value("solution", json::object());
    p.solution.scene = p.scene;
    p.solution.won = s.value("won", false);
    p.solution.score = s.value("score", -1);
    p.solution.moves = s.value("moves", 0);
    p.solution.losses = s.value("losses", 0);
    p.solution.gameSeconds = s.value("gameSeconds", 0.0);
    p.solution.cannon = s.value("cannon", false);
    p.solution.coinsLaidOut = s.value("coinsLaidOut", 0);
    p.solution.coinsCollected = s.value("coinsCollected", 0);
    p.solution.problem = s.value("problem", "");
    p.seedsTried = j.value("seedsTried", 0);
    p.seedProblems = j.value("seedProblems", std::vector<std::string>{});
    p.searched = j.value("searched", false);
    p.sequencesTried = j.value("sequencesTried", 0);
    p.cheaperWins = j.value("cheaperWins", std::vector<std::string>{});
    p.mashOrderWins = j.value("mashOrderWins", false);
    p.mashTogetherWins = j.value("mashTogetherWins", false);
    p.winningOrders = j.value("winningOrders", -1);
    p.designerLengthTried = j.value("designerLengthTried", 0);
    p.designerLengthLost = j.value("designerLengthLost", 0);
    p.designerLengthWins = j.value("designerLengthWins", std::vector<std::string>{});
    p.mechanics = j.value("mechanics", std::vector<std::string>{});
    return p;
}

// One PASS or FAIL line per level, followed by tagged detail lines (SEED, CHEAPER, SEARCH, WINS)
// that repeat the scene name, so each can be read or filtered alone. With 20 seeds tried and 2
// problems, the first line ends in "18/20 seeds".
void WriteProbeLines(const LevelProbe& p, std::ostream& out) {
    const LevelRun& s = p.solution;
    out << (p.Passed() ? "PASS " : "FAIL ") << p.scene << ": " << (s.won ? "won" : "not won") << ", "
        << s.score << " stars, " << s.moves << " moves, " << s.losses << " losses, " << s.gameSeconds
        << " s game time";
    if (!s.Passed()) out << " - " << s.problem;
    if (p.seedsTried > 0)
        out << "; " << (p.seedsTried - static_cast<int>(p.seedProblems.size())) << "/" << p.seedsTried
            << " seeds";
    out << "\n";
    for (const std::string& problem : p.seedProblems) out << "SEED " << p.scene << ": " << problem << "\n";
    for (const std::string& win : p.cheaperWins)
        out << "CHEAPER " << p.scene << ": won in fewer than " << s.moves << " moves with " << win << "\n";
    if (p.searched)
        out << "SEARCH " << p.scene << ": " << p.sequencesTried << " sequences, " << p.winningOrders
            << " winning order(s) of " << s.moves << ", " << p.designerLengthLost << " of "
            << p.designerLengthTried << " sequences of that length lose, mashing in order "
            << (p.mashOrderWins ? "wins" : "loses") << ", both at once "
            << (p.mashTogetherWins ? "wins" : "loses") << "\n";
    for (const std::string& win : p.designerLengthWins) out << "WINS " << p.scene << ": " << win << "\n";
}

// Writes a row per probe in the order given, then a summary per world. The worlds refer to levels
// by scene name, so the probes need not be in road order.
void WriteReport(const std::vector<LevelProbe>& probes, std::ostream& out,
                 const std::vector<RoadWorld>& worlds) {
    out << "# Level report\n\n"
        << "Written by `marbleway --check-levels --search --report docs/levels-report.md` (see "
           "docs/levels.md).\n"
        << "*Orders*: colour orders of the solution's length that win with three stars at the solution's\n"
        << "timing (fewer is harder). *Loses*: the share of the sequences of the solution's length that do\n"
        << "not win with three stars, every colour order at the solution's timing and at each gap of the\n"
        << "search grid as a steady pace (higher is harder). *Mash*: whether pressing the solution's\n"
        << "colours 0.15 s apart (order) or every colour at once (both) wins.\n\n"
        << "| Level | Mechanics | Presses | Stars | Orders | Loses | Seconds | Mash: order | Mash: both "
           "| Check |\n"
        << "|---|---|---|---|---|---|---|---|---|---|\n";
    for (const LevelProbe& p : probes) {
        std::string mechanics;
        for (const std::string& m : p.mechanics) mechanics += (mechanics.empty() ? "" : ", ") + m;
        // A stream of its own, because fixed and precision would otherwise stay set on the
        // caller's stream.
        std::ostringstream seconds;
        seconds.precision(1);
        seconds << std::fixed << p.solution.gameSeconds;
        out << "| " << p.scene << " | " << (mechanics.empty() ? "stops" : mechanics) << " | "
            << p.solution.moves << " | " << p.solution.score << " | "
            << (p.winningOrders < 0 ? "-" : std::to_string(p.winningOrders)) << " | "
            << Percent(p.LosingShare()) << " | " << seconds.str() << " | "
            << (p.searched ? (p.mashOrderWins ? "wins" : "no") : "-") << " | "
            << (p.searched ? (p.mashTogetherWins ? "wins" : "no") : "-") << " | "
            << (p.Passed() ? "pass" : "FAIL") << " |\n";
    }
    // Without worlds the report ends after the table of levels.
    if (worlds.empty()) return;
    out << "\n## By world\n\n"
        << "The worlds as data/worlds/worlds counts them along the first pipeline: its levels per world\n"
        << "from the first level on, tutorials included; *Levels* numbers them as the player meets them,\n"
        << "and the levels past the last world are grouped after it. *Orders*: the mean of the levels'\n"
        << "winning orders (1 is the designer's alone). *Loses*: the mean of the levels' losing shares;\n"
        << "it should rise from world to world. *Mash loses*: levels where neither way of mashing wins.\n\n"
        << "| World | Levels | Count | Presses | Orders | Loses | Mash loses |\n"
        << "|---|---|---|---|---|---|---|\n";
    for (std::size_t w = 0; w < worlds.size(); ++w) {
        // Three separate divisors: levels for the presses, searched for the orders and mashing,
        // shared for the losing share. A level that lacks one measurement is thus left out of that
        // mean instead of counting as zero.
        int levels = 0, searched = 0, orders = 0, moves = 0, mashLoses = 0, shared = 0;
        double losing = 0;
        for (const std::string& scene : worlds[w].scenes) {
            const auto it = std::find_if(probes.begin(), probes.end(),
                                         [&](const LevelProbe& p) { return p.scene == scene; });
            // A scene that was not probed leaves the count and the means alone, though the level
            // range printed for its world still includes it.
            if (it == probes.end()) continue;
            ++levels;
            moves += it->solution.moves;
            if (!it->searched || it->winningOrders < 0) continue;
            ++searched;
            orders += it->winningOrders;
            if (it->LosingShare() >= 0) {
                losing += it->LosingShare();
                ++shared;
            }
            if (!it->mashOrderWins && !it->mashTogetherWins) ++mashLoses;
        }
        std::ostringstream row;
        row.precision(1);
        const RoadWorld& world = worlds[w];
        // Inclusive: a world that starts at level 9 with 8 scenes ends at 16 and prints as "9-16".
        // A world of one level prints just its number.
        const int lastLevel = world.firstLevel + static_cast<int>(world.scenes.size()) - 1;
        row << std::fixed << "| " << (world.afterLastWorld ? "after " : "") << world.world << " | "
            << world.firstLevel;
        if (lastLevel > world.firstLevel) row << "-" << lastLevel;
        row << " | " << levels << " | " << (levels ? static_cast<double>(moves) / levels : 0.0) << " | ";
        if (searched)
            row << static_cast<double>(orders) / searched << " | "
                << Percent(shared ? losing / shared : -1.0, 1) << " | " << mashLoses << " of " << searched
                << " |\n";
        else
            row << "- | - | - |\n";
        out << row.str();
    }
}

// Runs up to `jobs` children at once and collects their answers over pipes in a single thread. A
// child that cannot start, dies or stays silent yields a probe with a problem text, so one bad
// level does not stop the others.
std::vector<LevelProbe> ProbeInProcesses(const std::filesystem::path& executable,
                                         const std::string& assetsDir, const std::vector<std::string>& scenes,
                                         const ProbeOptions& options, int jobs) {
    struct Child {
        pid_t pid = -1;
        int fd = -1;
        std::size_t index = 0;
        std::string out;
        std::filesystem::path dataDir;
    };
    // Sized up front so that each child fills the slot of its own scene: results come out in the
    // order of `scenes`, whichever child finishes first.
    std::vector<LevelProbe> results(scenes.size());
    std::vector<Child> running;
    std::size_t next = 0;
    // Zero or less means one at a time here; working out one per core is left to the caller.
    jobs = std::max(1, jobs);
    // The process id in the name keeps two checkers running at the same time out of each other's
    // directories.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("marbleway-check-" + std::to_string(getpid()));

    auto failed = [&](std::size_t index, const std::string& why) {
        LevelProbe p;
        p.scene = scenes[index];
        p.solution.scene = scenes[index];
        p.solution.problem = why;
        return p;
    };

    auto spawn = [&](std::size_t index) {
        Child child;
        child.index = index;
        // A data directory per child, so that levels checked side by side do not share saved
        // state.
        child.dataDir = scratch / std::to_string(index);
        std::error_code ec;
        std::filesystem::create_directories(child.dataDir, ec);
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            // The slot is filled and nothing joins `running`; the main loop has already moved past
            // this scene and goes on with the next.
            results[index] = failed(index, std::string("no pipe for its check: ") + std::strerror(errno));
            return;
        }
        std::vector<std::string> args = {executable.string(), "--headless",
                                         "--assets",          assetsDir,
                                         "--data-dir",        child.dataDir.string(),
                                         "--check-levels",    scenes[index],
                                         "--seeds",           std::to_string(options.seeds)};
        if (options.search) args.push_back("--search");
        // The pointers lead into the strings of `args`, so they are taken only after the last
        // push_back, which could move those strings. posix_spawn needs the list to end in a null
        // pointer.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, the pipe's write end becomes standard output, and standard error is
        // discarded so that log text cannot fill or mix into the answer.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its copy of the write end at once: while any copy is open, reading
        // never reports end of file and the child would never count as done. It also keeps
        // children started later from inheriting it.
        close(pipeFds[1]);
        // posix_spawn returns the error number itself, so the message uses rc and not errno.
        if (rc != 0) {
            close(pipeFds[0]);
            results[index] = failed(index, std::string("its check did not start: ") + std::strerror(rc));
            return;
        }
        child.fd = pipeFds[0];
        running.push_back(std::move(child));
    };

    // Called once the child's output has ended. Reaps the process so that no zombie stays behind,
    // turns the collected text into a result and removes the child's data directory.
    auto finish = [&](Child& child) {
        close(child.fd);
        int status = 0;
        waitpid(child.pid, &status, 0);
        std::istringstream lines(child.out);
        std::string line;
        bool answered = false;
        while (std::getline(lines, line)) {
            // Other output lines are passed over. Should several valid answers appear, the last
            // one stands.
            if (!line.starts_with(kProbePrefix)) continue;
            const json j = json::parse(line.substr(std::strlen(kProbePrefix)), nullptr, false);
            if (j.is_object()) {
                results[child.index] = ProbeFromJson(j);
                answered = true;
            }
        }
        // The exit status matters only when no answer came; a child that answered is judged by its
        // probe, not by how it exited.
        if (!answered)
            results[child.index] =
                failed(child.index, WIFSIGNALED(status)
                                        ? "its check died (signal " + std::to_string(WTERMSIG(status)) + ")"
                                        : "its check answered nothing");
        std::error_code ec;
        std::filesystem::remove_all(child.dataDir, ec);
    };

    // Tops up the running children, waits until one has output or has ended, reads from those, and
    // repeats until every scene is started and finished.
    while (next < scenes.size() || !running.empty()) {
        while (next < scenes.size() && static_cast<int>(running.size()) < jobs) spawn(next++);
        // Reached when the last scenes all failed to start; polling an empty set with no timeout
        // would wait forever.
        if (running.empty()) continue;
        // Rebuilt every round so that fds[i] belongs to running[i]; the loop below depends on the
        // two matching.
        std::vector<pollfd> fds;
        for (const Child& c : running) fds.push_back({c.fd, POLLIN, 0});
        // Waits without a timeout. After an interrupting signal the revents are still the zeros
        // set above, so the round reads nothing and polls again.
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        // Goes backwards because erasing shifts only the later elements, which have been visited;
        // the earlier ones still line up with their fds.
        for (std::size_t i = running.size(); i-- > 0;) {
            // POLLHUP has to count as ready: a child that exits with nothing left to read may
            // raise only that, and the read that follows then returns 0.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            // One read per ready child and round. A longer answer arrives in pieces of at most
            // 4096 bytes, gathered in `out` and split into lines only at the end.
            const ssize_t n = read(running[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                running[i].out.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // Here n is 0, the end of the output, or a real read error; either way nothing more
            // will come from this child. It must be finished before the erase destroys its entry.
            finish(running[i]);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return results;
}

// dump() without an indent keeps the JSON on one line and escapes line breaks inside strings,
// which the line-by-line reading in ProbeInProcesses needs. The caller adds the newline.
std::string ProbeLine(const LevelProbe& probe) {
    return kProbePrefix + ProbeToJson(probe).dump();
}

}  // namespace mw::game
