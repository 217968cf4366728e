/*
 * Computes how long to wait for a reminder at the first start's time of day, and formats time
 * spans for the log. Both work on plain seconds and keep no state.
 */
#include "framework/pipeline/return_reminder.h"

#include <cstdio>

namespace mw::BaseTemplate {

std::int64_t ReturnReminder::DelayAfter(LocalDateTime firstStart, LocalDateTime now) {
    constexpr std::int64_t kDay = 86400;
    constexpr std::int64_t kMinimum = std::int64_t{4} * 3600;
    const std::int64_t elapsed = now.seconds - firstStart.seconds;
    // The time of day elapsed since the first start, always in [0, 1 day).
    const std::int64_t intoDay = ((elapsed % kDay) + kDay) % kDay;
    // For a first start at 20:00 and now 18:00, 22 hours into the day leave 2, below the minimum,
    // so the result is 26 hours. Results run from 4 hours to just under 28.
    std::int64_t delay = kDay - intoDay;
    if (delay < kMinimum) delay += kDay;
    return delay;
}

std::string ReturnReminder::FormatSpan(std::int64_t seconds) {
    const bool negative = seconds < 0;
    // The sign is removed first so that no part comes out negative: -3661 gives "-01:01:01", and
    // 90061 gives "1.01:01:01".
    const std::int64_t s = negative ? -seconds : seconds;
    const std::int64_t days = s / 86400;
    char text[48];
    if (days > 0) {
        std::snprintf(text, sizeof text, "%s%lld.%02d:%02d:%02d", negative ? "-" : "",
                      static_cast<long long>(days), static_cast<int>(s / 3600 % 24),
                      static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    } else {
        std::snprintf(text, sizeof text, "%s%02d:%02d:%02d", negative ? "-" : "",
                      static_cast<int>(s / 3600 % 24), static_cast<int>(s / 60 % 60),
                      static_cast<int>(s % 60));
    }
    return text;
}

}  // namespace mw::BaseTemplate
