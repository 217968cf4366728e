#pragma once
// INotifications: local notifications (return reminders) scheduled on the device. Main thread only.
#include <string>
#include <vector>

namespace mw {

struct ReminderRequest {
    std::string title;
    std::string text;
    std::string smallIcon;  // empty: none
    std::string largeIcon;  // empty: none
    std::string data;       // handed back to the game when the player opens the notification
    double delaySeconds = 0;
};

struct ScheduledReminder {
    int id = 0;
    ReminderRequest request;
    double scheduledAt = 0;  // unscaled clock when scheduled
};

class INotifications {
  public:
    virtual ~INotifications() = default;
    // Prepares the service and cancels every reminder still pending.
    virtual void Initialize() = 0;
    // The reminder's id (from 1); 0 when refused (negative or non-finite delay, with a log line).
    virtual int Schedule(const ReminderRequest& request) = 0;
    virtual void Cancel(int id) = 0;
    virtual std::vector<ScheduledReminder> Pending() const = 0;
};

}  // namespace mw
