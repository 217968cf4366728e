// Which coin markers become coins: the spacing rule drops the earlier of two close markers, stops
// keep coins away, and only the four lowest survivors get one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "puzzle/cannon/coin_layout.h"

namespace mw::test {
namespace {

struct ThinCase {
    const char* name;
    std::vector<glm::vec3> markers;
    std::vector<glm::vec3> stops;
    std::vector<std::size_t> kept;
};

class CoinThinning : public ::testing::TestWithParam<ThinCase> {};

TEST_P(CoinThinning, KeepsTheExpectedMarkers) {
    const ThinCase& c = GetParam();
    EXPECT_EQ(ThinCoinMarkers(c.markers, c.stops), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cannon, CoinThinning,
    ::testing::Values(
        // M1 is within 2.5 of M2 (not dropped yet), M2 of M3: only the last of the row survives.
        ThinCase{"RowTwoApartKeepsOnlyTheLast", {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}, {}, {2}},
        ThinCase{"SpacedMarkersAllStay", {{0, 0, 0}, {3, 0, 0}, {6, 0, 0}}, {}, {0, 1, 2}},
        ThinCase{"ExactlyTheSpacingIsFarEnough", {{0, 0, 0}, {2.5f, 0, 0}}, {}, {0, 1}},
        ThinCase{"NearAStopGetsNoCoin", {{0, 0, 0}, {10, 0, 0}}, {{1.9f, 0, 0}}, {1}},
        ThinCase{"TwoFromAStopIsClear", {{0, 0, 0}}, {{2, 0, 0}}, {0}},
        // A marker dropped for spacing does not come back when its neighbour is then cleared by a stop.
        ThinCase{"StopRuleRunsAfterSpacing", {{0, 0, 0}, {1, 0, 0}}, {{1, 1, 0}}, {}},
        ThinCase{"NoMarkers", {}, {{0, 0, 0}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoinChoice, OnlyTheFourLowestSurvivorsGetCoins) {
    const std::vector<glm::vec3> at{{0, 5, 0}, {3, 1, 0}, {6, 4, 0}, {9, 0, 0}, {12, 3, 0}, {15, 2, 0}};
    const std::vector<std::size_t> chosen = LowestCoinMarkers(at, {0, 1, 2, 3, 4, 5});
    EXPECT_EQ(chosen, (std::vector<std::size_t>{3, 1, 5, 4}));
    EXPECT_EQ(LowestCoinMarkers(at, {0, 2}), (std::vector<std::size_t>{2, 0}));
}

}  // namespace
}  // namespace mw::test
