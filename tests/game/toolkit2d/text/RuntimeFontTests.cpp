// Fonts made at run time from an atlas and its font description: the
// description read whole or refused with its line, and the glyphs placed on
// the baseline with their atlas corners.
#include <gtest/gtest.h>

#include <string>

#include "game/toolkit2d/text/px2dFontDescription.h"
#include "game/toolkit2d/text/px2dRuntimeFontBuilder.h"
#include "managed/engine/rendering/Texture2D.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace RuntimeFontTests
{
namespace
{
using game::px2dFontDescription;
using TavroEngine::Vector3;

// A glyph line gives the code, x and y in the atlas counted from the top left, width, height and
// step. "g 66 12 2 5 7 6" is thus code 66 at (12, 2), 5 x 7 pixels, with a step of 6.
const char* const kFont = "w 32\nh 16\nline 9\nbase 7\n"
                          "g 0 1 1 4 7 5\n"
                          "g 65 6 1 5 7 6\n"
                          "g 66 12 2 5 7 6\n";

TEST(FontDescriptions, AWholeDescriptionReadsAndDamagedOnesAreRefusedWithTheirLine)
{
    // One object serves the good text and then the damaged ones, so each Read has to drop what the
    // one before left. Otherwise the empty text would still have a width and not be refused for
    // lacking it.
    px2dFontDescription description;
    ASSERT_TRUE(description.Read(kFont)) << description.fault;
    EXPECT_EQ(description.width, 32);
    EXPECT_EQ(description.lineAdvance, 9);
    EXPECT_EQ(description.base, 7);
    ASSERT_EQ(description.glyphs.size(), 3u);
    EXPECT_EQ(description.glyphs[2].code, 66);
    EXPECT_EQ(description.glyphs[2].y, 2);

    struct Case
    {
        const char* text;
        const char* fault;
    };
    // Missing parts are reported without a line, bad lines with their number counted from 1. The
    // glyph at x 30 with width 4 ends at 34, past the atlas width of 32. 4294967296 is 2 to the
    // 32nd, which would wrap to a harmless 0 in 32 bits, so it must be refused as a number.
    const Case cases[] = {
        {"", "needs an atlas width"},
        {"w 32\nh 16\nline 9\nbase 7\n", "needs a glyph of code 0"},
        {"w 32\nh 16\nbase 7\ng 0 0 0 1 1 1\n", "needs a line advance"},
        {"g 0 0 0 1 1 1\nw 32\nh 16\nline 9\nbase 7\n", "line 1 comes before the atlas size"},
        {"w 32\nh 16\nline 9\nbase 7\ng 0 30 0 4 1 1\n", "line 5 lies outside the atlas"},
        {"w 32\nh 16\nline 9\nbase 7\ng 0 0 0 1 1\n", "line 5 needs a code"},
        {"w 32\nh 16\nline 9\nbase 7\ng 0 0 0 1 -1 1\n", "line 5 holds a number"},
        {"w 32\nh 16\nline 9\nbase 7\ng 70000 0 0 1 1 1\n", "line 5 names a code past 65535"},
        {"w 32\nh 16\nline 9\nbase 7\ng 0 0 0 1 1 1\ng 0 0 0 1 1 1\n", "line 6 gives a code a second"},
        {"w 99999\n", "line 1 is larger than 4096"},
        {"w 32\nh 16\nline x\n", "line 3 needs one whole number"},
        {"w 32\nh 16\nsize 4\n", "line 3 is neither"},
        {"w 32\nh 16\nline 9\nbase 7\ng 0 4294967296 0 1 1 1\n", "line 5 holds a number"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(description.Read(c.text)) << c.text;
        EXPECT_NE(description.fault.find(c.fault), std::string::npos) << c.text << ": " << description.fault;
    }
}

// Building a font makes textures and a material, which need the engine scene; reading a
// description does not, so its test runs without this fixture.
class RuntimeFonts : public ToolkitSceneTest
{
};

TEST_F(RuntimeFonts, GlyphsSitOnTheBaselineWithTheirAtlasCornersAndOthersDrawAsCodeZero)
{
    auto* atlas = pravik::New<TavroEngine::Texture2D>(32, 16);
    // The last argument is the size of a pixel in units, so the description's pixel numbers come
    // out times 0.01.
    game::px2dFontData* font =
        game::px2dRuntimeFontBuilder::BuildFromDescription(System::String::New(kFont), atlas, 0.01f);
    ASSERT_NE(font, nullptr);
    game::px2dGlyph* b = font->GlyphFor('B');
    // cornerA is the top left and cornerB the bottom right. With a base of 7 and a height of 7 the
    // glyph reaches from 0.07 down to the baseline at 0.
    EXPECT_EQ(b->cornerA, Vector3(0, 0.07f, 0));
    EXPECT_NEAR(b->cornerB.x, 0.05f, 1e-6f);
    EXPECT_NEAR(b->cornerB.y, 0, 1e-6f);
    EXPECT_FLOAT_EQ(b->texA.x, 12.0f / 32);
    // The description counts rows down from the top while texture coordinates rise from the
    // bottom, hence the 1 minus. The glyph starts at row 2 and ends at 2 + 7 = 9.
    EXPECT_FLOAT_EQ(b->texA.y, 1 - 2.0f / 16);
    EXPECT_FLOAT_EQ(b->texB.y, 1 - 9.0f / 16);
    EXPECT_FLOAT_EQ(b->stepX, 0.06f);
    EXPECT_FLOAT_EQ(font->lineAdvance, 0.09f);
    // Codes between and past the described ones draw as code 0.
    EXPECT_EQ(font->GlyphFor('C'), font->GlyphFor(0));
    EXPECT_EQ(font->GlyphFor(40), font->GlyphFor(0));
    EXPECT_NE(font->liveMaterial, nullptr);

    ReportCapture reports;
    // The text stops after the width, so no font is built at all: the caller gets null and the
    // reason is reported once.
    EXPECT_EQ(game::px2dRuntimeFontBuilder::BuildFromDescription(System::String::New("w 4\n"), atlas, 0.01f),
              nullptr);
    EXPECT_EQ(reports.CountContaining("The font description is refused"), 1);
}

} // namespace
} // namespace RuntimeFontTests
