// The trap panel over a placed trap: its options (sale, the tiers bought
// from the trap's own, the position entry) on the ring from straight down,
// the slow motion and the camera, the close and its speed, a reopening
// right after a close, and the close when its trap is gone.
#include <gtest/gtest.h>

#include <cmath>

#include "game/data/TrapInfo.h"
#include "game/hud/TrapActionButton.h"
#include "game/hud/TrapPanel.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/traps/Trap.h"
#include "game/windows/TooltipWindow.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "tests/game/hud/BuildUiScene.h"

namespace TrapPanelTests
{
namespace
{
using game::TrapActionButton;
using game::TrapPanel;
using TavroEngine::Vector3;

// Pi over 180. std::sin and std::cos take radians, so the angles the tests write in degrees are
// multiplied by it: 60 becomes about 1.047.
constexpr float kDegrees = 0.017453292f;

// The panel is wired by hand, as its prefab would be, around one trap at (2, 2). A test changes
// the trap, the tiers or the view first and calls Open after that, because the options are chosen
// when the panel opens.
class TrapPanelTest : public BuildUiScene
{
protected:
    void SetUp() override
    {
        // Has to run first: the flow, camera, panel, library and trap data used below are the base
        // scene's.
        BuildUiScene::SetUp();
        m_Flow->gold = 100000;
        m_Camera->Setup(1.2f, 1.2f, 0.0f, 0.0f, 0.0f, 0.0f);
        TavroEngine::GameObject* root = m_Panel->get_gameObject();
        m_Panel->ringRoot = MakeGameObject("Ring", root)->get_transform();
        m_Panel->backdrop = Sprite("Backdrop", root);
        m_Panel->ringSprite = Sprite("RingSprite", root);
        m_Panel->label = Text("Label", root);
        m_Panel->hud = m_BuildHud;
        // This object is only the pattern for an option. The buttons that a test looks at are the
        // ones in the panel's own list, reached through Button().
        TavroEngine::GameObject* option = MakeGameObject("Option", m_Library->get_gameObject());
        auto* button = option->AddComponent<TrapActionButton>();
        button->icon = Sprite("Icon", option);
        button->secondIcon = Sprite("Icon2", option);
        button->priceText = Text("Price", option);
        button->secondPriceText = Text("Price2", option);
        m_Panel->optionPrefab = option;
        m_Info->tiers->get_Item(1)->icon = System::String::New("b");
        m_Trap = Place(2, 2);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null trap.
        ASSERT_NE(m_Trap, nullptr);
    }
    // Adds a tier that is bought from the tier named by parent. Open offers a tier only if that
    // parent is the trap's present tier, so parent decides whether the new tier appears at all.
    void AddTier(int32_t number, int32_t parent)
    {
        auto* tier = pravik::New<game::TrapTierInfo>();
        tier->parentTier = parent;
        tier->price = 50;
        tier->icon = System::String::New("b");
        m_Info->tiers->set_Item(number, tier);
    }
    // Counts the buttons that show, not the length of the list, since buttons that are no longer
    // needed stay in the list switched off.
    int32_t Active()
    {
        int32_t shown = 0;
        for (TrapActionButton* button : *m_Panel->buttons)
            shown += button->get_gameObject()->get_activeSelf() ? 1 : 0;
        return shown;
    }
    // The index follows the order of the options: 0 is the sale, then come the tiers by number,
    // then the position entry if the trap's kind has one.
    TrapActionButton* Button(int32_t i) { return m_Panel->buttons->get_Item(i); }
    // The panel's one tier tooltip, describing tier 1.
    game::TooltipWindow* TierTooltip()
    {
        // Call this before Open, which shows the tooltip at once when a tier is on offer. It also
        // gives tier 1 the name and description the tooltip is to describe.
        TavroEngine::GameObject* holder = MakeGameObject("Tooltip");
        auto* tip = holder->AddComponent<game::TooltipWindow>();
        TavroEngine::GameObject* frame = MakeGameObject("Frame", holder);
        frame->AddComponent<TavroEngine::MeshFilter>();
        frame->AddComponent<TavroEngine::MeshRenderer>();
        tip->frame = game::px2dBaseSprite::AttachSprite<game::px2dSlicedSprite>(frame, m_Collection, 0);
        tip->titleText = Text("Title", holder);
        tip->priceText = Text("Price", holder);
        tip->bodyText = Text("Body", holder);
        m_Panel->tooltips = pravik::Array<game::TooltipWindow*>::New(1);
        m_Panel->tooltips->Data()[0] = tip;
        game::TrapTierInfo* tier = m_Info->tiers->get_Item(1);
        tier->name = System::String::New("Tier");
        tier->desc = System::String::New("Stronger");
        return tip;
    }
    // Angles run clockwise from straight up, which is why x takes the sine and y the cosine. On
    // the ring of radius 0.56, 180 degrees is (0, -0.56) and 300 degrees is about (-0.485, 0.28).
    void ExpectAt(int32_t i, float degrees)
    {
        const Vector3 at = Button(i)->get_transform()->get_localPosition();
        EXPECT_NEAR(at.x, 0.56f * std::sin(degrees * kDegrees), 1e-5f) << i;
        EXPECT_NEAR(at.y, 0.56f * std::cos(degrees * kDegrees), 1e-5f) << i;
    }

