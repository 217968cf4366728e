/*
 * Checks a curve of keyed values without an engine: first Evaluate against hand-worked numbers,
 * then the codec that reads and writes the curve as JSON. The JSON test feeds in the first test's
 * three keys, so 0.75 at time 0.5 shows that they were sorted and kept their tangents. Reading
 * fails in two ways: keys out of order are counted in the LoadContext and the curve is still
 * built, while a value without keys throws FieldError.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/field_codec.h"
#include "platform/tween/animation_curve.h"

namespace mw {
namespace {

// Keys (0, 0, out 2), (1, 1, in 0, out -1), (3, 0, in 0). Hand-computed Hermite values:
//   t = 0.5: s = 0.5, dt = 1: 0.5*0 + 0.125*2 + 0.5*1 + (-0.125)*0 = 0.75
//   t = 2:   s = 0.5, dt = 2: 0.5*1 + 0.125*2*(-1) + 0.5*0 + (-0.125)*2*0 = 0.25
//   t = 1.5: s = 0.25: h00 = 0.84375, h10 = 0.140625 -> 0.84375 + 0.140625*2*(-1) = 0.5625
TEST(AnimationCurve, HermiteBetweenKeysClampedOutside) {
    const AnimationCurve c({{0, 0, 0, 2}, {1, 1, 0, -1}, {3, 0, 0, 0}});
    EXPECT_FLOAT_EQ(c.Evaluate(-5), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(0), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.75f);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 1);
    EXPECT_FLOAT_EQ(c.Evaluate(1.5f), 0.5625f);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 0.25f);
    EXPECT_FLOAT_EQ(c.Evaluate(3), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(10), 0);

    // The arguments are first time, first value, last time, last value: 1 + (5 - 1) * 0.5 / 2 = 2.
    EXPECT_FLOAT_EQ(AnimationCurve::Linear(0, 1, 2, 5).Evaluate(0.5f), 2);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0);
    // A single key gives its value even before its own time: 7 at time 0, with the key at 2.
    EXPECT_FLOAT_EQ(AnimationCurve({{2, 7, 0, 0}}).Evaluate(0), 7);
    // An infinite tangent makes a step that holds the left key.
    const AnimationCurve step({{0, 1, 0, INFINITY}, {1, 4, 0, 0}});
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1);
    EXPECT_FLOAT_EQ(step.Evaluate(1), 4);
}

TEST(AnimationCurve, ReadsAndWritesJson) {
    LoadContext ctx("test.json", nullptr);
    AnimationCurve c;
    FieldCodec<AnimationCurve>::Read(
        c, nlohmann::json::parse(R"({"keys": [{"time": 1, "value": 1, "inTangent": 0, "outTangent": -1},
                                              {"time": 0, "value": 0, "outTangent": 2},
                                              {"time": 3, "value": 0}]})"),
        ctx);
    EXPECT_EQ(ctx.ErrorCount(), 1) << "keys out of order are reported, then sorted";
    ASSERT_EQ(c.Keys().size(), 3u);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.75f);

    SaveContext save;
    const nlohmann::json out = FieldCodec<AnimationCurve>::Write(c, save);
    AnimationCurve back;
    LoadContext again("again.json", nullptr);
    FieldCodec<AnimationCurve>::Read(back, out, again);
    EXPECT_EQ(again.ErrorCount(), 0);
    EXPECT_EQ(back, c);

    AnimationCurve bare;
    // A plain array of keys is accepted as well as an object with "keys".
    FieldCodec<AnimationCurve>::Read(bare, nlohmann::json::parse(R"([{"time": 0, "value": 2}])"), again);
    EXPECT_FLOAT_EQ(bare.Evaluate(5), 2);
    EXPECT_THROW(FieldCodec<AnimationCurve>::Read(bare, nlohmann::json::parse(R"({"points": []})"), again),
                 FieldError);
    EXPECT_FLOAT_EQ(bare.Evaluate(5), 2) << "a refused value leaves the curve as it was";
}

}  // namespace
}  // namespace mw
