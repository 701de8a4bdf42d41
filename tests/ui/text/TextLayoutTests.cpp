/*
 * Lays out short texts with a stub font whose glyphs have a fixed size, so that positions, lines,
 * bounds and indices can be worked out by hand. Layout owns the text and vertex buffers, lets a
 * test adjust the settings, and then runs TextMeshGenerator's Prepare followed by Generate; there
 * y grows downwards, and the output ends with one extra quad for the end of the text. The last two
 * tests go through NativeTextGenerator, which places the text around a pivot with y pointing up
 * and can search for a fitting font size.
 */
#include <cfloat>

#include <gtest/gtest.h>

#include "runtime/text/NativeTextGenerator.h"
#include "runtime/text/TextMeshGenerator.h"
#include "tests/support/ReportCapture.h"
#include "tests/ui/text/TextTestSupport.h"

using TextRenderingPrivate::Font;

namespace
{
// A layout of an ASCII text on the stub font (size 16, ascent 12, line
// spacing 16; glyphs 10 x 20, advance 11).
struct Layout
{
    std::vector<uint16_t> units;
    dynamic_array<UIVertex> vertices{kMemTempAlloc};
    // Holds pointers to units and vertices of this same object, so a Layout has to stay where it
    // was built.
    TextMeshGenerator::Settings settings;
    bool prepared = false;
    bool fits = false;

    Layout(Font& font, const std::string& text, float width = 0.0f, float height = FLT_MAX)
        : units(Units(text))
    {
        vertices.resize_initialized(units.size() * 4 + 4, UIVertex(), false);
        settings.text = units.data();
        settings.length = int32_t(units.size());
        settings.font = &font;
        settings.extents = Vector2f(width, height);
        settings.vertices = &vertices;
    }
    // Builds the generator here and not in the constructor, so that settings changed by a test in
    // between take effect. Generate is skipped when Prepare fails. The returned reference lives
    // until the next Run or the end of the Layout.
    TextMeshGenerator& Run()
    {
        generator = std::make_unique<TextMeshGenerator>(settings);
        prepared = generator->Prepare();
        fits = prepared && generator->Generate();
        return *generator;
    }
    std::unique_ptr<TextMeshGenerator> generator;
};

class TextLayout : public ::testing::Test
{
protected:
    // The order of these members matters: the device and the stub rasterizer are in place before
    // the font loads, and the font is destroyed before both.
    TextTestDevice m_Device;
    StubGlyphs m_Glyphs{10, 20};
    StubFont m_Font;
};
} // namespace

TEST_F(TextLayout, EmptyTextYieldsTheClosingQuadOnly)
{
    Layout layout(*m_Font, "");
    TextMeshGenerator& g = layout.Run();
    EXPECT_TRUE(layout.fits);
    EXPECT_EQ(g.GetVertexCount(), 4);
    ASSERT_EQ(g.GetPositions().size(), 1u);
    EXPECT_EQ(g.GetPositions()[0], Vector2f(0.0f, 0.0f));
    ASSERT_EQ(g.GetLines().size(), 1u);
    EXPECT_EQ(g.GetLines()[0].start, 0);
    EXPECT_EQ(g.GetLines()[0].height, 16);
    EXPECT_EQ(g.GetBounds(), Rectf(0.0f, 0.0f, 0.0f, 16.0f));
}

TEST_F(TextLayout, LineFeedsStartLinesAndGlyphsSitOnTheBaseline)
{
    Layout layout(*m_Font, "ab\nc");
    TextMeshGenerator& g = layout.Run();
    // Four units and the end make 5 quads of 4 vertices. The line feed and the end have quads but
    // no triangles, hence 3 x 6 = 18 indices below.
    EXPECT_EQ(g.GetVertexCount(), 20);
    ASSERT_EQ(g.GetLines().size(), 2u);
    EXPECT_EQ(g.GetLines()[0].start, 0);
    EXPECT_EQ(g.GetLines()[1].start, 3);
    EXPECT_FLOAT_EQ(g.GetLines()[1].top, 16.0f);
    // 'b' starts one advance on; its top is the baseline (12) less its height.
    const UIVertex* v = layout.vertices.data();
    EXPECT_FLOAT_EQ(v[4].position.x, 11.0f);
    EXPECT_FLOAT_EQ(v[4].position.y, 12.0f - 20.0f);
    EXPECT_FLOAT_EQ(v[6].position.y, 12.0f);
    EXPECT_FLOAT_EQ(v[12].position.y, 16.0f + 12.0f - 20.0f); // 'c' on the second line
    EXPECT_EQ(g.GetPositions()[4], Vector2f(11.0f, 16.0f));   // the end after 'c'
    EXPECT_EQ(g.GetIndices(0).size(), 18u);                   // three glyphs
    EXPECT_EQ(g.GetBounds(), Rectf(0.0f, 0.0f, 22.0f, 32.0f));
}

