// The simulated services' files (purchase receipts, reminders, remote values, privacy consent) hold
// whatever a damaged disk or an edit left there: the services start, and save again, without crashing.
#include "fuzz_support.h"
#include "platform/core/game_time.h"
#include "platform/services/remote_config.h"
#include "platform/services/service_scheduler.h"
#include "platform/services/simulated_notifications.h"
#include "platform/services/simulated_purchasing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mw::fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = mw::fuzz::Text(data, size);
    const std::filesystem::path folder = mw::fuzz::FreshFolder("services");
    for (const char* name : {"purchases.json", "purchases.json.bak", "reminders.json", "remote.json"})
        mw::fuzz::WriteFile(folder / name, text);

    mw::Clocks clocks;
    mw::ServiceScheduler scheduler(clocks);
    {
        mw::SimulatedNotifications reminders(scheduler, nullptr, folder);
        reminders.Schedule({"title", "text", "", "", "", 60.0});
    }
    {
        mw::SimulatedPurchasing store(scheduler, nullptr, folder, {});
        (void)store.UnfinishedTransactions();
    }
    mw::RemoteConfig remote;
    remote.LoadLocal(folder / "remote.json");
    for (const std::string& key : remote.Keys()) {
        (void)remote.GetInt(key, 0);
        (void)remote.GetFloat(key, 0.0f);
    }
    return 0;
}
