#pragma once
// Small UTF-8 helpers for the canvas's text. Invalid bytes decode as U+FFFD.
#include <string>
#include <string_view>

namespace mw::utf8 {

// Appends the codepoints of `s` to `out`.
void Decode(std::string_view s, std::u32string& out);
void Append(char32_t cp, std::string& out);
// Number of codepoints.
std::size_t Length(std::string_view s);
// `s` without its last codepoint.
void PopBack(std::string& s);
// ASCII and Latin-1 letters to upper case; others unchanged.
char32_t ToUpper(char32_t cp);

}  // namespace mw::utf8
