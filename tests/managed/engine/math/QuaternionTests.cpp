// Quaternion products, rotation of vectors and equality by the dot product.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "managed/engine/math/Quaternion.h"

namespace QuaternionTests
{
namespace
{
using namespace TavroEngine;

bool Same(Quaternion a, Quaternion b)
{
    return a.Equals(pravik::Box(b));
}

TEST(Quaternions, IdentityProductsAreExact)
{
    Quaternion q(0.1f, -0.7f, 0.3f, 0.6f);
    EXPECT_TRUE(Same(Quaternion::get_identity() * q, q));
    EXPECT_TRUE(Same(q * Quaternion::get_identity(), q));
}

TEST(Quaternions, RotatesVectorsWithoutNormalising)
{
    float s = std::sin(0.785398163f), c = std::cos(0.785398163f);
    Vector3 r = Quaternion(0, 0, s, c) * Vector3(1, 0, 0);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    EXPECT_NEAR(r.z, 0.0f, 1e-6f);
    // The all-zero quaternion leaves every vector as it is.
    Vector3 v(1, -2, 3);
    EXPECT_TRUE((Quaternion(0, 0, 0, 0) * v).Equals(pravik::Box(v)));
    // Composition: a quarter turn about z twice is a half turn.
    Vector3 half = (Quaternion(0, 0, s, c) * Quaternion(0, 0, s, c)) * Vector3(1, 0, 0);
    EXPECT_NEAR(half.x, -1.0f, 1e-6f);
}

TEST(Quaternions, EqualityIsTheDotProductAboveTheThreshold)
{
    struct Case
    {
        Quaternion a, b;
        bool equal;
    };
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const Case kCases[] = {
        {Quaternion(0, 0, 0, 2), Quaternion(0, 0, 0, 2), true},        // dot 4
        {Quaternion(0, 0, 0, 0.5f), Quaternion(0, 0, 0, 0.5f), false}, // dot 0.25
        {Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, -1), false},      // the same rotation
        {Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, 0.9999995f), true},
        {Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, 0.999999f), false}, // the threshold itself
    };
    for (const Case& c : kCases)
    {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.w << " " << c.b.w;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.a.w << " " << c.b.w;
    }
    Quaternion nan(kNaN, 0, 0, 1);
    EXPECT_FALSE(nan == nan);
    EXPECT_FALSE(nan != nan);
    EXPECT_TRUE(nan.Equals(pravik::Box(nan)));
}

} // namespace
} // namespace QuaternionTests
