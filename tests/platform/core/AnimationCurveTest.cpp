/*
 * Checks the values an AnimationCurve gives between and beyond its keys, the order it keeps its
 * keys in, and how it is read from JSON. A key is a time, a value and two tangents, and a key in
 * JSON may leave the tangents out. A read that fails has to leave the curve as it was.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/AnimationCurve.h"

namespace ds {
namespace {

TEST(AnimationCurveTest, EvaluatesHermiteBetweenKeysAndClampsOutside) {
    // 0 → 1 over [0, 2] with flat tangents: a smoothstep, 0.5 halfway, 0.15625 at a quarter.
    const AnimationCurve smooth({CurveKey{0.0f, 0.0f, 0.0f, 0.0f}, CurveKey{2.0f, 1.0f, 0.0f, 0.0f}});
    // Tangents are per unit time: slope 2 on a span of 2 must come out a straight line 0 → 4.
    const AnimationCurve line({CurveKey{0.0f, 0.0f, 2.0f, 2.0f}, CurveKey{2.0f, 4.0f, 2.0f, 2.0f}});
    // Inside a span the time is first scaled to 0..1: at 0.5 of a span of 2 that is u = 0.25, and
    // the flat-tangent blend 3u² − 2u³ gives 0.1875 − 0.03125 = 0.15625.
    const struct {
        const char* name;
        const AnimationCurve& curve;
        float t;
        float expected;
    } rows[] = {
        {"smooth, before first key", smooth, -5.0f, 0.0f},
        {"smooth, at first key", smooth, 0.0f, 0.0f},
        {"smooth, quarter", smooth, 0.5f, 0.15625f},
        {"smooth, halfway", smooth, 1.0f, 0.5f},
        {"smooth, at last key", smooth, 2.0f, 1.0f},
        {"smooth, after last key", smooth, 9.0f, 1.0f},
        {"line, quarter", line, 0.5f, 1.0f},
        {"line, three quarters", line, 1.5f, 3.0f},
        {"line, clamped past the end (no extrapolation)", line, 3.0f, 4.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.curve.evaluate(row.t), row.expected, 1e-6f);
    }
}

TEST(AnimationCurveTest, HelpersEmptyCurveAndKeyOrder) {
    EXPECT_EQ(AnimationCurve().evaluate(0.3f), 0.0f);
    EXPECT_EQ(AnimationCurve::constant(7.0f).evaluate(-100.0f), 7.0f);
    EXPECT_EQ(AnimationCurve::constant(7.0f).evaluate(100.0f), 7.0f);
    const AnimationCurve ramp = AnimationCurve::linear(1.0f, 10.0f, 3.0f, 20.0f);
    // 10 + (2.5 − 1) × 5 = 17.5, as the line climbs 10 over 2 units of time.
    EXPECT_NEAR(ramp.evaluate(2.5f), 17.5f, 1e-5f);
    EXPECT_EQ(ramp.evaluate(0.0f), 10.0f);
    EXPECT_EQ(ramp.evaluate(4.0f), 20.0f);
    // Not a number compares false with every key time, yet the answer is the first key's value and
    // not another NaN.
    EXPECT_EQ(ramp.evaluate(std::numeric_limits<float>::quiet_NaN()), 10.0f);

    // Keys given out of order are sorted; a key added later lands in time order.
    AnimationCurve curve({CurveKey{1.0f, 1.0f}, CurveKey{0.0f, 0.0f}});
    curve.addKey(CurveKey{0.5f, 5.0f});
    ASSERT_EQ(curve.length(), 3u);
    EXPECT_EQ(curve.keys()[1].value, 5.0f);
    EXPECT_NEAR(curve.evaluate(0.5f), 5.0f, 1e-6f);
    // A step: two keys at one time jump without dividing by zero.
    const AnimationCurve step({CurveKey{0.0f, 0.0f}, CurveKey{1.0f, 0.0f}, CurveKey{1.0f, 3.0f}, CurveKey{2.0f, 3.0f}});
    // At the shared time itself the later key's value wins.
    EXPECT_EQ(step.evaluate(1.0f), 3.0f);
    EXPECT_TRUE(std::isfinite(step.evaluate(0.999f)));
}

TEST(AnimationCurveTest, ReadsFromDataAndRefusesBadKeys) {
    AnimationCurve curve;
    const SettingsContext context;
    ASSERT_TRUE(FieldTraits<AnimationCurve>::apply(curve, nlohmann::json::parse("[[0, 1], [1, 3, 2, 2]]"), context).ok());
    ASSERT_EQ(curve.length(), 2u);
    EXPECT_EQ(curve.keys()[1], (CurveKey{1.0f, 3.0f, 2.0f, 2.0f}));
    // The two-number key leaves its tangents at 0.
    EXPECT_EQ(curve.keys()[0].outTangent, 0.0f);

    // Times out of order are refused in data, while the constructor sorts them.
    const struct {
        const char* name;
        const char* json;
        const char* expected;
    } rows[] = {
        {"not a list", R"({"t": 0})", "a list of keys"},
        {"three numbers", "[[0, 1, 2]]", "[0]: expected [time, value]"},
        {"text in a key", R"([[0, 1], [1, "x"]])", "[1]: expected"},
        {"decreasing times", "[[1, 0], [0, 1]]", "[1]: key times must not decrease"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh curve with a known value per row shows that a refused list changes nothing, even
        // when an earlier key in it was good.
        AnimationCurve untouched = AnimationCurve::constant(4.0f);
        const Status status = FieldTraits<AnimationCurve>::apply(untouched, nlohmann::json::parse(row.json), context);
        ASSERT_FALSE(status.ok());
        EXPECT_THAT(status.error().message, testing::HasSubstr(row.expected));
        EXPECT_EQ(untouched, AnimationCurve::constant(4.0f));
    }
}

}  // namespace
}  // namespace ds
