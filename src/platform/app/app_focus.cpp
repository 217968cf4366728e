/*
 * Carries a change of window focus to the engine, the sound and the saved data, and offers the
 * same switch as a driver command. The engine's suspended flag is the only state kept.
 */
#include "platform/app/app_focus.h"

#include "platform/audio/audio.h"
#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/services.h"

namespace mw {

void SetAppFocused(Engine& engine, bool focused) {
    // Suspended is the opposite of focused: losing focus while already suspended compares true
    // with true and returns, so nothing is flushed twice.
    if (engine.Suspended() == !focused) return;
    engine.SetSuspended(!focused);
    if (Audio* audio = engine.FindModule<Audio>()) audio->SetPaused(!focused);
    if (!focused) {
        // A phone may end a backgrounded game without warning: nothing earned waits for a later save.
        engine.Prefs().Flush();
        if (Services* services = engine.FindModule<Services>()) services->SimulatedReminders().Flush();
        Log::Info("Application : paused in the background");
    } else {
        Log::Info("Application : resumed");
    }
}

void RegisterFocusCommands() {
    CommandTable::Global().Add("set_focus",
                               "focused: false suspends the game as a lost window focus does, true resumes",
                               [](Engine& engine, const nlohmann::json& request) {
                                   // The reply reads the flag back from the engine, so a script
                                   // sees the resulting state.
                                   SetAppFocused(engine, Arg<bool>(request, "focused"));
                                   return nlohmann::json{{"suspended", engine.Suspended()}};
                               });
}

}  // namespace mw