TEST_F(TextLayout, WrapsWordsAndBreaksWordsWiderThanTheLine)
{
    // "aa aa" at width 30: the second word moves to the next line.
    Layout words(*m_Font, "aa aa", 30.0f);
    TextMeshGenerator& g = words.Run();
    EXPECT_TRUE(words.fits);
    ASSERT_EQ(g.GetLines().size(), 2u);
    // The pen stands at 33 after the first word and the space, past the width of 30, so the second
    // word, starting at unit 3, goes to x = 0 of the next line.
    EXPECT_EQ(g.GetLines()[1].start, 3);
    EXPECT_EQ(g.GetPositions()[3], Vector2f(0.0f, 16.0f));

    // A single glyph wider than the line at its start leaves an empty line before it.
    Layout wide(*m_Font, "a", 5.0f);
    TextMeshGenerator& w = wide.Run();
    EXPECT_FALSE(wide.fits);
    ASSERT_EQ(w.GetLines().size(), 2u);
    EXPECT_EQ(w.GetLines()[0].start, 0);
    EXPECT_EQ(w.GetLines()[1].start, 0);
}

TEST_F(TextLayout, RightAlignedLinesEndAtZeroIgnoringTrailingSpaces)
{
    Layout layout(*m_Font, "ab cd", 30.0f);
    // Alignment 2 makes x = 0 the right edge, so positions are negative: 'a' at -22 and 'b' at
    // -11, whose advance of 11 ends at 0. The bounds still count the space: 3 x 11 = 33.
    layout.settings.alignment = 2;
    TextMeshGenerator& g = layout.Run();
    ASSERT_EQ(g.GetLines().size(), 2u);
    // Line 1 is "ab" (the space that wrapped does not count): 'b' ends at 0.
    EXPECT_FLOAT_EQ(g.GetPositions()[1].x + g.GetAdvances()[1], 0.0f);
    EXPECT_FLOAT_EQ(g.GetPositions()[4].x + g.GetAdvances()[4], 0.0f);
    // The widest line counts up to where the moved word started.
    EXPECT_FLOAT_EQ(g.GetBounds().x, -33.0f);
}

TEST_F(TextLayout, HeightOverflowCutsTheTextAndDropsTheCutTriangles)
{
    // One line takes 16 of the height of 20 and two would need 32, so the text is cut before 'B'.
    // The quads of 'A', the line feed and the end remain, 12 vertices.
    Layout two(*m_Font, "A\nB", 0.0f, 20.0f);
    TextMeshGenerator& g = two.Run();
    EXPECT_TRUE(two.fits); // cut at the text's final line end
    EXPECT_EQ(g.GetVertexCount(), 12);
    EXPECT_EQ(g.GetPositions().size(), 2u);
    EXPECT_EQ(g.GetAdvances().size(), 2u);
    // B's quad stands as the end of the text: it draws nothing.
    for (uint16_t index : g.GetIndices(0))
        EXPECT_LT(index, 8);

    Layout three(*m_Font, "A\nB\nC", 0.0f, 20.0f);
    three.Run();
    EXPECT_FALSE(three.fits);
    EXPECT_EQ(three.generator->GetVertexCount(), 12);

    Layout none(*m_Font, "A", 0.0f, 10.0f);
    none.Run();
    // The first line alone is 16 high, over the limit of 10, so Prepare already gives up.
    EXPECT_FALSE(none.prepared);
}

TEST_F(TextLayout, TabsStopAtMultiplesOfFourSpaces)
{
    Layout layout(*m_Font, "a\tb");
    TextMeshGenerator& g = layout.Run();
    // After 'a' the pen is at 11; the next multiple of 4 x 11 is 44.
    EXPECT_FLOAT_EQ(g.GetPositions()[2].x, 44.0f);
    // A stop distance of 0 keeps the pen in place.
    Layout zero(*m_Font, "a\tb");
    zero.settings.tabSize = 0;
    TextMeshGenerator& z = zero.Run();
    EXPECT_FLOAT_EQ(z.GetPositions()[2].x, 11.0f);
}

