/*
 * Tests how a dynamic font fills its atlas texture. A request goes through RequestCharacters,
 * which rasterises missing glyphs through the stub, packs them at free corners of the current tile
 * and uploads them; a full atlas is rebuilt or grown. The fixture supplies the device, the frame
 * counter that decides which glyphs are still in use, and the stub's glyph size, which applies to
 * glyphs requested after it is set. Several tests set the packer's fields directly to reach one
 * case.
 */
#include <gtest/gtest.h>

#include "runtime/text/Font.h"
#include "tests/support/ReportCapture.h"
#include "tests/ui/text/TextTestSupport.h"

namespace FontAtlasTests
{
using TextRenderingPrivate::Font;

namespace
{
// Size 0 and style 0 ask for the font's own size and plain style.
bool Request(Font& font, const std::string& text, int32_t size = 0, int32_t style = 0)
{
    std::vector<uint16_t> units = Units(text);
    return font.RequestCharacters(units.data(), int32_t(units.size()), size, style, nullptr, 1.0f);
}

std::vector<std::pair<int32_t, int32_t>> Corners(const Font& font)
{
    // Copies the corners in the set's own order, which puts (11, 0) before (0, 21).
    return std::vector<std::pair<int32_t, int32_t>>(font.m_FreeCorners.begin(), font.m_FreeCorners.end());
}

class FontAtlas : public ::testing::Test
{
protected:
    TextTestDevice m_Device;
    TestFrames m_Frames;
    StubGlyphs m_Glyphs{10, 20};
};
} // namespace

TEST_F(FontAtlas, LoadTimeResetSizesTheTileFromTheFontSize)
{
    StubFont small(16);
    EXPECT_EQ(small->m_AtlasWidth, 256u);
    EXPECT_EQ(small->m_AtlasHeight, 256u);
    // Size 16 gets a 128 tile, so the 256 atlas holds four; size 40 gets a tile as large as the
    // whole atlas.
    EXPECT_EQ(small->m_TileSize, 128u);
    StubFont large(40);
    EXPECT_EQ(large->m_TileSize, 256u);
    Texture2D* texture = large->GetAtlasTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 256);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
}

TEST_F(FontAtlas, FirstGlyphGoesToTheOriginWithOneUpload)
{
    StubFont font;
    // Cleared after the font is made, so uploads from its creation are not counted.
    m_Device.Device().ClearCalls();
    ASSERT_TRUE(Request(*font, "A"));
    EXPECT_EQ(m_Device.Uploads(), 1);
    Rectf vert, uv;
    // Starts at the opposite of the expected value, so the check proves that the call wrote it.
    bool flipped = true;
    ASSERT_TRUE(font->GetCharacterInfo('A', 0, 0, vert, uv, flipped));
    EXPECT_FALSE(flipped);
    EXPECT_FLOAT_EQ(uv.x, 0.0f);
    // 20 / 256 = 0.078125 and 10 / 256 = 0.0390625. The uv starts at the glyph's far edge and its
    // negative height runs back to 0.
    EXPECT_FLOAT_EQ(uv.y, 0.078125f);
    EXPECT_FLOAT_EQ(uv.width, 0.0390625f);
    EXPECT_FLOAT_EQ(uv.height, -0.078125f);
    // A 10 x 20 glyph leaves corners at 11 and 21, one pixel further, which keeps a gap between
    // neighbours.
    EXPECT_EQ(Corners(*font), (std::vector<std::pair<int32_t, int32_t>>{{11, 0}, {0, 21}}));
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('A', 0, 0), 11.0f);
    // A second request finds the glyph and uploads nothing.
    ASSERT_TRUE(Request(*font, "A"));
    EXPECT_EQ(m_Device.Uploads(), 1);
}

TEST_F(FontAtlas, WideGlyphsAreStoredTransposed)
{
    StubFont font;
    m_Glyphs.SetSize(20, 10);
    ASSERT_TRUE(Request(*font, "W"));
    Rectf vert, uv;
    bool flipped = false;
    ASSERT_TRUE(font->GetCharacterInfo('W', 0, 0, vert, uv, flipped));
    EXPECT_TRUE(flipped);
    // The 20 x 10 bitmap takes 10 x 20 texels in the atlas. Only glyphs wider than high are
    // turned; the square one below is not.
    EXPECT_FLOAT_EQ(uv.width, 10.0f / 256.0f);
    EXPECT_FLOAT_EQ(uv.height, -20.0f / 256.0f);
    EXPECT_FLOAT_EQ(vert.width, 20.0f); // the glyph keeps its own shape on the line

    m_Glyphs.SetSize(10, 10);
    ASSERT_TRUE(Request(*font, "S"));
    ASSERT_TRUE(font->GetCharacterInfo('S', 0, 0, vert, uv, flipped));
    EXPECT_FALSE(flipped);
}

TEST_F(FontAtlas, ControlCodesNeverTouchTheAtlas)
{
    StubFont font;
    m_Device.Device().ClearCalls();
    ASSERT_TRUE(Request(*font, "\n\t\r"));
    EXPECT_EQ(m_Device.Uploads(), 0);
    EXPECT_TRUE(StubGlyphs::Requests().empty());
    EXPECT_FALSE(font->HasCharacter('\n', 0, 0));
    // A dynamic font can report a character it has not been asked to rasterise yet.
    EXPECT_TRUE(font->HasCharacter(0x4E00, 0, 0));
}

