/*
 * Drives the clip stack as an OnGUI call would: Begin starts an event at an absolute mouse
 * position, Push and Pop nest areas, SetMatrix changes the transform and EndOnGUI closes the call.
 * These steps rewrite the mouse inside the event itself, so the tests read results from the event
 * as well as from the stack's top entry. Misuse is expected to be logged and skipped, which the
 * tests check by counting messages in m_Log. The texture matrix test stands apart and needs no GUI
 * state.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "runtime/imgui/GUIClipState.h"
#include "tests/imgui/GUITestSupport.h"

namespace
{
using GUIClip = GUIStateTest;

Vector2f Mouse(const InputEvent& event)
{
    return Vector2f(event.mousePosition[0], event.mousePosition[1]);
}

TEST_F(GUIClip, APushMakesTheMouseLocalToTheArea)
{
    Begin(InputEvent::kMouseDown, 15.0f, 20.0f);
    GUIClipState& clip = State().clipState;
    Vector2f scroll(0.0f, 0.0f);
    // The physical rect keeps absolute coordinates, while the mouse and the visible rect become
    // local: (15, 20) minus the corner (10, 10) is (5, 10), and the visible rect starts at zero
    // because nothing is scrolled.
    clip.Push(Event(), Rectf(10.0f, 10.0f, 100.0f, 50.0f), scroll, Vector2f(0.0f, 0.0f), false);
    EXPECT_EQ(clip.GetTop()->physicalRect, Rectf(10.0f, 10.0f, 100.0f, 50.0f));
    EXPECT_EQ(Mouse(Event()), Vector2f(5.0f, 10.0f));
    EXPECT_TRUE(clip.GetMouseInside());
    EXPECT_EQ(clip.GetVisibleRect(), Rectf(0.0f, 0.0f, 100.0f, 50.0f));

    clip.Pop(Event());
    EXPECT_EQ(Mouse(Event()), Vector2f(15.0f, 20.0f));
    clip.EndOnGUI(Event());
    // A balanced call, with one pop for its one push, logs nothing.
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(GUIClip, WhatTheParentCutsOffMovesIntoTheScrollOffset)
{
    Begin(InputEvent::kMouseMove, 30.0f, 30.0f);
    GUIClipState& clip = State().clipState;
    Vector2f scroll(0.0f, 0.0f);
    clip.Push(Event(), Rectf(50.0f, 10.0f, 100.0f, 100.0f), scroll, Vector2f(0.0f, 0.0f), false);
    Vector2f childScroll(0.0f, 0.0f);
    // The child starts at 50 - 20 = 30 and would reach 90, but its parent begins at 50. The first
    // 20 units are cut off, leaving 50 to 90, a width of 40, and the -20 is kept as scroll offset.
    // The mouse at 30 therefore reads 30 - 50 + 20 = 0, its distance from the child's uncut edge.
    clip.Push(Event(), Rectf(-20.0f, 0.0f, 60.0f, 40.0f), childScroll, Vector2f(0.0f, 0.0f), false);
    const GUIClipEntry& top = *clip.GetTop();
    EXPECT_EQ(top.physicalRect, Rectf(50.0f, 10.0f, 40.0f, 40.0f));
    EXPECT_EQ(top.scrollOffset, Vector2f(-20.0f, 0.0f));
    // Local coordinates of content are unchanged: x is taken from the area as pushed.
    EXPECT_EQ(Mouse(Event()), Vector2f(30.0f - 50.0f + 20.0f, 30.0f - 10.0f));

    // Wholly outside the parent: no width, never a negative one.
    Vector2f outsideScroll(0.0f, 0.0f);
    clip.Push(Event(), Rectf(500.0f, 0.0f, 10.0f, 10.0f), outsideScroll, Vector2f(0.0f, 0.0f), false);
    EXPECT_EQ(clip.GetTop()->physicalRect.width, 0.0f);
    EXPECT_FALSE(clip.GetMouseInside());
}

TEST_F(GUIClip, ResetOffsetUndoesTheMatrixScaleAroundTheAreasCentre)
{
    Begin(InputEvent::kMouseMove);
    GUIClipState& clip = State().clipState;
    Matrix4x4f scaled;
    scaled.SetIdentity();
    scaled.Get(0, 0) = 2.0f;
    scaled.Get(1, 1) = 2.0f;
    clip.SetMatrix(Event(), scaled);
    Vector2f scroll(0.0f, 0.0f);
    // The last argument asks for the offset to be reset. The area's 100 units are divided by the
    // matrix scale of 2 and stay centred on 50, so it runs from 25 to 75. The matrix is set before
    // the push, which works out the rect from it.
    clip.Push(Event(), Rectf(0.0f, 0.0f, 100.0f, 100.0f), scroll, Vector2f(0.0f, 0.0f), true);
    const Rectf& physical = clip.GetTop()->physicalRect;
    EXPECT_NEAR(physical.width, 50.0f, 1e-3f);
    EXPECT_NEAR(physical.x + physical.width * 0.5f, 50.0f, 1e-3f);
}

TEST_F(GUIClip, TheScrollWheelKeepsItsDeltaOtherEventsGetItLocal)
{
    struct Row
    {
        int32_t type;
        Vector2f delta;
    };
    // Under a scale of 2 the delta of 3 becomes 3 / 2 = 1.5 for a drag, while the scroll wheel
    // keeps the full 3.
    const Row rows[] = {
        {InputEvent::kScrollWheel, Vector2f(0.0f, 3.0f)},
        {InputEvent::kMouseDrag, Vector2f(0.0f, 1.5f)},
    };
    for (const Row& row : rows)
    {
        Begin(row.type, 40.0f, 40.0f);
        Event().delta[0] = 0.0f;
        Event().delta[1] = 3.0f;
        // The delta was written after Begin, so the clip state is started again to take it in
        // before the matrix changes.
        State().clipState.BeginOnGUI(Event());
        Matrix4x4f scaled;
        scaled.SetIdentity();
        scaled.Get(0, 0) = 2.0f;
        scaled.Get(1, 1) = 2.0f;
        State().clipState.SetMatrix(Event(), scaled);
        EXPECT_EQ(Vector2f(Event().delta[0], Event().delta[1]), row.delta) << row.type;
    }
}

TEST_F(GUIClip, MisuseIsLoggedAndSkipped)
{
    Begin(InputEvent::kMouseDown);
    GUIClipState& clip = State().clipState;
    // Begin leaves one root entry on the stack, and Pop refuses to remove it: the count stays 1.
    clip.Pop(Event());
    EXPECT_EQ(m_Log.CountContaining("Invalid GUIClip stack popping"), 1);
    EXPECT_EQ(clip.GetCount(), 1);

    Matrix4x4f flat;
    flat.SetIdentity();
    // A zero on the Z axis alone makes the matrix impossible to invert, even though x and y are
    // untouched. Mapping the mouse to local coordinates needs the inverse, so the previous matrix,
    // here the identity, stays in force.
    flat.Get(2, 2) = 0.0f;
    clip.SetMatrix(Event(), flat);
    EXPECT_EQ(m_Log.CountContaining("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                                    "invertible. Did you scale by 0 on Z-axis?"),
              1);
    EXPECT_EQ(clip.GetMatrix(), Matrix4x4f::identity);

    // Empty removes the root entry as well. The push that follows has no parent to clip against
    // and adds nothing, and EndOnGUI then finds fewer entries than it expects and reports too many
    // pops.
    clip.Empty();
    Vector2f scroll(0.0f, 0.0f);
    clip.Push(Event(), Rectf(0.0f, 0.0f, 1.0f, 1.0f), scroll, Vector2f(0.0f, 0.0f), false);
    EXPECT_EQ(m_Log.CountContaining("GUIClip pushing empty stack not allowed."), 1);
    EXPECT_EQ(clip.GetCount(), 0);
    clip.EndOnGUI(Event());
    EXPECT_EQ(
        m_Log.CountContaining("GUI Error: You are popping more GUIClips than you are pushing. Make sure "
                              "they are balanced)"),
        1);
}

TEST_F(GUIClip, UnbalancedPushesAreReportedForEveryEventButIgnoredAndUsedOnes)
{
    const int32_t types[] = {InputEvent::kMouseDown, InputEvent::kRepaint, InputEvent::kLayout,
                             InputEvent::kIgnore, InputEvent::kUsed};
    for (int32_t type : types)
    {
        Begin(type, 5.0f, 5.0f);
        GUIClipState& clip = State().clipState;
        Vector2f scroll(0.0f, 0.0f);
        clip.Push(Event(), Rectf(1.0f, 1.0f, 10.0f, 10.0f), scroll, Vector2f(0.0f, 0.0f), false);
        clip.Push(Event(), Rectf(1.0f, 1.0f, 5.0f, 5.0f), scroll, Vector2f(0.0f, 0.0f), false);
        // Two pushes and one pop leave one area too many when EndOnGUI runs.
        clip.Pop(Event());
        clip.EndOnGUI(Event());
        // The event's absolute mouse comes back either way.
        EXPECT_EQ(Mouse(Event()), Vector2f(5.0f, 5.0f));
    }
    // Counted over the whole loop: mouse down, repaint and layout log once each, which makes 3,
    // while the ignored and used events stay silent.
    EXPECT_EQ(
        m_Log.CountContaining("GUI Error: You are pushing more GUIClips than you are popping. Make sure "
                              "they are balanced)"),
        3);
}

TEST_F(GUIClip, TheRightAndBottomEdgesLieOutside)
{
    // The area spans 10 to 110 across and 10 to 60 down. Its left and top edges count as inside,
    // so (10, 10) is in, but x = 110 and y = 60 are already out.
    const struct
    {
        float x, y;
        bool inside;
    } rows[] = {{10.0f, 10.0f, true}, {109.9f, 59.9f, true}, {110.0f, 20.0f, false}, {20.0f, 60.0f, false}};
    for (const auto& row : rows)
    {
        Begin(InputEvent::kMouseMove, row.x, row.y);
        Vector2f scroll(0.0f, 0.0f);
        State().clipState.Push(Event(), Rectf(10.0f, 10.0f, 100.0f, 50.0f), scroll, Vector2f(0.0f, 0.0f),
                               false);
        EXPECT_EQ(State().clipState.GetMouseInside(), row.inside) << row.x << ", " << row.y;
    }
}

TEST(GUIClipTexture, TheRectMapsOntoTheOpaqueInteriorTexels)
{
    const Rectf rect(10.0f, 20.0f, 100.0f, 50.0f);
    const Matrix4x4f m = MakeGUIClipTextureMatrix(rect);
    // Column 3 holds the offset. The rect maps onto 1/16 to 15/16 of the texture, so u rises by
    // 0.875 / 100 = 0.00875 per unit: x = 10 gives 0.0625, x = 110 gives 0.9375, and x = 9 gives
    // 0.05375, which falls in the border.
    auto u = [&](float x) { return m.Get(0, 0) * x + m.Get(0, 3); };
    auto v = [&](float y) { return m.Get(1, 1) * y + m.Get(1, 3); };
    EXPECT_FLOAT_EQ(u(10.0f), 0.0625f);
    EXPECT_FLOAT_EQ(u(110.0f), 0.9375f);
    EXPECT_FLOAT_EQ(v(20.0f), 0.0625f);
    EXPECT_FLOAT_EQ(v(70.0f), 0.9375f);
    EXPECT_LT(u(9.0f), 1.0f / 16.0f);
    // A factor of 0 and an offset of 1 make the third coordinate independent of the input z.
    EXPECT_EQ(m.Get(2, 2), 0.0f);
    EXPECT_EQ(m.Get(2, 3), 1.0f);
    // An empty rect scales to infinity: nothing lands inside.
    EXPECT_TRUE(std::isinf(MakeGUIClipTextureMatrix(Rectf(0.0f, 0.0f, 0.0f, 5.0f)).Get(0, 0)));
}

// The clip stack takes a short way while the matrix is the identity BeginOnGUI
// set; what it gives the event must match the full projection to the bit
// (signed zeros, huge and non-finite mice included).
TEST_F(GUIClip, TheMouseThroughTheResetMatrixMatchesTheFullProjectionToTheBit)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float cases[][2] = {
        {15.0f, 20.0f}, {-0.0f, 0.0f},    {0.0f, -0.0f},     {-0.0f, -0.0f},        {1e30f, -1e-30f},
        {-1e4f, 3e4f},  {infinity, 3.0f}, {3.0f, -infinity}, {std::nanf(""), 1.0f}, {1.0f, -std::nanf("")},
    };
    struct Seen
    {
        float mouse[2];
        float delta[2];
        bool inside;
    };
    // Copies what the event and the clip report at this moment, since the next push or pop
    // overwrites the event in place.
    auto seen = [this]()
    {
        Seen s{};
        std::memcpy(s.mouse, Event().mousePosition, sizeof(s.mouse));
        std::memcpy(s.delta, Event().delta, sizeof(s.delta));
        s.inside = State().clipState.GetMouseInside();
        return s;
    };
    // Compares bytes because == would call -0.0 and 0.0 equal and a NaN different from itself. The
    // arrays are compared one by one so that padding in Seen never counts.
    auto sameBits = [](const Seen& a, const Seen& b)
    {
        return std::memcmp(a.mouse, b.mouse, sizeof(a.mouse)) == 0 &&
               std::memcmp(a.delta, b.delta, sizeof(a.delta)) == 0 && a.inside == b.inside;
    };
    Matrix4x4f identity;
    identity.SetIdentity();
    // Each case follows an OnGUI call that left a scaled matrix behind.
    Matrix4x4f scaled = identity;
    scaled.Get(0, 0) = 2.0f;
    scaled.Get(1, 1) = 0.5f;
    for (const auto& mouse : cases)
    {
        SCOPED_TRACE(testing::Message() << "mouse " << mouse[0] << ", " << mouse[1]);
        GUIClipState& clip = State().clipState;
        Begin(InputEvent::kMouseDrag, mouse[0], mouse[1]);
        EXPECT_EQ(clip.GetMatrix(), Matrix4x4f::identity);
        Vector2f scroll(-2.5f, 0.0f);
        // The fractional scroll and the rect's y of -0.0 make the sums sensitive to rounding and
        // to the sign of zero.
        clip.Push(Event(), Rectf(10.0f, -0.0f, 100.0f, 50.0f), scroll, Vector2f(0.0f, 0.0f), false);
        const Seen pushedShort = seen();
        clip.Pop(Event());
        const Seen rootShort = seen();
        const Vector2f localShort = clip.AbsoluteToLocal(Vector2f(mouse[0], mouse[1]));
        clip.EndOnGUI(Event());

        Begin(InputEvent::kMouseDrag, mouse[0], mouse[1]);
        // Setting the matrix by hand, even to the identity, takes the clip state off the short
        // way, so this second run of the same steps yields the reference values.
        clip.SetMatrix(Event(), identity);
        const Seen rootFull = seen();
        const Vector2f localFull = clip.AbsoluteToLocal(Vector2f(mouse[0], mouse[1]));
        Vector2f fullScroll(-2.5f, 0.0f);
        clip.Push(Event(), Rectf(10.0f, -0.0f, 100.0f, 50.0f), fullScroll, Vector2f(0.0f, 0.0f), false);
        const Seen pushedFull = seen();
        clip.Pop(Event());
        // Leaves a scale behind on purpose: the next case's Begin has to put the identity back
        // before it may take the short way.
        clip.SetMatrix(Event(), scaled);
        clip.EndOnGUI(Event());

        EXPECT_TRUE(sameBits(rootShort, rootFull));
        EXPECT_TRUE(sameBits(pushedShort, pushedFull));
        EXPECT_EQ(std::memcmp(&localShort, &localFull, sizeof(Vector2f)), 0);
    }
    // Infinite and NaN mice must not set off any log message either.
    EXPECT_EQ(m_Log.Count(), 0u);
}
} // namespace
