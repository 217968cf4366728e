#pragma once
// Thinning of the coin markers laid by coin marbles: which markers become coins. Kept free of the
// scene so the rule can be checked on plain points.
#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

namespace mw {

// Markers closer than this to a later kept marker are dropped (the earlier of the two goes).
inline constexpr float kCoinMinSpacing = 2.5f;
// A coin this close to a stop would sit where marbles come to rest.
inline constexpr float kCoinStopClearance = 2.0f;
// At most this many coins per level.
inline constexpr std::size_t kMaxCoins = 4;

// Indices (into `markers`, in list order) of the markers that survive the spacing and clearance
// rules.
std::vector<std::size_t> ThinCoinMarkers(const std::vector<glm::vec3>& markers,
                                         const std::vector<glm::vec3>& stops);

// Of the survivors, the ones that get a coin: the lowest (world y) first, at most kMaxCoins. The
// order among equal heights is the list order.
std::vector<std::size_t> LowestCoinMarkers(const std::vector<glm::vec3>& markers,
                                           std::vector<std::size_t> survivors);

}  // namespace mw
