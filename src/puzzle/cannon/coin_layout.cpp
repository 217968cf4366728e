/*
 * Chooses coin places in two passes over plain points: spacing and stop clearance first, then
 * height and the cap. Both passes hand on indices, so the marker list must stay unchanged between
 * them.
 */
#include "puzzle/cannon/coin_layout.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace mw {

std::vector<std::size_t> ThinCoinMarkers(const std::vector<glm::vec3>& markers,
                                         const std::vector<glm::vec3>& stops) {
    const std::size_t n = markers.size();
    std::vector<bool> dropped(n, false);
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b) {
            if (b == a || dropped[b]) continue;
            // Drops cascade: with markers at x = 0, 2 and 4, 0 falls to 2, then 2 falls to 4, and
            // only the last is kept.
            if (!dropped[a] && glm::distance(markers[a], markers[b]) < kCoinMinSpacing) {
                dropped[a] = true;
                break;
            }
        }
    }
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < n; ++i) {
        if (dropped[i]) continue;
        const bool clear = std::all_of(stops.begin(), stops.end(), [&](const glm::vec3& s) {
            return glm::distance(markers[i], s) >= kCoinStopClearance;
        });
        if (clear) kept.push_back(i);
    }
    return kept;
}

std::vector<std::size_t> LowestCoinMarkers(const std::vector<glm::vec3>& markers,
                                           std::vector<std::size_t> survivors) {
    std::stable_sort(survivors.begin(), survivors.end(),
                     [&](std::size_t l, std::size_t r) { return markers[l].y < markers[r].y; });
    // Resizing a shorter list would pad it with index 0.
    if (survivors.size() > kMaxCoins) survivors.resize(kMaxCoins);
    return survivors;
}

}  // namespace mw