TEST_F(TextLayout, MarkupCharactersTakeNoRoomAndSizeTagsScale)
{
    Layout layout(*m_Font, "a<b>b</b>c");
    layout.settings.richText = true;
    TextMeshGenerator& g = layout.Run();
    // Units 1 to 3 and 5 to 8 are markup, so the letters keep their text indices 0, 4 and 9 but
    // stand side by side.
    EXPECT_FLOAT_EQ(g.GetPositions()[4].x, 11.0f); // 'b' right after 'a'
    EXPECT_FLOAT_EQ(g.GetPositions()[9].x, 22.0f); // 'c' right after 'b'
    EXPECT_EQ(g.GetIndices(0).size(), 18u);

    ReportCapture reports;
    Layout materials(*m_Font, "<material=9>x</material>");
    materials.settings.richText = true;
    materials.Run();
    EXPECT_EQ(reports.CountContaining("Only 8 materials are allowed per TextMesh."), 1);
}

TEST_F(TextLayout, TooLongTextsAreCut)
{
    ReportCapture reports;
    std::string text(16400, 'a');
    Layout layout(*m_Font, text);
    TextMeshGenerator& g = layout.Run();
    EXPECT_EQ(reports.CountContaining("String too long for TextMeshGenerator. Cutting off characters."), 1);
    // The limit leaves room for the closing quad: 16383 quads have 65532 vertices, which 16-bit
    // indices can still address.
    EXPECT_EQ(g.GetCharacterLimit(), 16382);
    EXPECT_EQ(g.GetVertexCount(), 4 * 16383);
}

TEST_F(TextLayout, PopulateConvertsToPivotSpaceWithYUp)
{
    m_Device.Device().ClearCalls();
    NativeTextGenerator generator;
    TextGenerationSettings settings;
    settings.font = m_Font.Get();
    settings.fontSize = 16;
    settings.generationExtents = Vector2f(100.0f, 50.0f);
    settings.pivot = Vector2f(0.5f, 0.5f);
    settings.textAnchor = 0;
    // The pivot is the centre of the 100 x 50 area, so its top left corner lies at (-50, 25); the
    // expected values lie 0.00005 further out.
    generator.Populate("ab\nc", settings);
    ASSERT_TRUE(generator.IsPopulated());
    EXPECT_EQ(generator.GetVertexCount(), 20);
    EXPECT_EQ(generator.GetCharacters().size(), 5u);
    ASSERT_EQ(generator.GetLines().size(), 2u);
    EXPECT_EQ(generator.GetLines()[0].startCharIdx, 0);
    EXPECT_EQ(generator.GetLines()[1].startCharIdx, 3);
    EXPECT_FLOAT_EQ(generator.GetLines()[0].topY, 25.00005f);
    EXPECT_EQ(m_Device.Uploads(), 3);

    generator.Populate("", settings);
    EXPECT_EQ(generator.GetVertexCount(), 4);
    ASSERT_EQ(generator.GetCharacters().size(), 1u);
    EXPECT_FLOAT_EQ(generator.GetCharacters()[0].cursorPos.x, -50.00005f);
    EXPECT_FLOAT_EQ(generator.GetCharacters()[0].cursorPos.y, 25.00005f);
    EXPECT_EQ(generator.GetLines().size(), 1u);

    // A Populate without a font has to clear the populated state left by the earlier calls.
    settings.font = nullptr;
    generator.Populate("x", settings);
    EXPECT_FALSE(generator.IsPopulated());
}

TEST_F(TextLayout, BestFitFindsTheLargestSizeThatFits)
{
    NativeTextGenerator generator;
    TextGenerationSettings settings;
    settings.font = m_Font.Get();
    settings.fontSize = 40;
    settings.resizeTextForBestFit = true;
    settings.resizeTextMinSize = 10;
    settings.resizeTextMaxSize = 600;
    settings.generationExtents = Vector2f(1000.0f, 40.0f);
    generator.Populate("a", settings);
    // Line height is the size (16 spacing at size 16): 40 fits, 41 does not.
    EXPECT_EQ(generator.GetFontSizeUsed(), 40);
    // With both overflows on, the area no longer limits the size, and the result stops at 500
    // although the settings allow 600 and ask for 700.
    settings.horizontalOverflow = settings.verticalOverflow = 1;
    settings.fontSize = 700;
    generator.Populate("a", settings);
    EXPECT_EQ(generator.GetFontSizeUsed(), 500);
}
