/*
 * Checks two image passes on small hand-made RGBA images, and the sizes and shader values used by
 * the debug views. The image tests build a zeroed, fully transparent image, place a few texels,
 * run a pass into a separate buffer and compare single texels. The debug view tests go through
 * tables of inputs and expected results. The expected colours rely on truncation to whole bytes,
 * so a change to rounding would break them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/gi/realtime/GIAlbedoRendering.h"
#include "runtime/gi/realtime/GIDebugViews.h"

namespace GIImageAndDebugViewTests
{
// The albedo image passes and the debug panel's arithmetic.
namespace
{
using Texels = std::vector<uint8_t>;

Texels Image(int32_t width, int32_t height)
{
    return Texels(size_t(width) * size_t(height) * 4, 0);
}

void Put(Texels& image, int32_t width, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Texels lie row by row, four bytes each: in an image 3 wide, (1, 1) starts at byte (1 x 3 +
    // 1) x 4 = 16. Nothing checks the bounds, so the width passed must be the image's own.
    uint8_t* texel = image.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    texel[0] = r;
    texel[1] = g;
    texel[2] = b;
    texel[3] = a;
}

const uint8_t* At(const Texels& image, int32_t width, int32_t x, int32_t y)
{
    return image.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
}
} // namespace

TEST(GIImageTest, DilationFillsFromCountedNeighboursOfTheSameChart)
{
    // A transparent centre between a red texel of its chart and a green one of another.
    Texels image = Image(3, 3);
    Put(image, 3, 0, 1, 100, 0, 0, 255);
    Put(image, 3, 2, 1, 0, 200, 0, 128);
    // Index 5, the green texel at (2, 1), belongs to chart 2 and the centre at index 4 to chart 1.
    // Green is therefore left out and the centre becomes an exact copy of the red texel.
    const uint32_t charts[9] = {1, 1, 1, 1, 1, 2, 1, 1, 1};

    Texels withCharts = Image(3, 3);
    DilateGIImage(image.data(), withCharts.data(), 3, 3, charts);
    EXPECT_EQ(std::memcmp(At(withCharts, 3, 1, 1), At(image, 3, 0, 1), 4), 0);
    EXPECT_EQ(std::memcmp(At(withCharts, 3, 0, 1), At(image, 3, 0, 1), 4), 0); // opaque texels are copied

    Texels mixed = Image(3, 3);
    // Without a chart map both coloured neighbours count. Red gives 100 / 1.502 = 66.6 and green
    // 200 x 0.502 / 1.502 = 66.8, both cut to 66. Alpha is 191.5, cut to 191: the sum is divided
    // by the two neighbours that have alpha, not by all eight.
    DilateGIImage(image.data(), mixed.data(), 3, 3, nullptr);
    const uint8_t* centre = At(mixed, 3, 1, 1);
    // Colours weighted by alpha: (100 x 1 + 0) / (1 + 128/255), alpha the mean of the two.
    EXPECT_EQ(centre[0], uint8_t(255.0f * (100.0f / 255.0f) / (1.0f + 128.0f / 255.0f)));
    EXPECT_EQ(centre[1], uint8_t(255.0f * (200.0f / 255.0f * 128.0f / 255.0f) / (1.0f + 128.0f / 255.0f)));
    EXPECT_EQ(centre[3], uint8_t(255.0f * (1.0f + 128.0f / 255.0f) / 2.0f));

    // A transparent texel with only transparent neighbours is left as it was.
    Texels empty = Image(5, 5);
    Put(empty, 5, 0, 0, 9, 9, 9, 255);
    Texels out = Image(5, 5);
    DilateGIImage(empty.data(), out.data(), 5, 5, nullptr);
    // One pass spreads colour by one texel, diagonals included. If freshly filled texels counted
    // as sources, (1, 1) would feed (2, 2) and that in turn (3, 3).
    EXPECT_EQ(At(out, 5, 3, 3)[3], 0);
    EXPECT_EQ(At(out, 5, 1, 1)[0], 9); // the corner's neighbour takes it
}

TEST(GIImageTest, PostProcessingDilatesThenHalvesIntoTheDestination)
{
    Texels image = Image(4, 2);
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 2; ++y)
            Put(image, 4, x, y, uint8_t(x * 40 + y), 10, 20, 255);
    Texels reduced(2 * 1 * 4, 0);
    PostProcessGIImage(image.data(), 4, 2, reduced.data(), 1, 1, true, nullptr);
    // Integer means of each 2 x 2 block.
    EXPECT_EQ(reduced[0], uint8_t((0 + 40 + 1 + 41) >> 2));
    EXPECT_EQ(reduced[4], uint8_t((80 + 120 + 81 + 121) >> 2));
    EXPECT_EQ(reduced[1], 10);
    EXPECT_EQ(reduced[7], 255);

    // With the flag false the image is not reduced, so the destination needs the full 4 x 2 size.
    Texels copy = Image(4, 2);
    PostProcessGIImage(image.data(), 4, 2, copy.data(), 1, 1, false, nullptr);
    EXPECT_EQ(copy, image);
}

TEST(GIDebugViewTest, PanelsFitTheScreenKeepingTheirAspect)
{
    // At scale 1 the panel may fill the 1024 x 768 screen less 10 on each axis, 1014 x 758, and
    // the tighter axis decides. For 256 x 128, a height of 758 would need a width of 1516, so the
    // width limits it to 1014 x 507. At 0.5 the square gets half of 758, which is 379.
    const struct
    {
        int32_t textureWidth, textureHeight;
        float scale;
        int32_t width, height;
    } kCases[] = {
        {256, 128, 1.0f, 1014, 507},
        {128, 256, 1.0f, 379, 758},
        {256, 128, 0.0f, 256, 128}, // own size
        {64, 64, 0.5f, 379, 379},
    };
    for (const auto& row : kCases)
    {
        int32_t width = 0, height = 0;
        FitGITexturePanel(row.textureWidth, row.textureHeight, 1024, 768, row.scale, width, height);
        EXPECT_EQ(width, row.width) << row.textureWidth << "x" << row.textureHeight << " at " << row.scale;
        EXPECT_EQ(height, row.height) << row.textureWidth << "x" << row.textureHeight << " at " << row.scale;
    }
}

TEST(GIDebugViewTest, TextureTypesChooseTheirDecoding)
{
    const struct
    {
        int32_t type;
        float decode, convertInGamma, staticUV1;
    } kCases[] = {{2, 97, 1, 0}, {3, 5, 1, 0}, {5, 5, 0, 1}, {6, -1, 0, 1}, {1, -1, 0, 0}, {4, -1, 0, 0}};
    for (const auto& row : kCases)
    {
        const GIDebugTextureParams gamma = GetGIDebugTextureParams(row.type, true);
        EXPECT_EQ(gamma.decodeHDR, row.decode) << row.type;
        EXPECT_EQ(gamma.convertToLinearSpace, row.convertInGamma) << row.type;
        EXPECT_EQ(gamma.staticUV1, row.staticUV1) << row.type;
        // The conversion is asked for only when the second argument is true, whatever the type.
        EXPECT_EQ(GetGIDebugTextureParams(row.type, false).convertToLinearSpace, 0.0f) << row.type;
    }
}
} // namespace GIImageAndDebugViewTests
