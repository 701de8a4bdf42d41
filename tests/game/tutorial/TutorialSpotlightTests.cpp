// The tutorial's overlay: the texture with its holes, the blocker grid the
// hole edges cut, frames and their pulses, the pointer line, and what a tap,
// the skip button and Escape do.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/Sprite.h"
#include "managed/engine/rendering/Texture2D.h"
#include "tests/game/tutorial/TutorialScene.h"

namespace TutorialSpotlightTests
{
namespace
{
using game::TutorialController;
using game::TutorialSpotlight;
using TavroEngine::Rect;
using TavroEngine::Vector3;
using RectList = System::Collections::Generic::List<Rect>;

RectList* Holes(std::initializer_list<Rect> holes)
{
    auto* list = pravik::New<RectList>();
    for (const Rect& hole : holes)
        list->Add(hole);
    return list;
}

// Copied into a standard vector so that a failed comparison prints both lists.
std::vector<int32_t> Values(System::Collections::Generic::List<int32_t>* list)
{
    std::vector<int32_t> values;
    for (int32_t value : *list)
        values.push_back(value);
    return values;
}

// Makes overlays directly, without the controller. Three coordinate systems meet in these tests:
// layout units, texture pixels (layout + 60) and local units (pixel x 0.01, less 3.0 across and
// 1.95 up). A hole at layout (313, 34) of 72 x 72 starts at pixel (373, 94); its centre is pixel
// (409, 130), which is local (1.09, -0.65).
class SpotlightTest : public TutorialScene
{
protected:
    TutorialSpotlight* Make(std::initializer_list<Rect> holes, bool clickable = true)
    {
        TutorialSpotlight* made = TutorialSpotlight::Create(Holes(holes), nullptr, clickable);
        // One frame runs before the overlay is handed back, so its first update is behind it,
        // including the first pulse of each hole.
        Frame();
        return made;
    }
    struct Box
    {
        Vector3 centre;
        Vector3 size;
    };
    // Keeps the order in which the components are listed; the one-hole test takes the first box to
    // be the bottom left cell.
    static std::vector<Box> Blockers(TutorialSpotlight* spotlight)
    {
        std::vector<Box> boxes;
        for (TavroEngine::BoxCollider* box :
             *spotlight->get_gameObject()->GetComponents<TavroEngine::BoxCollider>())
            boxes.push_back({box->get_center(), box->get_size()});
        return boxes;
    }
    static std::string Pixel(TutorialSpotlight* spotlight, int32_t u, int32_t v)
    {
        // Pixels lie row by row, 600 to a row, from the bottom up: (400, 100) is index 60400.
        const TavroEngine::Color32 c = spotlight->overlayTexture->GetPixels32()->Data()[u + 600 * v];
        return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " +
               std::to_string(c.a);
    }
    static uint8_t AlphaAt(TutorialSpotlight* spotlight, int32_t u, int32_t v)
    {
        return spotlight->overlayTexture->GetPixels32()->Data()[u + 600 * v].a;
    }
    // The spotlight's children made from the frame prefab.
    static std::vector<game::px2dSlicedSprite*> Frames(TutorialSpotlight* spotlight)
    {
        // Pulses are sliced sprites as well, so they are listed here along with the holes' frames.
        // With one hole, the frame comes first and its pulses follow.
        std::vector<game::px2dSlicedSprite*> frames;
        for (auto* frame :
             *spotlight->get_gameObject()->GetComponentsInChildren<game::px2dSlicedSprite>(false))
            frames.push_back(frame);
        return frames;
    }
};

// With no holes the only edges are the texture's borders, so the grid is a single cell of 600 x
// 390 pixels, or 6.0 x 3.9 units.
TEST_F(SpotlightTest, WithoutHolesOneBlockerCoversTheWholeOverlay)
{
    TutorialSpotlight* spotlight = Make({});
    EXPECT_EQ(spotlight->overlayTexture->get_width(), 600);
    EXPECT_EQ(spotlight->overlayTexture->get_height(), 390);
    EXPECT_EQ(int32_t(spotlight->overlayTexture->get_format()), 5);
    EXPECT_EQ(spotlight->overlayTexture->get_filterMode(), TavroEngine::FilterMode::Point);
    EXPECT_NE(spotlight->overlaySprite, nullptr);
    EXPECT_EQ(Values(spotlight->edgesX), (std::vector<int32_t>{0, 600}));
    EXPECT_EQ(Values(spotlight->edgesY), (std::vector<int32_t>{0, 390}));
    const std::vector<Box> boxes = Blockers(spotlight);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].centre, Vector3(0, 0, 0));
    EXPECT_NEAR(boxes[0].size.x, 6.0f, 1e-5f);
    EXPECT_NEAR(boxes[0].size.y, 3.9f, 1e-5f);
    EXPECT_FLOAT_EQ(boxes[0].size.z, 0.5f);
    // The two opposite corners and the middle stand for the whole picture here.
    for (auto [u, v] : {std::pair{0, 0}, {599, 389}, {300, 195}})
        EXPECT_EQ(Pixel(spotlight, u, v), "0 0 0 76");
}

