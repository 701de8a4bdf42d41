// Sliders, scrollers and scroll views of TavroEngine.GUI on the bridge's
// natives, with the GUI's local clock stepped by the test: dragging and
// jumping the thumb, page steps of the trough and of the step buttons with
// their repeat times, reversed ranges, and the scroll view's bars and wheel.
#include <gtest/gtest.h>

#include <cmath>

#include "managed/engine/imgui/GUI.h"
#include "managed/engine/imgui/GUIStateStore.h"
#include "managed/engine/imgui/SliderHandler.h"
#include "platform/pravik/Pravik.h"
#include "runtime/imgui/GUIState.h"
#include "tests/managed/engine/imgui/bridge/GUIPassFixture.h"

namespace
{
using namespace TavroEngine;
using TavroEngine::GUIContent;
using TavroEngine::GUIStyle;

System::DateTime g_Now;
System::DateTime SteppedNow()
{
    return g_Now;
}

class SliderTest : public GUIPassTest
{
protected:
    void SetUp() override
    {
        GUIPassTest::SetUp();
        g_Now = System::DateTime::FromTicks(630000000000000000LL, System::DateTimeKind::Local);
        GUI::SetLocalClock(&SteppedNow);
        GUI::s_RepeatingScrollerId = 0;
        m_Track = pravik::New<GUIStyle>();
        m_Thumb = pravik::New<GUIStyle>();
        m_Left = pravik::New<GUIStyle>();
        m_Right = pravik::New<GUIStyle>();
        m_Left->set_fixedWidth(10.0f);
        m_Right->set_fixedWidth(10.0f);
    }
    void TearDown() override
    {
        GUI::SetLocalClock(nullptr);
        GUIPassTest::TearDown();
    }
    static void At(int milliseconds)
    {
        g_Now = System::DateTime::FromTicks(630000000000000000LL + milliseconds * 10000LL,
                                            System::DateTimeKind::Local);
    }
    float Slide(float value, float size, float start, float end, int32_t id = 77)
    {
        return GUI::Slider(Rect(0.0f, 0.0f, 100.0f, 20.0f), value, size, start, end, m_Track, m_Thumb, true,
                           id);
    }

