/*
 * Converts between calendar dates and a count of seconds on the local calendar, and reads the
 * current time from an installed clock or the system. FromCivil and Format are built on a pair of
 * day-number conversions, and Parse uses both to check its own result. No time zone is stored, so
 * differences between two values are wall-clock differences, shifts of the clock included.
 */
#include "framework/pipeline/local_clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace mw::BaseTemplate {

namespace {

// Not owned: an installed clock must stay alive until another one, or nullptr, is installed.
const ILocalClock* g_clock = nullptr;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day falls at the end of its year; January and
    // February belong to the year before.
    y -= m <= 2;
    // Subtracting 399 makes the truncating division round down for negative years. An era is 400
    // years, or 146097 days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The offset makes 1970-01-01 day 0: era 4 gives 584388 days, the day within the era is
    // 135080, and their sum is 719468.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 gives the year within the
    // era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Plain division rounds toward zero. For -1 second this gives day -1, leaving 86399 seconds,
    // so Format prints 1969-12-31 23:59:59.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

LocalDateTime LocalClock::Now() {
    if (g_clock) return g_clock->Now();
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0.
    return FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                     local.tm_sec);
}

void LocalClock::Install(const ILocalClock* clock) {
    g_clock = clock;
}

LocalDateTime LocalClock::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return {days * 86400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second};
}

std::string LocalClock::Format(LocalDateTime t) {
    const std::int64_t days = FloorDiv(t.seconds, 86400);
    const std::int64_t rest = t.seconds - days * 86400;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(y), m, d,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                  static_cast<int>(rest % 60));
    return text;
}

std::optional<LocalDateTime> LocalClock::Parse(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    const std::string copy(text);
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6)
        return std::nullopt;
    // %n stores how many characters were read and does not count among the six fields; a shorter
    // count means trailing text.
    if (used != static_cast<int>(copy.size())) return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
        return std::nullopt;
    const LocalDateTime t = FromCivil(y, mo, d, h, mi, s);
    // The day 2024-02-30 would come back as 2024-03-01 and differ. The comparison also refuses
    // fields without leading zeros.
    if (Format(t) != copy) return std::nullopt;  // 2024-02-30 and the like
    return t;
}

}  // namespace mw::BaseTemplate
