/*
 * Pins down the random generator's exact output, the shared global stream and the bounds of its
 * range functions. The first tests compare against fixed numbers, so they fail on a change of
 * algorithm, seeding or mapping even if the results still look random. The others check properties
 * over many draws and the edge cases of empty, reversed and very wide ranges.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/time/random.h"

namespace mw {
namespace {

// The published xoshiro128** outputs for the state {1, 2, 3, 4}: a wrong shift or rotation shows here.
TEST(Random, GeneratorMatchesTheReferenceSequence) {
    RandomGenerator g;
    g.SetState({1, 2, 3, 4});
    // The first value by hand: the second state word 2 times 5 is 10, rotated left by 7 is 1280,
    // times 9 is 11520. The step then turns that word into 2 ^ (3 ^ 1) = 0, so the second output
    // is 0.
    const std::uint32_t expected[] = {11520u,      0u,          5927040u,    70819200u,   2031721883u,
                                      1637235492u, 1287239034u, 3734860849u, 3729100597u, 4258142804u};
    for (std::uint32_t e : expected) EXPECT_EQ(g.NextUInt(), e);
}

// Fixed numbers for fixed seeds: any change to seeding or to the range mapping breaks level replays.
TEST(Random, SeedGivesTheSameNumbersEverywhere) {
    RandomGenerator g(42);
    EXPECT_EQ(g.NextUInt(), 1776835114u);
    EXPECT_EQ(g.NextUInt(), 4165204688u);

    g.InitState(42);
    // The first draw, 1776835114, divided by 2^32 gives 0.4137.
    EXPECT_FLOAT_EQ(g.Value(), 0.413701653f);
    EXPECT_FLOAT_EQ(g.Value(), 0.96978724f);
    EXPECT_FLOAT_EQ(g.Value(), 0.00398397446f);

    g.InitState(42);
    // The same draws scaled to the 300 integers from -150: 0.4137 * 300 is 124.1, cut to 124,
    // giving -26. The next, 0.9698 * 300, is cut to 290 and gives 140.
    const int ints[] = {-26, 140, -149, 11, 45, 28, 55, 6};
    for (int e : ints) EXPECT_EQ(g.Range(-150, 150), e);

    g.InitState(42);
    // The float mapping is 0.5 + 0.4137 * 0.2 = 0.58274.
    EXPECT_FLOAT_EQ(g.Range(0.5f, 0.7f), 0.582740307f);
    EXPECT_FLOAT_EQ(g.Range(0.5f, 0.7f), 0.693957448f);

    g.InitState(7);
    const glm::vec3 p = g.InsideUnitSphere();
    EXPECT_FLOAT_EQ(p.x, 0.393631577f);
    EXPECT_FLOAT_EQ(p.y, -0.276210606f);
    EXPECT_FLOAT_EQ(p.z, -0.161298871f);
    g.InitState(7);
    const glm::vec2 c = g.InsideUnitCircle();
    EXPECT_FLOAT_EQ(c.x, -0.276210606f);
    EXPECT_FLOAT_EQ(c.y, -0.161298871f);

    // The published FNV-1a values: a level's stream is named by its path and must never move.
    EXPECT_EQ(static_cast<std::uint32_t>(RandomGenerator::SeedFromText("")), 0x811c9dc5u);
    EXPECT_EQ(static_cast<std::uint32_t>(RandomGenerator::SeedFromText("a")), 0xe40c292cu);
    EXPECT_EQ(static_cast<std::uint32_t>(RandomGenerator::SeedFromText("foobar")), 0xbf9cf968u);
}

TEST(Random, TheGlobalStreamIsOneGeneratorReseededByInitState) {
    Random::InitState(42);
    RandomGenerator local(42);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::Range(0, 1000), local.Range(0, 1000));
    // Saving and restoring the state rewinds the stream, so the next Value repeats exactly.
    const auto saved = Random::GetState();
    const float a = Random::Value();
    Random::SetState(saved);
    EXPECT_EQ(Random::Value(), a);
    Random::InitState(3);
    const int first = Random::Range(0, 1 << 30);
    Random::InitState(3);
    EXPECT_EQ(Random::Range(0, 1 << 30), first);
}

TEST(Random, RangesStayInBoundsAndReachTheirEnds) {
    RandomGenerator g(1);
    std::set<int> seen;
    // Integer ranges exclude their upper end and Value excludes 1, while a float range may return
    // its upper end. With five possible integers, 2000 draws are ample to see each.
    for (int i = 0; i < 2000; ++i) {
        const int v = g.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
        const float f = g.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        const float u = g.Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        const glm::vec3 s = g.InsideUnitSphere();
        ASSERT_LE(s.x * s.x + s.y * s.y + s.z * s.z, 1.0f);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    // An empty or reversed integer range returns its lower argument instead of failing.
    EXPECT_EQ(g.Range(5, 5), 5);
    EXPECT_EQ(g.Range(5, 2), 5);
    EXPECT_EQ(g.Range(3.0f, 3.0f), 3.0f);
    // The width here is 4294967295, which does not fit an int, so the mapping must not compute it
    // in signed arithmetic.
    const int wide = g.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());

    RandomGenerator zero;
    zero.SetState({0, 0, 0, 0});
    // The two draws are combined with OR, so one nonzero output is enough to pass.
    EXPECT_NE(zero.NextUInt() | zero.NextUInt(), 0u) << "an all-zero state would stay zero for ever";
}

}  // namespace
}  // namespace mw
