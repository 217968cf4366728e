#pragma once
// Paths named from outside (resource names in authored data, automation requests) must stay inside
// their folder: no absolute paths, no "..", no NUL (the C calls underneath would stop at it and open
// another file), and no links leading out, checked on the resolved paths.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mw {

// `base`/`relative` resolved, when it stays inside `base`; otherwise nullopt with `why`. The file need
// not exist yet; when it does, or is a link, what it resolves to must be inside too.
std::optional<std::filesystem::path> ConfinePath(const std::filesystem::path& base, std::string_view relative,
                                                 std::string& why);

}  // namespace mw
