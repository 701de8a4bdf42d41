// Colours: the byte conversion, tolerant equality over four channels, and
// interpolation that clamps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "managed/engine/math/Color32.h"

namespace ColorTests
{
namespace
{
using namespace TavroEngine;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Colors, ToBytesTruncatesTheClampedScaledChannel)
{
    struct Case
    {
        Color color;
        Color32 bytes;
    };
    // 0.5 gives 127.5 and 0.999 gives 254.745. Truncation makes them 127 and 254, where rounding
    // would give 128 and 255. The 2 is clamped to 255, while -1 and NaN end at 0.
    const Case kCases[] = {
        {Color(1, 0.5f, 0, 2), Color32(255, 127, 0, 255)},
        {Color(0.999f, -1, kNaN, 1), Color32(254, 0, 0, 255)},
    };
    for (const Case& c : kCases)
    {
        Color32 b = Color32::op_Implicit(c.color);
        EXPECT_EQ(b.r, c.bytes.r);
        EXPECT_EQ(b.g, c.bytes.g);
        EXPECT_EQ(b.b, c.bytes.b);
        EXPECT_EQ(b.a, c.bytes.a);
    }
    // The way back divides by 255, so 127 returns as 0.498039216 and not as the 0.5 it came from.
    Color back = Color32::op_Implicit(Color32(255, 127, 0, 255));
    EXPECT_TRUE(back.Equals(pravik::Box(Color(1, 0.498039216f, 0, 1))));
}

// Every channel's byte is trunc(Clamp01(v) * 255), computed here as the
// clamp reads (NaN passes it, then fails the sign test), for the edges of
// each byte, the zeros and infinities, NaNs of either sign and a dense sweep.
TEST(Colors, EachChannelsByteIsTheClampedProductTruncatedForEveryKindOfValue)
{
    auto expected = [](float v)
    {
        const float clamped = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        const float scaled = clamped * 255.0f;
        // The sign test has to come before the cast, since converting a NaN to an integer is
        // undefined in C++.
        return scaled >= 0.0f ? uint8_t(scaled) : uint8_t(0);
    };
    const float kInf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.0f,
                                 kInf,
                                 -kInf,
                                 kNaN,
                                 -kNaN,
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min(),
                                 std::nextafter(1.0f, 0.0f),
                                 std::nextafter(1.0f, 2.0f),
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::lowest()};
    // Around each k / 255 a single float step can decide between byte k and k - 1, so both
    // neighbours are tried. At k = 0 and k = 255 one neighbour is the edge itself.
    for (int k = 0; k <= 255; ++k)
    {
        const float edge = float(k) / 255.0f;
        values.insert(values.end(), {edge, std::nextafter(edge, 0.0f), std::nextafter(edge, 1.0f)});
    }
    // Runs from -0.5 to 1.5 in steps of 1/65536, about 257 samples for each byte within range.
    // Dividing by a power of two keeps the values exact.
    for (int i = -(1 << 15); i <= 3 << 15; ++i)
        values.push_back(float(i) / float(1 << 16));
    for (const float v : values)
    {
        const uint8_t want = expected(v);
        // The same value goes into all four channels, so a channel converted differently from the
        // others shows up.
        const Color32 b = Color32::op_Implicit(Color(v, v, v, v));
        ASSERT_EQ(b.r, want) << v;
        ASSERT_EQ(b.g, want) << v;
        ASSERT_EQ(b.b, want) << v;
        ASSERT_EQ(b.a, want) << v;
    }
}

TEST(Colors, EqualityIsTolerantAndEqualsExact)
{
    // The alphas differ by about 5e-06, whose square is about 2.5e-11 and still tolerated. The
    // limit lies between this pair and the next.
    EXPECT_TRUE(Color(1, 0, 0, 1) == Color(1, 0, 0, 0.999995f));
    EXPECT_FALSE(Color(1, 0, 0, 1) == Color(1, 0, 0, 0.99999f)); // 1.00135803e-05 squared is just above
    EXPECT_FALSE(Color(1, 0, 0, 1).Equals(pravik::Box(Color(1, 0, 0, 0.999995f))));
    EXPECT_TRUE(Color(kNaN, 0, 0, 1) != Color(kNaN, 0, 0, 1));
    // Equals takes a NaN as equal to itself, while the operators above call the same two colours
    // different.
    EXPECT_TRUE(Color(kNaN, 0, 0, 1).Equals(pravik::Box(Color(kNaN, 0, 0, 1))));
    // The type counts as well as the numbers: a Vector4 with the same four values is not equal,
    // though the hashes agree.
    EXPECT_FALSE(Color(1, 0, 0, 1).Equals(pravik::Box(Vector4(1, 0, 0, 1))));
    EXPECT_EQ(Color(1, 2, 3, 4).GetHashCode(), Vector4(1, 2, 3, 4).GetHashCode());
    EXPECT_TRUE(Color::get_gray().Equals(pravik::Box(Color::get_grey())));
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f).a, 1.0f);
}

TEST(Colors, ScaleAndInterpolateAlphaToo)
{
    Color half = Color(1, 1, 1, 1) * 0.5f;
    EXPECT_EQ(half.a, 0.5f);
    // The factor 1.5 is clamped to 1 and gives white exactly, not a channel of 1.5.
    EXPECT_TRUE(
        Color::Lerp(Color::get_black(), Color::get_white(), 1.5f).Equals(pravik::Box(Color::get_white())));
    // A NaN factor passes the clamp, so red becomes 0 + 1 * NaN, which is NaN.
    Color nan = Color::Lerp(Color::get_black(), Color::get_white(), kNaN);
    EXPECT_TRUE(std::isnan(nan.r));
    EXPECT_TRUE(std::isnan(nan.a) || nan.a == 1.0f); // black and white share alpha 1
    // This yellow is not pure red plus green: green is about 0.922 and blue about 0.016.
    EXPECT_EQ(Color::get_yellow().g, 235.0f / 255.0f);
    EXPECT_EQ(Color::get_yellow().b, 4.0f / 255.0f);
}

} // namespace
} // namespace ColorTests
