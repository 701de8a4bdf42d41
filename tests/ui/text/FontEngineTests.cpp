/*
 * Checks the fallback family list, the load flags, and how FontEngine names, finds and renders
 * real DejaVu faces. Fonts are built in code by DynamicFont, which fills a Font's fields and then
 * loads it, from embedded file bytes or by family name from a private set of installed fonts.
 * FontEngine remembers installed faces between calls, so the fixture clears that memory before and
 * after a test. A ReportCapture has to exist before the call whose messages it counts, which may
 * be a DynamicFont constructor.
 */
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "runtime/text/FontEngine.h"
#include "runtime/text/FontFallbackFamilies.h"
#include "tests/support/ReportCapture.h"
#include "tests/ui/text/TextTestSupport.h"

using TextRenderingPrivate::Font;

namespace
{
std::vector<char> ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty vector; no error is raised here.
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A dynamic font made in code, loaded, deleted at the end of its scope.
class DynamicFont
{
public:
    DynamicFont(int32_t size, std::vector<const char*> names, const std::vector<char>& data = {})
    {
        m_Texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
        m_Font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID));
        // Reset comes before the field writes so that it cannot undo them, and OnLoaded comes last
        // because it works from the names and data set here.
        m_Font->Reset();
        m_Font->m_ConvertCase = Font::kDynamicFont;
        m_Font->m_FontSize = size;
        for (const char* name : names)
            m_Font->m_FontNames.emplace_back(name);
        m_Font->m_FontData.assign(data.data(), data.data() + data.size());
        m_Font->m_Texture = m_Texture;
        m_Font->OnLoaded(kAwakeFromLoadFromFile);
    }
    ~DynamicFont()
    {
        // The font goes first because it holds a pointer to the texture.
        DeleteObjectLocked(m_Font);
        DeleteObjectLocked(m_Texture);
    }
    Font* operator->() const { return m_Font; }
    Font& operator*() const { return *m_Font; }

private:
    Font* m_Font;
    Texture2D* m_Texture;
};

class FontEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body; TearDown still runs.
        ASSERT_TRUE(m_Set.Loaded());
        FontEngine::ForgetInstalledFonts();
    }
    void TearDown() override { FontEngine::ForgetInstalledFonts(); }

    TextTestDevice m_Device;
    PrivateFontSet m_Set;
};
} // namespace

TEST(FontFallbackFamilies, HoldTheFixedNamesAroundThePlatformList)
{
    const FontFamilyNames& families = GetFallbackFontFamilies();
    ASSERT_EQ(families.size(), 25u);
    EXPECT_EQ(families[0], "Arial");
    EXPECT_EQ(families[7], "Nirmala UI");
    EXPECT_EQ(families[8], "Hiragino Kaku Gothic ProN");
    EXPECT_EQ(families[23], ".LastResort");
    EXPECT_EQ(families[24], "LastResort");
    EXPECT_EQ(&GetFallbackFontFamilies(), &families);

    // The reference in families is not read past this point, because the statics behind it are
    // torn down.
    DestroyFontStatics();
    const char* const none[] = {nullptr};
    // With an empty platform list just the 9 fixed names are left: indices 0 to 7 and the last
    // one. The other 16 of the 25, indices 8 to 23, come from the platform.
    EXPECT_EQ(BuildFallbackFontFamilies(none).size(), 9u);
    DestroyFontStatics();
    // Puts the statics back for tests that run later in this process.
    CreateFontStatics();
}

TEST(FontEngineLoadFlags, FollowTheRenderingModeTable)
{
    ReportCapture reports;
    const int32_t expected[][2] = {{0, 0x2}, {1, 0x0}, {2, 0x20000}, {3, 0x2}, {4, 0x2}, {-1, 0x2}};
    for (const auto& row : expected)
        EXPECT_EQ(FontEngine::GetLoadFlags(row[0]), row[1]) << row[0];
    EXPECT_EQ(reports.CountContaining("Unknown font rendering mode."), 2);
}

TEST_F(FontEngineTest, EmbeddedFontWithoutNamesIsNamedByItsFace)
{
    ReportCapture reports;
    DynamicFont font(16, {}, ReadFile(PrivateFontSet::FontPath("DejaVuSans.ttf")));
    EXPECT_EQ(reports.CountContaining("Font does not contain font names!"), 1);
    ASSERT_EQ(font->m_FontNames.size(), 2u);
    EXPECT_EQ(font->m_FontNames[0], "DejaVu Sans");
    EXPECT_EQ(font->m_FontNames[1], "Arial");
    EXPECT_EQ(font->m_AtlasWidth, 256u);
    EXPECT_EQ(font->m_TileSize, 128u);
    // Metrics from the face at size 16.
    EXPECT_GT(font->m_Ascent, 10.0f);
    EXPECT_LT(font->m_Ascent, 16.0f);
    EXPECT_GT(font->m_LineSpacing, 16.0f);

    std::vector<uint16_t> text = Units("Ag ");
    // Drops the calls recorded while loading, so that the uploads counted below come from this
    // request alone: one for 'A' and one for 'g'.
    m_Device.Device().ClearCalls();
    ASSERT_TRUE(font->RequestCharacters(text.data(), 3, 0, 0, nullptr, 1.0f));
    EXPECT_EQ(m_Device.Uploads(), 2); // the space has no pixels
    EXPECT_GT(font->GetCharacterAdvance(' ', 0, 0), 0.0f);
    EXPECT_GT(font->GetCharacterAdvance('A', 0, 0), 8.0f);
}

