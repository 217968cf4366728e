#pragma once
// The local date and time of day, for what must follow the player's wall clock (the return
// reminder). Never used by game-visible logic. Tests install a fixed clock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mw::BaseTemplate {

// Local wall-clock time: seconds since 1970-01-01 00:00:00 on the local calendar (no time zone).
struct LocalDateTime {
    std::int64_t seconds = 0;
    friend auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;
};

class ILocalClock {
  public:
    virtual ~ILocalClock() = default;
    virtual LocalDateTime Now() const = 0;
};

class LocalClock {
  public:
    // The installed clock, or the system's local time when none is.
    static LocalDateTime Now();
    // Installs `clock` (not owned; nullptr restores the system clock).
    static void Install(const ILocalClock* clock);

    static LocalDateTime FromCivil(int year, int month, int day, int hour, int minute, int second);
    // "YYYY-MM-DD HH:MM:SS".
    static std::string Format(LocalDateTime t);
    // The inverse of Format; nullopt for any other text or an impossible date.
    static std::optional<LocalDateTime> Parse(std::string_view text);
};

}  // namespace mw::BaseTemplate
