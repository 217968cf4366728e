#pragma once
// Numbers read from outside (authored fields, automation requests, the command line, saves) are
// converted only when they fit: a plain static_cast of 1e18 to int, or of 1e300 to float, is undefined
// or silently wrong. nullopt means "refuse it", and each caller reports that its own way.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace mw {

// `d` as T when it is finite and inside T's range; an integral T also needs a whole number.
template <class T>
std::optional<T> CheckedNumber(double d) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if (!std::isfinite(d)) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) return std::nullopt;
        return static_cast<T>(d);
    } else {
        if (std::trunc(d) != d) return std::nullopt;
        // Powers of two, so both bounds are exact doubles: min is included, 2^digits is not.
        const double lo = static_cast<double>(std::numeric_limits<T>::min());
        const double hiExclusive = std::ldexp(1.0, std::numeric_limits<T>::digits);
        if (d < lo || d >= hiExclusive) return std::nullopt;
        return static_cast<T>(d);
    }
}

// The JSON number `j` as T under the same rules; nullopt for anything else, bools included.
template <class T>
std::optional<T> CheckedNumber(const nlohmann::json& j) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if (j.is_number_float()) return CheckedNumber<T>(j.get<double>());
    if constexpr (std::is_floating_point_v<T>) {
        if (j.is_number_unsigned()) return static_cast<T>(j.get<std::uint64_t>());
        if (j.is_number_integer()) return static_cast<T>(j.get<std::int64_t>());
    } else {
        if (j.is_number_unsigned()) {
            const auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
            return static_cast<T>(u);
        }
        if (j.is_number_integer()) {
            const auto i = j.get<std::int64_t>();
            if constexpr (std::is_signed_v<T>) {
                if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                    i > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                    return std::nullopt;
            } else {
                if (i < 0 || static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max())
                    return std::nullopt;
            }
            return static_cast<T>(i);
        }
    }
    return std::nullopt;
}

// What a refused number needed, for error lines: "a whole number from -2147483648 to 2147483647".
template <class T>
std::string NumberRangeText() {
    if constexpr (std::is_floating_point_v<T>) {
        return "a finite number";
    } else {
        return "a whole number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
               std::to_string(std::numeric_limits<T>::max());
    }
}

}  // namespace mw
