/*
 * Feeds single lights into cleared coefficients and checks which terms they reach and with what
 * factor. The 27 floats hold three colour channels of nine coefficients each, so coefficient k of
 * channel c is at index c * 9 + k.
 */
#include <gtest/gtest.h>

#include "runtime/foundation/math/SphericalHarmonicsL2.h"

namespace
{
SphericalHarmonicsL2 Zero()
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    return sh;
}
} // namespace

TEST(SphericalHarmonicsL2, DirectionalLightFromAbove)
{
    SphericalHarmonicsL2 sh = Zero();
    // Only the first channel has light, so the other 18 floats must stay exactly zero. With z = 1
    // and x = y = 0 just the constant, the linear z and the z² terms remain.
    sh.AddDirectionalLight(Vector3f(0, 0, 1), 1, 0, 0);
    for (int k = 0; k < 9; ++k)
    {
        float expected = k == 0 ? 0.23529412f : k == 2 ? 0.47058818f : k == 6 ? 0.14705883f : 0.0f;
        EXPECT_FLOAT_EQ(sh.GetCoefficient(0, k), expected) << k;
    }
    for (int i = 9; i < 27; ++i)
        EXPECT_EQ(sh.sh[i], 0.0f) << i;
}

TEST(SphericalHarmonicsL2, EachBasisTermFollowsItsAxis)
{
    // Unit directions along each axis light the linear term of that axis with
    // its sign, and the quadratic terms as their products say.
    SphericalHarmonicsL2 x = Zero(), y = Zero();
    // One light uses only the second channel and the other only the third, so a mix-up of channels
    // shows as well as one of axes.
    x.AddDirectionalLight(Vector3f(1, 0, 0), 0, 1, 0);
    y.AddDirectionalLight(Vector3f(0, 1, 0), 0, 0, 1);
    const float s = 2.956793f;
    // The two negative factors cancel, so light from +x gives a positive coefficient.
    EXPECT_FLOAT_EQ(x.GetCoefficient(1, 3), (s * -0.4886025f) * -0.325735f);
    EXPECT_EQ(x.GetCoefficient(1, 1), 0.0f);
    EXPECT_FLOAT_EQ(x.GetCoefficient(1, 8), (s * 0.5462742f) * 0.1365685f);
    EXPECT_FLOAT_EQ(y.GetCoefficient(2, 1), (s * -0.4886025f) * -0.325735f);
    // Term 8 goes with x² - y²: positive for the light along x, negative for this one.
    EXPECT_FLOAT_EQ(y.GetCoefficient(2, 8), (s * -0.5462742f) * 0.1365685f);
    // Term 6 goes with z² - 1/3, and z is 0 here, which leaves the -1/3.
    EXPECT_FLOAT_EQ(y.GetCoefficient(2, 6), (s * (0.9461747f * -0.33333334f)) * 0.07884789f);
    EXPECT_EQ(y.GetCoefficient(0, 0), 0.0f);

    SphericalHarmonicsL2 diagonal = Zero();
    // The direction is used at the length given: xy, yz and zx are each 1, where a normalised
    // direction would give 1/3.
    diagonal.AddDirectionalLight(Vector3f(1, 1, 1), 1, 0, 0);
    EXPECT_FLOAT_EQ(diagonal.GetCoefficient(0, 4), (s * 1.0925485f) * 0.2731371f);
    EXPECT_FLOAT_EQ(diagonal.GetCoefficient(0, 5), (s * -1.0925485f) * -0.2731371f);
    EXPECT_FLOAT_EQ(diagonal.GetCoefficient(0, 7), (s * -1.0925485f) * -0.2731371f);
}

TEST(SphericalHarmonicsL2, AmbientAndSums)
{
    SphericalHarmonicsL2 ambient = Zero();
    ambient.AddAmbientLight(0.5f, 0.25f, 1.0f);
    for (int i = 0; i < 27; ++i)
    {
        // Ambient light goes unscaled into the constant term of each channel, at 0, 9 and 18.
        float expected = i == 0 ? 0.5f : i == 9 ? 0.25f : i == 18 ? 1.0f : 0.0f;
        EXPECT_EQ(ambient.sh[i], expected) << i;
    }

    SphericalHarmonicsL2 sum = Zero();
    sum.Add(ambient);
    sum.Add(ambient);
    sum.AddWeighted(ambient, -0.5f);
    // Two full additions and a weight of -0.5 leave 1.5 times the ambient value: 0.5 * 1.5 = 0.75.
    // These numbers are exact in binary, so == is fair.
    EXPECT_EQ(sum.sh[0], 0.75f);
    EXPECT_EQ(sum.sh[9], 0.375f);
    EXPECT_EQ(sum.sh[18], 1.5f);
    EXPECT_EQ(sum.sh[1], 0.0f);
}