// The hole adds two edges each way: 313 + 60 = 373 and 373 + 72 = 445 across, 94 and 166 up. That
// cuts three columns by three rows, nine cells, of which the hole's own gets no blocker.
TEST_F(SpotlightTest, OneHoleCutsEightBlockersAroundItsOpenCell)
{
    TutorialSpotlight* spotlight = Make({Rect(313, 34, 72, 72)});
    EXPECT_EQ(Values(spotlight->edgesX), (std::vector<int32_t>{0, 373, 445, 600}));
    EXPECT_EQ(Values(spotlight->edgesY), (std::vector<int32_t>{0, 94, 166, 390}));
    const std::vector<Box> boxes = Blockers(spotlight);
    ASSERT_EQ(boxes.size(), 8u);
    // The comparison is strict, so a box that merely touches the hole would not count as covering
    // its centre.
    for (const Box& box : boxes)
    {
        // None covers the hole's centre, local (1.09, -0.65).
        const bool coversHole = std::abs(box.centre.x - 1.09f) < box.size.x / 2 &&
                                std::abs(box.centre.y + 0.65f) < box.size.y / 2;
        EXPECT_FALSE(coversHole) << box.centre.x << " " << box.centre.y;
        EXPECT_FLOAT_EQ(box.size.z, 0.5f);
    }
    // The bottom left cell: texture 0..373 by 0..94.
    EXPECT_NEAR(boxes[0].centre.x, 186.5f * 0.01f - 3.0f, 1e-5f);
    EXPECT_NEAR(boxes[0].centre.y, 47.0f * 0.01f - 1.95f, 1e-5f);
    EXPECT_NEAR(boxes[0].size.x, 3.73f, 1e-5f);
    EXPECT_NEAR(boxes[0].size.y, 0.94f, 1e-5f);

    // The texture: clear exactly over the hole's pixels.
    EXPECT_EQ(AlphaAt(spotlight, 373, 94), 0);
    EXPECT_EQ(AlphaAt(spotlight, 444, 165), 0);
    EXPECT_EQ(Pixel(spotlight, 400, 100), "255 255 255 0");
    EXPECT_EQ(AlphaAt(spotlight, 372, 100), 76);
    EXPECT_EQ(AlphaAt(spotlight, 445, 100), 76);
    EXPECT_EQ(AlphaAt(spotlight, 400, 166), 76);
    EXPECT_EQ(AlphaAt(spotlight, 400, 93), 76);

    // A frame of the hole's size around it, at the prefab's depth.
    const std::vector<game::px2dSlicedSprite*> frames = Frames(spotlight);
    // At least one, not exactly one, because the first pulse may be in the list too.
    ASSERT_GE(frames.size(), 1u);
    EXPECT_EQ(frames[0]->GetDimensions(), TavroEngine::Vector2(72, 72));
    const Vector3 at = frames[0]->get_transform()->get_localPosition();
    // The frame sits on the hole's centre: 373 + 36 = 409 and 94 + 36 = 130.
    EXPECT_NEAR(at.x, 409 * 0.01f - 3.0f, 1e-5f);
    EXPECT_NEAR(at.y, 130 * 0.01f - 1.95f, 1e-5f);
    EXPECT_FLOAT_EQ(at.z, -0.1f);
}

TEST_F(SpotlightTest, ASpotlightTakesItsTextureAndSpriteWithIt)
{
    TutorialSpotlight* spotlight = Make({Rect(313, 34, 72, 72)});
    TavroEngine::Texture2D* texture = spotlight->overlayTexture;
    TavroEngine::Sprite* sprite = spotlight->overlaySprite;
    // Checked alive first; otherwise the checks after the destruction could pass for an overlay
    // that never had a texture.
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(texture));
    TavroEngine::Object::Destroy(spotlight->get_gameObject());
    // Destroy takes effect at the end of a frame, so one has to pass before the objects are gone.
    Frame();
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(texture));
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(sprite));
}

