// TavroEngine.Plane: its construction from a normal and a point, its layout,
// and the ray test it runs without the engine.
#include <gtest/gtest.h>

#include "managed/engine/math/Plane.h"
#include "platform/pravik/Interop.h"

namespace PlaneTests
{
namespace
{
using namespace TavroEngine;

TEST(Plane, TheNormalIsNormalisedButTheDistanceTakesTheNormalAsPassed)
{
    const Vector3 p(3, 5, -2);
    Plane doubled(Vector3(0, 2, 0), p);
    EXPECT_EQ(doubled.get_normal().y, 1.0f);
    EXPECT_EQ(doubled.get_normal().x, 0.0f);
    EXPECT_EQ(doubled.get_distance(), -2.0f * p.y);

    Plane unit(Vector3(0, 1, 0), p);
    EXPECT_EQ(unit.get_distance(), -p.y);
    // A normal too short to have a direction becomes zero.
    Plane degenerate(Vector3(1e-6f, 0, 0), p);
    EXPECT_EQ(degenerate.get_normal().x, 0.0f);

    EXPECT_EQ(pravik::NativeSizeOf(pravik::ClassOf<Plane>()), 16u);
    EXPECT_STREQ(pravik::ClassOf<Plane>()->decl.fields[0].name, "m_Normal");
    EXPECT_STREQ(pravik::ClassOf<Plane>()->decl.fields[1].name, "m_Distance");
}

TEST(Plane, ARayMeetsThePlaneOnlyAheadOfItsOrigin)
{
    const Plane floor(Vector3(0, 1, 0), Vector3(0, 2, 0)); // y = 2
    struct Case
    {
        const char* what;
        Ray ray;
        bool hit;
        float enter;
    };
    const Case cases[] = {
        {"straight down onto it", Ray(Vector3(0, 7, 0), Vector3(0, -1, 0)), true, 5.0f},
        {"up from below", Ray(Vector3(1, -1, 4), Vector3(0, 1, 0)), true, 3.0f},
        {"slanted", Ray(Vector3(0, 4, 0), Vector3(1, -1, 0)), true, 2.0f * 1.41421356f},
        {"pointing away: the negative distance is kept", Ray(Vector3(0, 7, 0), Vector3(0, 1, 0)), false,
         -5.0f},
        {"parallel", Ray(Vector3(0, 7, 0), Vector3(1, 0, 0)), false, 0.0f},
        {"parallel on the plane", Ray(Vector3(0, 2, 0), Vector3(0, 0, 1)), false, 0.0f},
        {"starting on the plane", Ray(Vector3(0, 2, 0), Vector3(0, -1, 0)), false, 0.0f},
    };
    for (const Case& c : cases)
    {
        float enter = 123.0f;
        EXPECT_EQ(floor.Raycast(c.ray, enter), c.hit) << c.what;
        EXPECT_NEAR(enter, c.enter, 1e-5f) << c.what;
    }

    // The distance term of an unnormalised normal shifts the plane: with
    // the normal (0, 2, 0) through y = 2 the term is -4, so y = 4 is hit.
    const Plane shifted(Vector3(0, 2, 0), Vector3(0, 2, 0));
    float enter = 0;
    EXPECT_TRUE(shifted.Raycast(Ray(Vector3(0, 10, 0), Vector3(0, -1, 0)), enter));
    EXPECT_NEAR(enter, 6.0f, 1e-5f);
}

} // namespace
} // namespace PlaneTests