TEST_F(FontAtlas, RectanglesSlideLeftButNeverIntoColumnZero)
{
    StubFont font;
    font->m_PlacedRects.clear();
    // One column wide and five rows high at the origin: x = 1 only touches it and fits, x = 0
    // overlaps it.
    font->m_PlacedRects.push_back({0, 0, 1, 5});
    EXPECT_TRUE(font->RectFitsInTile(1, 0, 4, 4));
    EXPECT_FALSE(font->RectFitsInTile(0, 0, 4, 4));
    EXPECT_FALSE(font->RectFitsInTile(-1, 0, 1, 1));
    // 125 + 4 = 129 passes the 128 tile.
    EXPECT_FALSE(font->RectFitsInTile(125, 0, 4, 4));

    // A free corner at (3, 0) with columns 1 and 2 free slides to column 1.
    font->ResetPacker();
    font->m_FreeCorners.clear();
    font->m_FreeCorners.insert({3, 0});
    // Clearing the set invalidated the old iterator, so the cursor has to be set again before
    // packing.
    font->m_CornerCursor = font->m_FreeCorners.begin();
    m_Glyphs.SetSize(4, 4);
    ASSERT_TRUE(font->PackCharacter('x', 0, 0, 1.0f));
    ASSERT_EQ(font->m_PlacedRects.size(), 1u);
    // Column 0 is free as well after the reset, yet the slide ends at 1.
    EXPECT_EQ(font->m_PlacedRects[0].x, 1);
    EXPECT_EQ(font->m_PlacedRects[0].y, 0);
}

TEST_F(FontAtlas, FullAtlasRebuildsAtTheSameSizeOrGrowsHeightFirst)
{
    // 100 x 100 glyphs: one per 128-pixel tile, four tiles in a 256 atlas.
    m_Glyphs.SetSize(100, 100);
    StubFont font;
    ASSERT_TRUE(Request(*font, "ABCD"));
    EXPECT_EQ(font->m_CharacterRects.size(), 4u);
    EXPECT_EQ(font->m_TileIndex, 3u);

    // A new frame: the atlas holds four glyphs nobody uses; one new glyph
    // keeps the size (1 <= 0.8 x 4).
    m_Frames.Step();
    ASSERT_TRUE(Request(*font, "E"));
    EXPECT_EQ(font->m_AtlasWidth, 256u);
    EXPECT_EQ(font->m_AtlasHeight, 256u);
    // The rebuild dropped the four unused glyphs.
    EXPECT_EQ(font->m_CharacterRects.size(), 1u);

    // Now all five are wanted in this frame; four fit, the fifth fills the
    // atlas and 5 > 0.8 x 4 grows it.
    ASSERT_TRUE(Request(*font, "ABCD"));
    ASSERT_TRUE(Request(*font, "F"));
    EXPECT_EQ(font->m_AtlasWidth, 256u);
    EXPECT_EQ(font->m_AtlasHeight, 512u);
    EXPECT_EQ(font->m_CharacterRects.size(), 6u);
    for (char c : std::string("ABCDEF"))
        EXPECT_TRUE(font->IsCharacterInTexture(uint32_t(c), 0, 0)) << c;

    // Growth alternates: 256 x 512 becomes 512 x 512, and the next call doubles the height to
    // 1024.
    font->GrowAtlas(0);
    EXPECT_EQ(font->m_AtlasWidth, 512u);
    font->GrowAtlas(0);
    EXPECT_EQ(font->m_AtlasHeight, 1024u);
    EXPECT_EQ(font->m_TileSize, 128u); // the largest size was the font's own (0)
}

TEST_F(FontAtlas, AtlasPastTheDeviceLimitFailsOnceAndFallsBackToTheLimit)
{
    StubFont font;
    m_Device.Caps().maxTextureSize = 512;
    // Twice the device limit of 512, while the width of 256 is within it; after the failure both
    // sides are set to 512, so the next reset succeeds.
    font->m_AtlasHeight = 1024;
    ReportCapture reports;
    EXPECT_FALSE(font->ResetAtlas());
    EXPECT_EQ(reports.CountContaining("Failed to update dynamic font"), 1);
    EXPECT_TRUE(reports.Contains("(max size 512)"));
    EXPECT_EQ(font->m_AtlasWidth, 512u);
    EXPECT_EQ(font->m_AtlasHeight, 512u);
    EXPECT_TRUE(font->ResetAtlas());
    EXPECT_EQ(font->GetAtlasTexture()->GetDataHeight(), 512);
}

TEST_F(FontAtlas, SizesAboveTheLimitAndTheFontsOwnSizeNormalise)
{
    StubFont font(14);
    // 600 is capped to 500 when requesting and again when looking up, so both sizes find the same
    // glyph.
    ASSERT_TRUE(Request(*font, "a", 600));
    ASSERT_FALSE(StubGlyphs::Requests().empty());
    EXPECT_EQ(StubGlyphs::Requests().back().size, 500);
    EXPECT_TRUE(font->IsCharacterInTexture('a', 500, 0));
    EXPECT_TRUE(font->IsCharacterInTexture('a', 600, 0));
    // 14 is the font's own size and is stored as 0. The style remains part of the key, so the
    // plain 'b' is not found.
    ASSERT_TRUE(Request(*font, "b", 14, 1));
    EXPECT_TRUE(font->IsCharacterInTexture('b', 0, 1));
    EXPECT_FALSE(font->IsCharacterInTexture('b', 0, 0));
}

TEST_F(FontAtlas, WithoutATexture2DTheRequestFails)
{
    StubFont font;
    // With no texture to hold the glyphs, the request returns false.
    font->m_Texture = nullptr;
    EXPECT_FALSE(Request(*font, "A"));
}
} // namespace FontAtlasTests
