// Bounds and bone weights: sizes through extents, unordered min/max, growth
// by points, and the two equalities.
#include <gtest/gtest.h>

#include <bit>

#include "managed/engine/math/BoneWeight.h"
#include "managed/engine/math/Bounds.h"

namespace BoundsTests
{
namespace
{
using namespace TavroEngine;

// Compares through Equals on a boxed vector, the form that the equality test below shows to be
// exact for Bounds.
bool Same(Vector3 a, Vector3 b)
{
    return a.Equals(pravik::Box(b));
}

TEST(Bounds, SizeMinAndMaxComeFromTheExtents)
{
    // Centre and size, not corners: the extents are (1, 2, 3), so min is 0 on each axis.
    Bounds b(Vector3(1, 2, 3), Vector3(2, 4, 6));
    EXPECT_TRUE(Same(b.get_size(), Vector3(2, 4, 6)));
    EXPECT_TRUE(Same(b.get_min(), Vector3(0, 0, 0)));
    EXPECT_TRUE(Same(b.get_max(), Vector3(2, 4, 6)));
    b.SetMinMax(Vector3(0, 5, 0), Vector3(2, 1, 2)); // min above max on y
    // The extent is half of max minus min, (1 - 5) / 2 = -2. The corners are not put in order.
    EXPECT_EQ(b.get_extents().y, -2.0f);
}

TEST(Bounds, EncapsulateGrowsOnlyForPointsOutside)
{
    Bounds b(Vector3(0, 0, 0), Vector3(2, 2, 2));
    Bounds inside = b;
    inside.Encapsulate(Vector3(0.5f, -0.5f, 0));
    EXPECT_TRUE(inside.Equals(pravik::Box(b)));
    // Only max x moves, from 1 to 3, so the centre's x becomes 1 and its extent 2.
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_TRUE(Same(b.get_min(), Vector3(-1, -1, -1)));
    EXPECT_TRUE(Same(b.get_max(), Vector3(3, 1, 1)));
}

TEST(Bounds, EqualityIsTolerantAndEqualsExact)
{
    Bounds a(Vector3(0, 0, 0), Vector3(1, 1, 1));
    Bounds b(Vector3(0, 1e-06f, 0), Vector3(1, 1, 1));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a.Equals(pravik::Box(b)));
    // A boxed value of another type compares unequal instead of raising.
    EXPECT_FALSE(a.Equals(pravik::Box(Vector3(0, 0, 0))));
    EXPECT_EQ(a.GetHashCode(), a.m_Center.GetHashCode() ^ (a.m_Extents.GetHashCode() << 2));
}

TEST(BoneWeights, HashAndEqualsCoverEveryField)
{
    // The weights come first, then the bone indices. The negative index makes the expected hash
    // cover the sign bits.
    BoneWeight w{0.5f, 0.25f, 0.125f, 0.125f, 1, -2, 3, 4};
    auto h = [](float f) { return std::bit_cast<int32_t>(f); };
    // The bits shifted out of the top are dropped, as the hash drops them.
    auto shl = [](int32_t v, int n) { return int32_t(uint32_t(v) << n); };
    EXPECT_EQ(w.GetHashCode(), 1 ^ shl(-2, 2) ^ (3 >> 2) ^ (4 >> 1) ^ shl(h(0.5f), 5) ^ shl(h(0.25f), 4) ^
                                   (h(0.125f) >> 4) ^ (h(0.125f) >> 3));
    EXPECT_TRUE(w.Equals(pravik::Box(w)));
    BoneWeight other = w;
    other.set_boneIndex3(5);
    EXPECT_FALSE(w.Equals(pravik::Box(other)));
    // Starting again from w leaves the weight as the sole difference, so the index cannot cause
    // the inequality.
    other = w;
    other.set_weight2(0.1250001f);
    EXPECT_FALSE(w.Equals(pravik::Box(other)));
}

} // namespace
} // namespace BoundsTests
