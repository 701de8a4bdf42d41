// Scroll rects: a 200 x 200 view at the canvas centre over content twice
// as tall. Elastic drags past the limit, the spring back and the momentum
// of the late update on a stepped clock, the wheel, positions read and
// set, scrollbars that follow and hide, and the guards for a frame
// without time and a view without size.
#include <gtest/gtest.h>

#include <cmath>

#include "managed/ui/controls/ScrollRect.h"
#include "managed/ui/controls/Scrollbar.h"
#include "tests/managed/ui/controls/ControlsFixture.h"

namespace ControlsTests
{
namespace
{
using TavroEngine::UI::ContentMovement;
using TavroEngine::UI::Scrollbar;
using TavroEngine::UI::ScrollbarVisibility;
using TavroEngine::UI::ScrollRect;
using TavroEngine::UI::SliderDirection;

// The fixture gives each test a view and a content object that share a centre, so an anchored
// position of 0 leaves 100 units of content hidden above the view and 100 below. The vertical
// limits are therefore -100 and 100, and the expected numbers below rest on that.
class ScrollRects : public ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        m_View = MakeUI("scroll view", Vector2(200, 200));
        m_Content = MakeUI("content", m_View, Vector2(200, 400));
        m_Scroll = m_View->AddComponent<ScrollRect>();
        // The content has to be assigned here: a scroll rect without content does not count as
        // active, as the defaults test shows.
        m_Scroll->set_contentArea(RectOf(m_Content));
    }
    TavroEngine::EventSystems::PointerData* At(float x, float y)
    {
        auto* pointer = Pointer();
        pointer->set_pointerPosition(Vector2(x, y));
        return pointer;
    }
    Vector2 ContentAt() { return RectOf(m_Content)->get_anchoredPosition(); }

    GameObject* m_View = nullptr;
    GameObject* m_Content = nullptr;
    ScrollRect* m_Scroll = nullptr;
};

TEST_F(ScrollRects, DefaultsAreElasticWithMomentum)
{
    // A separate object is made because the fixture's scroll rect already has content, and the
    // last check needs one that has none.
    auto* fresh = MakeUI("fresh", Vector2(10, 10))->AddComponent<ScrollRect>();
    EXPECT_EQ(fresh->get_contentMovement(), ContentMovement::ElasticMovement);
    EXPECT_EQ(fresh->get_springTime(), 0.1f);
    EXPECT_TRUE(fresh->get_keepsMomentum());
    EXPECT_EQ(fresh->get_momentumDecay(), 0.135f);
    EXPECT_EQ(fresh->get_wheelSensitivity(), 1.0f);
    EXPECT_FALSE(fresh->IsActiveAndEnabled()) << "no content";
}

TEST_F(ScrollRects, AnElasticDragPastTheLimitIsDampedByTheRubberBand)
{
    // The content may rise 100 before its bottom enters the view; the
    // pointer asks for 150.
    m_Scroll->OnBeginDrag(At(0, 0));
    m_Scroll->OnDrag(At(0, 150));
    // The overshoot is 150 - 100 = 50. Damped over a view of 200 it becomes 200 * (1 - 1 /
    // 1.1375), about 24.18. The next line pins that number as a literal, so a slip in the formula
    // written here would not go unnoticed.
    EXPECT_NEAR(ContentAt().y - 100.0f, 200.0f * (1.0f - 1.0f / (50.0f * 0.55f / 200.0f + 1.0f)), 1e-3f);
    EXPECT_NEAR(ContentAt().y - 100.0f, 24.18f, 0.005f);

    m_Scroll->set_contentMovement(ContentMovement::ClampedMovement);
    // The drag still counts from the begin at (0, 0), so the same pointer position asks for 150
    // again and the movement mode is what differs.
    m_Scroll->OnDrag(At(0, 150));
    EXPECT_EQ(ContentAt().y, 100.0f) << "clamped: exactly at the limit";
    EXPECT_EQ(ScrollRect::RubberBand(50.0f, 0.0f), 0.0f) << "a view without size has nothing to stretch";
    EXPECT_EQ(ScrollRect::RubberBand(0.0f, 200.0f), 0.0f);
}

