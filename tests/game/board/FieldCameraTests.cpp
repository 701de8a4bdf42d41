// The field camera: its bounds from the level, the pan range at the zoom
// with the room a menu adds and the room shrinking back, the truncated view
// position, the glide to a point with its dead zone, the shake on game time
// and the restarted flash.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "game/hud/BuildMenu.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/hud/BuildUiScene.h"

namespace FieldCameraTests
{
namespace
{
using TavroEngine::Vector3;

// Drives the camera by hand on a level of chosen size and reads the result from its position and
// from the view's transform. The two differ: position keeps the exact value, while the view gets
// the truncated one.
class FieldCameraTest : public BuildUiScene
{
protected:
    // A level `width` wide and 2.4 high at zoom 1, the view at x.
    void Level(float width)
    {
        m_Camera->Setup(width, 2.4f, 0.0f, 0.0f, 0.0f, 0.0f);
        m_Camera->CenterView();
    }
    // The x range Pan allows now: pushed far left, then far right.
    std::pair<float, float> RangeX()
    {
        // Pan subtracts its offset, so a positive x moves the view left. 100 is far beyond these
        // levels, so the clamp decides where it stops. The camera is left at the right end, and
        // with no menu open both pans also shrink any leftover menu room.
        m_Camera->Pan(100.0f, 0.0f);
        const float low = m_Camera->position.x;
        m_Camera->Pan(-100.0f, 0.0f);
        return {low, m_Camera->position.x};
    }
    void OpenMenu(bool open)
    {
        if (m_Menu == nullptr)
        {
            // Made once and then switched on and off. Registering it with the build HUD is what
            // lets the camera notice that a menu is open.
            m_Menu = MakeGameObject("Menu")->AddComponent<game::BuildMenu>();
            m_BuildHud->buildMenu = m_Menu;
        }
        m_Menu->get_gameObject()->SetActive(open);
    }

