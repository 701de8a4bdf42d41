// Vectors: normalisation at the threshold, equality under tolerance and
// exact Equals, indexers, interpolation and conversions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector4.h"
#include "tests/managed/engine/TestHelpers.h"

namespace VectorTests
{
namespace
{
using namespace TavroEngine;
using managed_tests::RaisedClass;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Vectors, NormaliseToZeroAtOrBelowTheThreshold)
{
    EXPECT_EQ(Vector2(1e-06f, 0.0f).get_normalized().x, 0.0f);
    Vector2 v(3.0f, 4.0f);
    Vector2 n = v.get_normalized();
    EXPECT_EQ(v.x, 3.0f); // the copy, not the value, is normalised
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    Vector3 z = Vector3::Normalize(Vector3(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(z.z, 1.0f);
    struct Case
    {
        Vector3 v;
        bool zero;
    };
    const Case kCases[] = {
        {Vector3(0.0f, 0.0f, 1e-05f), true}, // exactly the threshold
        {Vector3(0.0f, 0.0f, 1.1e-05f), false},
        {Vector3(kNaN, 0.0f, 0.0f), true},
    };
    for (const Case& c : kCases)
    {
        Vector3 r = Vector3::Normalize(c.v);
        EXPECT_EQ(r.x == 0.0f && r.y == 0.0f && r.z == 0.0f, c.zero) << c.v.z;
    }
}

TEST(Vectors, EqualityIsATolerantOrderedTest)
{
    struct Case
    {
        Vector3 a, b;
        bool equal, unequal;
    };
    const Case kCases[] = {
        {Vector3(0, 0, 0), Vector3(0, 0, 9.9e-06f), true, false},
        // The float square of 1e-05 is exactly the tolerance: not below it.
        {Vector3(0, 0, 0), Vector3(0, 0, 1e-05f), false, true},
        {Vector3(kNaN, 0, 0), Vector3(kNaN, 0, 0), false, false},
        {Vector3(kNaN, 0, 0), Vector3(1, 0, 0), false, false},
    };
    for (const Case& c : kCases)
    {
        EXPECT_EQ(c.a == c.b, c.equal) << c.b.z;
        EXPECT_EQ(c.a != c.b, c.unequal) << c.b.z;
    }
    EXPECT_FALSE(Vector2(0, 0) == Vector2(0, 1e-05f));
    EXPECT_TRUE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4.000001f));
}

TEST(Vectors, EqualsIsExactAndSeesNaNAsEqual)
{
    Vector3 nan(kNaN, 1, 2);
    EXPECT_TRUE(nan.Equals(pravik::Box(nan)));
    EXPECT_FALSE(Vector3(0, 0, 0).Equals(pravik::Box(Vector3(0, 0, 9.9e-06f))));
    EXPECT_FALSE(Vector3(1, 2, 0).Equals(pravik::Box(Vector2(1, 2)))); // another vector type
    EXPECT_FALSE(Vector3(1, 2, 0).Equals(nullptr));
    // Through the boxed form, as collections compare.
    EXPECT_TRUE(pravik::Box(Vector4(1, kNaN, 3, 4))->Equals(pravik::Box(Vector4(1, kNaN, 3, 4))));
    EXPECT_FALSE(pravik::Box(Vector2(1, 2))->Equals(pravik::Box(Vector2(1, 2.000001f))));
}

TEST(Vectors, HashesCombineTheFloatBitPatterns)
{
    auto h = [](float f) { return std::bit_cast<int32_t>(f); };
    // The bits shifted out of the top are dropped, as the hashes drop them.
    auto shl = [](int32_t v, int n) { return int32_t(uint32_t(v) << n); };
    EXPECT_EQ(Vector2(1.5f, -2.0f).GetHashCode(), h(1.5f) ^ shl(h(-2.0f), 2));
    EXPECT_EQ(Vector3(1.5f, -2.0f, -3.0f).GetHashCode(), h(1.5f) ^ shl(h(-2.0f), 2) ^ (h(-3.0f) >> 2));
    EXPECT_EQ(Vector4(1, 2, -3, -4).GetHashCode(), h(1) ^ shl(h(2), 2) ^ (h(-3) >> 2) ^ (h(-4) >> 1));
    EXPECT_EQ(pravik::Box(Vector3(1, 2, 3))->GetHashCode(), Vector3(1, 2, 3).GetHashCode());
}

TEST(Vectors, IndexersCompareUnsigned)
{
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v.get_Item(2), 3.0f);
    EXPECT_EQ(RaisedClass([&] { v.get_Item(3); }), "IndexOutOfRangeException");
    EXPECT_EQ(RaisedClass([&] { Vector2(1, 2).get_Item(-1); }), "IndexOutOfRangeException");
    EXPECT_EQ(RaisedClass([&] { v.set_Item(-2147483647 - 1, 9.0f); }), "IndexOutOfRangeException");
    EXPECT_EQ(v.z, 3.0f); // nothing changed
    EXPECT_EQ(Vector4(1, 2, 3, 4).get_Item(3), 4.0f);
    EXPECT_EQ(RaisedClass([] { Vector4(1, 2, 3, 4).get_Item(4); }), "IndexOutOfRangeException");
}

TEST(Vectors, InterpolationClampsAndConversionsDropOrZeroZ)
{
    Vector3 a(1, 2, 3), b(5, 6, 7);
    EXPECT_TRUE(Vector3::Lerp(a, b, 2.0f).Equals(pravik::Box(b)));
    EXPECT_TRUE(Vector3::Lerp(a, b, -1.0f).Equals(pravik::Box(a)));
    Vector3 widened = Vector2(1, 2);
    EXPECT_EQ(widened.z, 0.0f);
    Vector2 narrowed = Vector3(1, 2, 3);
    EXPECT_EQ(narrowed.y, 2.0f);
    Vector3 m = Vector3::Min(Vector3(1, 5, -2), Vector3(3, 0, -1));
    EXPECT_TRUE(m.Equals(pravik::Box(Vector3(1, 0, -2))));
    Vector3 scaled(1, 2, 3);
    scaled.Scale(Vector3(2, 3, 4));
    EXPECT_TRUE(scaled.Equals(pravik::Box(Vector3(2, 6, 12))));
    Vector2 inf = Vector2(1, 0) / 0.0f;
    EXPECT_TRUE(std::isinf(inf.x));
    EXPECT_TRUE(std::isnan(inf.y));
}

TEST(Vectors, TextShowsEveryComponentInOrder)
{
    EXPECT_EQ(Vector3(1, 2.5f, -3).ToString()->ToUtf8(), "(1.0, 2.5, -3.0)");
    EXPECT_EQ(Vector2(0.125f, 2).ToString(pravik::Str("F3"))->ToUtf8(), "(0.125, 2.000)");
    EXPECT_EQ(Vector4(1, 2, 3, 4).ToString()->ToUtf8(), "(1.0, 2.0, 3.0, 4.0)");
}

} // namespace
} // namespace VectorTests
