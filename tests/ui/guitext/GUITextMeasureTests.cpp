// A GUI style's text measured through the text module on a font whose glyphs
// are 10 x 20 bitmaps with an advance of 11 and whose lines are 16 high.
#include <gtest/gtest.h>

#include "runtime/imgui/GUIContent.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/imgui/GUIStyleDrawing.h"
#include "runtime/scripting/GUIStyle.h"
#include "runtime/text/TextRenderingModule.h"
#include "tests/ui/text/TextTestSupport.h"

namespace
{
class GUITextMeasure : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateTextRenderingModule();
        CreateGUIStates();
        m_Style.m_Font.m_InstanceID = m_Font->GetInstanceID();
        m_Style.m_Padding = {2, 3, 4, 5};
        m_Style.m_ImagePosition = 3;
    }
    void TearDown() override
    {
        DestroyGUIStates();
        GetTextRendering()->FlushCache();
    }
    GUIContent Text(const char* text)
    {
        GUIContent content;
        content.text = std::u16string(text, text + std::char_traits<char>::length(text));
        return content;
    }

    TextTestDevice m_Device;
    TestFrames m_Frames;
    StubGlyphs m_Glyphs{10, 20};
    StubFont m_Font;
    GUIStyle m_Style;
};
} // namespace

TEST_F(GUITextMeasure, LineHeightFollowsTheFontAndItsCappedSize)
{
    EXPECT_FLOAT_EQ(GetGUIStyleLineHeight(m_Style), 16.0f);
    m_Style.m_FontSize = 32;
    EXPECT_FLOAT_EQ(GetGUIStyleLineHeight(m_Style), 32.0f);
    m_Style.m_FontSize = 800;
    const float capped = GetGUIStyleLineHeight(m_Style);
    m_Style.m_FontSize = 500;
    EXPECT_FLOAT_EQ(capped, GetGUIStyleLineHeight(m_Style));
    EXPECT_FLOAT_EQ(capped, 500.0f);
}

TEST_F(GUITextMeasure, SizesHeightsAndWidthsComeFromTheLaidOutText)
{
    // Two glyphs of advance 11 on one 16-pixel line, plus padding (2 + 3, 4 + 5).
    EXPECT_EQ(CalcGUIStyleSize(m_Style, Text("ab")), Vector2f(27.0f, 25.0f));
    EXPECT_EQ(CalcGUIStyleSize(m_Style, Text("ab\ncd")), Vector2f(27.0f, 41.0f));
    // An empty content is one line high.
    EXPECT_EQ(CalcGUIStyleSize(m_Style, Text("")), Vector2f(5.0f, 25.0f));
    m_Style.m_FixedWidth = 80.0f;
    m_Style.m_FixedHeight = 20.0f;
    EXPECT_EQ(CalcGUIStyleSize(m_Style, Text("a long text")), Vector2f(80.0f, 20.0f));
    m_Style.m_FixedWidth = m_Style.m_FixedHeight = 0.0f;

    // Wrapped at the width less the padding: three words of 22 in 30 pixels.
    m_Style.m_WordWrap = true;
    EXPECT_FLOAT_EQ(CalcGUIStyleHeight(m_Style, Text("ab ab ab"), 35.0f), 3 * 16.0f + 9.0f);
    EXPECT_FLOAT_EQ(CalcGUIStyleHeight(m_Style, Text("ab ab ab"), 500.0f), 16.0f + 9.0f);

    // Minimum width of wrapped text at most 32; unwrapped, the one line.
    float minWidth = 0.0f, maxWidth = 0.0f;
    CalcGUIStyleMinMaxWidth(m_Style, Text("ab ab ab"), minWidth, maxWidth);
    EXPECT_FLOAT_EQ(minWidth, 32.0f + 5.0f);
    EXPECT_FLOAT_EQ(maxWidth, 88.0f + 5.0f);
    m_Style.m_WordWrap = false;
    CalcGUIStyleMinMaxWidth(m_Style, Text("ab ab ab"), minWidth, maxWidth);
    EXPECT_FLOAT_EQ(minWidth, 88.0f + 5.0f);
    EXPECT_FLOAT_EQ(maxWidth, 88.0f + 5.0f);
}

TEST_F(GUITextMeasure, CaretsIndicesAndFittingCharactersUseTheContentRect)
{
    const Rectf rect(100.0f, 50.0f, 200.0f, 100.0f);
    const GUIContent content = Text("ab\ncd");
    // The content rect starts at (102, 54).
    EXPECT_EQ(GetGUIStyleCursorPixelPosition(m_Style, rect, content, 1), Vector2f(113.0f, 54.0f));
    EXPECT_EQ(GetGUIStyleCursorPixelPosition(m_Style, rect, content, 5), Vector2f(124.0f, 70.0f));
    EXPECT_EQ(GetGUIStyleCursorStringIndex(m_Style, rect, content, Vector2f(114.0f, 60.0f)), 1);
    EXPECT_EQ(GetGUIStyleCursorStringIndex(m_Style, rect, content, Vector2f(90.0f, 75.0f)), 3);

    // Content and clip offsets move the caret and the point alike.
    m_Style.m_ContentOffset = Vector2f(5.0f, 0.0f);
    m_Style.m_ClipOffset = Vector2f(-2.0f, 1.0f);
    EXPECT_EQ(GetGUIStyleCursorPixelPosition(m_Style, rect, content, 1), Vector2f(116.0f, 55.0f));
    EXPECT_EQ(GetGUIStyleCursorStringIndex(m_Style, rect, content, Vector2f(117.0f, 61.0f)), 1);

    // 30 pixels after the padding hold two advances of 11.
    EXPECT_EQ(GetGUIStyleCharactersThatFit(m_Style, "abcd", 35.0f), 2);
    EXPECT_EQ(GetGUIStyleCharactersThatFit(m_Style, "abcd", 500.0f), 4);
    EXPECT_EQ(GetGUIStyleCharactersThatFit(m_Style, "\xc3\xa9\xc3\xa9\xc3\xa9", 35.0f), 2);
}