    game::BuildMenu* m_Menu = nullptr;
};

TEST_F(FieldCameraTest, SetupMakesTheBoundsFromTheLevelAndFiveCellsOfMargin)
{
    // The view is 4.8 wide at zoom 1 and a cell is 0.24, so five cells are 1.2. The left bound is
    // 2.4 - 1.2 = 1.2 and the right one 4.8 - 2.4 + 1.2 = 3.6.
    m_Camera->Setup(4.8f, 2.4f, 0.0f, 0.12f, 0.0f, 0.0f);
    EXPECT_NEAR(m_Camera->boundsMin.x, 1.2f, 1e-5f);
    EXPECT_NEAR(m_Camera->boundsMin.y, -0.12f, 1e-5f);
    EXPECT_NEAR(m_Camera->boundsMax.x, 3.6f, 1e-5f);
    EXPECT_NEAR(m_Camera->boundsMax.y, 2.4f, 1e-5f);
    EXPECT_FLOAT_EQ(m_Camera->get_Zoom(), 1.0f);

    // The last four arguments widen single sides: 0.1 the top, 0.2 the left and 0.3 the right. The
    // x bounds come to 1.0 and 8.7, and the upper y bound to 5.35.
    m_Camera->Setup(9.6f, 5.4f, 0.1f, 0.0f, 0.2f, 0.3f);
    EXPECT_NEAR(m_Camera->boundsMin.x, 2.4f - 1.2f - 0.2f, 1e-5f);
    EXPECT_NEAR(m_Camera->boundsMax.x, 9.6f - 2.4f + 1.2f + 0.3f, 1e-5f);
    EXPECT_NEAR(m_Camera->boundsMax.y, 5.4f - 1.35f + 1.2f + 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(m_View->get_localPosition().z, -10.0f) << "the view keeps its depth";
}

TEST_F(FieldCameraTest, ALevelAsWideAsTheViewPansOverTheMiddleAndFurtherWhileAMenuIsOpen)
{
    // Without a menu, x runs from half the view less 0.96 to the level width less half the view
    // plus 0.96: 2.4 - 0.96 = 1.44 and 4.8 - 2.4 + 0.96 = 3.36. An open menu adds another 0.96 at
    // both ends.
    Level(4.8f);
    auto [low, high] = RangeX();
    EXPECT_NEAR(low, 1.44f, 1e-5f);
    EXPECT_NEAR(high, 3.36f, 1e-5f);

    OpenMenu(true);
    std::tie(low, high) = RangeX();
    EXPECT_NEAR(low, 0.48f, 1e-5f);
    EXPECT_NEAR(high, 4.32f, 1e-5f);

    // Closed, the room shrinks by 1 - 24 x frame time on every pan.
    OpenMenu(false);
    // Sets the frame time that the shrinking reads. At 0.01 a pan keeps 1 - 0.24 = 0.76 of the
    // room, so 0.96 becomes 0.7296 after the first one.
    Frame(0.01);
    m_Camera->Pan(100.0f, 0.0f);
    EXPECT_NEAR(m_Camera->edgeAllowance.x, 0.96f * (1.0f - 0.24f), 1e-5f);
    EXPECT_NEAR(m_Camera->position.x, 1.44f - 0.96f * 0.76f, 1e-5f);
    // A pan by nothing still shrinks the room. The 20th shrink takes it from about 0.0052 to
    // 0.0040, under the 0.005 limit where it snaps to zero, so 40 more are plenty.
    for (int i = 0; i < 40; ++i)
        m_Camera->Pan(0.0f, 0.0f);
    EXPECT_EQ(m_Camera->edgeAllowance.x, 0.0f) << "below 0.005 the room is gone";
    EXPECT_NEAR(RangeX().first, 1.44f, 1e-5f);
}

TEST_F(FieldCameraTest, ZoomingInWidensTheRangeAndANarrowLevelIsPinnedAtItsMiddle)
{
    Level(4.8f);
    m_Camera->SetZoom(2.0f);
    auto [low, high] = RangeX();
    EXPECT_NEAR(low, 1.2f - 0.96f, 1e-5f);
    EXPECT_NEAR(high, 6.72f - 1.92f - 0.24f, 1e-5f);

    m_Camera->SetZoom(1.0f);
    // Here the limits cross: the low one would be 1.44 and the high one 2.0 - 2.4 + 0.96 = 0.56.
    // The camera is then held at one point, half the width plus 0.96, which is 1.96.
    Level(2.0f);
    std::tie(low, high) = RangeX();
    EXPECT_NEAR(low, 1.96f, 1e-5f);
    EXPECT_NEAR(high, 1.96f, 1e-5f);
}

// The pan range follows every change of the level size or zoom, in any
// order, and comes back with an earlier size and zoom.
TEST_F(FieldCameraTest, ThePanRangeFollowsEachChangeOfTheLevelSizeAndZoom)
{
    struct Case
    {
        float width, height, zoom;
        float lowX, highX, lowY, highY;
    };
    // In y the half view is 1.35 at zoom 1 and the margin 0.72, so a height of 2.4 gives 1.35 -
    // 0.72 = 0.63 to 2.4 - 1.35 + 0.72 = 1.77. A height of 1.0 makes the limits cross and pins y
    // at 0.5 + 0.72 = 1.22. The first case returns twice, to catch a range kept from another size
    // or zoom.
    const Case cases[] = {
        {4.8f, 2.4f, 1.0f, 1.44f, 3.36f, 0.63f, 1.77f},
        {4.8f, 2.4f, 2.0f, 0.24f, 4.56f, -0.045f, 2.445f},
        {4.8f, 2.4f, 1.0f, 1.44f, 3.36f, 0.63f, 1.77f},
        {4.8f, 1.0f, 1.0f, 1.44f, 3.36f, 1.22f, 1.22f}, // no taller than the view: pinned
        {2.0f, 1.0f, 1.0f, 1.96f, 1.96f, 1.22f, 1.22f},
        {2.0f, 1.0f, 0.0f, 1.96f, 1.96f, 1.22f, 1.22f}, // not set up: a view without end
        {2.0f, 2.4f, 2.0f, 0.24f, 1.76f, -0.045f, 2.445f},
        {4.8f, 2.4f, 1.0f, 1.44f, 3.36f, 0.63f, 1.77f},
    };
    Level(4.8f);
    for (const Case& c : cases)
    {
        // Written straight to the field, without Setup, so the camera gets no call that announces
        // the new size. Pan has to notice the change by itself.
        m_Camera->levelSize = TavroEngine::Vector2(c.width, c.height);
        m_Camera->SetZoom(c.zoom);
        const auto [lowX, highX] = RangeX();
        m_Camera->Pan(0.0f, 100.0f);
        const float lowY = m_Camera->position.y;
        m_Camera->Pan(0.0f, -100.0f);
        const float highY = m_Camera->position.y;
        EXPECT_NEAR(lowX, c.lowX, 1e-5f) << c.width << " x " << c.height << " at " << c.zoom;
        EXPECT_NEAR(highX, c.highX, 1e-5f) << c.width << " x " << c.height << " at " << c.zoom;
        EXPECT_NEAR(lowY, c.lowY, 1e-5f) << c.width << " x " << c.height << " at " << c.zoom;
        EXPECT_NEAR(highY, c.highY, 1e-5f) << c.width << " x " << c.height << " at " << c.zoom;
    }
}

TEST_F(FieldCameraTest, TheViewPositionIsTruncatedToHundredthsTowardZero)
{
    Level(4.8f);
    m_Camera->position.x = 2.0f;
    // The offset is -0.239, which moves the camera right to 2.239, inside the range of 1.44 to
    // 3.36, so no clamp interferes. Keeping the exact value means that small drags add up instead
    // of being lost to the truncation.
    m_Camera->Pan(2.0f - 2.239f, 0.0f);
    EXPECT_NEAR(m_Camera->position.x, 2.239f, 1e-5f) << "the unrounded position is kept";
    EXPECT_NEAR(m_View->get_localPosition().x, 2.23f, 1e-6f);

    // With a menu open the range reaches below zero on a narrow level.
    OpenMenu(true);
    m_Camera->SetZoom(4.0f);
    m_Camera->position.x = 0.0f;
    // Rounding down would give -0.01 here, so this tells truncation toward zero apart from a
    // floor. The zoom of 4 puts the low limit below zero, otherwise the clamp would stop the move.
    m_Camera->Pan(0.009f, 0.0f);
    EXPECT_LT(m_Camera->position.x, 0.0f);
    EXPECT_EQ(m_View->get_localPosition().x, 0.0f) << "-0.009 truncates toward zero";
}

TEST_F(FieldCameraTest, MoveToGlidesOnlyTheAxesThatAreFarEnoughAndHoldsIsMoving)
{
    m_Camera->Setup(9.6f, 5.4f, 0.0f, 0.0f, 0.0f, 0.0f);
    m_Camera->position = Vector3(2.0f, 1.0f, -10.0f);
    // Carries the position set by hand over to the view. The point (2, 1) lies inside the pan
    // range, so the clamp leaves it alone.
    m_Camera->Pan(0.0f, 0.0f);
    // The distance is judged for each axis by itself: x is 0.15 away, within the 0.2 dead zone,
    // and stays, while y is 1.0 away and glides.
    m_Camera->FocusOn(2.15f, 2.0f);
    EXPECT_TRUE(m_Camera->get_IsMoving());
    Advance(0.3);
    EXPECT_NEAR(m_Camera->position.x, 2.0f, 1e-5f) << "0.15 away stays";
    EXPECT_NEAR(m_Camera->position.y, 2.0f, 1e-4f);
    // The glide has reached its end by now, but the moving flag is expected to be down only after
    // one more frame.
    Frame(0.01);
    EXPECT_FALSE(m_Camera->get_IsMoving());

    // Both axes within 0.2: the view stays, yet the glide runs its time.
    m_Camera->FocusOn(2.1f, 2.1f);
    Advance(0.2);
    EXPECT_TRUE(m_Camera->get_IsMoving());
    EXPECT_NEAR(m_Camera->position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(m_Camera->position.y, 2.0f, 1e-4f);
    Advance(0.2);
    EXPECT_FALSE(m_Camera->get_IsMoving());
}

// Runs a move twice from the same start: once through FocusOnStepped with a step of zero, and once
// by setting the move's fields by hand and calling StepMove. Both must leave the same state, so a
// shortcut in the first cannot drift from the general step.
TEST_F(FieldCameraTest, AMoveAskedForWithAStepOfNoTimeLeavesWhatItsFirstStepLeaves)
{
    // Each move against the same move's general step from its start, bit
    // for bit: the unrounded place, the view's, and the move's own state.
    struct Case
    {
        Vector3 start;
        float x, y;
        bool menuOpen;
        float zoom;
    };
    const Case cases[] = {
        {Vector3(2.0f, 1.0f, -10.0f), 4.0f, 2.5f, false, 1.0f},  // both axes glide
        {Vector3(2.0f, 1.0f, -10.0f), 2.1f, 1.05f, false, 1.0f}, // both within the dead zone
        // From -0 and inside the range (zoomed in, the menu's room), toward
        // below the board.
        {Vector3(-0.0f, -0.0f, -10.0f), 3.0f, -2.0f, true, 2.0f},
        {Vector3(-5.0f, 9.0f, -10.0f), 50.0f, 50.0f, true, 1.0f}, // from outside the range, past the bounds
        {Vector3(1.234f, 0.567f, -10.0f), -1.0f, 0.9f, false, 1.5f},
        // A point that is not one: the step's sum carries it into the place.
        {Vector3(2.0f, 1.0f, -10.0f), std::numeric_limits<float>::quiet_NaN(), 2.5f, false, 1.0f},
    };
    // Compares bit patterns because float equality would hide what matters here: -0 equals +0, and
    // a NaN does not even equal itself.
    auto bits = [](float value) { return std::bit_cast<uint32_t>(value); };
    struct Outcome
    {
        uint32_t x, y, viewX, viewY, viewZ, elapsed;
        bool running, moving;
    };
    auto outcome = [&]
    {
        const Vector3 view = m_View->get_localPosition();
        return Outcome{bits(m_Camera->position.x),
                       bits(m_Camera->position.y),
                       bits(view.x),
                       bits(view.y),
                       bits(view.z),
                       bits(m_Camera->moveElapsed),
                       m_Camera->moveRunning,
                       m_Camera->get_IsMoving()};
    };
    m_Camera->Setup(9.6f, 5.4f, 0.0f, 0.0f, 0.0f, 0.0f);
    for (const Case& c : cases)
        for (float step : {0.0f, -0.0f})
        {
            OpenMenu(c.menuOpen);
            m_Camera->set_Zoom(c.zoom);
            // No room left from an earlier menu: the room's decay reads no step.
            m_Camera->edgeAllowance = TavroEngine::Vector2(c.menuOpen ? 0.96f : 0.0f, 0.0f);
            m_Camera->position = c.start;
            m_Camera->FocusOnStepped(c.x, c.y, step);
            const Outcome asked = outcome();
            // Taken from the camera instead of c.x and c.y, because the dead zone and the limits
            // may have changed the target. The second run has to aim at the same end.
            const TavroEngine::Vector2 end = m_Camera->moveEnd;

            m_Camera->edgeAllowance = TavroEngine::Vector2(c.menuOpen ? 0.96f : 0.0f, 0.0f);
            // The first run has already changed the camera, so the room, the place and the move's
            // own fields are put back before the general step. Leaving one out would compare moves
            // with different starts.
            m_Camera->position = c.start;
            m_Camera->moveStart = TavroEngine::Vector2(c.start.x, c.start.y);
            m_Camera->moveEnd = end;
            m_Camera->moveElapsed = 0.0f;
            m_Camera->moveRunning = true;
            m_Camera->StepMove(step);
            const Outcome stepped = outcome();
            const std::string name =
                std::to_string(c.x) + ", " + std::to_string(c.y) + (std::signbit(step) ? " -0" : " +0");
            EXPECT_EQ(asked.x, stepped.x) << name;
            EXPECT_EQ(asked.y, stepped.y) << name;
            EXPECT_EQ(asked.viewX, stepped.viewX) << name;
            EXPECT_EQ(asked.viewY, stepped.viewY) << name;
            EXPECT_EQ(asked.viewZ, stepped.viewZ) << name;
            EXPECT_EQ(asked.elapsed, stepped.elapsed) << name;
            EXPECT_EQ(asked.running, stepped.running) << name;
            EXPECT_TRUE(asked.moving) << name;
        }
}

TEST_F(FieldCameraTest, MoveToRunsOnRealTimeThroughThePause)
{
    m_Camera->Setup(9.6f, 5.4f, 0.0f, 0.0f, 0.0f, 0.0f);
    m_Camera->position = Vector3(2.0f, 1.0f, -10.0f);
    // Stops game time while real time goes on. A glide on game time would still be at x = 2 after
    // the 0.4 seconds.
    SetTimeScale(0.0f);
    m_Camera->FocusOn(4.0f, 1.0f);
    Advance(0.4);
    EXPECT_FALSE(m_Camera->get_IsMoving());
    EXPECT_NEAR(m_Camera->position.x, 4.0f, 1e-4f);
    // The time scale is shared engine state, so it is put back for whatever runs next.
    SetTimeScale(1.0f);
}

TEST_F(FieldCameraTest, TheShakeFollowsGameTimeAndEndsCentred)
{
    Level(9.6f);
    m_Camera->vignette = Sprite("Vignette");
    // Inside the pan range of this level, x 1.44 to 8.16 and y 0.63 to 1.77. Without a clamp in
    // play, the final check shows that the shake's offsets cancel out exactly.
    m_Camera->position = Vector3(3.0f, 1.5f, -10.0f);
    m_Camera->Pan(0.0f, 0.0f);
    m_Camera->Shake(0.1f);
    EXPECT_EQ(m_Camera->vignette->GetColor(), TavroEngine::Color(1.0f, 0.0f, 0.0f, 1.0f));

    SetTimeScale(0.0f);
    Advance(1.0);
    Advance(0.02);
    const TavroEngine::Vector2 held = m_Camera->shakeOffset;
    Advance(0.5);
    EXPECT_EQ(m_Camera->shakeOffset, held) << "a stopped game holds the shake";

    SetTimeScale(1.0f);
    bool moved = false;
    for (int i = 0; i < 20; ++i)
    {
        Frame(0.01);
        // Latches, so one frame with an offset is enough; a single frame may happen to have none.
        // The 20 frames make 0.2 seconds of game time, and the shake must be over 0.1 seconds
        // later.
        moved = moved || m_Camera->shakeOffset != TavroEngine::Vector2(0.0f, 0.0f);
        EXPECT_LE(std::fabs(m_Camera->shakeOffset.x), 0.1f);
    }
    EXPECT_TRUE(moved);
    Advance(0.1);
    EXPECT_EQ(m_Camera->shakeOffset, TavroEngine::Vector2(0.0f, 0.0f));
    EXPECT_NEAR(m_Camera->position.x, 3.0f, 1e-5f) << "the shake takes back what it added";
    EXPECT_NEAR(m_Camera->position.y, 1.5f, 1e-5f);
}

TEST_F(FieldCameraTest, AFlashFadesTheOverlayInAndOutAndARedFlashRestartsIt)
{
    Level(4.8f);
    m_Camera->flashOverlay = Sprite("Flash");
    // Starts hidden, so the next check shows that the flash itself switches the overlay on.
    m_Camera->flashOverlay->get_gameObject()->SetActive(false);
    m_Camera->FlashWhite();
    EXPECT_TRUE(m_Camera->flashOverlay->get_gameObject()->get_activeSelf());
    Advance(0.05);
    EXPECT_NEAR(m_Camera->flashOverlay->GetColor().a, 0.01f, 1e-3f);
    Advance(0.1);

    // Comes 0.15 seconds into the white flash, when the overlay is already partly lit. The alpha
    // must drop back to 0 and not carry on from there.
    m_Camera->FlashRed();
    EXPECT_EQ(m_Camera->flashOverlay->GetColor().r, 1.0f);
    EXPECT_EQ(m_Camera->flashOverlay->GetColor().g, 0.0f);
    EXPECT_EQ(m_Camera->flashOverlay->GetColor().a, 0.0f) << "the restarted flash begins dark";
    Advance(0.06);
    EXPECT_NEAR(m_Camera->flashOverlay->GetColor().a, 0.05f, 1e-3f);
    // By 0.51 seconds after the restart the overlay is hidden again and its colour is back to
    // clear white, so no red is left for a later flash.
    Advance(0.45);
    EXPECT_FALSE(m_Camera->flashOverlay->get_gameObject()->get_activeSelf());
    EXPECT_EQ(m_Camera->flashOverlay->GetColor(), TavroEngine::Color(1.0f, 1.0f, 1.0f, 0.0f));
}

TEST_F(FieldCameraTest, ZoomingOutEasesBackToOneAndIsUiOpenFollowsTheHud)
{
    Level(9.6f);
    m_Camera->vignette = Sprite("Vignette");
    m_Camera->ToggleZoom();
    Advance(0.4);
    EXPECT_TRUE(m_Camera->get_IsZoomedIn());
    EXPECT_GT(m_Camera->get_Zoom(), 1.0f);
    // The zoomed-in flag drops at once, while the zoom itself eases and reaches 1 within the next
    // 0.4 seconds. Code that asks during the ease therefore sees the flag and the zoom disagree.
    m_Camera->ZoomOutToward(m_Camera->position.x + 0.5f, m_Camera->position.y);
    EXPECT_FALSE(m_Camera->get_IsZoomedIn());
    Advance(0.4);
    EXPECT_FLOAT_EQ(m_Camera->get_Zoom(), 1.0f);
    EXPECT_FLOAT_EQ(m_Camera->vignette->GetScale().x, 1.0f);
    EXPECT_FALSE(m_Camera->get_IsMoving());

    EXPECT_FALSE(game::FieldCamera::IsUiOpen());
    OpenMenu(true);
    EXPECT_TRUE(game::FieldCamera::IsUiOpen());
    // With no HUD instance the answer is false even though the menu object is still active, so the
    // static check can be called before a HUD exists.
    game::HudController::Instance = nullptr;
    EXPECT_FALSE(game::FieldCamera::IsUiOpen());
}

} // namespace
} // namespace FieldCameraTests