// The lower hole ends at 157 + 42 + 60 = 259, just where the upper one begins (199 + 60). A
// repeated 259 would add an empty row to the grid. Three columns by four rows less the two open
// cells leaves ten blockers.
TEST_F(SpotlightTest, HolesSharingAnEdgeListItOnceAndOpenTheirCells)
{
    TutorialSpotlight* spotlight = Make({Rect(116, 157, 42, 42), Rect(116, 199, 42, 42)});
    EXPECT_EQ(Values(spotlight->edgesX), (std::vector<int32_t>{0, 176, 218, 600}));
    EXPECT_EQ(Values(spotlight->edgesY), (std::vector<int32_t>{0, 217, 259, 301, 390}));
    EXPECT_EQ(Blockers(spotlight).size(), 3u * 4u - 2u);
}

// The flag affects only the colliders: the grid is not cut, and a tap on the visible hole is
// stopped like any other.
TEST_F(SpotlightTest, WithoutClickableHolesOneBlockerCoversTheHolesToo)
{
    TutorialSpotlight* spotlight = Make({Rect(313, 34, 72, 72)}, false);
    const std::vector<Box> boxes = Blockers(spotlight);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].centre, Vector3(0, 0, 0));
    EXPECT_EQ(AlphaAt(spotlight, 400, 100), 0) << "the hole is still drawn";
}

// The parts outside are dropped, and the cut edges fall on 0, 600 and 390, which are listed
// already and must not appear twice. Each hole then opens one corner cell of a three by three
// grid.
TEST_F(SpotlightTest, AHoleReachingPastTheTextureIsCutAtItsBorder)
{
    // Texture 580..680 by 360..460 and -40..20 by -20..30.
    TutorialSpotlight* spotlight = Make({Rect(520, 300, 100, 100), Rect(-100, -80, 60, 50)});
    EXPECT_EQ(Values(spotlight->edgesX), (std::vector<int32_t>{0, 20, 580, 600}));
    EXPECT_EQ(Values(spotlight->edgesY), (std::vector<int32_t>{0, 30, 360, 390}));
    EXPECT_EQ(AlphaAt(spotlight, 599, 389), 0);
    EXPECT_EQ(AlphaAt(spotlight, 579, 389), 76);
    EXPECT_EQ(AlphaAt(spotlight, 0, 0), 0);
    EXPECT_EQ(AlphaAt(spotlight, 20, 0), 76);
    EXPECT_EQ(Blockers(spotlight).size(), 3u * 3u - 2u);
}

// The steps cover a hole cut at the border, a narrow tall one, no hole at all, and a hole lying
// wholly inside another (pixels 120 to 130 within 109 to 157 across).
TEST_F(SpotlightTest, EachOverlayShowsItsOwnHolesAndNoneOfAnEarlierOnesAfterIt)
{
    // Each step's overlay is painted over the last one's colours: whatever
    // came before, an overlay is dark everywhere but over its own holes.
    const std::vector<std::vector<Rect>> steps = {
        {Rect(313, 34, 72, 72), Rect(-100, -80, 60, 50)},
        {Rect(300, 20, 20, 200)},
        {},
        {Rect(49, 179, 48, 48), Rect(60, 190, 10, 10)},
    };
    for (size_t step = 0; step < steps.size(); ++step)
    {
        // Starts empty and gets its holes through AddHole before the first frame, unlike the other
        // tests, which hand over a full list.
        TutorialSpotlight* spotlight = TutorialSpotlight::Create(pravik::New<RectList>(), nullptr, true);
        for (const Rect& hole : steps[step])
            spotlight->AddHole(hole);
        Frame();
        const TavroEngine::Color32* pixels = spotlight->overlayTexture->GetPixels32()->Data();
        // Wrong pixels are counted, so a bad overlay gives one failure per step and not up to
        // 234000.
        int32_t wrong = 0;
        for (int32_t v = 0; v < 390; ++v)
            for (int32_t u = 0; u < 600; ++u)
            {
                bool open = false;
                // Works out the expected picture straight from the layout rectangles, without the
                // overlay's own edge lists. Pixels outside the texture are never visited, so cut
                // holes need no special case.
                for (const Rect& hole : steps[step])
                    open = open || (u >= hole.x + 60 && u < hole.x + 60 + hole.width && v >= hole.y + 60 &&
                                    v < hole.y + 60 + hole.height);
                const TavroEngine::Color32 c = pixels[u + 600 * v];
                const bool right = open ? (c.r == 255 && c.g == 255 && c.b == 255 && c.a == 0)
                                        : (c.r == 0 && c.g == 0 && c.b == 0 && c.a == 76);
                wrong += right ? 0 : 1;
            }
        EXPECT_EQ(wrong, 0) << "step " << step;
        // Destroyed at once, so this overlay is gone before the next one is created.
        TavroEngine::Object::DestroyImmediate(spotlight->get_gameObject());
    }
}

