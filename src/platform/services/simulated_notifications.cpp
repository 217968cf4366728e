/*
 * Keeps a list of pending reminders in memory and mirrors it to reminders.json in the data folder.
 * The constructor loads what an earlier run saved, and Initialize then cancels all of it. Schedule
 * and Cancel edit _pending, record the edit and call Changed(); Flush writes the whole list when
 * _unsaved is set, at the latest in the destructor. No reminder is delivered here.
 */
#include "platform/services/simulated_notifications.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/json_number.h"
#include "platform/core/log.h"
#include "platform/services/event_recorder.h"
#include "platform/services/service_files.h"

namespace mw {
namespace {

// Used for both the file and the schedule event. Load reads these same keys, so a key renamed here
// must be renamed there.
nlohmann::json ToJson(const ScheduledReminder& r) {
    return {{"id", r.id},
            {"title", r.request.title},
            {"text", r.request.text},
            {"smallIcon", r.request.smallIcon},
            {"largeIcon", r.request.largeIcon},
            {"data", r.request.data},
            {"delaySeconds", r.request.delaySeconds},
            {"scheduledAt", r.scheduledAt}};
}

}  // namespace

SimulatedNotifications::SimulatedNotifications(const ServiceScheduler& scheduler, EventRecorder* recorder,
                                               const std::filesystem::path& dataFolder)
    : _scheduler(scheduler), _recorder(recorder) {
    // With an empty folder _file stays empty, and Load then reads nothing.
    if (!dataFolder.empty()) _file = dataFolder / "reminders.json";
    Load();
}

SimulatedNotifications::~SimulatedNotifications() {
    Flush();
}

void SimulatedNotifications::Initialize() {
    // A first start has nothing to cancel and no file to empty: a durable write (two flushes to
    // disk) would only hold up the first frame.
    std::error_code ec;
    // With the error code, a failed lookup returns false instead of throwing and counts as no
    // file.
    if (_pending.empty() && (_file.empty() || !std::filesystem::exists(_file, ec))) return;
    if (_recorder && !_pending.empty())
        _recorder->Record({{"event", "cancel_all"}, {"count", _pending.size()}});
    // _nextId is not reset, so new reminders do not reuse the ids of those just loaded.
    _pending.clear();
    Changed();
}

int SimulatedNotifications::Schedule(const ReminderRequest& request) {
    // Checked before an id is taken, so a refusal uses none up. It returns 0, which Load also
    // rejects as an id.
    if (!std::isfinite(request.delaySeconds) || request.delaySeconds < 0) {
        Log::Error("SimulatedNotifications : refusing a reminder with a negative or non-finite delay");
        return 0;
    }
    ScheduledReminder r{_nextId++, request, _scheduler.Now()};
    _pending.push_back(r);
    if (_recorder) {
        nlohmann::json e = ToJson(r);
        e["event"] = "schedule";
        _recorder->Record(std::move(e));
    }
    Changed();
    return r.id;
}

void SimulatedNotifications::Cancel(int id) {
    auto n = std::erase_if(_pending, [id](const ScheduledReminder& r) { return r.id == id; });
    // An unknown id is ignored without a record or a save.
    if (n == 0) return;
    if (_recorder) _recorder->Record({{"event", "cancel"}, {"id", id}});
    Changed();
}

void SimulatedNotifications::Load() {
    if (_file.empty()) return;
    auto json = ReadJsonFile(_file, "SimulatedNotifications");
    if (!json) return;
    // Also covers a file whose top level is not an object, as value() throws for that.
    try {
        for (auto& e : json->value("reminders", nlohmann::json::array())) {
            ScheduledReminder r;
            const auto id = CheckedNumber<int>(e.at("id"));
            // Ids count up from the largest one kept, so the largest int has no successor.
            if (!id || *id < 1 || *id == std::numeric_limits<int>::max())
                throw nlohmann::json::other_error::create(501, "a reminder id is out of range", &e);
            r.id = *id;
            r.request.title = e.value("title", "");
            r.request.text = e.value("text", "");
            r.request.smallIcon = e.value("smallIcon", "");
            r.request.largeIcon = e.value("largeIcon", "");
            r.request.data = e.value("data", "");
            r.request.delaySeconds = e.value("delaySeconds", 0.0);
            r.scheduledAt = e.value("scheduledAt", 0.0);
            // Keeps new ids above all loaded ones whatever their order: ids 7 and 3 lead to at
            // least 8.
            _nextId = std::max(_nextId, r.id + 1);
            _pending.push_back(std::move(r));
        }
    } catch (const nlohmann::json::exception&) {
        Log::Error("SimulatedNotifications : " + _file.string() +
                   " is malformed; starting with no reminders");
        // One bad entry discards the whole list, including the entries already read.
        _pending.clear();
    }
}

void SimulatedNotifications::Flush() {
    if (!_unsaved) return;
    _unsaved = false;
    nlohmann::json j{{"reminders", nlohmann::json::array()}};
    for (const ScheduledReminder& r : _pending) j["reminders"].push_back(ToJson(r));
    // Titles and texts come from callers; invalid UTF-8 is replaced, as the default handler would
    // throw, here even from the destructor.
    _writer.Save(_file, j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace mw
