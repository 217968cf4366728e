#pragma once
// EventRecorder: what a simulated service was asked to do, kept in memory for tests and the
// automation driver and, when a file is given, appended to it as one JSON line per entry. Each entry
// is the caller's object plus "service", "t" (unscaled clock, seconds) and "frame". Main thread only.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/game_time.h"

namespace mw {

class JsonLinesFile;

class EventRecorder {
  public:
    // The oldest entries are dropped beyond this many, so a long automated run stays bounded.
    static constexpr std::size_t kCapacity = 8192;

    // `clocks` must outlive the recorder; `file` may be null (memory only) and must outlive it too.
    EventRecorder(std::string service, const Clocks& clocks, JsonLinesFile* file = nullptr)
        : _service(std::move(service)), _clocks(&clocks), _file(file) {}

    void Record(nlohmann::json entry);

    const std::deque<nlohmann::json>& Entries() const { return _entries; }
    // Entries recorded since the previous call (the automation driver's cursor).
    std::vector<nlohmann::json> TakeUnread();
    void Clear();
    const std::string& Service() const { return _service; }

  private:
    std::string _service;
    const Clocks* _clocks;
    JsonLinesFile* _file;
    std::deque<nlohmann::json> _entries;
    std::size_t _unread = 0;  // entries at the back not yet taken
};

}  // namespace mw