TEST_F(SpotlightTest, APointerRunsFromItsStartToItsEndAndNoneWithoutAnEnd)
{
    // The last four numbers are the start and the end in layout units. The start (240, 165) is
    // pixel (300, 225), which is local (0, 0.3); the end (315, 104) is pixel (375, 164), which is
    // local (0.75, -0.31).
    TutorialSpotlight* spotlight = TutorialSpotlight::CreateWithPointer(Holes({Rect(313, 34, 72, 72)}),
                                                                        nullptr, true, 240, 165, 315, 104);
    Frame();
    // Layout points as local positions.
    EXPECT_NEAR(spotlight->pointerFrom.x, 0.0f, 1e-5f);
    EXPECT_NEAR(spotlight->pointerFrom.y, 0.3f, 1e-5f);
    EXPECT_NEAR(spotlight->pointerTo.x, 0.75f, 1e-5f);
    EXPECT_NEAR(spotlight->pointerTo.y, -0.31f, 1e-5f);
    auto* lines = spotlight->get_gameObject()->GetComponentsInChildren<game::px2dTiledSprite>(false);
    ASSERT_EQ(lines->get_Length(), 1);
    game::px2dTiledSprite* line = lines->Data()[0];
    // The line spans 0.75 across and 0.61 down, about 0.967 units, so the sprite is about 96.7
    // pixels long and sits at the midpoint of the two ends.
    const float length = std::sqrt(0.75f * 0.75f + 0.61f * 0.61f);
    EXPECT_NEAR(line->GetDimensions().x, 2.0f, 1e-5f);
    EXPECT_NEAR(line->GetDimensions().y, length * 100.0f, 1e-3f);
    const Vector3 at = line->get_transform()->get_localPosition();
    EXPECT_NEAR(at.x, 0.375f, 1e-5f);
    EXPECT_NEAR(at.y, -0.005f, 1e-5f);
    // The sprite's length runs along its own y axis, hence the quarter turn added to the
    // direction: about -39.1 + 90 = 50.9 degrees. Euler angles are read back from 0 to 360, so a
    // negative result would be wrapped.
    const float angle = std::atan2(-0.61f, 0.75f) * 57.29578f + 90.0f;
    EXPECT_NEAR(line->get_transform()->get_localEulerAngles().z, angle < 0 ? angle + 360 : angle, 1e-3f);

    // An end at (0, 0) stands for no pointer, even though a start is given.
    TutorialSpotlight* plain = TutorialSpotlight::CreateWithPointer(Holes({}), nullptr, true, 240, 165, 0, 0);
    Frame();
    EXPECT_EQ(plain->get_gameObject()->GetComponentsInChildren<game::px2dTiledSprite>(false)->get_Length(),
              0);
}

