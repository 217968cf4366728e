/*
 * Turns what a service reports into stamped JSON entries, held in a bounded deque and mirrored to
 * a file when there is one. JSON entries go straight in, while word entries wait in _pending until
 * a read, a full buffer or a JSON entry makes Settle convert them.
 */
#include "platform/services/event_recorder.h"

#include <algorithm>

#include "platform/services/service_files.h"

namespace mw {

void EventRecorder::Record(nlohmann::json entry) {
    if (!entry.is_object()) entry = nlohmann::json{{"value", std::move(entry)}};
    entry["service"] = _service;
    entry["t"] = _clocks->unscaledNow;
    entry["frame"] = _clocks->frameCount;
    if (_file) _file->Append(entry);
    // Words recorded earlier must enter the deque before this entry, or call order would be lost.
    Settle();
    Keep(std::move(entry));
}

void EventRecorder::Keep(nlohmann::json entry) const {
    _entries.push_back(std::move(entry));
    // Capped like the deque, so TakeUnread never steps back past its first entry.
    _unread = std::min(_unread + 1, kCapacity);
    if (_entries.size() > kCapacity) _entries.pop_front();
}

void EventRecorder::RecordWords(const char* event, Word first, Word second) {
    // With 256 words waiting, the next call converts all 257 and leaves the buffer empty.
    if (_file || _pending.size() >= kPendingCapacity) {
        Settle();
        _pending.push_back({event, first, second, _clocks->unscaledNow, _clocks->frameCount});
        Settle();
        return;
    }
    if (_pending.capacity() == 0) _pending.reserve(kPendingCapacity);
    _pending.push_back({event, first, second, _clocks->unscaledNow, _clocks->frameCount});
}

void EventRecorder::Settle() const {
    for (const Pending& p : _pending) {
        nlohmann::json entry = {{"event", p.event}};
        for (const Word& w : {p.first, p.second}) {
            if (!w.key) continue;
            if (w.text) {
                entry[w.key] = w.text;
            } else {
                entry[w.key] = w.number;
            }
        }
        entry["service"] = _service;
        // The stamps were taken at the call; the clock may have moved on since.
        entry["t"] = p.t;
        entry["frame"] = p.frame;
        if (_file) _file->Append(entry);
        Keep(std::move(entry));
    }
    _pending.clear();
}

std::vector<nlohmann::json> EventRecorder::TakeUnread() {
    Settle();
    std::vector<nlohmann::json> out(_entries.end() - static_cast<std::ptrdiff_t>(_unread), _entries.end());
    _unread = 0;
    return out;
}

void EventRecorder::Clear() {
    _pending.clear();
    _entries.clear();
    _unread = 0;
}

}  // namespace mw
