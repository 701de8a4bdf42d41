#include <gtest/gtest.h>

#include <limits>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/graphics/shadows/ShadowCasterSortKey.h"

// The shadow casters' draw order: the key's fields, and the depth part at and
// beyond the ends of the view.
namespace
{
TEST(ShadowCasterSortKey, FieldsLandInTheirBits)
{
    EXPECT_EQ(MakeShadowCasterSortKey(true, 0xFFFFFFFFu, 0x12345, 0x7FFF),
              (1ull << 63) | (0x7FFFFFFFull << 32) | (0x2345ull << 16) | 0x3FFFull);
    // Two-sidedness alone splits runs of one material.
    EXPECT_LT(MakeShadowCasterSortKey(false, 5, 0, 0), MakeShadowCasterSortKey(true, 0, 0, 0));
}

TEST(ShadowCasterSortKey, DepthIsClampedAndNonFiniteDepthsGoLast)
{
    // z passes through, w is 1: z / w is the centre's z.
    Matrix4x4f m = Matrix4x4f::identity;
    struct Case
    {
        float z;
        uint32_t key;
    };
    const Case cases[] = {{-0.5f, 0}, {0.0f, 0}, {0.5f, 8191}, {1.0f, 16383}, {3.0f, 16383}};
    for (const Case& c : cases)
        EXPECT_EQ(ShadowCasterDepthKey(m, Vector3f(0, 0, c.z)), c.key) << c.z;

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ShadowCasterDepthKey(m, Vector3f(0, 0, inf)), 16383u);
    EXPECT_EQ(ShadowCasterDepthKey(m, Vector3f(nan, 0, 0)), 16383u);
    // Behind the camera: w negative, z / w above 1.
    m.Get(3, 3) = -1.0f;
    EXPECT_EQ(ShadowCasterDepthKey(m, Vector3f(0, 0, -2.0f)), 16383u);
    // w = 0 with z = 0: 0 / 0.
    m.Get(3, 3) = 0.0f;
    EXPECT_EQ(ShadowCasterDepthKey(m, Vector3f(0, 0, 0)), 16383u);
}
} // namespace
