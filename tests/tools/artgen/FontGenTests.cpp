// The art generator's fonts: pixel glyphs read, packed as white ink with a
// box for the characters a font lacks, the font description it writes, and
// the faults it names by file and line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/CommandRun.h"
#include "tests/support/Joined.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/artgen/FontGen.h"

namespace
{
// A valid font with both ways of naming a glyph, by the character itself and by its code, a
// comment after a row of pixels, and a copy that makes "i" draw as "I". An X is ink and a dot is
// clear.
const char* const kTinyFont = "# two glyphs\n"
                              "height 3\n"
                              "base 2\n"
                              "line 4\n"
                              "glyph I\n"
                              "X\nX\nX\n"
                              "glyph U+002D\n"
                              "...\n"
                              "XXX # the bar\n"
                              "...\n"
                              "copy i I\n";

TEST(FontGen, GlyphsPackAsInkWithABoxForMissingCharactersAndCopiesShareTheirPlace)
{
    artgen::FontDef font;
    std::string error;
    ASSERT_TRUE(artgen::ParseFont(kTinyFont, "tiny.font", font, error)) << error;
    // The copy adds no glyph; it is kept apart, in the font's copies.
    ASSERT_EQ(font.glyphs.size(), 2u);
    EXPECT_EQ(font.glyphs[1].code, 0x2Du);
    // The comment and the space before it are gone from the row, or its width would not match the
    // rows around it.
    EXPECT_EQ(font.glyphs[1].rows[1], "XXX");

    artgen::Atlas atlas;
    std::string description;
    ASSERT_TRUE(artgen::BuildFontAtlas(font, atlas, description, error)) << error;
    // Code 0's box (3 x 3, the smallest), the bar and the stroke, all three
    // as tall: one shelf in order, two pixels apart.
    EXPECT_EQ(description, "w 32\nh 32\nline 4\nbase 2\n"
                           "g 0 10 2 3 3 4\n"
                           "g 45 5 2 3 3 4\n"
                           "g 73 2 2 1 3 2\n"
                           "g 105 2 2 1 3 2\n");
    // Offset 3 of the four bytes is alpha, which carries the glyph's shape.
    auto pixel = [&](int x, int y)
    { return atlas.rgba[(size_t(y) * size_t(atlas.width) + size_t(x)) * 4 + 3]; };
    EXPECT_EQ(pixel(2, 3), 255);                          // the stroke
    // This differs from sprites, whose edge pixels are repeated into the padding.
    EXPECT_EQ(pixel(1, 3), 0);                            // a glyph's ink does not spread into its padding
    EXPECT_EQ(pixel(6, 2), 0);                            // above the bar
    EXPECT_EQ(pixel(6, 3), 255);                          // the bar
    // The box spans columns 10 to 12 and rows 2 to 4, so this is its middle: only the rim is
    // inked.
    EXPECT_EQ(pixel(11, 3), 0);                           // inside the box
    // The red byte of the stroke's pixel (2, 3), with 32 as the atlas width.
    EXPECT_EQ(atlas.rgba[(size_t(3) * 32 + 2) * 4], 255); // white ink
}

// Characters past ASCII, written as themselves in UTF-8: a glyph's and both
// words of a copy.
TEST(FontGen, GlyphsAndCopiesTakeCharactersWrittenInUtf8)
{
    artgen::FontDef font;
    std::string error;
    // A copy pairs its words character by character, not byte by byte: the first word has 3 bytes
    // and the second 5, yet both hold two characters. In these literals a hex escape runs on
    // through any hex digit, so the "x" after \xa9 is fine where a letter from a to f would be
    // swallowed.
    ASSERT_TRUE(artgen::ParseFont("height 1\nline 2\nglyph \xc3\x89\nX\nglyph \xe2\x82\xac\nX\n"
                                  "copy \xc3\xa9x \xc3\x89\xe2\x82\xac\n",
                                  "f.font", font, error))
        << error;
    ASSERT_EQ(font.glyphs.size(), 2u);
    EXPECT_EQ(font.glyphs[0].code, 0xC9u);   // É
    EXPECT_EQ(font.glyphs[1].code, 0x20ACu); // the euro sign
    ASSERT_EQ(font.copies.size(), 2u);
    EXPECT_EQ(font.copies[0], std::make_pair(0xE9u, 0xC9u));
    // The second character of each word: x draws as the euro sign.
    EXPECT_EQ(font.copies[1], std::make_pair(uint32_t('x'), 0x20ACu));
}

TEST(FontGen, FaultsNameTheFileAndLine)
{
    const struct
    {
        const char* text;
        const char* fault;
    } cases[] = {
        {"glyph A\n", "f.font:1: the font's height and line come before its glyphs"},
        {"height 2\nline 3\nX.\n", "f.font:3: a row of pixels comes before any glyph"},
        {"height 2\nline 3\nglyph A\nX\nXX\n", "f.font:5: the row is 2 pixels wide, not 1"},
        {"height 2\nline 3\nglyph A\nX\nX\nX\n", "f.font:6: the glyph has more rows than the font's height"},
        {"height 2\nline 3\nglyph A\nX\nglyph B\nX\nX\n", "f.font:3: the glyph has 1 rows, not the 2"},
        {"height 2\nline 3\nglyph A\nX\nX\nglyph A\n",
         "f.font:6: the character A has a glyph already (line 3)"},
        {"height 2\nline 3\nglyph AB\n", "f.font:3: \"glyph\" takes one character"},
        {"height 2\nline 3\nglyph U+12345\n", "f.font:3: \"glyph\" takes one character"},
        {"height two\n", "f.font:1: \"height\" takes one whole number"},
        {"height 0\n", "f.font:1: \"height\" lies outside"},
        {"height 2\nbase 3\nline 3\nglyph A\n", "f.font:4: the base lies below the glyphs' height"},
        {"height 2\nline 3\nglyph A\nX\nX\nheight 3\n", "f.font:6: \"height\" comes after the first glyph"},
        {"height 2\nline 3\nglyph A\nX\nX\ncopy ab A\n", "f.font:6: \"copy\" takes two words"},
        {"height 2\nline 3\nglyph A\nX\nX\ncopy b C\n", "f.font:0: a copy draws as a character without"},
        {"height 1\nline 3\nglyph A\nX\nglyph B\nX\ncopy aa AB\n",
         "f.font:7: the character a is copied already (line 7)"},
        {"height 1\nline 3\nglyph A\nX\ncopy a A\ncopy a A\n",
         "f.font:6: the character a is copied already (line 5)"},
        {"height 2\nline 3\nkern A B\n", "f.font:3: \"kern\" is not a statement of a font file"},
        // Broken UTF-8: a lone continuation byte, a cut sequence, an overlong
        // form, a surrogate, a four-byte character, a control character.
        {"height 2\nline 3\nglyph \x80\n", "f.font:3: \"glyph\" takes one character"},
        {"height 2\nline 3\nglyph \xc3\n", "f.font:3: \"glyph\" takes one character"},
        {"height 2\nline 3\nglyph \xc1\x81\n", "f.font:3: \"glyph\" takes one character"},
        {"height 2\nline 3\nglyph \xed\xa0\x80\n", "f.font:3: \"glyph\" takes one character"},
        {"height 2\nline 3\nglyph \xf0\x9f\x98\x80\n", "f.font:3: \"glyph\" takes one character"},
        {"height 2\nline 3\nglyph \x01\n", "f.font:3: \"glyph\" takes one character"},
        {"height 2\nline 3\nglyph A\nX\nX\ncopy \xc3\xa9 \xc3\n", "f.font:6: \"copy\" takes two words"},
        {"# nothing\n", "f.font:0: holds no glyph"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        artgen::FontDef font;
        std::string error;
        EXPECT_FALSE(artgen::ParseFont(c.text, "f.font", font, error));
        // The message has to begin with the expected text and may go on after it, as with the row
        // count that ends at "not the 2".
        EXPECT_EQ(error.rfind(c.fault, 0), 0u) << error;
    }
}

TEST(FontGenTool, WritesAFontAtlasAndItsDescriptionOrStopsAtTheFirstFault)
{
    TemporaryFolder folder;
    WriteTestFile(folder / "tiny.font", kTinyFont);
    WriteTestFile(folder / "bad.font", "height 2\nline 3\n\nglyph A\nX\n");
    // The tool that packs sprites takes fonts as well, and the output keeps the source's base
    // name: tiny.font gives tiny.txt and tiny.png.
    CommandRun good =
        RunCommand(Joined({TAVRO_ARTGEN_TOOL, " '", folder.Path(), "' '", folder / "tiny.font", "'"}));
    EXPECT_EQ(good.status, 0) << good.output;
    std::ifstream description(folder / "tiny.txt");
    std::string first;
    std::getline(description, first);
    EXPECT_EQ(first, "w 32");
    std::ifstream png(folder / "tiny.png", std::ios::binary);
    // Only shows that the image exists and opens; its content is not read here.
    EXPECT_TRUE(png.good());

    CommandRun bad =
        RunCommand(Joined({TAVRO_ARTGEN_TOOL, " '", folder.Path(), "' '", folder / "bad.font", "'"}));
    EXPECT_EQ(bad.status, 1);
    // Searched for inside the output, since the tool may print a path before the file's name.
    EXPECT_NE(bad.output.find("bad.font:4: the glyph has 1 rows, not the 2"), std::string::npos)
        << bad.output;
}

} // namespace
