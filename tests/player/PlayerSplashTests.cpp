/*
 * Checks the splash layout at four screen sizes and its opacity at four moments, by calling the
 * layout function with no window or renderer.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "runtime/player/PlayerSplash.h"

// The two layouts of the splash, and its fade.
TEST(PlayerSplash, TheLogoSizeFollowsTheSmallerScreenSideAndTheImagesTheirFixedPlaces)
{
    struct Row
    {
        float width, height;
        int logo;
        float cubeY, textWidth, textHeight, textX, textY; // relative to the centre
    };
    // The step lies between a smaller side of 1177, which gives 256, and 1178, which gives 512.
    // The last row is wider than high, so the height decides there.
    const Row rows[] = {
        {640.0f, 1136.0f, 256, 156.0f, 307.0f, 65.0f, -153.0f, -53.0f},
        {1536.0f, 2048.0f, 512, 312.0f, 614.0f, 130.0f, -307.0f, -105.0f},
        {1177.0f, 2000.0f, 256, 156.0f, 307.0f, 65.0f, -153.0f, -53.0f},
        {2000.0f, 1178.0f, 512, 312.0f, 614.0f, 130.0f, -307.0f, -105.0f},
    };
    for (const Row& row : rows)
    {
        const SplashLayout layout = ComputeSplashLayout(row.width, row.height, 0.0);
        const float cx = row.width * 0.5f, cy = row.height * 0.5f;
        EXPECT_EQ(layout.logoSize, row.logo) << row.width;
        // For a 256 logo the left edge is 128 left of the centre; the rectangle starts at +156 and
        // its negative height takes it to -100.
        EXPECT_FLOAT_EQ(layout.cubeRect[0] - cx, -float(row.logo / 2));
        EXPECT_FLOAT_EQ(layout.cubeRect[1] - cy, row.cubeY);
        EXPECT_FLOAT_EQ(layout.cubeRect[3], -float(row.logo)); // drawn downwards
        EXPECT_FLOAT_EQ(layout.textRect[2], row.textWidth);
        EXPECT_FLOAT_EQ(layout.textRect[3], -row.textHeight);
        EXPECT_FLOAT_EQ(layout.textRect[0] - cx, row.textX);
        EXPECT_FLOAT_EQ(layout.textRect[1] - cy, row.textY);
    }
}

TEST(PlayerSplash, TheLogoFadesOutBetweenItsLastTwoMoments)
{
    EXPECT_FLOAT_EQ(ComputeSplashLayout(640.0f, 960.0f, 1.0).alpha, 1.0f);
    EXPECT_FLOAT_EQ(ComputeSplashLayout(640.0f, 960.0f, 3.8).alpha, 1.0f);
    // With 0.1 of the 0.7 fade left, x is 1/7 and 3x² - 2x³ gives 0.0554; a linear fade would give
    // 0.143.
    EXPECT_NEAR(ComputeSplashLayout(640.0f, 960.0f, 4.4).alpha, 0.0554f, 0.0005f);
    EXPECT_NEAR(ComputeSplashLayout(640.0f, 960.0f, 4.5).alpha, 0.0f, 1e-6f);
}
