/*
 * Converts between Key values and their names through one table indexed by the enum's value.
 * KeyName reads an entry directly and KeyFromName searches the same table, so the two directions
 * cannot drift apart.
 */
#include "platform/input/key.h"

#include <array>
#include <cctype>

namespace mw {

namespace {
// The order must match Key exactly. An entry too many fails to compile, but one too few leaves an
// empty name at the end.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "A",        "B",         "C",       "D",        "E",     "F",     "G",         "H",
    "I",        "J",         "K",       "L",        "M",     "N",     "O",         "P",
    "Q",        "R",         "S",       "T",        "U",     "V",     "W",         "X",
    "Y",        "Z",         "Num0",    "Num1",     "Num2",  "Num3",  "Num4",      "Num5",
    "Num6",     "Num7",      "Num8",    "Num9",     "Space", "Enter", "Escape",    "Backspace",
    "Tab",      "Delete",    "Left",    "Right",    "Up",    "Down",  "LeftShift", "RightShift",
    "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt", "F1",    "F2",    "F3",        "F4",
    "F5",       "F6",        "F7",      "F8",       "F9",    "F10",   "F11",       "F12"};

// The casts matter: std::tolower is undefined for negative char values.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

std::string_view KeyName(Key key) {
    const int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCount ? kNames[i] : std::string_view();
}

// The digit shortcut adds to Num0, so "7" gives Num7. An empty or unknown name matches no entry
// and gives nullopt.
std::optional<Key> KeyFromName(std::string_view name) {
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Num0) + (name[0] - '0'));
    for (int i = 0; i < kKeyCount; ++i)
        if (EqualsIgnoreCase(kNames[i], name)) return static_cast<Key>(i);
    return std::nullopt;
}

}  // namespace mw
