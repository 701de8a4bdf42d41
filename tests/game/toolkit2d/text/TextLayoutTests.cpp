// Text layout and inline codes over a font of one-unit glyphs, and the text
// mesh's deferred commits, wrapping and upgrade.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "game/toolkit2d/core/px2dCommitQueue.h"
#include "game/toolkit2d/text/px2dTextLayout.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/rendering/Shader.h"
#include "tests/game/toolkit2d/SpriteTestSupport.h"
#include "tests/game/toolkit2d/ToolkitSceneTest.h"

namespace TextLayoutTests
{
namespace
{
using game::px2dFontData;
using game::px2dGlyph;
using game::px2dTextLayout;
using game::px2dTextLayoutInput;
using game::px2dTextMesh;
using game::px2dTextSettings;
using System::String;
using TavroEngine::Color;
using TavroEngine::Color32;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Glyphs 0..127, each a unit square advancing by one; glyph i's atlas
// corner is (i / 128, 0).
px2dFontData* MakeFont(TavroEngine::GameObject* holder)
{
    // The font is a component on the caller's holder object, so each test hands over a game object
    // of its own.
    auto* font = holder->AddComponent<px2dFontData>();
    font->lineAdvance = 2;
    font->glyphTable = pravik::Array<px2dGlyph*>::New(128);
    // The left edge i / 128 is exact in a float and names the glyph, so Shown can turn a laid-out
    // uv back into its character: 'a' is glyph 97, stored as 97 / 128, and times 128 gives 97
    // again.
    for (int i = 0; i < 128; ++i)
    {
        auto* glyph = pravik::New<px2dGlyph>();
        glyph->cornerB = Vector3(1, 1, 0);
        glyph->texA = Vector3(float(i) / 128, 0, 0);
        glyph->texB = Vector3(float(i + 1) / 128, 1, 0);
        glyph->stepX = 1;
        font->glyphTable->Data()[i] = glyph;
    }
    return font;
}

// Alpha counts as well, so a tint that has the right hue but loses its opacity fails.
bool SameColour(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Runs the static layout functions straight into arrays, with no text mesh or commit in between.
// Each call to Layout replaces the arrays, so Shown and ColourOf speak of the latest text.
class TextLayouts : public ToolkitSceneTest
{
protected:
    void SetUp() override
    {
        ToolkitSceneTest::SetUp();
        m_Font = MakeFont(MakeGameObject("font"));
        m_Settings = pravik::New<px2dTextSettings>();
        // The tests on hat codes depend on this; with it off a hat is an ordinary character and
        // draws a quad.
        m_Settings->inlineCodes = true;
        m_Settings->anchor = 0; // upper left
    }

    // Lays the text out; the drawn quad count.
    int32_t Layout(const char* text)
    {
        // The order matters: Prepare binds settings, font and text, the sizes come from that
        // input, and the arrays must have those sizes before the quads are written into them.
        px2dTextLayoutInput* input = px2dTextLayout::Prepare(m_Settings, m_Font, String::New(text));
        int32_t vertices = 0;
        int32_t indices = 0;
        px2dTextLayout::QuadBufferSizes(input, vertices, indices);
        m_Positions = pravik::Array<Vector3>::New(uint32_t(vertices));
        m_Uvs = pravik::Array<Vector2>::New(uint32_t(vertices));
        m_Colours = pravik::Array<Color32>::New(uint32_t(vertices));
        // The return value counts the characters drawn, which can be fewer than the quads the
        // arrays have room for.
        return px2dTextLayout::BuildGlyphQuads(m_Positions, m_Uvs, nullptr, m_Colours, 0, input);
    }
    // The character quad q shows, by its atlas corner.
    char Shown(int q) { return char(m_Uvs->Data()[4 * q].x * 128 + 0.5f); }
    // Takes a vertex, not a quad: quad q owns vertices 4q to 4q + 3, so vertex 8 is the first one
    // of the third character.
    Color32 ColourOf(int vertex) { return m_Colours->Data()[vertex]; }

    px2dFontData* m_Font = nullptr;
    px2dTextSettings* m_Settings = nullptr;
    pravik::Array<Vector3>* m_Positions = nullptr;
    pravik::Array<Vector2>* m_Uvs = nullptr;
    pravik::Array<Color32>* m_Colours = nullptr;
};

TEST_F(TextLayouts, AColourCodeTintsTheCharactersAfterIt)
{
    // The code takes exactly four digits, 0f0f, one for each channel, and f widens to 255. The c
    // and d that follow are hex digits too, yet they must draw as text.
    ASSERT_EQ(Layout("ab^c0f0fcd"), 4);
    EXPECT_EQ(std::string({Shown(0), Shown(1), Shown(2), Shown(3)}), "abcd");
    const Color32 white(255, 255, 255, 255);
    const Color32 green(0, 255, 0, 255);
    // Vertices 0 to 7 belong to a and b, which stand before the code and keep the white they
    // started with; 8 to 15 belong to c and d.
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE(SameColour(ColourOf(v), white)) << v;
    for (int v = 8; v < 16; ++v)
        EXPECT_TRUE(SameColour(ColourOf(v), green)) << v;
}

TEST_F(TextLayouts, ColourCodesOfEachLengthAndMalformedOnes)
{
    // The colours expected at vertices 0 and 3 of the first quad. They differ for the gradient
    // codes ^g and ^G, which carry two colours, and agree for the plain ones.
    struct Case
    {
        const char* text;
        const char* drawn;
        Color32 first;
        Color32 second;
    };
    const Color32 magenta(255, 0, 255, 255);
    // Digits taken: ^c 4, ^C 8, ^g 8, ^G 16. In "^c1zz9x" the z is no hex digit, so the colour
    // becomes magenta, but all four places are still skipped and only x draws. In "y^c12" the y
    // comes first and stays white.
    const Case cases[] = {
        {"^Gff0000ff0000ffffx", "x", Color32(255, 0, 0, 255), Color32(0, 0, 255, 255)},
        {"^C11223344x", "x", Color32(0x11, 0x22, 0x33, 0x44), Color32(0x11, 0x22, 0x33, 0x44)},
        {"^gf00f0f0fx", "x", Color32(255, 0, 0, 255), Color32(0, 255, 0, 255)},
        {"^c1zz9x", "x", magenta, magenta},
        {"y^c12", "y", Color32(255, 255, 255, 255), Color32(255, 255, 255, 255)},
    };
    for (const Case& c : cases)
    {
        int32_t drawn = Layout(c.text);
        std::string shown;
        // Reads no further than the drawn count, because the quads after it show no character.
        for (int q = 0; q < drawn; ++q)
            shown.push_back(Shown(q));
        EXPECT_EQ(shown, c.drawn) << c.text;
        EXPECT_TRUE(SameColour(ColourOf(0), c.first)) << c.text;
        EXPECT_TRUE(SameColour(ColourOf(3), c.second)) << c.text;
    }
    // A code too short for its digits still sets the error colour, on the
    // collapsed quads after the text.
    Layout("y^c12");
    // The y fills vertices 0 to 3, so vertex 4 opens the first quad that has no character, where
    // the error colour shows.
    EXPECT_TRUE(SameColour(ColourOf(4), magenta));
}

TEST_F(TextLayouts, APairOfHatsDrawsOneHat)
{
    // With codes on the pair makes a single quad, so 5, ^ and 6 are three; with codes off each hat
    // draws and the count is four.
    EXPECT_EQ(Layout("5^^6"), 3);
    EXPECT_EQ(std::string({Shown(0), Shown(1), Shown(2)}), "5^6");
    m_Settings->inlineCodes = false;
    EXPECT_EQ(Layout("5^^6"), 4);
    // A hat before anything else is dropped; the next character draws.
    m_Settings->inlineCodes = true;
    // The z is not swallowed along with its hat: z and q make the two quads.
    EXPECT_EQ(Layout("^zq"), 2);
}

TEST_F(TextLayouts, QuadsPastTheTextCollapseAndTheLimitCountsNoNewlines)
{
    // Newlines use up none of the limit, so a, b, c and d are drawn and e and f are cut off. If
    // the newline counted, the last character would be c.
    m_Settings->characterLimit = 4;
    EXPECT_EQ(Layout("ab\ncdef"), 4);
    EXPECT_EQ(Shown(3), 'd');
    // The second line starts one line step (2) lower.
    EXPECT_EQ(m_Positions->Data()[8].y, m_Positions->Data()[0].y - 2);
    // Vertex 8 opens the quad of c, since the newline makes no quad; x is back at 0 for the new
    // line.
    EXPECT_EQ(m_Positions->Data()[8].x, 0);

    // The limit of 4 still gives 16 vertices, and "ab" fills the first 8. The rest must be
    // collapsed onto the origin, or the spare quads would show as stray shapes.
    EXPECT_EQ(Layout("ab"), 2);
    for (int v = 8; v < 16; ++v)
        EXPECT_EQ(m_Positions->Data()[v], Vector3(0, 0, 0));

    // Triangles (4q, 4q+1, 4q+3), (4q+2, 4q, 4q+3) for every quad.
    auto* indices = pravik::Array<int32_t>::New(24);
    px2dTextLayout::WriteQuadIndices(indices, 0, 0,
                                     px2dTextLayout::Prepare(m_Settings, m_Font, String::Empty()), 0);
    // Entry 18 starts quad 3, whose first vertex is 12: (12, 13, 15) and (14, 12, 15).
    EXPECT_EQ(std::vector<int32_t>(indices->begin() + 18, indices->end()),
              std::vector<int32_t>({12, 13, 15, 14, 12, 15}));
}

TEST_F(TextLayouts, MeasuringSkipsCodesByTheirLengthButMeasuresADigit)
{
    // The text given to Prepare plays no part in measuring; MeasureString takes its own string and
    // uses the input for font and settings.
    px2dTextLayoutInput* input = px2dTextLayout::Prepare(m_Settings, m_Font, String::Empty());
    // Four letters of width 1 are counted and the six characters of the code are not. The height
    // is negative because lines run downwards from the origin.
    EXPECT_EQ(px2dTextLayout::MeasureString(String::New("ab^c0f0fcd"), input), Vector2(4, -2));
    // Measuring and drawing disagree here: the hat and digit measure as one unit beside the x,
    // giving 2, while the layout below draws the x alone.
    EXPECT_EQ(px2dTextLayout::MeasureString(String::New("^3x"), input).x, 2); // the 3 is measured
    // The width is that of the widest line, "ab", and the height is two line steps of 2.
    EXPECT_EQ(px2dTextLayout::MeasureString(String::New("ab\nc"), input), Vector2(2, -4));
    EXPECT_EQ(Layout("^3x"), 1);
}

TEST_F(TextLayouts, CentredTextSnapsToThePixelUnitFromDataVersionTwo)
{
    // This anchor centres in both directions, so half the width and half the height become
    // offsets, which then need not fall on whole pixel units.
    m_Settings->anchor = 4;
    m_Font->pixelUnit = Vector2(0.75f, 0.75f);
    px2dTextLayoutInput* input = px2dTextLayout::Prepare(m_Settings, m_Font, String::Empty());
    // The input was prepared before the version is set, and the results still change with it, so
    // the font has to be read at the time of the call.
    m_Font->dataVersion = 1;
    EXPECT_EQ(px2dTextLayout::HorizontalAnchorOffset(input, 3.5f), -1.75f);
    m_Font->dataVersion = 2;
    // The plain offset is -3.5 / 2 = -1.75, or -2.33 units of 0.75. It goes down to -3 units,
    // which is -2.25; rounding to the nearest would give -1.5.
    EXPECT_EQ(px2dTextLayout::HorizontalAnchorOffset(input, 3.5f), -2.25f);
    // The same rounding down: -1 is -1.33 units, which becomes -2 units, or -1.5.
    EXPECT_EQ(px2dTextLayout::VerticalAnchorOffset(input, -2), -1.5f); // -0.5 x -2 - 2 = -1
}

// Adds the text mesh on top of the layout, sharing the test font. A label carries settings of its
// own, so m_Settings has no effect on these tests.
class TextMeshes : public TextLayouts
{
protected:
    px2dTextMesh* Label()
    {
        auto* label = sprite_tests::MakeDrawnObject("label")->AddComponent<px2dTextMesh>();
        label->SetFont(m_Font);
        // Empties the queue, so a test starts with its label built and nothing pending.
        game::px2dCommitQueue::CommitAll();
        return label;
    }
    // Counts the meshes waiting in the one shared queue, not the changes made to them: a label
    // changed three times is still one entry.
    static int Pending() { return game::px2dCommitQueue::get_Instance()->pendingMeshes->get_Count(); }
};

TEST_F(TextMeshes, SeveralChangesInAFrameCommitOnce)
{
    px2dTextMesh* label = Label();
    // The first commit, made in Label, has already created the mesh.
    ASSERT_NE(label->meshObject, nullptr);
    EXPECT_EQ(label->dirtyFlags, 0);
    // Kept to compare after the next commit: a change of text within the same limit must not
    // allocate new arrays.
    pravik::Array<Vector3>* buffers = label->positions;

    label->SetText(String::New("ab"));
    label->SetText(String::New("xyz"));
    label->SetColor(Color(1, 0, 0, 1));
    // The first setter queues the label, and the later ones only add to its flags, which gather
    // until the commit clears them.
    EXPECT_EQ(Pending(), 1);
    EXPECT_EQ(label->dirtyFlags, px2dTextMesh::kTextChanged | px2dTextMesh::kColoursChanged);
    game::px2dCommitQueue::CommitAll();
    EXPECT_EQ(label->dirtyFlags, 0);
    EXPECT_EQ(label->positions, buffers); // laid out into the same buffers
    EXPECT_EQ(label->GetFormattedText()->ToUtf8(), "xyz");
    // Read from the mesh rather than from the label's arrays, which shows that the commit handed
    // the colours on.
    pravik::Array<Color32>* colours = label->meshObject->get_colors32();
    EXPECT_TRUE(SameColour(colours->Data()[0], Color32(255, 0, 0, 255)));
    // The default limit of 16 characters at 4 vertices each; "xyz" uses 12 of them.
    EXPECT_EQ(label->meshObject->get_vertices()->Length(), 64u);

    // Setters that compare do not queue; the text is not compared. The
    // colour compares exactly: the smallest step still queues.
    label->SetLetterGap(0);
    label->SetColor(Color(1, 0, 0, 1));
    EXPECT_EQ(Pending(), 0);
    // The next float below 1 would be lost in a comparison with a tolerance, or in one made on
    // bytes.
    label->SetColor(Color(1, 0, 0, std::nextafter(1.0f, 0.0f)));
    EXPECT_EQ(Pending(), 1);
    game::px2dCommitQueue::CommitAll();
    // The very same text again still queues a commit, so callers that set it each frame pay for a
    // layout each frame.
    label->SetText(String::New("xyz"));
    EXPECT_EQ(Pending(), 1);
}

TEST_F(TextMeshes, ANewTextMeshUpgradesToTheDefaults)
{
    // Made without Label: no font, no setter and no commit come into it, so the values read below
    // are the component's own defaults.
    auto* label = sprite_tests::MakeDrawnObject("label")->AddComponent<px2dTextMesh>();
    EXPECT_EQ(label->GetAnchor(), 6);
    EXPECT_EQ(label->GetScale(), Vector3(1, 1, 1));
    EXPECT_EQ(label->GetCharacterLimit(), 16);
    EXPECT_EQ(label->GetColor(), Color(1, 1, 1, 1));
    EXPECT_EQ(label->settings->settingsVersion, 1);
}

TEST_F(TextMeshes, PremultipliedFontsScaleTheTintedColoursByAlpha)
{
    m_Font->premultiplied = true;
    px2dTextMesh* label = Label();
    label->SetText(String::New("a"));
    label->SetColor(Color(1, 1, 1, 0.5f));
    game::px2dCommitQueue::CommitAll();
    Color32 colour = label->meshObject->get_colors32()->Data()[0];
    // 0.5 x 255 = 127.5 is cut to 127. The red of white is scaled by the same alpha and ends at
    // 127 too, where a font that isn't premultiplied would leave it at 255.
    EXPECT_EQ(colour.a, 127);
    EXPECT_EQ(colour.r, 127);
}

TEST_F(TextMeshes, ATextLongerThanTheLimitDrawsTheLimit)
{
    px2dTextMesh* label = Label();
    // Lowering the limit from 16 also shrinks the mesh, from 64 vertices to 3 x 4 = 12, at the
    // next commit.
    label->SetCharacterLimit(3);
    label->SetText(String::New("abcdef"));
    game::px2dCommitQueue::CommitAll();
    EXPECT_EQ(label->CountDrawnCharacters(), 3);
    EXPECT_EQ(label->meshObject->get_vertices()->Length(), 12u);
}

TEST_F(TextMeshes, WrappingBreaksAfterTheLastSpaceOrBeforeTheOverflowingGlyph)
{
    // With this unit a wrap width of 5 holds exactly five of the font's glyphs.
    m_Font->pixelUnit = Vector2(1, 1);
    px2dTextMesh* label = Label();
    label->SetWrapEnabled(true);
    label->SetWrapWidth(5);
    // The second b would be the sixth unit. The break goes back to the space, so the b that had
    // already fitted moves down as well, and the space stays at the end of its line.
    EXPECT_EQ(label->WrapToString(String::New("aaa bbb"))->ToUtf8(), "aaa \nbbb");
    // There is no space to go back to, so the break falls right before the sixth glyph.
    EXPECT_EQ(label->WrapToString(String::New("abcdefgh"))->ToUtf8(), "abcde\nfgh");
    EXPECT_EQ(label->WrapToString(String::New("a^c0f0fb"))->ToUtf8(), "a^c0f\n0fb"); // glyphs, codes off
    label->SetInlineCodes(true);
    // The code is left out of the width, so a, b, c, d and e make exactly 5. A line that fills the
    // width without passing it is not broken.
    EXPECT_EQ(label->WrapToString(String::New("a^c0f0fbcde"))->ToUtf8(),
              "a^c0f0fbcde"); // codes take no width
}

TEST_F(TextMeshes, GradientRowsWrapAndEstimatedBoundsOfNothingAreOneLine)
{
    m_Font->gradientRows = 4;
    px2dTextMesh* label = Label();
    // The row is taken modulo the font's rows: 5 % 4 = 1.
    label->SetGradientRow(5);
    EXPECT_EQ(label->GetGradientRow(), 1);
    // Even an empty text takes one line step of height. The size is positive here, while
    // MeasureString gives a negative height.
    TavroEngine::Bounds bounds = label->GetEstimatedMeshBoundsForString(String::Empty());
    EXPECT_EQ(bounds.get_size().x, 0);
    EXPECT_EQ(bounds.get_size().y, 2);
}

// A label whose font is not set yet (a window's text before its font
// arrives) measures and bounds as nothing, never reading a font.
TEST_F(TextMeshes, ALabelWithoutAFontMeasuresAsNothing)
{
    // Label is avoided because it sets the font. Both the measuring and the bounds must take the
    // missing font as a size of zero in each direction.
    auto* label = sprite_tests::MakeDrawnObject("bare")->AddComponent<px2dTextMesh>();
    const TavroEngine::Vector2 size = label->MeasureText(String::New("text"));
    EXPECT_EQ(size.x, 0);
    EXPECT_EQ(size.y, 0);
    TavroEngine::Bounds bounds = label->GetEstimatedMeshBoundsForString(String::New("a longer text"));
    EXPECT_EQ(bounds.get_size().x, 0);
    EXPECT_EQ(bounds.get_size().y, 0);
}

} // namespace

namespace
{

class Fonts : public ToolkitSceneTest
{
};

TEST_F(Fonts, ACodeTheFontLacksDrawsAsGlyphZeroAndTheLookupIsBuiltOnce)
{
    px2dFontData* font = MakeFont(MakeGameObject("table"));
    // Code 500 is past the 128 entries of the table and must not index it; it falls back to glyph
    // 0.
    EXPECT_EQ(font->GlyphFor(500), font->glyphTable->Data()[0]);
    EXPECT_EQ(font->GlyphFor(65), font->glyphTable->Data()[65]);

    auto* keyed = MakeGameObject("keyed")->AddComponent<px2dFontData>();
    // The call returns without building, since the flag is still off.
    keyed->BuildGlyphLookup();
    EXPECT_EQ(keyed->glyphLookup, nullptr); // not a dictionary font
    keyed->useGlyphLookup = true;
    // Two parallel lists: the key at an index belongs to the value at the same index, so they must
    // be filled in step.
    keyed->glyphKeys = pravik::New<System::Collections::Generic::List<int32_t>>();
    keyed->glyphValues = pravik::New<System::Collections::Generic::List<px2dGlyph*>>();
    px2dGlyph* zero = pravik::New<px2dGlyph>();
    px2dGlyph* a = pravik::New<px2dGlyph>();
    // Key 0 stands for the characters the font lacks, as the lookup of 98 shows at the end.
    keyed->glyphKeys->Add(0);
    keyed->glyphValues->Add(zero);
    keyed->glyphKeys->Add(97);
    keyed->glyphValues->Add(a);
    keyed->BuildGlyphLookup();
    auto* lookup = keyed->glyphLookup;
    // A second call has to keep the dictionary it finds, so calling it again costs no rebuild.
    keyed->BuildGlyphLookup();
    EXPECT_EQ(keyed->glyphLookup, lookup);
    EXPECT_EQ(keyed->GlyphFor(97), a);
    EXPECT_EQ(keyed->GlyphFor(98), zero);
}

TEST_F(Fonts, AFontWithoutVariantsResolvesToItselfWithItsMaterial)
{
    px2dFontData* font = MakeFont(MakeGameObject("font"));
    font->baseMaterial = pravik::New<TavroEngine::Material>(
        TavroEngine::Shader::Find(String::New(game::px2dRuntimeCollectionBuilder::kShaderName)));
    // Resolving is also what sets liveMaterial, so this line must run before the material is
    // checked.
    EXPECT_EQ(font->GetResolved(), font);
    EXPECT_EQ(font->liveMaterial, font->baseMaterial);
    font->ResetResolved();
    EXPECT_EQ(font->liveMaterial, nullptr);
    // After a reset the font can be resolved afresh; the reset clears a result and does not
    // disable the font.
    EXPECT_EQ(font->GetResolved(), font);
}

TEST_F(Fonts, AnOldFontSourceTakesItsSizeFromTheLegacyFields)
{
    auto* source = MakeGameObject("source")->AddComponent<game::px2dFont>();
    EXPECT_EQ(source->sourceVersion, 1); // upgraded when it woke
    // Waking has already raised the version to 1. It is set back by hand so that the upgrade runs
    // again, now with legacy values to carry over.
    source->sourceVersion = 0;
    source->legacyOrthoSize = 5;
    source->legacyTargetHeight = 480;
    source->UpgradeSource();
    // The old orthographic size of 5 becomes viewHalfHeight, the old target height is copied as it
    // is, and the version rises so that the upgrade is not repeated.
    EXPECT_EQ(source->sizeSettings->scaleKind, 0);
    EXPECT_EQ(source->sizeSettings->viewHalfHeight, 5);
    EXPECT_EQ(source->sizeSettings->targetHeight, 480);
    EXPECT_EQ(source->sourceVersion, 1);
}

} // namespace
} // namespace TextLayoutTests
