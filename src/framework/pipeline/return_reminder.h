#pragma once
// The return reminder's timing: the first start gets a reminder 5 minutes later; every later start
// gets one at the clock time of the first start, on the next day on which that time is at least
// four hours away.
#include <cstdint>
#include <string>

#include "framework/pipeline/local_clock.h"

namespace mw::BaseTemplate {

struct ReturnReminder {
    static constexpr const char* kTitle = "Relax with a juicy game!";
    static constexpr const char* kText = "New levels are waiting for you with new surprises!";
    static constexpr const char* kIcon = "icon_0";
    static constexpr std::int64_t kFirstStartDelay = std::int64_t{5} * 60;

    // Seconds from `now` to the reminder of a later start, for a first start at `firstStart`. A first
    // start later than now (the clock was set back) is handled by the same time-of-day rule.
    static std::int64_t DelayAfter(LocalDateTime firstStart, LocalDateTime now);
    // A signed span as "[-][d.]hh:mm:ss".
    static std::string FormatSpan(std::int64_t seconds);
};

}  // namespace mw::BaseTemplate
