/*
 * Accepts a relative path only if its resolved form stays under a base folder: the text is checked
 * first, then links are resolved, then the two paths are compared.
 */
#include "platform/core/confined_path.h"

#include <algorithm>
#include <system_error>

namespace mw {

namespace fs = std::filesystem;

std::optional<fs::path> ConfinePath(const fs::path& base, std::string_view relative, std::string& why) {
    const std::string rel(relative);
    if (rel.empty()) {
        why = "empty";
        return std::nullopt;
    }
    if (rel.find('\0') != std::string::npos) {
        why = "it holds a NUL character";
        return std::nullopt;
    }
    const fs::path p(rel);
    // A backslash is refused on every platform: on POSIX it is a plain character, so the checks
    // for roots and ".." would not see it as a separator.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory() ||
        rel.find('\\') != std::string::npos) {
        why = "it must be a relative path";
        return std::nullopt;
    }
    for (const auto& part : p) {
        if (part == "..") {
            why = "\"..\" is not allowed";
            return std::nullopt;
        }
    }
    std::error_code ec;
    const fs::path canonicalBase = fs::weakly_canonical(base, ec);
    fs::path full;
    if (!ec) full = fs::weakly_canonical(base / p, ec);
    if (ec) {
        why = "cannot resolve it: " + ec.message();
        return std::nullopt;
    }
    // A dangling link is left unresolved by weakly_canonical, yet writing through it follows it.
    if (fs::is_symlink(fs::symlink_status(full, ec))) {
        why = "it is a link that leads nowhere";
        return std::nullopt;
    }
    // Compared part by part, not as text: with base /data/res, the path /data/res2/a differs at
    // res2 and is refused, while /data/res/a uses up the whole base.
    const auto [b, f] = std::mismatch(canonicalBase.begin(), canonicalBase.end(), full.begin(), full.end());
    if (b != canonicalBase.end()) {
        why = "it leads out of its folder";
        return std::nullopt;
    }
    return full;
}

}  // namespace mw
