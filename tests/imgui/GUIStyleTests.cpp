/*
 * Checks which of a style's eight states is chosen for a mix of hover, active, on and focus flags,
 * and how sizes and the rectangles of image and text are worked out. The choice needs the
 * per-display GUI states and backgrounds that resolve, so it runs in a fixture; the measuring test
 * works on plain values. Both tests change a style step by step, so the order of their
 * expectations matters.
 */
#include <gtest/gtest.h>

#include "runtime/imgui/GUIContent.h"
#include "runtime/imgui/GUIStyleDrawing.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/GUIStyle.h"
#include "tests/scripting/BehaviourTestSupport.h"

namespace
{
// Backgrounds only need to resolve for the state choice: game objects stand
// in for textures.
class GUIStyleChoice : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        CreateGUIStates();
    }
    void TearDown() override
    {
        DestroyGUIStates();
        BehaviourTest::TearDown();
    }
    int32_t Background() { return MakeGameObject("background").GetInstanceID(); }
    const char* Chosen(const GUIStyle& style, bool hover, bool active, bool on, bool focus)
    {
        // The result is a reference to one of the style's own states, so comparing addresses tells
        // which one was chosen even when several have equal contents.
        const GUIStyleState& state =
            SelectGUIStyleState(style, *GetGUIStateForDisplay(0), hover, active, on, focus);
        static const char* const kNames[8] = {"normal",    "hover",    "active",    "focused",
                                              "on normal", "on hover", "on active", "on focused"};
        for (int i = 0; i < 8; ++i)
            if (&state == &const_cast<GUIStyle&>(style).State(i))
                return kNames[i];
        return "?";
    }
};

TEST_F(GUIStyleChoice, StatesWithoutABackgroundFallBack)
{
    GUIStyle style;
    style.m_Normal.m_Background.m_InstanceID = Background();
    style.m_Active.m_Background.m_InstanceID = Background();
    style.m_OnNormal.m_Background.m_InstanceID = Background();
    EXPECT_STREQ(Chosen(style, true, false, false, false), "normal"); // no hover background
    EXPECT_STREQ(Chosen(style, true, true, false, false), "active");
    EXPECT_STREQ(Chosen(style, false, true, false, false), "normal"); // active needs hover too
    // There is no on-active background, so the choice falls back to on normal and does not cross
    // over to the plain active state, which has one.
    EXPECT_STREQ(Chosen(style, true, true, true, false), "on normal");

    style.m_Hover.m_Background.m_InstanceID = Background();
    // Keyboard focus without a focused background shows hover, mouse or not.
    EXPECT_STREQ(Chosen(style, false, false, false, true), "hover");
    style.m_Focused.m_Background.m_InstanceID = Background();
    EXPECT_STREQ(Chosen(style, false, false, false, true), "focused");

    // With the GUI disabled, hover, active and focus stop counting. The on flag still does, but
    // only while on normal has a background, as the last expectation shows.
    GetGUIStateForDisplay(0)->enabled = 0;
    EXPECT_STREQ(Chosen(style, true, true, false, true), "normal");
    EXPECT_STREQ(Chosen(style, true, true, true, true), "on normal");
    style.m_OnNormal.m_Background.m_InstanceID = 0;
    EXPECT_STREQ(Chosen(style, true, true, true, true), "normal");
}

TEST(GUIStyleMeasure, FixedSizesPaddingAndTheLayoutOfImageAndText)
{
    GUIStyle style;
    GUIContent content;
    content.text = u"anything";
    // Fixed sizes replace measuring, so the minimum and maximum width below are both 80 as well.
    style.m_FixedWidth = 80.0f;
    style.m_FixedHeight = 20.0f;
    EXPECT_EQ(CalcGUIStyleSize(style, content), Vector2f(80.0f, 20.0f));
    float minWidth = 0.0f, maxWidth = 0.0f;
    CalcGUIStyleMinMaxWidth(style, content, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 80.0f);
    EXPECT_EQ(maxWidth, 80.0f);

    GUIStyle padded;
    padded.m_Padding = RectOffsetRecord{1, 2, 3, 4};
    // The height is the vertical padding, 3 + 4 = 7; the text adds nothing here.
    EXPECT_EQ(CalcGUIStyleHeight(padded, content, 100.0f), 7.0f);

    // A 40 x 40 image left of 20 x 10 text in a 30-high content rect: the
    // image shrinks to the height and the text starts a pixel after it.
    Vector2f image(40.0f, 40.0f);
    GUIContentLayout layout = LayoutImageAndText(Rectf(0.0f, 0.0f, 200.0f, 30.0f), image,
                                                 Vector2f(20.0f, 10.0f), 0, 0, Vector2f(0.0f, 0.0f));
    // The image size is passed by reference and comes back scaled by 30 / 40 on both sides, which
    // keeps its proportions.
    EXPECT_EQ(image, Vector2f(30.0f, 30.0f));
    EXPECT_EQ(layout.imageRect, Rectf(0.0f, 0.0f, 30.0f, 30.0f));
    // x is 30 + 1 = 31, and y is (30 - 10) / 2 = 10, which centres the text beside the image.
    EXPECT_EQ(layout.textRect, Rectf(31.0f, 10.0f, 20.0f, 10.0f));

    // Middle-centre: the text centred, rounded to whole pixels.
    Vector2f none(0.0f, 0.0f);
    layout = LayoutImageAndText(Rectf(10.0f, 10.0f, 101.0f, 51.0f), none, Vector2f(20.0f, 10.0f), 3, 4,
                                Vector2f(0.0f, 0.0f));
    // x is 10 + (101 - 20) / 2 = 50.5, rounded to 51; y is 10 + (51 - 10) / 2 = 30.5, rounded to
    // 31.
    EXPECT_EQ(layout.textRect, Rectf(51.0f, 31.0f, 20.0f, 10.0f));
    // An unknown image position places nothing.
    layout = LayoutImageAndText(Rectf(0.0f, 0.0f, 10.0f, 10.0f), none, Vector2f(5.0f, 5.0f), 7, 0,
                                Vector2f(0.0f, 0.0f));
    EXPECT_EQ(layout.totalSize, Vector2f(0.0f, 0.0f));
    EXPECT_EQ(layout.textRect, Rectf());
}
} // namespace