    game::Trap* m_Trap = nullptr;
};

TEST_F(TrapPanelTest, ATrapAtItsLastTierIsOfferedOnlyItsSaleStraightBelow)
{
    m_Trap->tier = 1; // tier 1 is the last: nothing is bought from it
    m_Panel->Open(m_Trap, 100000);
    ASSERT_TRUE(m_Panel->IsOpen());
    EXPECT_EQ(m_Panel->GetTrap(), m_Trap);
    EXPECT_EQ(Active(), 1);
    // The sale has no tier number and carries the key -1 instead.
    EXPECT_EQ(Button(0)->get_ActionKey(), -1);
    ExpectAt(0, 180.0f);
}

TEST_F(TrapPanelTest, TwoTiersBranchingFromTheTrapsOwnSitAt300And60)
{
    AddTier(2, 0);
    // Tier 3 is bought from tier 1, which the trap has not reached, so it must stay off the ring:
    // the sale and tiers 1 and 2 make three options.
    AddTier(3, 1);
    m_Panel->Open(m_Trap, 100000);
    ASSERT_EQ(Active(), 3);
    EXPECT_EQ(Button(0)->get_ActionKey(), -1);
    EXPECT_EQ(Button(1)->get_ActionKey(), 1);
    EXPECT_EQ(Button(2)->get_ActionKey(), 2);
    EXPECT_EQ(Button(1)->get_TierInfo(), m_Info->tiers->get_Item(1));
    // The options share the circle evenly, starting with the sale at the bottom. Three of them are
    // 120 degrees apart: 180, 300, and 420, which is 60.
    ExpectAt(0, 180.0f);
    ExpectAt(1, 300.0f);
    ExpectAt(2, 60.0f);
    EXPECT_LT(m_Panel->ringRoot->get_localScale().x, 0.5f) << "the ring grows from nothing";
    Advance(0.4);
    EXPECT_FLOAT_EQ(m_Panel->ringRoot->get_localScale().x, 1.0f);
    // An option ends at one and a half times its size, while the ring that carries it ends at 1.
    EXPECT_FLOAT_EQ(Button(2)->get_transform()->get_localScale().x, 1.5f);
    EXPECT_NEAR(m_Panel->ringSprite->GetColor().a, 1.0f, 1e-5f);
    // The label and the backdrop are checked only after 1.1 s in all, well after the ring has
    // reached its size. The backdrop stops at 0.6 and never becomes opaque.
    Advance(0.7);
    EXPECT_NEAR(m_Panel->label->GetColor().a, 1.0f, 1e-5f);
    EXPECT_NEAR(m_Panel->backdrop->GetColor().a, 0.6f, 1e-5f);
}

TEST_F(TrapPanelTest, APositionKindAddsItsEntryLastAndASecondTrapRebuildsTheOptions)
{
    m_Info->positionInput = true;
    m_Panel->Open(m_Trap, 100000);
    ASSERT_EQ(Active(), 3);
    EXPECT_EQ(Button(1)->get_ActionKey(), 1);
    // The position entry has the fixed key -2, which cannot be mistaken for a tier number or for
    // the sale's -1.
    EXPECT_EQ(Button(2)->get_ActionKey(), -2);

    m_Info->positionInput = false;
    game::Trap* other = Place(3, 3);
    // At tier 1 and without the position entry, this trap has only its sale to offer, two options
    // fewer than the first.
    other->tier = 1;
    m_Panel->Close(true);
    m_Panel->Open(other, 100000);
    EXPECT_EQ(Active(), 1) << "the extra buttons are put away";
    EXPECT_EQ(m_Panel->buttons->get_Count(), 3) << "and kept";
    // No frame has run between Close and this Open, so the opening itself has to clear the flag.
    EXPECT_FALSE(m_Panel->closing);
    EXPECT_EQ(m_Panel->GetTrap(), other);
}

TEST_F(TrapPanelTest, OpeningSlowsTheGameAndFocusesTheCameraAndCloseGivesTheSpeedBackOnlyWhenAsked)
{
    m_Panel->Open(m_Trap, 100000);
    EXPECT_TRUE(m_Flow->get_SlowMotion());
    EXPECT_TRUE(m_Camera->get_IsMoving());
    EXPECT_TRUE(game::FieldCamera::IsUiOpen());
    Advance(0.3);
    m_Panel->Close(false);
    EXPECT_TRUE(m_Panel->closing);
    EXPECT_EQ(m_BuildHud->selectionHides, 1);
    // Had this second call been obeyed, it would have ended the slow motion, because it asks for
    // the speed back. The check below depends on that difference.
    m_Panel->Close(true); // closing already: nothing
    EXPECT_TRUE(m_Flow->get_SlowMotion()) << "a close without restore leaves the slow motion";
    Advance(0.1);
    EXPECT_FALSE(m_Panel->IsOpen());
    // The closing changes the ring's scale, which is back at 1 once the panel is hidden.
    EXPECT_FLOAT_EQ(m_Panel->ringRoot->get_localScale().x, 1.0f);
    EXPECT_EQ(m_Panel->GetTrap(), m_Trap) << "the trap is kept after the close";

    m_Panel->Open(m_Trap, 100000);
    m_Panel->Close(true);
    // The speed comes back in the call itself; no frame has passed since Close.
    EXPECT_FALSE(m_Flow->get_SlowMotion());
}

TEST_F(TrapPanelTest, OpeningRightAfterACloseIsNotHiddenByTheCloseStillPending)
{
    m_Panel->Open(m_Trap, 100000);
    Advance(0.3);
    m_Panel->Close(true);
    // Shorter than the closing, which the test above allows 0.1 s, so the panel is reopened while
    // its hiding is still to come.
    Advance(0.03);
    m_Panel->Open(m_Trap, 100000);
    // Long enough for the old closing to have run out. If Open had left it pending, the panel
    // would be hidden by now.
    Advance(0.4);
    EXPECT_TRUE(m_Panel->IsOpen());
    EXPECT_TRUE(m_Flow->get_SlowMotion());
    EXPECT_FLOAT_EQ(m_Panel->ringRoot->get_localScale().x, 1.0f);
}

TEST_F(TrapPanelTest, APanelWhoseTrapIsGoneClosesWithTheSpeedRestored)
{
    m_Panel->Open(m_Trap, 100000);
    // With the trap still there, a LateUpdate must change nothing. This makes sure that the
    // closing seen below comes from the trap's removal.
    m_Panel->LateUpdate();
    EXPECT_FALSE(m_Panel->closing);
    // Destroyed at once rather than at the end of the frame, so that the very next LateUpdate
    // finds the trap gone.
    TavroEngine::Object::DestroyImmediate(m_Trap->get_gameObject());
    m_Panel->LateUpdate();
    EXPECT_TRUE(m_Panel->closing);
    EXPECT_FALSE(m_Flow->get_SlowMotion());
    m_Panel->Open(nullptr, 0); // no trap: ignored
    // The ignored call must not cancel the closing already under way either.
    EXPECT_TRUE(m_Panel->closing);
}

TEST_F(TrapPanelTest, ThePanelStandsWhereItsTrapShowsAtTheZoom)
{
    m_Panel->Open(m_Trap, 100000);
    m_Camera->SetZoom(2.0f);
    m_View->set_localPosition(Vector3(0.5f, 0.25f, -10.0f));
    m_Panel->UpdateScreenPosition();
    const Vector3 at = m_Panel->get_transform()->get_localPosition();
    // The panel's place is the trap's offset from the view, times the zoom. With the view at x 0.5
    // and a zoom of 2, a trap at x 1.5 would put the panel at 2.
    EXPECT_NEAR(at.x, 2.0f * (m_Trap->get_X() - 0.5f), 1e-5f);
    EXPECT_NEAR(at.y, 2.0f * (m_Trap->get_Y() - 0.25f), 1e-5f);
    // The view's depth of -10 does not enter into it.
    EXPECT_FLOAT_EQ(at.z, 0.0f);
}

TEST_F(TrapPanelTest, ATierTooltipBesideATrapAtTheScreensLeftEdgeStaysWholeOnTheScreen)
{
    game::TooltipWindow* tip = TierTooltip();
    TavroEngine::GameObject* holder = tip->get_gameObject();

    // The trap at the screen's left edge: its one tier's option straight up
    // and the tooltip up-left of it, which is pulled back whole.
    m_View->set_localPosition(Vector3(m_Trap->get_X() + 2.35f, m_Trap->get_Y(), -10.0f));
    m_Panel->Open(m_Trap, 100000);
    // The sale and tier 1. Two options are 180 degrees apart, so the tier's is straight above the
    // panel's centre.
    ASSERT_EQ(Active(), 2);
    ASSERT_LT(m_Panel->get_transform()->get_localPosition().x, -2.0f);
    ASSERT_TRUE(holder->get_activeSelf());
    const float half = tip->GetFrameSize().x / 2.0f;
    EXPECT_GT(half, 0.0f);
    const Vector3 corner = holder->get_transform()->get_localPosition();
    // The tooltip's position is the middle of its top edge: half the width to either side gives
    // its left and right ends, and the whole height down gives its bottom.
    EXPECT_GE(corner.x - half, -game::TooltipWindow::kHalfWidth - 1e-5f);
    // Pulled back over the option, it stands above it instead.
    const Vector3 option =
        m_Panel->get_transform()->get_localPosition() + Button(1)->get_transform()->get_localPosition();
    EXPECT_NEAR(corner.y - tip->GetFrameSize().y, option.y + TrapPanel::kOptionReach, 1e-4f);

    // As the view glides to the trap, the tooltip goes along with the panel.
    m_View->set_localPosition(Vector3(m_Trap->get_X() + 2.0f, m_Trap->get_Y() - 0.25f, -10.0f));
    m_Panel->UpdateScreenPosition();
    const Vector3 moved = holder->get_transform()->get_localPosition();
    // The view went 0.35 to the left and 0.25 down, so what it shows moves 0.35 to the right and
    // 0.25 up.
    EXPECT_NEAR(moved.x, corner.x + 0.35f, 1e-4f);
    EXPECT_NEAR(moved.y, corner.y + 0.25f, 1e-4f);
}

// The panel goes before its tooltips' shrink has ended: they go with it,
// rather than staying half shrunk over the board.
TEST_F(TrapPanelTest, ATierTooltipGoesWithTheClosedPanel)
{
    game::TooltipWindow* tip = TierTooltip();
    m_Panel->Open(m_Trap, 100000);
    Advance(0.4);
    ASSERT_TRUE(tip->get_gameObject()->get_activeSelf());
    m_Panel->Close(true);
    Advance(0.3);
    EXPECT_FALSE(m_Panel->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(tip->get_gameObject()->get_activeSelf());
}

// Pulled back over its option under the menu's label, the tooltip stands
// above the label as well, so that the label stays whole.
TEST_F(TrapPanelTest, ATierTooltipPulledBackOverItsOptionStandsClearOfTheLabel)
{
    game::TooltipWindow* tip = TierTooltip();
    TavroEngine::Transform* caption = m_Panel->label->get_transform();
    // The label is put 0.82 above the panel's centre, higher than the option at 0.56, where the
    // pulled back tooltip would cover it.
    caption->set_localPosition(Vector3(0.0f, 0.82f, -0.1f));
    caption->set_localScale(Vector3(0.05f, 0.05f, 1.0f));
    m_Panel->label->SetText(System::String::New("Trap"));

    m_View->set_localPosition(Vector3(m_Trap->get_X() + 2.35f, m_Trap->get_Y(), -10.0f));
    m_Panel->Open(m_Trap, 100000);
    ASSERT_EQ(Active(), 2);
    ASSERT_TRUE(tip->get_gameObject()->get_activeSelf());
    const Vector3 corner = tip->get_transform()->get_localPosition();
    const float bottom = corner.y - tip->GetFrameSize().y;
    const Vector3 option =
        m_Panel->get_transform()->get_localPosition() + Button(1)->get_transform()->get_localPosition();
    const TavroEngine::Bounds box =
        m_Panel->label->GetEstimatedMeshBoundsForString(m_Panel->label->GetText());
    // The text's bounds are in its own units, so they are scaled by 0.05 before they are added to
    // its place. A centre of 0 and an extent of 1 would put the top at 0.87 above the panel.
    const float labelTop = m_Panel->get_transform()->get_localPosition().y + 0.82f +
                           0.05f * (box.get_center().y + std::fabs(box.get_extents().y));
    // If the label ended below the option's reach, the tooltip would clear it anyway and the next
    // check would prove nothing.
    ASSERT_GT(labelTop, option.y + TrapPanel::kOptionReach) << "the label stands in the way";
    EXPECT_NEAR(bottom, labelTop, 1e-4f);
    // Moving up past the label must not push the tooltip's top edge off the screen.
    EXPECT_LE(corner.y, game::TooltipWindow::kHalfHeight + 1e-5f);
}

} // namespace
} // namespace TrapPanelTests
