// Sliders and scrollbars on a canvas: stored values and their rounding,
// the anchors that show them, drags and track presses converted from
// pointer positions, navigation steps, and the scrollbar's paging that
// repeats every frame until the handle reaches the pointer.
#include <gtest/gtest.h>

#include <vector>

#include "managed/ui/controls/Scrollbar.h"
#include "managed/ui/controls/Slider.h"
#include "managed/ui/eventsystem/EventData.h"
#include "managed/ui/graphics/UIImage.h"
#include "tests/managed/ui/controls/ControlsFixture.h"

namespace ControlsTests
{
namespace
{
using TavroEngine::ScriptAction;
using TavroEngine::EventSystems::MoveData;
using TavroEngine::EventSystems::NavigationDirection;
using TavroEngine::UI::ImageDrawMode;
using TavroEngine::UI::Navigation;
using TavroEngine::UI::NavigationMode;
using TavroEngine::UI::Scrollbar;
using TavroEngine::UI::Selectable;
using TavroEngine::UI::Slider;
using TavroEngine::UI::SliderDirection;
using TavroEngine::UI::UIImage;

// The listener is a plain function bound at compile time and can carry no state, so what it hears
// goes into this global list. The fixture empties it before each test.
std::vector<float> g_Values;
void HearValue(float value)
{
    g_Values.push_back(value);
}

// The fixture builds controls from nested objects, each fill or handle inside an area of its own
// that serves as its track. Screen positions and canvas units agree with the origin at the centre,
// so expected values can be worked out straight from the sizes.
class Sliders : public ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        g_Values.clear();
    }
    // 160 x 20 at the canvas centre: x runs from -80 to 80 on screen.
    Slider* MakeSlider()
    {
        GameObject* root = MakeUI("slider", Vector2(160, 20));
        GameObject* fillArea = MakeUI("fill area", root, Vector2(160, 20));
        m_Fill = MakeUI("fill", fillArea, Vector2(0, 0));
        GameObject* handleArea = MakeUI("handle area", root, Vector2(160, 20));
        m_Handle = MakeUI("handle", handleArea, Vector2(20, 20));
        auto* slider = root->AddComponent<Slider>();
        // The slider is given the fill and the handle themselves, not the areas around them. It
        // moves their anchors, which are fractions of the parent area.
        slider->set_fillArea(RectOf(m_Fill));
        slider->set_handleArea(RectOf(m_Handle));
        slider->get_valueChanged()->AddListener(pravik::NewDelegate<ScriptAction<float>, &HearValue>());
        return slider;
    }
    TavroEngine::EventSystems::PointerData* At(float x, float y)
    {
        auto* pointer = Pointer();
        pointer->set_pointerPosition(Vector2(x, y));
        return pointer;
    }
    MoveData* Move(NavigationDirection direction)
    {
        auto* move = pravik::New<MoveData>(m_System);
        move->set_direction(direction);
        return move;
    }

    GameObject* m_Fill = nullptr;
    GameObject* m_Handle = nullptr;
};

TEST_F(Sliders, WholeNumbersRoundHalvesToEvenAndBoundsClampWithAReport)
{
    Slider* slider = MakeSlider();
    slider->set_maximum(10.0f);
    slider->set_wholeNumbersOnly(true);
    struct Case
    {
        float set;
        float stored;
    };
    // The cases cover halves in both directions, 2.5 down to 2 and 3.5 up to 4, then a value below
    // the range, one above it and an ordinary rounding. The last leaves the slider at 6, which the
    // next check relies on.
    const Case cases[] = {{2.5f, 2.0f}, {3.5f, 4.0f}, {-1.0f, 0.0f}, {12.0f, 10.0f}, {6.4f, 6.0f}};
    for (const Case& c : cases)
    {
        slider->set_sliderValue(c.set);
        EXPECT_EQ(slider->get_sliderValue(), c.stored) << c.set;
    }
    g_Values.clear();
    slider->set_sliderValue(6.0f);
    EXPECT_TRUE(g_Values.empty()) << "the same value reports nothing";
    // The stored 6 now lies below the range, so it moves up to 8 and is reported once.
    slider->set_minimum(8.0f);
    EXPECT_EQ(slider->get_sliderValue(), 8.0f);
    EXPECT_EQ(g_Values, std::vector<float>{8.0f}) << "raising the minimum clamps and reports";
    // Minimum and maximum are now both 8. The fraction would be 0 / 0, so an empty range has to
    // give 0, which also keeps the handle's anchors valid.
    slider->set_maximum(8.0f);
    EXPECT_EQ(slider->get_fraction(), 0.0f) << "an empty range";
    EXPECT_EQ(RectOf(m_Handle)->get_anchorMin().x, 0.0f) << "the handle at the start";
}

