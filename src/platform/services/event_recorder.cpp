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
    _entries.push_back(std::move(entry));
    _unread = std::min(_unread + 1, kCapacity);
    if (_entries.size() > kCapacity) _entries.pop_front();
}

std::vector<nlohmann::json> EventRecorder::TakeUnread() {
    std::vector<nlohmann::json> out(_entries.end() - static_cast<std::ptrdiff_t>(_unread), _entries.end());
    _unread = 0;
    return out;
}

void EventRecorder::Clear() {
    _entries.clear();
    _unread = 0;
}

}  // namespace mw
