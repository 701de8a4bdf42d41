/*
 * Checks the colour helpers against fixed values: HTML colour text, packed 32-bit words, half
 * floats, gradients and the active colour space. Packed words are turned back into channels with
 * FromUInt32 before most comparisons. The gradient tests edit the key arrays directly, then
 * BuildEvaluationTable merges colour and alpha times into one table whose entries are read back.
 * The colour space test works on global state and clears the settings pointer on entry and exit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/color/Gradient.h"
#include "runtime/foundation/color/HTMLColor.h"
#include "runtime/foundation/color/HalfFloat.h"

namespace
{
ColorRGBA Parsed(uint32_t value)
{
    return ColorRGBA::FromUInt32(value);
}
} // namespace

TEST(HTMLColor, HexFormsAndNames)
{
    struct Case
    {
        const char* text;
        bool ok;
        ColorRGBA expected;
    };
    // Short forms double each digit: #F80 reads F as FF (255) and 8 as 88 (136), and a missing
    // alpha becomes 255. Names match regardless of case but as a whole, so reddish fails although
    // it starts with red.
    const Case cases[] = {
        {"#F80", true, {255, 136, 0, 255}},
        {"#ff880080", true, {255, 136, 0, 128}},
        {"#FF88", true, {255, 255, 136, 136}},
        {"#1234", true, {17, 34, 51, 68}},
        {"#a1B2c3", true, {0xA1, 0xB2, 0xC3, 255}},
        {"RED", true, {255, 0, 0, 255}},
        {"Red", true, {255, 0, 0, 255}},
        {"lightblue", true, {173, 216, 230, 255}},
        {"MAGENTA", true, {255, 0, 255, 255}},
        {"#1234567", false, {255, 255, 255, 255}},
        {"#12G", false, {255, 255, 255, 255}},
        {"#", false, {255, 255, 255, 255}},
        {"#12", false, {255, 255, 255, 255}},
        {"#123456789", false, {255, 255, 255, 255}},
        {"reddish", false, {255, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        // Starts as zero in all channels, so the white expected from the failing rows must have
        // been written by the parser itself.
        uint32_t value = 0;
        EXPECT_EQ(ParseHTMLColor(c.text, value), c.ok) << c.text;
        EXPECT_EQ(Parsed(value), c.expected) << c.text;
    }
    // Every name of the table parses to its own colour.
    for (int i = 0; i < kNamedHTMLColorCount; ++i)
    {
        uint32_t value = 0;
        ASSERT_TRUE(ParseHTMLColor(kNamedHTMLColors[i].name, value));
        const NamedHTMLColor& named = kNamedHTMLColors[i];
        EXPECT_EQ(Parsed(value), ColorRGBA(named.r, named.g, named.b, 255)) << named.name;
    }
}

TEST(ColorRGBA, WordLayoutAndChannelConversions)
{
    EXPECT_EQ(ColorRGBA(255, 255, 255, 255).ToUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(ColorRGBA(255, 0, 0, 255).ToUInt32(), 0xFF0000FFu);
    EXPECT_EQ(ColorChannelToByte(-0.5f), 0);
    EXPECT_EQ(ColorChannelToByte(1.5f), 255);
    // 0.5 * 255 is 127.5 and rounds up to 128, while 0.49 of one step rounds down to 0.
    EXPECT_EQ(ColorChannelToByte(0.5f), 128);
    EXPECT_EQ(ColorChannelToByte(1.0f / 255.0f * 0.49f), 0);
    EXPECT_FLOAT_EQ(ColorRGBA(51, 0, 0, 0).ToFloat().r, 0.2f);
}

TEST(HalfFloat, TruncatesAndSaturates)
{
    HalfFloatTables tables;
    EXPECT_EQ(tables.built, 0);
    struct Case
    {
        float value;
        uint16_t half;
    };
    // 65520 lies past 65504, the largest finite half (0x7BFF), and rounding to nearest would make
    // it infinity. 1e6 is beyond the exponent range and does become infinity, and 1e-8 is below
    // the smallest subnormal half, so it becomes 0.
    const Case cases[] = {
        {1.0f, 0x3C00},     {-2.0f, 0xC000},
        {65520.0f, 0x7BFF}, // truncated, not rounded
        {1e-8f, 0},         {std::numeric_limits<float>::infinity(), 0x7C00},
        {0.0f, 0},          {6.1035156e-05f, 0x0400}, // smallest normal half
        {1e6f, 0x7C00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(tables, c.value), c.half) << c.value;
    EXPECT_EQ(tables.built, 1);
    float in[2] = {1.0f, -2.0f};
    uint16_t out[2] = {};
    HalfFloatTables fresh;
    FloatToHalfArray(fresh, 2, in, out);
    EXPECT_EQ(out[0], 0x3C00);
    EXPECT_EQ(out[1], 0xC000);
    // A NaN keeps its top mantissa bits.
    EXPECT_EQ(FloatToHalf(tables, std::nanf("")) & 0x7C00, 0x7C00);
    // With a zero mantissa the same exponent would mean infinity, so at least one bit has to
    // survive.
    EXPECT_NE(FloatToHalf(tables, std::nanf("")) & 0x3FF, 0);
}

TEST(Gradient, DefaultTable)
{
    Gradient gradient;
    GradientEvaluationTable table;
    Gradient::BuildEvaluationTable(gradient, table);
    EXPECT_EQ(table.count, 2u);
    EXPECT_EQ(table.times[0], 0u);
    EXPECT_EQ(table.times[1], 65535u);
    EXPECT_EQ(table.colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(table.colors[1], 0xFFFFFFFFu);
    // The reciprocals fit 2^24 / gap rounded down, plus one: 16777216 / 65535 gives 256, so 257.
    EXPECT_EQ(table.reciprocals[1], 257u);
}

TEST(Gradient, RedToBlueMeetsAtTheMidpointRoundingDown)
{
    Gradient gradient;
    gradient.keys[0] = ColorRGBA(255, 0, 0, 255);
    gradient.keys[1] = ColorRGBA(0, 0, 255, 255);
    // An alpha key at 32768 adds a time without a colour key, so the table gains an entry with an
    // interpolated colour.
    gradient.alphaTimes[1] = 32768;
    GradientEvaluationTable table;
    Gradient::BuildEvaluationTable(gradient, table);
    ASSERT_EQ(table.count, 3u);
    EXPECT_EQ(table.times[0], 0u);
    EXPECT_EQ(table.times[1], 32768u);
    EXPECT_EQ(table.times[2], 65535u);
    EXPECT_EQ(ColorRGBA::FromUInt32(table.colors[0]), ColorRGBA(255, 0, 0, 255));
    // The fraction is 128 / 256, so red and blue both come to 127.5 and lose the half.
    EXPECT_EQ(ColorRGBA::FromUInt32(table.colors[1]), ColorRGBA(127, 0, 127, 255));
    EXPECT_EQ(ColorRGBA::FromUInt32(table.colors[2]), ColorRGBA(0, 0, 255, 255));
    // Gaps of 32768 and 32767 both give 512, plus one.
    EXPECT_EQ(table.reciprocals[1], 513u);
    EXPECT_EQ(table.reciprocals[2], 513u);
}

TEST(Gradient, AlphaKeysAndOversizedCounts)
{
    Gradient gradient;
    gradient.keys[0].a = 0;
    gradient.keys[1].a = 200;
    gradient.colorTimes[1] = 40000;
    GradientEvaluationTable table;
    Gradient::BuildEvaluationTable(gradient, table);
    ASSERT_EQ(table.count, 3u);
    EXPECT_EQ(ColorRGBA::FromUInt32(table.colors[0]).a, 0);
    EXPECT_EQ(ColorRGBA::FromUInt32(table.colors[2]).a, 200);
    // At 40000 the colour keys end (white) and alpha is part way.
    EXPECT_EQ(table.times[1], 40000u);
    ColorRGBA middle = ColorRGBA::FromUInt32(table.colors[1]);
    EXPECT_EQ(middle.r, 255);
    // The fraction is (40000 << 16) / 65535 = 40000, cut to 156 of 256; 200 * 156 / 256 is
    // 121.875, stored as 121.
    EXPECT_EQ(middle.a, uint8_t((200u * ((((40000u << 16) / 65535u) >> 8))) >> 8));

    // Key counts above eight, as a damaged file may hold them, read no further than eight keys.
    gradient.m_NumColorKeys = 200;
    gradient.m_NumAlphaKeys = 9;
    Gradient::BuildEvaluationTable(gradient, table);
    EXPECT_LE(table.count, 16u);
}

TEST(Gradient, RepairGivesTwoKeysOfEachKind)
{
    Gradient gradient;
    gradient.m_NumColorKeys = 1;
    gradient.keys[0] = ColorRGBA(255, 0, 0, 90);
    gradient.keys[1] = ColorRGBA(1, 2, 3, 4);
    gradient.colorTimes[0] = 500;
    // Even with no alpha keys, the alpha of keys[0] (90) ends up in keys[1] in place of the 4. The
    // lone colour key is likewise spread to both ends, and its time of 500 is dropped.
    gradient.m_NumAlphaKeys = 0;
    gradient.Repair();
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.keys[1].r, 255);
    EXPECT_EQ(gradient.keys[1].g, 0);
    EXPECT_EQ(gradient.colorTimes[0], 0);
    EXPECT_EQ(gradient.colorTimes[1], 65535);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 2);
    EXPECT_EQ(gradient.keys[1].a, 90);
    EXPECT_EQ(gradient.alphaTimes[1], 65535);
}

TEST(ColorSpace, UnknownUntilTheSettingsAnswer)
{
    SetColorSpaceSettings(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), ActiveColorSpace::kUnknown);
    class LinearProjectSettings final : public IColorSpaceSettings
    {
    public:
        bool PlayerSettingsLoaded() override { return true; }
        int ActiveColorSpaceSetting() override { return 1; }
        bool DeviceRendersLinear() override { return linearDevice; }
        bool linearDevice = true;
    };
    LinearProjectSettings settings;
    // The pointer is kept, not a copy, so the change to linearDevice below shows in the next
    // answer. The object is local and has to be unregistered before the test returns.
    SetColorSpaceSettings(&settings);
    EXPECT_EQ(GetActiveColorSpace(), ActiveColorSpace::kLinear);
    EXPECT_EQ(GetCachedColorSpace(), ActiveColorSpace::kLinear);
    settings.linearDevice = false;
    EXPECT_EQ(GetActiveColorSpace(), ActiveColorSpace::kGamma);
    EXPECT_EQ(GetCachedColorSpace(), ActiveColorSpace::kGamma);
    SetColorSpaceSettings(nullptr);
}
