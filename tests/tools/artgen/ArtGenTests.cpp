// The art generator: sprites files read, drawn, trimmed and packed, the
// atlas description it writes, and the faults it names by file and line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/CommandRun.h"
#include "tests/support/Joined.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/artgen/ArtGen.h"

namespace
{
using artgen::Atlas;
using artgen::Colour;
using artgen::SpriteDef;

// Parses text that must be valid. A fault is recorded with the parser's message but does not stop
// the caller, so tests check the sprite count with ASSERT before indexing.
std::vector<SpriteDef> Parse(const std::string& text)
{
    std::vector<SpriteDef> sprites;
    std::string error;
    EXPECT_TRUE(artgen::ParseSprites(text, "art.sprites", sprites, error)) << error;
    return sprites;
}

TEST(ArtGen, ShapesPaintInOrderAndTrimmedSpritesKeepOnlyWhatIsDrawn)
{
    // The second rect lies over the first, and the dot asks for a trim while the block does not,
    // so one atlas shows both kinds of sprite.
    std::vector<SpriteDef> sprites = Parse("# two sprites\n"
                                           "sprite block 8 4\n"
                                           "rect 0 0 8 4 #102030\n"
                                           "rect 2 1 2 2 #ffffff80   # a light square\n"
                                           "sprite dot 10 10\n"
                                           "trim\n"
                                           "ellipse 5 5 2 2 #ff0000\n");
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(artgen::ColourAt(sprites[0], 0, 0), (Colour{0x10, 0x20, 0x30, 0xff}));
    // The later rect covers columns 2 to 3 and rows 1 to 2. Its colour replaces the one below,
    // alpha included; blending would have left a mix with #102030.
    EXPECT_EQ(artgen::ColourAt(sprites[0], 3, 2), (Colour{0xff, 0xff, 0xff, 0x80}));
    EXPECT_EQ(artgen::ColourAt(sprites[1], 0, 0).a, 0);
    EXPECT_EQ(artgen::ColourAt(sprites[1], 5, 5), (Colour{0xff, 0, 0, 0xff}));

    Atlas atlas;
    std::string error;
    ASSERT_TRUE(artgen::BuildAtlas(sprites, atlas, error)) << error;
    // The content needs only 2 + 8 + 2 + 4 + 2 = 18 columns and 8 rows, yet both sides come out as
    // 32.
    EXPECT_EQ(atlas.width, 32);
    ASSERT_EQ(atlas.placed.size(), 2u);
    // The dot keeps the 4 x 4 pixels its circle reaches, from (3, 3) of its 10 x 10.
    const artgen::PackedSprite& dot = atlas.placed[1];
    // A centre of 5 and a radius of 2 span 3 to 7, which is pixels 3 to 6 on each axis.
    EXPECT_EQ(dot.left, 3);
    EXPECT_EQ(dot.top, 3);
    EXPECT_EQ(dot.width, 4);
    EXPECT_EQ(dot.height, 4);
    // One shelf, in order (the two are as tall), two pixels apart from the
    // edge and each other.
    EXPECT_EQ(atlas.placed[0].atlasX, 2);
    // The block starts at 2 and is 8 wide, so it ends at 10, and the gap of 2 puts the dot at 12.
    EXPECT_EQ(dot.atlasX, 12);
    auto pixel = [&](int32_t x, int32_t y)
    { return &atlas.rgba[(size_t(y) * size_t(atlas.width) + size_t(x)) * 4]; };
    // One pixel in from the corner, because the trimmed square's own corners lie outside the
    // circle: the centre of pixel (3, 3) is about 2.12 from (5, 5), past the radius of 2.
    EXPECT_EQ(pixel(dot.atlasX + 1, dot.atlasY + 1)[0], 0xff);
    // The block's edge repeats into the padding beside it, the outer pixel stays clear.
    EXPECT_EQ(pixel(1, 1)[2], 0x30);
    EXPECT_EQ(pixel(1, 1)[3], 0xff);
    EXPECT_EQ(pixel(0, 0)[3], 0);
    // The block fills rows 2 to 5, so a one-pixel repeat of its edge ends at row 6 and row 7 stays
    // clear.
    EXPECT_EQ(pixel(5, 7)[3], 0);
    // The "s" line is the place and size in the atlas. The "o" line is the offset of the kept part
    // and the untrimmed size, so the dot reads 3 3 10 10 although only 4 x 4 pixels were packed.
    EXPECT_EQ(artgen::DescribeAtlas(atlas),
              "w 32\nh 32\n~\nn block\ns 2 2 8 4\no 0 0 8 4\n~\nn dot\ns 12 2 4 4\no 3 3 10 10\n~\n");
}

// A line's round ends, a mirrored shape's copy, a clearing shape's hole and
// the outline around what is drawn, inside holes too (which a trim keeps).
TEST(ArtGen, LinesMirrorsHolesAndOutlinesDrawWhereTheyShould)
{
    std::vector<SpriteDef> sprites = Parse("sprite stroke 10 6\n"
                                           "line 2 3 6 3 2 #ff0000\n"
                                           "sprite pair 10 4\n"
                                           "mirror\n"
                                           "rect 1 1 2 2 #00ff00\n"
                                           "mirror off\n"
                                           "rect 4 0 1 1 #0000ff\n"
                                           "sprite ring 9 9\n"
                                           "trim\n"
                                           "outline #101010\n"
                                           "rect 2 2 5 5 #ffffff\n"
                                           "rect 4 4 1 1 #00000000\n");
    ASSERT_EQ(sprites.size(), 3u);
    const Colour red{0xff, 0, 0, 0xff};
    // Distances run from pixel centres: (1.5, 2.5) is about 0.71 from the end point (2, 3), within
    // the half width of 1, while (0.5, 2.5) is about 1.58 away.
    EXPECT_EQ(artgen::ColourAt(sprites[0], 1, 2), red); // the round end, half a width past the point
    EXPECT_EQ(artgen::ColourAt(sprites[0], 6, 3), red);
    EXPECT_EQ(artgen::ColourAt(sprites[0], 0, 2).a, 0); // past it
    EXPECT_EQ(artgen::ColourAt(sprites[0], 4, 4).a, 0); // below the stroke
    // The square at 1 and its mirror at 7; the mark after "mirror off" alone.
    ASSERT_EQ(sprites[1].shapes.size(), 3u);
    EXPECT_EQ(artgen::ColourAt(sprites[1], 1, 1).g, 0xff);
    // The copy starts at 10 - 1 - 2 = 7, the sprite's width less the rect's x and width, and
    // covers columns 7 and 8.
    EXPECT_EQ(artgen::ColourAt(sprites[1], 8, 2).g, 0xff);
    EXPECT_EQ(artgen::ColourAt(sprites[1], 4, 0).b, 0xff);
    // A mirror still in force would have put a copy of the mark here, at 10 - 4 - 1 = 5.
    EXPECT_EQ(artgen::ColourAt(sprites[1], 5, 0).a, 0);

    std::vector<Colour> drawn = artgen::DrawSprite(sprites[2]);
    // DrawSprite returns the pixels row by row with the outline included; 9 is the sprite's width.
    auto at = [&](int x, int y) { return drawn[size_t(y) * 9 + size_t(x)]; };
    const Colour edge{0x10, 0x10, 0x10, 0xff};
    // The square covers 2 to 6 on both axes. The outline takes pixels that share a side with it:
    // (1, 4) touches (2, 4), but (1, 1) meets (2, 2) only at a corner.
    EXPECT_EQ(at(1, 4), edge);   // beside the square
    EXPECT_EQ(at(1, 1).a, 0);    // a corner away
    // The fully transparent rect erased this pixel, since a later shape replaces what is under it.
    // The outline then treats it like any other empty neighbour.
    EXPECT_EQ(at(4, 4), edge);   // the hole's pixel, a rim inside the square
    EXPECT_EQ(at(4, 3).r, 0xff); // the square
    Atlas atlas;
    std::string error;
    ASSERT_TRUE(artgen::BuildAtlas(sprites, atlas, error)) << error;
    const artgen::PackedSprite& ring = atlas.placed[2];
    // The trim counts the outline: columns 1 to 7 are kept, where the square alone would give a
    // left of 2 and a width of 5.
    EXPECT_EQ(ring.left, 1);
    EXPECT_EQ(ring.width, 7);
}

TEST(ArtGen, FaultsNameTheFileAndLine)
{
    const struct
    {
        const char* text;
        const char* fault;
    } cases[] = {
        {"rect 0 0 1 1 #ffffff\n", "art.sprites:1: \"rect\" comes before any sprite"},
        {"sprite a 4\n", "art.sprites:1: a sprite needs a name, a width and a height"},
        {"sprite a 0 4\n", "art.sprites:1: a sprite's size must lie between 1 and 4096 pixels"},
        {"sprite a 4 4\nsprite a 2 2\n", "art.sprites:2: the sprite \"a\" is named twice"},
        {"sprite a 4 4\n\nrect 0 0 x 1 #ffffff\n", "art.sprites:3: \"x\" is not a number"},
        {"sprite a 4 4\nrect 0 0 1 #ffffff\n", "art.sprites:2: \"rect\" takes 4 numbers and a colour"},
        {"sprite a 4 4\nrect 0 0 1 1 #fffffg\n", "art.sprites:2: \"#fffffg\" is not a colour"},
        {"sprite a 4 4\nellipse 2 2 0 1 #ffffff\n", "art.sprites:2: \"ellipse\" needs radii above 0"},
        {"sprite a 4 4\nstar 1 1 #ffffff\n", "art.sprites:2: \"star\" is not a statement of a sprites file"},
        {"sprite a 4 4\ntrim now\n", "art.sprites:2: \"trim\" takes nothing after it"},
        {"sprite a 4 4\nline 0 0 4 4 #ffffff\n", "art.sprites:2: \"line\" takes 5 numbers and a colour"},
        {"sprite a 4 4\nline 0 0 4 4 0 #ffffff\n", "art.sprites:2: \"line\" needs a width above 0"},
        {"sprite a 4 4\nline 0 0 4 nan 1 #ffffff\n", "art.sprites:2: \"nan\" is not a number"},
        {"sprite a 4 4\nmirror on\n", "art.sprites:2: \"mirror\" takes nothing after it, or \"off\""},
        {"mirror\n", "art.sprites:1: \"mirror\" comes before any sprite"},
        {"sprite a 4 4\noutline\n", "art.sprites:2: \"outline\" takes one colour"},
        {"sprite a 4 4\noutline #12345\n", "art.sprites:2: \"outline\" takes one colour"},
        {"# nothing\n\n", "art.sprites:0: holds no sprite"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<SpriteDef> sprites;
        std::string error;
        EXPECT_FALSE(artgen::ParseSprites(c.text, "art.sprites", sprites, error));
        // rfind from position 0 matches only at the start, so a case may list just the beginning
        // of a longer message.
        EXPECT_EQ(error.rfind(c.fault, 0), 0u) << error;
    }
    // Both sprites pass the parser's limit of 4096, but the first alone is as large as the biggest
    // atlas and leaves no room for padding or the second.
    std::vector<SpriteDef> huge = Parse("sprite a 4096 4096\nsprite b 2 2\n");
    Atlas atlas;
    std::string error;
    EXPECT_FALSE(artgen::BuildAtlas(huge, atlas, error));
    // Compared whole, without a file or line, because BuildAtlas is given neither.
    EXPECT_EQ(error, "the sprites do not fit an atlas of 4096 x 4096");
}

// The arguments go into the command line as they are, so callers put each path in single quotes to
// keep it one argument.
CommandRun RunTool(const std::string& arguments)
{
    return RunCommand(Joined({TAVRO_ARTGEN_TOOL, " ", arguments}));
}

TEST(ArtGenTool, WritesAnAtlasAndItsDescriptionOrStopsAtTheFirstFault)
{
    TemporaryFolder folder;
    WriteTestFile(folder / "good.sprites", "sprite tile 16 16\nrect 0 0 16 16 #336699\n");
    WriteTestFile(folder / "bad.sprites", "sprite tile 16 16\n\nrect 0 0 16 #336699\n");
    // The slash binds tighter than the plus, so the file's path is joined before the quotes are
    // added around it.
    CommandRun good = RunTool("'" + folder.Path() + "' '" + folder / "good.sprites" + "'");
    EXPECT_EQ(good.status, 0) << good.output;
    std::ifstream png(folder / "good.png", std::ios::binary);
    // Zeroed, so a missing or short file leaves bytes that fail the comparison instead of
    // undefined ones.
    char signature[8] = {};
    png.read(signature, 8);
    // A PNG file opens with a non-text byte and then these three letters, hence the start at index
    // 1.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    std::ifstream description(folder / "good.txt");
    std::string first;
    std::getline(description, first);
    EXPECT_EQ(first, "w 32");

    CommandRun bad = RunTool("'" + folder.Path() + "' '" + folder / "bad.sprites" + "'");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("bad.sprites:3: \"rect\" takes 4 numbers and a colour"), std::string::npos)
        << bad.output;
    CommandRun missing = RunTool("'" + folder.Path() + "' '" + folder / "none.sprites" + "'");
    // A missing file ends with the same status as a faulty one; only the message tells them apart.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("none.sprites: cannot be read"), std::string::npos) << missing.output;
}

} // namespace