TEST_F(Sliders, TheAnchorsShowTheFractionInTheSlideDirection)
{
    Slider* slider = MakeSlider();
    slider->set_sliderValue(0.25f);
    EXPECT_EQ(RectOf(m_Fill)->get_anchorMax().x, 0.25f);
    // Reversing the direction mirrors the anchors: the fill covers 1 - 0.25 = 0.75 up to 1, and
    // both handle anchors sit at 0.75. The value itself stays 0.25.
    slider->set_slideDirection(SliderDirection::TowardsLeft);
    EXPECT_EQ(RectOf(m_Fill)->get_anchorMin().x, 0.75f);
    EXPECT_EQ(RectOf(m_Fill)->get_anchorMax().x, 1.0f);
    EXPECT_EQ(RectOf(m_Handle)->get_anchorMin().x, 0.75f);
    EXPECT_EQ(RectOf(m_Handle)->get_anchorMax().x, 0.75f);

    auto* image = m_Fill->AddComponent<UIImage>();
    image->set_drawMode(ImageDrawMode::Filled);
    // The image was added after the slider had been given this fill. Taking the fill away and
    // setting it again makes the slider look at the object anew and find the image.
    slider->set_fillArea(nullptr);
    slider->set_fillArea(RectOf(m_Fill));
    slider->set_sliderValue(0.5f);
    EXPECT_EQ(image->get_fillFraction(), 0.5f) << "a filled image fills";
    // A filled image shows the value through its own fill fraction, so its rect stays stretched
    // over the whole area. Narrowing the anchors too would apply the value twice.
    EXPECT_EQ(RectOf(m_Fill)->get_anchorMin(), Vector2(0, 0));
    EXPECT_EQ(RectOf(m_Fill)->get_anchorMax(), Vector2(1, 1));
}

TEST_F(Sliders, ATrackPressJumpsAndAHandlePressKeepsItsOffset)
{
    Slider* slider = MakeSlider();
    // At value 0 the handle is centred on x = -80 and reaches to -70, so this press lands on the
    // bare track. The value becomes (-40 + 80) / 160 = 0.25.
    slider->OnPointerDown(At(-40, 0));
    EXPECT_EQ(slider->get_sliderValue(), 0.25f) << "a quarter along the track";

    slider->set_sliderValue(0.5f);
    // At 0.5 the handle covers x from -10 to 10, so the press at 5 hits it and is remembered as 5
    // units off its centre. The drag to 45 then puts the centre at 40, and (40 + 80) / 160 = 0.75.
    slider->OnPointerDown(At(5, 0));
    EXPECT_EQ(slider->get_sliderValue(), 0.5f) << "on the handle: no jump";
    slider->OnDrag(At(45, 0));
    EXPECT_EQ(slider->get_sliderValue(), 0.75f) << "the 5 units into the handle are kept";

    // At the far left this drag would pull the value down to 0 if the button were not checked.
    auto* right = At(-80, 0);
    right->set_pointerButton(TavroEngine::EventSystems::PointerButton::Right);
    slider->OnDrag(right);
    EXPECT_EQ(slider->get_sliderValue(), 0.75f) << "not the left button";
    auto* init = At(0, 0);
    slider->OnInitializeDrag(init);
    // With the threshold off, a drag begins with the first movement, so small adjustments of the
    // handle are not swallowed.
    EXPECT_FALSE(init->get_applyDragThreshold());
}

