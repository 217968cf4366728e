#pragma once
// Keyboard keys as the game names them. Desktop builds map SDL scancodes onto these (input_sdl.cpp),
// so a key is a physical position: Key::A is the key labelled A on a US layout.
#include <cstdint>
#include <optional>
#include <string_view>

namespace mw {

enum class Key : std::uint8_t {
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Space,
    Enter,
    Escape,
    Backspace,
    Tab,
    Delete,
    Left,
    Right,
    Up,
    Down,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// "A", "Num0", "Space", "F1" ... ; "" for Key::Count.
std::string_view KeyName(Key key);
// The key of a name as KeyName spells it (case-insensitive; single digits "0".."9" are accepted too),
// or nullopt.
std::optional<Key> KeyFromName(std::string_view name);

}  // namespace mw