TEST_F(ScrollRects, ReleasedBeyondTheLimitItSpringsBackWithoutInertiaOnThatAxis)
{
    m_Scroll->OnBeginDrag(At(0, 0));
    m_Scroll->OnDrag(At(0, 150));
    m_Scroll->OnEndDrag(At(0, 150));
    float previous = ContentAt().y;
    // Each pass advances the clock by 0.1 s and calls the late update by hand. Twenty passes make
    // 2 s, twenty times the default spring time of 0.1 s, which is enough to settle within 0.01 of
    // the limit.
    for (int i = 0; i < 20; ++i)
    {
        RunFrame();
        m_Scroll->LateUpdate();
        EXPECT_LE(ContentAt().y, previous + 1e-4f) << "frame " << i << ": only back towards the limit";
        previous = ContentAt().y;
    }
    EXPECT_NEAR(ContentAt().y, 100.0f, 0.01f);
}

TEST_F(ScrollRects, MomentumKeepsADecayingShareOfTheVelocityAndStopsBelowOne)
{
    // The speed is set directly, without a drag. The whole glide covers roughly 50 units, well
    // short of the limit at 100, so the spring takes no part and the decay is seen alone.
    m_Scroll->set_scrollVelocity(Vector2(0, 100));
    for (int i = 0; i < 10; ++i)
    {
        RunFrame();
        m_Scroll->LateUpdate();
    }
    EXPECT_NEAR(m_Scroll->get_scrollVelocity().y, 13.5f, 0.01f) << "0.135 of it after a second";
    EXPECT_GT(ContentAt().y, 30.0f);
    // Starting from 100, the speed passes below 1 after about 2.3 s, since 0.135 to that power is
    // near 0.01. The ten frames before and these twenty make 3 s, so the cut to exactly zero has
    // happened by the end.
    for (int i = 0; i < 20; ++i)
    {
        RunFrame();
        m_Scroll->LateUpdate();
    }
    EXPECT_EQ(m_Scroll->get_scrollVelocity(), Vector2(0, 0)) << "below 1 unit a second it stops";
}

TEST_F(ScrollRects, AFrameWithoutTimeLeavesTheVelocityAsItIs)
{
    m_Scroll->LateUpdate(); // the first builds the layout and notes the state
    m_Scroll->OnBeginDrag(At(0, 0));
    // The 30 units moved here, measured over the following frame of normal length, give the drag a
    // velocity above zero. The later comparison would prove little if it started from zero.
    m_Scroll->OnDrag(At(0, 30));
    RunFrame();
    m_Scroll->LateUpdate();
    const Vector2 velocity = m_Scroll->get_scrollVelocity();
    EXPECT_GT(velocity.y, 0.0f);
    // With a step of zero, a velocity worked out as distance over time would be 0 / 0. The late
    // update has to leave the old value alone, and the test looks for NaN separately so that a
    // failure names its cause.
    RunFrame(0.0);
    m_Scroll->LateUpdate();
    EXPECT_FALSE(std::isnan(m_Scroll->get_scrollVelocity().y));
    EXPECT_EQ(m_Scroll->get_scrollVelocity(), velocity);
}

TEST_F(ScrollRects, TheWheelScrollsTheEnabledAxisAndClampedNeverLeavesTheView)
{
    m_Scroll->set_horizontalEnabled(false);
    m_Scroll->set_contentMovement(ContentMovement::ClampedMovement);
    auto* wheel = At(0, 0);
    // The horizontal input is larger in size, 30 against 5, so with the horizontal axis off it
    // replaces the vertical one and keeps its sign: 0 + (-30) = -30. The vertical input would have
    // been negated.
    wheel->set_scrollAmount(Vector2(-30, 5));
    m_Scroll->OnScroll(wheel);
    EXPECT_EQ(ContentAt(), Vector2(0, -30)) << "vertical only: the larger horizontal input, as it comes";
    // Negated, this asks for -30 + 500 = 470, which the clamped mode cuts to the limit of 100.
    wheel->set_scrollAmount(Vector2(0, -500));
    m_Scroll->OnScroll(wheel);
    EXPECT_EQ(ContentAt(), Vector2(0, 100)) << "y negated, then clamped at the limit";
}

