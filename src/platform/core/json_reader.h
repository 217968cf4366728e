#pragma once
// The one way the game reads JSON it did not write in this run: asset files, saves, service files,
// remote values and automation lines. nlohmann's parser itself is iterative, but copying, comparing
// and dumping a value recurse once per level, so a document nested a few hundred thousand deep
// overflows the stack long after it parsed. Documents nesting past kMaxJsonDepth are refused here,
// before anyone holds them.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace mw {

// Arrays and objects inside each other; the top-level value counts as the first level. Nothing the
// game authors or saves comes near it.
inline constexpr int kMaxJsonDepth = 64;

// The parsed document, or nullopt with `error` (when given) saying why: a syntax error with its
// position, a number out of range (1e400), or nesting past kMaxJsonDepth. Never throws.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error = nullptr);

}  // namespace mw