    GUIStyle* m_Track = nullptr;
    GUIStyle* m_Thumb = nullptr;
    GUIStyle* m_Left = nullptr;
    GUIStyle* m_Right = nullptr;
};

TEST_F(SliderTest, APressOnTheTroughCentresTheThumbAndDraggingContinuesFromThere)
{
    m_Thumb->set_fixedWidth(10.0f); // 9 pixels a unit over 0..10
    Begin(InputEvent::kMouseDown, 50.0f, 10.0f);
    EXPECT_FLOAT_EQ(Slide(0.0f, 0.0f, 0.0f, 10.0f), 5.0f);
    EXPECT_EQ(GetGUISharedState().hotControl, 77);
    EXPECT_EQ(Native().type, InputEvent::kUsed);
    EXPECT_EQ(GetGUIState().changed, 1);

    Begin(InputEvent::kMouseDrag, 59.0f, 10.0f);
    EXPECT_FLOAT_EQ(Slide(5.0f, 0.0f, 0.0f, 10.0f), 6.0f);
    Begin(InputEvent::kMouseDrag, 500.0f, 10.0f);
    EXPECT_FLOAT_EQ(Slide(6.0f, 0.0f, 0.0f, 10.0f), 10.0f);

    Begin(InputEvent::kMouseUp, 500.0f, 10.0f);
    EXPECT_FLOAT_EQ(Slide(10.0f, 0.0f, 0.0f, 10.0f), 10.0f);
    EXPECT_EQ(GetGUISharedState().hotControl, 0);

    // A press on the thumb keeps the value and drags from it.
    Begin(InputEvent::kMouseDown, 3.0f, 10.0f);
    EXPECT_FLOAT_EQ(Slide(0.0f, 0.0f, 0.0f, 10.0f), 0.0f);
    Begin(InputEvent::kMouseDrag, 21.0f, 10.0f);
    EXPECT_FLOAT_EQ(Slide(0.0f, 0.0f, 0.0f, 10.0f), 2.0f);
}

TEST_F(SliderTest, AnEmptyRangeNeverChangesAndOtherEventsTouchNothing)
{
    Begin(InputEvent::kMouseDown, 50.0f, 10.0f);
    EXPECT_FLOAT_EQ(Slide(3.0f, 0.0f, 3.0f, 3.0f), 3.0f);
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
    EXPECT_EQ(Native().type, InputEvent::kMouseDown);

    Begin(InputEvent::kKeyDown, 50.0f, 10.0f);
    EXPECT_FLOAT_EQ(Slide(3.0f, 0.0f, 0.0f, 10.0f), 3.0f);
    EXPECT_EQ(Native().type, InputEvent::kKeyDown);
    EXPECT_FLOAT_EQ(GUI::Slider(Rect(0, 0, 100, 20), 3.0f, 0.0f, 0.0f, 10.0f, nullptr, m_Thumb, true, 5),
                    3.0f);
}

TEST_F(SliderTest, ThumbRectanglesFollowTheRangeDirection)
{
    m_Thumb->set_fixedWidth(4.0f);
    Begin(InputEvent::kRepaint);
    // Reversed: the thumb of the start value sits at the left edge.
    SliderHandler reversed(Rect(0, 0, 100, 20), 10.0f, 0.0f, 10.0f, 0.0f, m_Track, m_Thumb, true, 1);
    EXPECT_FLOAT_EQ(reversed.ThumbRect().x, 0.0f);
    EXPECT_LT(reversed.PixelsPerValue(), 0.0f);
    // A thin thumb is hit as 12 pixels wide around its centre.
    SliderHandler plain(Rect(0, 0, 100, 20), 5.0f, 0.0f, 0.0f, 10.0f, m_Track, m_Thumb, true, 1);
    Rect thumb = plain.ThumbRect();
    Rect hit = plain.ThumbHitRect();
    EXPECT_FLOAT_EQ(thumb.width, 4.0f);
    EXPECT_FLOAT_EQ(hit.width, 12.0f);
    EXPECT_FLOAT_EQ(hit.x, thumb.x - 4.0f);
    // The page factor is single precision.
    SliderHandler page(Rect(0, 0, 100, 20), 0.0f, 2.0f, 0.0f, 10.0f, m_Track, m_Thumb, true, 1);
    EXPECT_EQ(page.UsesPageSteps(), true);
}

TEST_F(SliderTest, APressBehindAScrollbarThumbStepsPagesAtItsRepeatTimes)
{
    // 10 pixels a unit; a visible amount of 2 makes the thumb 0..20.
    Begin(InputEvent::kMouseDown, 60.0f, 10.0f);
    float value = Slide(0.0f, 2.0f, 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(value, 2.0f * 0.9f);
    EXPECT_EQ(GUI::get_scrollTroughSide(), 1);
    EXPECT_FALSE(GUIStateStore::GetStateObject<SliderDragState>(77)->isDragging);

    struct Step
    {
        int milliseconds;
        bool steps;
    };
    // At 310 ms the thumb (54..74) has reached the mouse: the press ends.
    const Step steps[] = {{100, false}, {249, false}, {250, true}, {279, false}, {280, true}, {310, false}};
    for (const Step& s : steps)
    {
        At(s.milliseconds);
        Begin(InputEvent::kRepaint, 60.0f, 10.0f);
        float next = Slide(value, 2.0f, 0.0f, 10.0f);
        EXPECT_EQ(next != value, s.steps) << s.milliseconds;
        value = next;
    }
    EXPECT_FLOAT_EQ(value, 3.0f * 2.0f * 0.9f);
    EXPECT_EQ(GetGUISharedState().hotControl, 0);
}

TEST_F(SliderTest, StepButtonsStepAtOnceAfter250MillisecondsThenEvery30)
{
    const Rect bar(0.0f, 0.0f, 120.0f, 20.0f);
    auto scroll = [&](float value, float left, float right)
    { return GUI::Scroller(bar, value, 10.0f, left, right, m_Track, m_Thumb, m_Left, m_Right, true); };
    Begin(InputEvent::kMouseDown, 115.0f, 10.0f);
    float value = scroll(50.0f, 0.0f, 100.0f);
    EXPECT_FLOAT_EQ(value, 50.0f); // the press only takes the button

    const struct
    {
        int milliseconds;
        float expected;
    } steps[] = {{0, 60.0f},   {100, 60.0f}, {249, 60.0f}, {250, 70.0f}, {279, 70.0f},
                 {280, 80.0f}, {310, 90.0f}, {340, 90.0f}}; // 90: the end less the visible amount
    for (const auto& s : steps)
    {
        At(s.milliseconds);
        Begin(InputEvent::kRepaint, 115.0f, 10.0f);
        value = scroll(value, 0.0f, 100.0f);
        EXPECT_FLOAT_EQ(value, s.expected) << s.milliseconds;
    }
    Begin(InputEvent::kMouseUp, 115.0f, 10.0f);
    scroll(value, 0.0f, 100.0f);
    EXPECT_EQ(GUI::s_RepeatingScrollerId, 0);

    // Reversed, the right button steps towards the smaller end, clamped to
    // [right, left - size].
    At(1000);
    Begin(InputEvent::kMouseDown, 115.0f, 10.0f);
    value = scroll(50.0f, 100.0f, 0.0f);
    Begin(InputEvent::kRepaint, 115.0f, 10.0f);
    EXPECT_FLOAT_EQ(scroll(value, 100.0f, 0.0f), 40.0f);
    Begin(InputEvent::kRepaint, 5.0f, 10.0f);
    EXPECT_FLOAT_EQ(scroll(95.0f, 100.0f, 0.0f), 90.0f);
}

TEST_F(SliderTest, ScrollViewsTakeBarsOnlyWhenNeededAndScrollByTheWheelNextPass)
{
    GUIStyle* none = GUIStyle::get_none();
    const Rect position(0.0f, 0.0f, 100.0f, 100.0f);

    // The layout event reserves the bars' six IDs whatever the sizes.
    Begin(InputEvent::kLayout);
    size_t before = m_Object.controlIDs.size();
    GUI::BeginScrollView(position, Vector2(0, 0), Rect(0, 0, 50, 50), false, false, m_Track, m_Track, none);
    GUI::EndScrollView(true);
    EXPECT_EQ(m_Object.controlIDs.size() - before, 7u);

    // Content that fits: real bar styles zero the position, the empty style
    // only clamps it.
    Begin(InputEvent::kMouseMove, 10.0f, 10.0f);
    Vector2 fit = GUI::BeginScrollView(position, Vector2(5, 5), Rect(0, 0, 50, 50), false, false, m_Track,
                                       m_Track, none);
    GUI::EndScrollView(true);
    EXPECT_EQ(fit.x, 0.0f);
    EXPECT_EQ(fit.y, 0.0f);
    Begin(InputEvent::kMouseMove, 10.0f, 10.0f);
    Vector2 clamped =
        GUI::BeginScrollView(position, Vector2(5, 500), Rect(0, 0, 150, 300), false, false, none, none, none);
    EXPECT_EQ(clamped.x, 5.0f);
    EXPECT_EQ(clamped.y, 200.0f);
    // The content is offset by the rounded scroll position.
    EXPECT_EQ(GetGUIState().clipState.GetTop()->scrollOffset.y, -200.0f);
    GUI::EndScrollView(true);

    // A wheel scroll over the view is stored and taken up by the next pass.
    Begin(InputEvent::kScrollWheel, 50.0f, 50.0f);
    Native().delta[1] = 1.0f;
    GUI::BeginScrollView(position, Vector2(0, 0), Rect(0, 0, 100, 300), false, false, none, none, none);
    GUI::EndScrollView(true);
    EXPECT_EQ(Native().type, InputEvent::kUsed);
    Begin(InputEvent::kRepaint, 50.0f, 50.0f);
    Vector2 scrolled =
        GUI::BeginScrollView(position, Vector2(0, 0), Rect(0, 0, 100, 300), false, false, none, none, none);
    GUI::EndScrollView(true);
    EXPECT_EQ(scrolled.y, 20.0f);

    // Offsets round half to even.
    Begin(InputEvent::kRepaint, 50.0f, 50.0f);
    GUI::BeginScrollView(position, Vector2(0, 2.5f), Rect(0, 0, 100, 300), false, false, none, none, none);
    EXPECT_EQ(GetGUIState().clipState.GetTop()->scrollOffset.y, -2.0f);
    GUI::EndScrollView(false);
}

} // namespace
