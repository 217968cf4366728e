#pragma once
// What the start-up benchmark reads of a running program: the steady clock (the same clock in every
// process of the machine, so a launcher can subtract its own reading taken before exec) and the
// resident memory the kernel reports. Header only, with no engine dependency, so the benchmark's
// trivial SDL program reports through the same code as the game.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace mw {

struct ResidentMemory {
    long peakKb = -1;     // VmHWM: the most resident at any moment so far
    long currentKb = -1;  // VmRSS
};

// -1 for what /proc does not tell (another kernel, a browser).
inline ResidentMemory ReadResidentMemory() {
    ResidentMemory m;
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return m;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) m.peakKb = std::strtol(line + 6, nullptr, 10);
        if (std::strncmp(line, "VmRSS:", 6) == 0) m.currentKb = std::strtol(line + 6, nullptr, 10);
    }
    std::fclose(f);
    return m;
}

inline long long SteadyClockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One report line's figures: "clock_ns=... vmhwm_kb=... vmrss_kb=...".
inline std::string ProcessFigures() {
    const ResidentMemory m = ReadResidentMemory();
    return "clock_ns=" + std::to_string(SteadyClockNs()) + " vmhwm_kb=" + std::to_string(m.peakKb) +
           " vmrss_kb=" + std::to_string(m.currentKb);
}

}  // namespace mw