TEST_F(ScrollRects, PositionsReadAndSetAlongTheHiddenPart)
{
    // The position is the hidden length below the view divided by the whole hidden length: 100 /
    // (400 - 200) = 0.5. Setting 1 puts all 200 hidden units below, which moves the content's
    // centre to -100.
    EXPECT_NEAR(m_Scroll->get_verticalPosition(), 0.5f, 1e-6f);
    m_Scroll->set_verticalPosition(1.0f);
    EXPECT_NEAR(ContentAt().y, -100.0f, 1e-4f) << "the top shown";
    // This asks for a shift of 0.005 units, half the smallest change that is acted on. The
    // tolerance of 0.0001 in the check is fine enough to notice if the shift were applied.
    m_Scroll->set_verticalPosition(1.0f - 0.005f / 200.0f);
    EXPECT_NEAR(ContentAt().y, -100.0f, 1e-4f) << "a change of 0.01 or less does nothing";
    EXPECT_EQ(m_Scroll->get_horizontalPosition(), 0.0f) << "content as wide as the view";

    RectOf(m_Content)->set_sizeDelta(Vector2(100, 400));
    RectOf(m_Content)->set_anchoredPosition(Vector2(50, -100));
    EXPECT_EQ(m_Scroll->get_horizontalPosition(), 0.0f)
        << "narrow content at its pivot: as if it filled the view";
}

TEST_F(ScrollRects, ScrollbarsFollowTheContentAndSetItsPosition)
{
    GameObject* barObject = MakeUI("bar", m_View, Vector2(20, 200));
    GameObject* area = MakeUI("area", barObject, Vector2(20, 200));
    GameObject* handle = MakeUI("handle", area, Vector2(0, 0));
    auto* bar = barObject->AddComponent<Scrollbar>();
    bar->set_scrollDirection(SliderDirection::TowardsTop);
    bar->set_handleArea(RectOf(handle));
    m_Scroll->set_verticalBar(bar);

    // The bars are synchronised directly, so no frame has to run first. The handle size is the
    // view over the content, 200 / 400.
    m_Scroll->SyncScrollbars(Vector2(0, 0));
    EXPECT_EQ(bar->get_handleSize(), 0.5f) << "half the content shows";
    EXPECT_NEAR(bar->get_position(), 0.5f, 1e-6f);
    // Position 0 is the bottom end of a bar that runs towards the top, so the content rises until
    // its lower edge meets the view's, at y = 100.
    bar->set_position(0.0f);
    EXPECT_NEAR(ContentAt().y, 100.0f, 1e-4f) << "the bar sets the content";

    // Taking the bar away must also end its hold on the content. If it were still connected, the
    // move to 1 on the next line would send the content to -100.
    m_Scroll->set_verticalBar(nullptr);
    bar->set_position(1.0f);
    EXPECT_NEAR(ContentAt().y, 100.0f, 1e-4f) << "a bar taken away no longer drives it";
}

TEST_F(ScrollRects, ABarThatHidesWhenNotNeededFollowsTheContentSize)
{
    GameObject* barObject = MakeUI("bar", m_View, Vector2(20, 200));
    auto* bar = barObject->AddComponent<Scrollbar>();
    m_Scroll->set_verticalBar(bar);
    m_Scroll->set_verticalBarVisibility(ScrollbarVisibility::HideWhenNotNeeded);
    // The content is taller than the view by 0.005 units, which is inside the tolerance of 0.01
    // and counts as fitting.
    RectOf(m_Content)->set_sizeDelta(Vector2(200, 200.005f));
    RunFrame();
    m_Scroll->LateUpdate();
    EXPECT_FALSE(barObject->get_activeSelf()) << "fits within 0.01";
    RectOf(m_Content)->set_sizeDelta(Vector2(200, 300));
    // The visibility follows the bounds of the frame before.
    for (int i = 0; i < 2; ++i)
    {
        RunFrame();
        m_Scroll->LateUpdate();
    }
    EXPECT_TRUE(barObject->get_activeSelf());
}

} // namespace
} // namespace ControlsTests
