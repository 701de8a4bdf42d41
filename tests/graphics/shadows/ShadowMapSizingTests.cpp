/*
 * Follows a shadow map's layout from split distances through width and height, the halving to a
 * memory budget and the cascade tiles to the choice of format. Each step is called alone on plain
 * numbers, and what a device supports is given as flags and a function, so no device is created.
 * The tables hold one situation per row, and each failure prints the row's name or cascade count
 * because the loops go on after a failed expectation.
 */
#include <gtest/gtest.h>

#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/graphics/shadows/ShadowMapSizing.h"
#include "runtime/graphics/texture/RenderTexture.h"

// A light's shadow map sizing: the cascade splits, the texel count per light
// type and viewport, and the shrinking to the memory budget.
namespace
{
TEST(ShadowSplits, OneCascadeContinuesByOnePercentStepsAndFourTakeTheirSplitSetting)
{
    // Past the last cascade each entry is the one before times 1.01: 50, 50.5, 51.005, 51.515. The
    // fractions grow the same way from 1.
    const ShadowSplits one = ComputeShadowSplits(1, 0.3f, 50.0f, 0.33f, Vector3f(0.1f, 0.2f, 0.5f));
    const float distances[5] = {0.3f, 50.0f, 50.5f, 51.005f, 51.515f};
    const float fractions[5] = {0.0f, 1.0f, 1.01f, 1.0201f, 1.0303f};
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_NEAR(one.distances[k], distances[k], 1e-3f) << k;
        EXPECT_NEAR(one.fractions[k], fractions[k], 1e-4f) << k;
    }

    // The split settings are fractions of the range from near to far, here 100 long and starting
    // at 1: 1 + 100 * 0.1 = 11, then 21 and 51. The two-cascade setting, 0.33, plays no part.
    const ShadowSplits four = ComputeShadowSplits(4, 1.0f, 101.0f, 0.33f, Vector3f(0.1f, 0.2f, 0.5f));
    const float fourDistances[5] = {1.0f, 11.0f, 21.0f, 51.0f, 101.0f};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(four.distances[k], fourDistances[k], 1e-4f) << k;

    // 1 + 100 * 0.25 = 26. Entry 2 is then the far end, 101, and entry 3 the first step of one
    // percent beyond it.
    const ShadowSplits two = ComputeShadowSplits(2, 1.0f, 101.0f, 0.25f, Vector3f(0.1f, 0.2f, 0.5f));
    EXPECT_NEAR(two.distances[1], 26.0f, 1e-4f);
    EXPECT_FLOAT_EQ(two.distances[3], 101.0f * 1.01f);
}

TEST(ShadowMapSize, EachLightTypeTakesItsRawSizeWithinItsMinimumAndCap)
{
    struct Case
    {
        const char* what;
        int32_t type;
        // The longer side decides: a spot light of 100 by 40 pixels doubles 100 to 200, which
        // rounds up to the power of two 256.
        float lightWidth, lightHeight; // pixels
        // Each step of shift halves the raw size, so a directional light's 8192 becomes 1024 at
        // shift 3. The minimum is applied after that: a spot light of 8 pixels gives 16, then 2,
        // and ends at 16.
        int32_t shift, memory, cascades;
        int32_t width, height;
    } cases[] = {
        {"directional, 1920 x 1080, 512 MB: 8192 capped", 1, 0, 0, 0, 512, 4, 4096, 4096},
        {"directional below 480 MB", 1, 0, 0, 0, 256, 1, 2048, 2048},
        {"directional at one eighth", 1, 0, 0, 3, 512, 1, 1024, 1024},
        {"directional, two cascades: half height", 1, 0, 0, 1, 512, 2, 4096, 2048},
        {"point light of 10 x 10 pixels", 2, 10, 10, 0, 512, 1, 16, 16},
        {"point light of 300 pixels: capped", 2, 300, 100, 0, 256, 1, 512, 512},
        {"spot light of 100 pixels: twice, rounded up", 0, 100, 40, 0, 512, 1, 256, 256},
        {"spot light at one eighth of 16: the minimum", 0, 8, 8, 3, 512, 1, 16, 16},
        {"an area light", 3, 500, 500, 0, 512, 1, 128, 128},
    };
    for (const Case& c : cases)
    {
        ShadowMapSizeInput input;
        input.lightType = c.type;
        input.viewportWidth = 1920;
        input.viewportHeight = 1080;
        // The input takes the light's extent as a fraction of the viewport, so the table's pixels
        // are divided by it here.
        input.lightScreenWidth = c.lightWidth / 1920.0f;
        input.lightScreenHeight = c.lightHeight / 1080.0f;
        input.resolutionShift = c.shift;
        input.videoMemoryMB = c.memory;
        // The device limits are the same in each row, so they do not explain any difference
        // between rows.
        input.maxCubemapSize = 8192;
        input.maxRenderTextureSize = 8192;
        input.cascades = c.cascades;
        // No row expects 0, so a size left unwritten would fail.
        int32_t width = 0, height = 0;
        ChooseShadowMapSize(input, width, height);
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
    }
}

