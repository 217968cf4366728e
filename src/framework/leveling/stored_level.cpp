/*
 * Brings level numbers, passed in or read from the store, into the range the game can do
 * arithmetic on.
 */
#include "framework/leveling/stored_level.h"

#include <string>

#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"

namespace mw::BaseTemplate {

int SaneLevel(int level, std::string_view what) {
    if (level >= 0 && level <= c_MaxLevel) return level;
    // For example, -3 becomes 0 and 2,000,000,000 becomes 1,000,000,000.
    const int sane = level < 0 ? 0 : c_MaxLevel;
    Log::Error("Leveling : " + std::string(what) + " " + std::to_string(level) +
               " is out of range; using level " + std::to_string(sane));
    return sane;
}

// The corrected level is not written back, so a bad stored value is logged on each read until a
// new level is saved.
int StoredLevel(const PreferenceStore& prefs) {
    return SaneLevel(prefs.GetInt("LEVEL_ID", 0), "the stored level");
}

}  // namespace mw::BaseTemplate