TEST_F(Sliders, MovesStepAlongTheAxisUnlessANeighbourTakesThem)
{
    Slider* slider = MakeSlider();
    slider->set_maximum(10.0f);
    slider->set_sliderValue(5.0f);
    // The range is 10, so the step is 1 and the value goes from 5 to 4. With whole numbers the
    // step is 1 by rule, which here happens to be the same size.
    slider->OnMove(Move(NavigationDirection::Left));
    EXPECT_EQ(slider->get_sliderValue(), 4.0f) << "a tenth of the range";
    slider->set_wholeNumbersOnly(true);
    slider->OnMove(Move(NavigationDirection::Right));
    EXPECT_EQ(slider->get_sliderValue(), 5.0f) << "whole numbers: by one";
    slider->OnMove(Move(NavigationDirection::Up));
    EXPECT_EQ(slider->get_sliderValue(), 5.0f) << "off the axis";

    GameObject* other = MakeUI("left", Vector2(40, 40), Vector2(-200, 0));
    other->AddComponent<UIImage>();
    auto* neighbour = other->AddComponent<Selectable>();
    Navigation navigation = slider->get_navigationSettings();
    // An explicit link to the left takes the move even though left is on the slider's own axis, so
    // the value must stay at 5 while the selection changes.
    navigation.set_navigationMode(NavigationMode::Explicit);
    navigation.set_selectOnLeft(neighbour);
    slider->set_navigationSettings(navigation);
    slider->OnMove(Move(NavigationDirection::Left));
    EXPECT_EQ(slider->get_sliderValue(), 5.0f);
    EXPECT_EQ(m_System->get_currentSelection(), other) << "the neighbour is selected instead";
}

// Deriving from the slider fixture shares the pointer and move helpers and the value list. The
// handle pointer is shared as well: after MakeScrollbar it refers to the scrollbar's handle, even
// if a slider was made before.
class Scrollbars : public Sliders
{
protected:
    // 20 x 200 at the canvas centre, bottom to top: y runs from -100 to 100.
    Scrollbar* MakeScrollbar()
    {
        GameObject* root = MakeUI("scrollbar", Vector2(20, 200));
        GameObject* area = MakeUI("sliding area", root, Vector2(20, 200));
        // The handle has no size of its own. Its extent comes entirely from the anchors, which the
        // scrollbar spreads by its handle size.
        m_Handle = MakeUI("handle", area, Vector2(0, 0));
        auto* bar = root->AddComponent<Scrollbar>();
        bar->set_scrollDirection(SliderDirection::TowardsTop);
        bar->set_handleArea(RectOf(m_Handle));
        bar->get_valueChanged()->AddListener(pravik::NewDelegate<ScriptAction<float>, &HearValue>());
        return bar;
    }
};

TEST_F(Scrollbars, StepsReadTheStoredPositionToTheNearestStep)
{
    Scrollbar* bar = MakeScrollbar();
    EXPECT_EQ(bar->get_moveStep(), 0.1f);
    // Five steps leave four gaps, so a move covers 1 / (5 - 1) = 0.25. A position is read back as
    // the nearest multiple: 0.3 * 4 = 1.2 rounds to 1 and gives 0.25.
    bar->set_stepCount(5);
    EXPECT_EQ(bar->get_moveStep(), 0.25f);
    bar->set_position(0.3f);
    EXPECT_EQ(bar->get_position(), 0.25f);
    bar->set_position(0.375f);
    EXPECT_EQ(bar->get_position(), 0.5f) << "1.5 steps: halves to even";

    // The raw field is written directly to fix the starting point. A change is judged by comparing
    // the raw value before with the stepped value after, so going from 0.3 to 0.31 reports 0.25
    // although the position read back was 0.25 all along.
    bar->m_StoredPosition = 0.25f;
    g_Values.clear();
    bar->set_position(0.3f);
    EXPECT_TRUE(g_Values.empty()) << "raw 0.25 before, stepped 0.25 after";
    bar->set_position(0.31f);
    EXPECT_EQ(g_Values, std::vector<float>{0.25f}) << "raw 0.3 before, stepped 0.25 after";
}

