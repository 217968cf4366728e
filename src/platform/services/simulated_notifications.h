#pragma once
// SimulatedNotifications: local reminders kept in the data folder (reminders.json, rewritten
// atomically on every change) where tests and the automation driver read them. Nothing is shown.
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

    void Initialize() override;
    int Schedule(const ReminderRequest& request) override;
    void Cancel(int id) override;
    std::vector<ScheduledReminder> Pending() const override { return _pending; }

    const std::filesystem::path& FilePath() const { return _file; }

  private:
    void Load();
    void Save() const;

    const ServiceScheduler& _scheduler;
    EventRecorder* _recorder;
    std::filesystem::path _file;
    // Saving is part of keeping the reminders, not of changing them, hence mutable.
    mutable ServiceFileWriter _writer{"SimulatedNotifications"};
    std::vector<ScheduledReminder> _pending;
    int _nextId = 1;
};

}  // namespace mw