// The budgets below are built from this rather than from literal byte counts, so the rows hold
// whatever a depth texel costs.
int64_t DepthMapKB(int32_t size)
{
    return RenderTexture::CalculateRenderTextureMemorySize(size, size, 1, 1, 1, kTexDim2D, false) / 1024;
}

TEST(ShadowMapSize, TheMapHalvesUntilItFitsTheBudgetAndStopsWhenTooSmall)
{
    // Three tenths of the memory in KB, cut to a whole number: 524288 * 0.3 = 157286.4 gives
    // 157286.
    EXPECT_EQ(ShadowMapMemoryBudgetKB(512, 0), int64_t(512 * 1024 * 0.3));
    // The second argument is in bytes and comes off before the share is taken: 412 MB gives 126566
    // KB.
    EXPECT_EQ(ShadowMapMemoryBudgetKB(512, 100 * 1024 * 1024), int64_t((512 - 100) * 1024 * 0.3));

    struct Case
    {
        const char* what;
        // A map must be strictly smaller than the budget to be kept. With the budget of a 2048
        // map, 4096 is too big and 2048 only equals it, so the result is 1024.
        int64_t budgetKB;
        int32_t size;
    } cases[] = {
        {"room to spare: kept", DepthMapKB(4096) + 1, 4096},
        {"exactly the size: halved once", DepthMapKB(4096), 2048},
        {"a quarter of it: halved twice", DepthMapKB(2048), 1024},
        {"no budget: stops below 10 texels", 0, 4},
    };
    for (const Case& c : cases)
    {
        int32_t width = 4096, height = 4096;
        // Width and height go in as the wanted size and come back halved together, so a square map
        // stays square.
        FitShadowMapToMemoryBudget(width, height, 1, false, c.budgetKB);
        EXPECT_EQ(width, c.size) << c.what;
        EXPECT_EQ(height, c.size) << c.what;
    }
}
} // namespace

namespace
{
TEST(ShadowMapSize, CascadesShareTheMapInTiles)
{
    struct Case
    {
        int cascades;
        int32_t width, height;
        // Two cascades sit side by side, 4096 / 2 = 2048 wide at the full height of 2048. That is
        // why a two-cascade map is half as high: its tiles stay square.
        ShadowCascadeTiles expected;
    } cases[] = {{4, 4096, 4096, {2, 2, 2048, 2048}},
                 {2, 4096, 2048, {2, 1, 2048, 2048}},
                 {1, 1024, 1024, {1, 1, 1024, 1024}}};
    for (const Case& c : cases)
    {
        const ShadowCascadeTiles tiles = GetShadowCascadeTiles(c.cascades, c.width, c.height);
        EXPECT_EQ(tiles.across, c.expected.across) << c.cascades;
        EXPECT_EQ(tiles.down, c.expected.down) << c.cascades;
        EXPECT_EQ(tiles.width, c.expected.width) << c.cascades;
        EXPECT_EQ(tiles.height, c.expected.height) << c.cascades;
    }
}

// The support structure takes a plain function pointer, so each pretended device needs a function
// of its own.
bool OnlyFormats12And0(int32_t format)
{
    return format == 12 || format == 0;
}
bool OnlyFormat15(int32_t format)
{
    return format == 15;
}
bool NoFormats(int32_t)
{
    return false;
}

TEST(ShadowMapFormat, PointLightsTakeTheFirstCubeFormatTheDeviceHasAndOthersADepthMap)
{
    struct Case
    {
        const char* what;
        int32_t type;
        // The flags are, in order, cube targets, native shadow maps and a request for format 0.
        // That request has no fallback: a device with format 15 alone then fails.
        ShadowMapFormatSupport support;
        bool ok;
        int32_t format;
        bool cube;
    } cases[] = {
        {"spot, native shadow maps", 0, {false, true, false, &NoFormats}, true, 3, false},
        {"directional without them: depth", 1, {false, false, false, &NoFormats}, true, 1, false},
        {"point: 14 missing, 12 next", 2, {true, false, false, &OnlyFormats12And0}, true, 12, true},
        {"point: only 15", 2, {true, false, false, &OnlyFormat15}, true, 15, true},
        {"point on a device asking for format 0", 2, {true, false, true, &OnlyFormats12And0}, true, 0, true},
        {"point, format 0 asked but missing", 2, {true, false, true, &OnlyFormat15}, false, 0, true},
        {"point without cube targets", 2, {false, true, false, &OnlyFormats12And0}, false, 0, true},
        {"point without any format", 2, {true, false, false, &NoFormats}, false, 0, true},
    };
    for (const Case& c : cases)
    {
        // -1 is no row's format, so a success that leaves it unwritten shows.
        int32_t format = -1;
        bool cube = false;
        EXPECT_EQ(ChooseShadowMapFormat(c.type, c.support, format, cube), c.ok) << c.what;
        // The cube flag is checked on failure too: a point light reports it even when no format
        // was found. The format in those rows is only a filler and is not compared.
        EXPECT_EQ(cube, c.cube) << c.what;
        if (c.ok)
        {
            EXPECT_EQ(format, c.format) << c.what;
        }
    }
}
} // namespace
