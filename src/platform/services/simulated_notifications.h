#pragma once
// SimulatedNotifications: local reminders kept in the data folder (reminders.json, rewritten
// atomically) where tests and the automation driver read them. Nothing is shown. A change is written
// by Flush, which the Services module calls on the frame after it (and at quit), never in the frame
// that made it: the start schedules a reminder before the first frame, and a durable write (two
// flushes to disk) would hold that frame up.
#include <filesystem>
#include <vector>

#include "platform/services/notifications.h"
#include "platform/services/service_files.h"
#include "platform/services/service_scheduler.h"

namespace mw {

class EventRecorder;

class SimulatedNotifications final : public INotifications {
  public:
    // `scheduler` (for the clock) must outlive the provider; `recorder` may be null. An empty data
    // folder keeps the reminders in memory.
    SimulatedNotifications(const ServiceScheduler& scheduler, EventRecorder* recorder,
                           const std::filesystem::path& dataFolder);
    // Writes what is not written yet.
    ~SimulatedNotifications() override;
    SimulatedNotifications(const SimulatedNotifications&) = delete;
    SimulatedNotifications& operator=(const SimulatedNotifications&) = delete;

    void Initialize() override;
    int Schedule(const ReminderRequest& request) override;
    void Cancel(int id) override;
    std::vector<ScheduledReminder> Pending() const override { return _pending; }

    const std::filesystem::path& FilePath() const { return _file; }
    // Writes the reminders when they changed since the last write.
    void Flush();
    bool Unsaved() const { return _unsaved; }

  private:
    void Load();
    void Changed() { _unsaved = !_file.empty(); }

    const ServiceScheduler& _scheduler;
    EventRecorder* _recorder;
    std::filesystem::path _file;
    ServiceFileWriter _writer{"SimulatedNotifications"};
    bool _unsaved = false;
    std::vector<ScheduledReminder> _pending;
    int _nextId = 1;
};

}  // namespace mw
