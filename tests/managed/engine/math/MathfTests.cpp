// Scalar math: clamping rules, half-to-even rounding, saturating conversions,
// the epsilon comparison and the damped approach.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "managed/engine/math/Mathf.h"

namespace MathfTests
{
namespace
{
using TavroEngine::Mathf;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Mathf, ClampingRules)
{
    EXPECT_EQ(Mathf::Clamp(5.0f, 10.0f, 0.0f), 10.0f); // the lower bound wins
    EXPECT_EQ(Mathf::Clamp(5, 10, 0), 10);
    EXPECT_TRUE(std::signbit(Mathf::Clamp01(-0.0f)));
    EXPECT_EQ(Mathf::Clamp01(2.0f), 1.0f);
    EXPECT_TRUE(std::isnan(Mathf::Clamp01(kNaN)));
    EXPECT_TRUE(std::isnan(Mathf::Lerp(0.0f, 1.0f, kNaN)));
    EXPECT_EQ(Mathf::InverseLerp(3, 3, 7), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(0, 10, 15), 1.0f);
    EXPECT_EQ(Mathf::InverseLerp(10, 0, 5), 0.5f);
    EXPECT_EQ(Mathf::Min(kNaN, 1.0f), 1.0f);
    EXPECT_TRUE(std::isnan(Mathf::Max(1.0f, kNaN)));
    EXPECT_EQ(Mathf::Abs(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(kNaN), 1.0f);
    EXPECT_EQ(Mathf::Wrap(-1, 3), 2.0f);
    EXPECT_EQ(Mathf::Wrap(7.5f, 2.5f), 0.0f);
}

TEST(Mathf, RoundingAndConversions)
{
    struct Case
    {
        float value;
        float round;
        int32_t roundToInt;
    };
    const Case kCases[] = {{0.5f, 0, 0},    {1.5f, 2, 2}, {2.5f, 2, 2},    {3.5f, 4, 4},
                           {-2.5f, -2, -2}, {2.6f, 3, 3}, {-2.6f, -3, -3}, {-0.5f, -0.0f, 0}};
    for (const Case& c : kCases)
    {
        EXPECT_EQ(Mathf::Round(c.value), c.round) << c.value;
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.roundToInt) << c.value;
    }
    EXPECT_TRUE(std::signbit(Mathf::Round(-0.5f)));
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(3e9f), 2147483647);
    EXPECT_EQ(Mathf::FloorToInt(-3e9f), -2147483647 - 1);
    EXPECT_EQ(Mathf::RoundToInt(kNaN), 0);
    EXPECT_EQ(Mathf::CeilToInt(std::numeric_limits<float>::infinity()), 2147483647);
}

TEST(Mathf, NearlyEqualUsesTheFlushedEpsilon)
{
    EXPECT_EQ(Mathf::GetEpsilon(), 1.17549435e-38f);
    EXPECT_TRUE(Mathf::NearlyEqual(1.0f, 1.000001f));
    EXPECT_TRUE(Mathf::NearlyEqual(0.0f, 1e-38f)); // below 8 * Epsilon
    EXPECT_FALSE(Mathf::NearlyEqual(0.0f, 1e-37f));
    EXPECT_FALSE(Mathf::NearlyEqual(kNaN, kNaN));
}

TEST(Mathf, SmoothTowards)
{
    // At the target with a zero step: the target, at rest (no NaN to poison
    // the next call).
    float velocity = 3.0f;
    EXPECT_EQ(Mathf::SmoothTowards(2.0f, 2.0f, velocity, 0.3f, 100.0f, 0.0f), 2.0f);
    EXPECT_EQ(velocity, 0.0f);

    velocity = 0.0f;
    EXPECT_EQ(Mathf::SmoothTowards(5.0f, 5.0f, velocity, 0.3f, 100.0f, 0.02f), 5.0f);
    EXPECT_EQ(velocity, 0.0f);

    velocity = 1.5f;
    EXPECT_EQ(Mathf::SmoothTowards(1.0f, 3.0f, velocity, 0.3f, 100.0f, 0.0f), 1.0f);
    EXPECT_EQ(velocity, 1.5f);

    // Moving closes in without passing the target, and speeds up from rest.
    velocity = 0.0f;
    float x = 0.0f;
    for (int i = 0; i < 30; ++i)
    {
        float next = Mathf::SmoothTowards(x, 10.0f, velocity, 0.5f, 1000.0f, 1.0f / 30.0f);
        EXPECT_GE(next, x);
        EXPECT_LE(next, 10.0f);
        x = next;
    }
    EXPECT_GT(velocity, 0.0f);
    EXPECT_GT(x, 5.0f);
}

} // namespace
} // namespace MathfTests