TEST_F(Scrollbars, TheHandleCoversItsSizeAtItsPlace)
{
    Scrollbar* bar = MakeScrollbar();
    bar->set_scrollDirection(SliderDirection::TowardsBottom);
    // The default handle takes 0.2 of the track, which leaves 0.8 to travel. Halfway along, it
    // starts at 0.5 * 0.8 = 0.4 and ends at 0.6, and the middle is the same in either direction.
    bar->set_position(0.5f);
    EXPECT_NEAR(RectOf(m_Handle)->get_anchorMin().y, 0.4f, 1e-6f);
    EXPECT_NEAR(RectOf(m_Handle)->get_anchorMax().y, 0.6f, 1e-6f);

    bar->set_scrollDirection(SliderDirection::TowardsTop);
    bar->set_handleSize(1.0f);
    EXPECT_EQ(RectOf(m_Handle)->get_anchorMin().y, 0.0f) << "the whole track";
    EXPECT_EQ(RectOf(m_Handle)->get_anchorMax().y, 1.0f);
    bar->OnBeginDrag(At(0, 0));
    // A handle as long as the track leaves a travel of 0, and turning pointer movement into a
    // position would divide by it. The drag must be ignored and the position kept at 0.5.
    bar->OnDrag(At(0, 90));
    EXPECT_EQ(bar->get_position(), 0.5f) << "no length to drag along";
    bar->set_handleSize(3.0f);
    EXPECT_EQ(bar->get_handleSize(), 1.0f) << "clamped";
}

TEST_F(Scrollbars, DraggingFollowsThePointerFromWhereTheHandleWasTaken)
{
    Scrollbar* bar = MakeScrollbar();
    bar->set_position(0.0f); // handle from y -100 to -60, centre -80
    bar->OnBeginDrag(At(0, -70));
    // The handle is 40 long on a track of 200, so its centre travels 160. Less the 10 units kept
    // from the grab, the pointer at 10 puts the centre at 0, which is 80 above its lowest place.
    bar->OnDrag(At(0, 10));
    EXPECT_NEAR(bar->get_position(), 80.0f / 160.0f, 1e-6f) << "the 10 units above the centre are kept";
}

TEST_F(Scrollbars, HoldingTheTrackPagesEveryFrameUntilTheHandleReachesThePointer)
{
    Scrollbar* bar = MakeScrollbar();
    bar->set_position(1.0f);
    g_Values.clear();
    // At position 1 the handle covers y from 60 to 100, far above the press. Each page takes off
    // 0.2, and after the fifth the handle covers -100 to -60, which holds the pointer at -90.
    auto* press = At(0, -90);
    bar->OnPointerDown(press);
    // Eight frames are more than the five pages need, so a routine that failed to stop at the
    // pointer would report extra values.
    for (int i = 0; i < 8; ++i)
        RunFrame();
    ASSERT_EQ(g_Values.size(), 5u) << "down by the handle size each frame, then no more";
    EXPECT_NEAR(g_Values.back(), 0.0f, 1e-6f);
    bar->OnPointerUp(press);
    // The routine is checked one frame after the release, since the paging advances with the
    // frames.
    RunFrame();
    EXPECT_EQ(bar->m_RepeatRoutine, nullptr) << "the release ends the paging";
}