TEST_F(FontEngineTest, BadEmbeddedDataLogsAndDrawsNothing)
{
    ReportCapture reports;
    std::vector<char> junk(300, 'x');
    DynamicFont font(16, {"No Such Family"}, junk);
    EXPECT_EQ(reports.CountContaining("Failed to load font from memory"), 1);
    RenderedGlyph glyph;
    // The private set does hold faces with an 'A', but a family name that matches none of them is
    // not swapped for one of those, so there is nothing to draw.
    EXPECT_FALSE(FontEngine::RenderGlyph(*font, 'A', 16, 1.0f, 0, glyph));
}

TEST_F(FontEngineTest, InstalledFacesAreFoundByFamilyAndStyleAndMissesAreRemembered)
{
    DynamicFont font(16, {"DejaVu Sans"});
    FontFaceMap& faces = *font->m_FaceMap;
    // The key's second number is a set of style bits: 1 is bold, 2 is italic, 3 is both.
    FT_FaceRec_* plain = FontEngine::FindFace(faces, font->m_FallbackFonts, FontFaceKey{"DejaVu Sans", 0});
    FT_FaceRec_* bold = FontEngine::FindFace(faces, font->m_FallbackFonts, FontFaceKey{"DejaVu Sans", 1});
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(plain, bold);
    // No italic design is installed: italic falls back to the plain face.
    EXPECT_EQ(
        FontEngine::FindFaceWithCharacter(faces, font->m_FallbackFonts, FontFaceKey{"DejaVu Sans", 2}, 'A'),
        plain);

    // A miss is stored as an entry with an empty path, so getting an entry does not mean that a
    // font exists. The three queries for this key therefore cost one device lookup.
    int32_t before = FontEngine::GetDeviceLookupCount();
    EXPECT_EQ(FontEngine::FindFace(faces, font->m_FallbackFonts, FontFaceKey{"Nowhere Sans", 0}), nullptr);
    const OSFontLocation* entry = FontEngine::FindOSFontEntry(FontFaceKey{"Nowhere Sans", 0});
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->path.empty());
    EXPECT_EQ(FontEngine::FindFace(faces, font->m_FallbackFonts, FontFaceKey{"Nowhere Sans", 0}), nullptr);
    EXPECT_EQ(FontEngine::GetDeviceLookupCount(), before + 1);

    // "Bold" and "Italic" in a family name become style bits: the name is
    // tried as written, then as (DejaVu Sans, 3), which has no design of its
    // own, and then plain.
    EXPECT_EQ(FontEngine::FindFaceForCharacter(faces, FontFamilyNames{"DejaVu Sans Bold Italic"},
                                               font->m_FallbackFonts, 0, 'A'),
              plain);
    EXPECT_EQ(FontEngine::FindFaceForCharacter(faces, FontFamilyNames{"DejaVu Sans Bold"},
                                               font->m_FallbackFonts, 0, 'A'),
              bold);
}

TEST_F(FontEngineTest, SyntheticBoldStretchesOnlyPlainFaces)
{
    // The private set links one DejaVu Serif file, the regular one, so a bold request finds no
    // design of its own and the glyph is widened instead.
    DynamicFont serif(32, {"DejaVu Serif"});
    RenderedGlyph glyph;
    ASSERT_TRUE(FontEngine::RenderGlyph(*serif, 'M', 32, 1.0f, 0, glyph));
    int32_t plainWidth = glyph.width;
    ASSERT_TRUE(FontEngine::RenderGlyph(*serif, 'M', 32, 1.0f, 1, glyph));
    // With a plain width of 30 the bound is 30 + 30 / 5 = 36, while a stretch of 1.25 gives 37.5.
    EXPECT_GE(glyph.width, plainWidth + plainWidth / 5); // 1.25 x, less the hinting

    // A bold-only embedded font answers plain and bold requests with its
    // bold design, unstretched.
    DynamicFont bold(32, {"Embedded"}, ReadFile(PrivateFontSet::FontPath("DejaVuSans-Bold.ttf")));
    ASSERT_TRUE(FontEngine::RenderGlyph(*bold, 'M', 32, 1.0f, 1, glyph));
    int32_t boldRequest = glyph.width;
    ASSERT_TRUE(FontEngine::RenderGlyph(*bold, 'M', 32, 1.0f, 0, glyph));
    EXPECT_EQ(glyph.width, boldRequest);
}

TEST_F(FontEngineTest, MonochromeGlyphsComeBackAsFullCoverageBytes)
{
    DynamicFont font(24, {"DejaVu Sans Mono"});
    font->m_FontRenderingMode = 2;
    RenderedGlyph glyph;
    ASSERT_TRUE(FontEngine::RenderGlyph(*font, 'W', 24, 1.0f, 0, glyph));
    ASSERT_NE(glyph.pixels, nullptr);
    // Without this flag a bitmap of zeros alone would pass the loop.
    bool sawInk = false;
    for (int32_t y = 0; y < glyph.rows; ++y)
        for (int32_t x = 0; x < glyph.width; ++x)
        {
            // Rows start pitch bytes apart, which need not equal the width.
            uint8_t value = glyph.pixels[y * glyph.pitch + x];
            EXPECT_TRUE(value == 0 || value == 255);
            sawInk = sawInk || value == 255;
        }
    EXPECT_TRUE(sawInk);
    // A code no face has renders nothing.
    EXPECT_FALSE(FontEngine::RenderGlyph(*font, 0xE000, 24, 1.0f, 0, glyph));
}
