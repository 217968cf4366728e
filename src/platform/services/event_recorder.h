#pragma once
// EventRecorder: what a simulated service was asked to do, kept in memory for tests and the
// automation driver and, when a file is given, appended to it as one JSON line per entry. Each entry
// is the caller's object plus "service", "t" (unscaled clock, seconds) and "frame". Main thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/game_time.h"

namespace mw {

class JsonLinesFile;

// A word of an entry recorded without JSON (EventRecorder::RecordWords).
struct EventWord {
    const char* key = nullptr;
    const char* text = nullptr;  // a text value; null: `number` is the value
    double number = 0;
};

class EventRecorder {
  public:
    // The oldest entries are dropped beyond this many, so a long automated run stays bounded.
    static constexpr std::size_t kCapacity = 8192;

    // `clocks` must outlive the recorder; `file` may be null (memory only) and must outlive it too.
    EventRecorder(std::string service, const Clocks& clocks, JsonLinesFile* file = nullptr)
        : _service(std::move(service)), _clocks(&clocks), _file(file) {}

    void Record(nlohmann::json entry);

    // An entry of fixed words: {"event": event, key1: value1, key2: value2} (keys may be null, then
    // left out). Kept as it is, without building JSON, until the entries are read, so that services
    // called many times a second (haptics) cost no allocation. Every pointer must be a literal or
    // otherwise live for the whole process. A recorder with a file writes each at once, as Record
    // does.
    using Word = EventWord;
    void RecordWords(const char* event, Word first = {}, Word second = {});
    // Makes room for RecordWords's entries now, for a service that will use it in play.
    void ReserveWords() { _pending.reserve(kPendingCapacity); }

    const std::deque<nlohmann::json>& Entries() const {
        Settle();
        return _entries;
    }
    // Entries recorded since the previous call (the automation driver's cursor).
    std::vector<nlohmann::json> TakeUnread();
    void Clear();
    const std::string& Service() const { return _service; }

  private:
    struct Pending {
        const char* event;
        Word first, second;
        double t;
        std::uint64_t frame;
    };
    static constexpr std::size_t kPendingCapacity = 256;
    // The entries kept as words, made JSON in the order they came.
    void Settle() const;
    void Keep(nlohmann::json entry) const;

    std::string _service;
    const Clocks* _clocks;
    JsonLinesFile* _file;
    mutable std::deque<nlohmann::json> _entries;
    mutable std::size_t _unread = 0;  // entries at the back not yet taken
    mutable std::vector<Pending> _pending;
};

}  // namespace mw