// A move along the control's own axis steps its value, up and right upwards
// unless the direction is reversed; a move across the axis, no move, or a
// move towards a neighbour its navigation names goes to Selectable (which
// selects that neighbour). Sliders and scrollbars answer alike.
TEST_F(Scrollbars, MovesStepSlidersAndScrollbarsAlongTheirAxisAlike)
{
    struct Case
    {
        SliderDirection direction;
        NavigationDirection move;
        int sense; // +1 a step up, -1 a step down, 0 none
    };
    using D = SliderDirection;
    using M = NavigationDirection;
    // Each row pairs a slide direction with a move and the step it should cause. Reversed
    // directions swap the sign: a move to the left raises a control that runs towards the left.
    const Case cases[] = {
        {D::TowardsRight, M::Left, -1}, {D::TowardsRight, M::Right, 1}, {D::TowardsRight, M::Up, 0},
        {D::TowardsRight, M::Down, 0},  {D::TowardsRight, M::None, 0},  {D::TowardsLeft, M::Left, 1},
        {D::TowardsLeft, M::Right, -1}, {D::TowardsLeft, M::Up, 0},     {D::TowardsLeft, M::Down, 0},
        {D::TowardsTop, M::Up, 1},      {D::TowardsTop, M::Down, -1},   {D::TowardsTop, M::Left, 0},
        {D::TowardsTop, M::Right, 0},   {D::TowardsTop, M::None, 0},    {D::TowardsBottom, M::Up, -1},
        {D::TowardsBottom, M::Down, 1}, {D::TowardsBottom, M::Left, 0}, {D::TowardsBottom, M::Right, 0},
    };
    Slider* slider = MakeSlider();
    slider->set_maximum(10.0f);
    Scrollbar* bar = MakeScrollbar();
    GameObject* other = MakeUI("neighbour", Vector2(40, 40), Vector2(-200, 0));
    other->AddComponent<UIImage>();
    auto* neighbour = other->AddComponent<Selectable>();
    // One record with links on all four sides is shared by both controls, so whichever way a move
    // goes, it has a named neighbour to go to.
    Navigation everywhere = slider->get_navigationSettings();
    everywhere.set_navigationMode(NavigationMode::Explicit);
    everywhere.set_selectOnLeft(neighbour);
    everywhere.set_selectOnRight(neighbour);
    everywhere.set_selectOnUp(neighbour);
    everywhere.set_selectOnDown(neighbour);
    // The slider's own settings have not been touched yet, since the record above is a copy, so
    // this keeps the default navigation for the runs without neighbours.
    const Navigation automatic = slider->get_navigationSettings();
    for (const Case& c : cases)
        for (bool neighbours : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "direction " << int(c.direction) << ", move " << int(c.move)
                                            << (neighbours ? ", with neighbours" : ""));
            slider->set_slideDirection(c.direction);
            slider->set_navigationSettings(neighbours ? everywhere : automatic);
            // Value and position go back to the middle for every run. A step either way then stays
            // clear of the limits, and no result carries over from the run before.
            slider->set_sliderValue(5.0f);
            bar->set_scrollDirection(c.direction);
            bar->set_navigationSettings(neighbours ? everywhere : automatic);
            bar->set_position(0.5f);
            // With a neighbour on every side no move may change the value, not even one along the
            // control's axis, so the expected step becomes 0.
            const int sense = neighbours ? 0 : c.sense;

            m_System->SetSelection(nullptr);
            slider->OnMove(Move(c.move));
            // The range of 10 makes one step exactly 1, so the result is 4, 5 or 6 and can be
            // compared without a tolerance.
            EXPECT_EQ(slider->get_sliderValue(), 5.0f + static_cast<float>(sense)) << "slider";
            // Automatic navigation may pick any control on that side.
            GameObject* handedTo = c.move != M::None ? other : nullptr;
            if (neighbours)
            {
                EXPECT_EQ(m_System->get_currentSelection(), handedTo) << "slider";
            }

            // The selection is cleared again between the two controls. Otherwise the neighbour
            // selected by the slider's move would satisfy the check for the scrollbar.
            m_System->SetSelection(nullptr);
            bar->OnMove(Move(c.move));
            // The expected value is computed with the same float sum as the step of 0.1, so an
            // exact comparison holds.
            EXPECT_EQ(bar->get_position(), sense > 0   ? 0.5f + 0.1f
                                           : sense < 0 ? 0.5f - 0.1f
                                                       : 0.5f)
                << "scrollbar";
            if (neighbours)
            {
                EXPECT_EQ(m_System->get_currentSelection(), handedTo) << "scrollbar";
            }
        }

    slider->set_interactionEnabled(false);
    // The loop ended with the linked navigation and another direction, so both are set back here.
    // With input allowed, this move to the right would raise the value from 5 to 6, which leaves
    // the switched-off interaction as the reason it stays.
    slider->set_navigationSettings(automatic);
    slider->set_slideDirection(D::TowardsRight);
    slider->OnMove(Move(M::Right));
    EXPECT_EQ(slider->get_sliderValue(), 5.0f) << "a control that takes no input does not step";
    bar->set_interactionEnabled(false);
    bar->set_navigationSettings(automatic);
    // Set this way, a move up lies on the scrollbar's axis and would take it from 0.5 to 0.6 if it
    // still accepted input.
    bar->set_scrollDirection(D::TowardsTop);
    bar->OnMove(Move(M::Up));
    EXPECT_EQ(bar->get_position(), 0.5f) << "a control that takes no input does not step";
}

} // namespace
} // namespace ControlsTests