TEST_F(SpotlightTest, EachHoleSendsOutAPulseFourTimesASecondThatFadesAndGrowsForASecond)
{
    TutorialSpotlight* spotlight = Make({Rect(313, 34, 72, 72)});
    // The first frame pulsed at once: the hole's frame and one pulse.
    ASSERT_EQ(Frames(spotlight).size(), 2u);
    game::px2dSlicedSprite* pulse = Frames(spotlight)[1];
    RunFrames(0.5);
    // The pulse eases along a quarter sine. After 31 frames, about 0.517 s, t is near 0.725, so
    // the alpha is about 0.27 and the scale about 1.36. The tolerances leave room for a frame's
    // difference.
    const float t = std::sin(float(0.5 + kFrame) * 3.14159265f / 2.0f);
    EXPECT_NEAR(pulse->GetColor().a, 1.0f - t, 0.03f);
    EXPECT_NEAR(pulse->get_transform()->get_localScale().x, 1.0f + 0.5f * t, 0.02f);
    // Pulses keep coming while the game stands still: unscaled time. The
    // first is gone after its second (it lasts until a step finds a full
    // second elapsed, and goes at the end of that frame).
    SetTimeScale(0.0f);
    // Counting the frame in Make, the test stops at frame 63. The next pulse would be due at frame
    // 65, so the count at the end does not sit on a boundary.
    RunFrames(0.5);
    Frame();
    Frame();
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(pulse));
    // A pulse whenever more than 0.25 s have passed: every 16 frames. Those
    // of frames 17, 33 and 49 are still out.
    EXPECT_EQ(Frames(spotlight).size(), 1u + 3u);
}

// Runs the overlay through the controller, so a tap has a step to complete. Each test begins on
// step 2 with its overlay already one frame old.
class SpotlightInputTest : public TutorialScene
{
protected:
    void SetUp() override
    {
        TutorialScene::SetUp();
        // The step before is written directly, which spares the test from playing it through.
        TutorialController::currentStep = 1;
        TutorialController::StartStep(2, m_HudChild->get_transform());
        Frame();
        // A fatal failure here keeps the test body from running, so the tests can use Spotlight()
        // without checking it first.
        ASSERT_NE(Spotlight(), nullptr);
    }
};

TEST_F(SpotlightInputTest, ATapAnywhereCompletesATapEndedStepAndOnlyOne)
{
    // A point well away from the skip button. One tap must advance one step and no more, although
    // it spans two frames and the next step's overlay can appear within them.
    TapAt(30, 40);
    EXPECT_EQ(TutorialController::GetCurrentStep(), 3);
    EXPECT_TRUE(TutorialController::IsActive());
    TapAt(400, 250);
    TapAt(10, 10);
    // Two more taps, two more steps: from 3 to 5.
    EXPECT_EQ(TutorialController::GetCurrentStep(), 5);
    // Step 5's hole lets the tap through to the game beneath, but it is a tap
    // all the same.
    TapAt(49 + 24, 179 + 24);
    EXPECT_EQ(TutorialController::GetCurrentStep(), 6);
    // The overlays are under the parent the step was given.
    EXPECT_EQ(Spotlight()->get_transform()->get_parent(), m_HudChild->get_transform());
}

// The button's place converts back as (2.2 + 3.0) x 100 - 60 = 460 across and (1.2 + 1.95) x 100 -
// 60 = 255 up. A tap there must not complete the step as a tap elsewhere does. The dialog is
// opened here by Escape, and later by calling the handler directly.
TEST_F(SpotlightInputTest, TheSkipButtonTakesItsTapAndEscapeOpensTheSkipDialog)
{
    // The button at local (2.2, 1.2): layout (460, 255).
    TapAt(460, 255);
    EXPECT_EQ(TutorialController::GetCurrentStep(), 2);
    EXPECT_FALSE(TutorialController::IsSkipDialogOpen());
    PressEscape();
    EXPECT_TRUE(TutorialController::IsSkipDialogOpen());
    // While the dialog is open, taps are ignored.
    TapAt(30, 40);
    EXPECT_EQ(TutorialController::GetCurrentStep(), 2);
    TutorialController::CloseSkipDialog();
    // The same tap as before, now with the dialog closed: it completes the step, so it was the
    // dialog that held it back.
    TapAt(30, 40);
    EXPECT_EQ(TutorialController::GetCurrentStep(), 3);
    // The button's handler opens the dialog too.
    Spotlight()->OnSkipButton();
    EXPECT_TRUE(TutorialController::IsSkipDialogOpen());
}

TEST_F(SpotlightInputTest, AStepThatIsNotTapEndedIgnoresTaps)
{
    // Leaves the step 2 that SetUp started and moves on to step 7.
    TutorialController::currentStep = 6;
    TutorialController::StartStep(7, m_HudChild->get_transform());
    Frame();
    // The same point completes step 2 in the first test, so the different outcome comes from the
    // step and not from the place.
    TapAt(30, 40);
    EXPECT_EQ(TutorialController::GetCurrentStep(), 7);
    EXPECT_TRUE(TutorialController::IsActive());
}

} // namespace
} // namespace TutorialSpotlightTests
