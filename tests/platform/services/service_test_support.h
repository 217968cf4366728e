/*
 * Steps time by hand for service tests and reads back what the services wrote to disk.
 */
#pragma once
// A clock and scheduler for driving simulated services frame by frame without an engine.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/game_time.h"
#include "platform/services/service_scheduler.h"

namespace mw::test {

struct ServiceFrames {
    Clocks clocks;
    // Must stay below clocks: members are built in declaration order, and the scheduler is given
    // the clocks.
    ServiceScheduler scheduler{clocks};

    // The clocks move before the pump, so tasks run with the new frame number and time.
    void Frame(double dt = 1.0 / 60.0) {
        ++clocks.frameCount;
        clocks.unscaledNow += dt;
        scheduler.Pump();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Seconds(double s) {
        // The small margin absorbs rounding, so 0.25 s takes 15 frames and not 16. Time moves in
        // whole frames and can overshoot s.
        const double end = clocks.unscaledNow + s - 1e-9;
        while (clocks.unscaledNow < end) Frame();
    }
};

// Skips empty lines; a malformed line throws, and a file that cannot be opened gives an empty
// list.
inline std::vector<nlohmann::json> ReadJsonLines(const std::string& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

inline std::string ReadText(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace mw::test
