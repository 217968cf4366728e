/*
 * Extends the base entry loader with a choice of pipeline variant and a reminder notification.
 * OnCreate makes the choice, resets the retry preference and schedules the reminder, while Load
 * repeats the choice before handing over to the base class. The reminder's state lives in two
 * preferences, one marking that a first launch happened and one holding its local date and time.
 */
#include "framework/pipeline/kv_entry_loader.h"

#include "framework/leveling/pipeline_variant.h"
#include "framework/pipeline/local_clock.h"
#include "framework/pipeline/return_reminder.h"
#include "framework/service_access.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/notifications.h"

namespace mw {

using namespace BaseTemplate;

void KVEntryLoader::Describe(TypeBuilder<KVEntryLoader>& t) {
    t.Field("ABPipelines", &KVEntryLoader::ABPipelines);
}

void KVEntryLoader::OnCreate() {
    ChoosePipelineVariant();
    GetEngine().Prefs().SetInt("On_Retry", 0);
    ScheduleReturnReminder();
}

void KVEntryLoader::Load() {
    // The base Load reads the pipeline through _levelVariable, so the variant has to be chosen
    // before it runs.
    ChoosePipelineVariant();
    AdvancedEntryLoader::Load();
}

void KVEntryLoader::ChoosePipelineVariant() {
    ApplyPipelineVariant(kTypeName, _levelVariable.get(), ABPipelines, GetEngine().Prefs());
}

void KVEntryLoader::ScheduleReturnReminder() {
    INotifications& notifications = NotificationService(GetEngine());
    notifications.Initialize();
    PreferenceStore& prefs = GetEngine().Prefs();
    const LocalDateTime now = LocalClock::Now();

    ReminderRequest reminder;
    reminder.title = ReturnReminder::kTitle;
    reminder.text = ReturnReminder::kText;
    // A missing key reads as 1 and so counts as the first launch; writing 0 makes this branch run
    // once per set of preferences.
    if (prefs.GetInt("firstLaunchNotification", 1) == 1) {
        prefs.SetString("firstLaunch_datetime", LocalClock::Format(now));
        prefs.SetInt("firstLaunchNotification", 0);
        reminder.smallIcon = ReturnReminder::kIcon;
        reminder.delaySeconds = static_cast<double>(ReturnReminder::kFirstStartDelay);
        notifications.Schedule(reminder);
        return;
    }

    const std::string stored = prefs.GetString("firstLaunch_datetime", "");
    LocalDateTime first = now;
    if (auto parsed = LocalClock::Parse(stored)) {
        first = *parsed;
    } else {
        // Without a readable first start the reminder keeps to the clock time of this one.
        Log::Error(std::string(kTypeName) + " : firstLaunch_datetime \"" + stored +
                   "\" is not a date and time; counting from now");
        // Storing this start lets the next one parse the value instead of failing again. Here
        // first equals now, so DelayAfter returns a full day, 86400 seconds.
        prefs.SetString("firstLaunch_datetime", LocalClock::Format(now));
    }
    Log::Info("span : " + ReturnReminder::FormatSpan(now.seconds - first.seconds));
    reminder.largeIcon = ReturnReminder::kIcon;
    reminder.delaySeconds = static_cast<double>(ReturnReminder::DelayAfter(first, now));
    notifications.Schedule(reminder);
}

}  // namespace mw
