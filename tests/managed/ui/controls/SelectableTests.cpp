// Selectables on a canvas: the standard colour block, the value records
// that refuse to go native, the looks the pointer and the selection give
// (tinted through the target graphic's renderer), the navigation search
// and the canvas-group walk.
#include <gtest/gtest.h>

#include "managed/engine/math/Color32.h"
#include "managed/ui/controls/Selectable.h"
#include "managed/ui/graphics/UIImage.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Interop.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/ui/CanvasGroup.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/ui/controls/ControlsFixture.h"

namespace ControlsTests
{
namespace
{
using TavroEngine::Color;
using TavroEngine::Color32;
using TavroEngine::Vector3;
using TavroEngine::EventSystems::MoveData;
using TavroEngine::EventSystems::NavigationDirection;
using TavroEngine::EventSystems::PointerButton;
using TavroEngine::UI::InteractionState;
using TavroEngine::UI::Navigation;
using TavroEngine::UI::NavigationMode;
using TavroEngine::UI::Selectable;
using TavroEngine::UI::SpriteState;
using TavroEngine::UI::TransitionColors;
using TavroEngine::UI::UIImage;

// The helpers build selectables that tint an image, and read the tint back from the renderer. A
// state changes at once but its colour fades in, so a test that compares colours after a change
// lets the fade finish first.
class Selectables : public ControlsFixture
{
protected:
    // The position comes before the size here, while MakeUI takes the size first. The image is
    // added ahead of the selectable, which is never given a graphic by hand and has to find this
    // one on its own object.
    Selectable* MakeSelectable(const char* name, Vector2 position, Vector2 size = Vector2(40, 40))
    {
        GameObject* object = MakeUI(name, size, position);
        object->AddComponent<UIImage>();
        return object->AddComponent<Selectable>();
    }
    // This reads the tint held by the canvas renderer, which is what a fade changes. Read during a
    // fade, it gives a colour somewhere between the two looks.
    static Color Shown(Selectable* selectable)
    {
        return selectable->get_stateGraphic()->get_canvasRenderer()->GetColor();
    }
    // Long enough for any fade of the standard block.
    void Settle()
    {
        // Three frames of 0.1 s outlast the standard fade of 0.1 s. A test that sets a longer fade
        // would need more frames than this.
        for (int i = 0; i < 3; ++i)
            RunFrame();
    }
};

TEST_F(Selectables, TheStandardColourBlockIsExactBytesAndComparesEveryField)
{
    // The expected channels are written as byte over 255 and compared exactly, because a rounded
    // decimal would differ: 128 / 255 is about 0.502, not 0.5.
    const TransitionColors standard = TransitionColors::StandardTransitionColors();
    EXPECT_EQ(standard.get_normalColor().r, 1.0f);
    EXPECT_EQ(standard.get_highlightedColor().r, 245.0f / 255.0f);
    EXPECT_EQ(standard.get_pressedColor().g, 200.0f / 255.0f);
    EXPECT_EQ(standard.get_disabledColor().a, 128.0f / 255.0f);
    EXPECT_EQ(standard.get_colourMultiplier(), 1.0f);
    EXPECT_EQ(standard.get_fadeDuration(), 0.1f);

    // The block is a value, so this is an independent copy and changing its fade time leaves the
    // standard one as it was. The two then differ in a single field, which equality must notice.
    TransitionColors slower = standard;
    slower.set_fadeDuration(0.2f);
    EXPECT_FALSE(standard == slower) << "the fade time counts";
    EXPECT_TRUE(TransitionColors::op_Inequality(standard, slower));
    EXPECT_TRUE(standard.Equals(pravik::Box(standard)));
    EXPECT_FALSE(standard.Equals(pravik::Box(1.0f))) << "another type is never equal";
}

TEST_F(Selectables, ValueRecordsHoldingReferencesNeverGoToNativeCode)
{
    struct Case
    {
        std::string message;
        const char* expected;
    };
    Navigation navigation = Navigation::get_defaultNavigation();
    // This record is empty, yet it is refused as well: the refusal follows from the type of a
    // field and not from whether the field holds a reference. The message names the field that
    // caused it.
    SpriteState sprites{};
    unsigned char buffer[64] = {};
    // The conversions run while this table is being built, each inside RaisedMessage, which hands
    // back the text of the named exception. The loop below merely compares strings.
    const Case cases[] = {
        {managed_tests::RaisedMessage([&] { pravik::StructureToNative(navigation, buffer); },
                                      "MarshalDirectiveException"),
         "Cannot marshal field 'm_SelectOnUp' of type 'Navigation': Reference type field marshaling is not "
         "supported."},
        {managed_tests::RaisedMessage([&] { pravik::StructureToNative(sprites, buffer); },
                                      "MarshalDirectiveException"),
         "Cannot marshal field 'm_HighlightedSprite' of type 'SpriteState': Reference type field marshaling "
         "is "
         "not supported."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message, c.expected);
    // The failed conversion must leave the record it was reading unchanged.
    EXPECT_EQ(navigation.get_navigationMode(), NavigationMode::Automatic);
}

TEST_F(Selectables, ThePointerGivesTheLooksAndOnlyTheLeftButtonPresses)
{
    Selectable* button = MakeSelectable("button", Vector2(0, 0));
    const TransitionColors colours = button->get_stateColours();
    EXPECT_EQ(Shown(button), colours.get_normalColor()) << "enabled: the normal look at once";

    auto* pointer = Pointer();
    // The press target ties the press to this button. The state after the pointer leaves depends
    // on it, so it is set before any event is sent.
    pointer->set_pressTarget(button->get_gameObject());
    button->OnPointerEnter(pointer);
    // The state is checked before Settle because it changes with the event itself; the colour
    // needs the frames that follow.
    EXPECT_EQ(button->get_currentState(), InteractionState::Highlighted);
    Settle();
    EXPECT_EQ(Shown(button), colours.get_highlightedColor());

    auto* right = Pointer(PointerButton::Right);
    button->OnPointerDown(right);
    EXPECT_FALSE(button->get_pointerDown()) << "the right button does not press";

    button->OnPointerDown(pointer);
    EXPECT_EQ(m_System->get_currentSelection(), button->get_gameObject()) << "a left press selects";
    EXPECT_TRUE(button->get_holdsSelection());
    EXPECT_EQ(button->get_currentState(), InteractionState::Pressed);
    Settle();
    EXPECT_EQ(Shown(button), colours.get_pressedColor());

    // The pointer leaves without a release. The button then no longer counts as held down, but it
    // shows the highlighted look instead of the normal one.
    button->OnPointerExit(pointer);
    EXPECT_FALSE(button->IsHeldDown()) << "pressed but outside";
    EXPECT_EQ(button->get_currentState(), InteractionState::Highlighted) << "the press belongs to it";
    // Clearing the press target removes one reason for the highlighted look before the release.
    // What is left is the selection, and clearing that in turn brings the button back to normal.
    pointer->set_pressTarget(nullptr);
    button->OnPointerUp(pointer);
    EXPECT_EQ(button->get_currentState(), InteractionState::Highlighted) << "still the selection";
    m_System->SetSelection(nullptr, pointer);
    EXPECT_EQ(button->get_currentState(), InteractionState::Normal);
    // The selection was emptied just before, so if this press wrongly selected the button, the
    // system would report it here instead of null.
    button->set_interactionEnabled(false);
    button->OnPointerDown(pointer);
    EXPECT_EQ(m_System->get_currentSelection(), nullptr) << "not interactable: pressed, not selected";
}

TEST_F(Selectables, NotInteractableShowsTheDisabledLookAndAnEqualBlockChangesNothing)
{
    Selectable* button = MakeSelectable("button", Vector2(0, 0));
    button->set_interactionEnabled(false);
    Settle();
    EXPECT_EQ(Shown(button), button->get_stateColours().get_disabledColor());

    // The same block again does not re-apply: a tint set by hand stays.
    button->get_stateGraphic()->get_canvasRenderer()->SetColor(Color(0, 0, 1, 1));
    // An equal block must return early. If it were applied again, the disabled tint would replace
    // the blue, and the Settle that follows gives such a fade the time to show.
    button->set_stateColours(button->get_stateColours());
    Settle();
    EXPECT_EQ(Shown(button), Color(0, 0, 1, 1));

    TransitionColors doubled = button->get_stateColours();
    // Doubling takes the disabled alpha to 256 / 255, slightly above 1. The expected colour is
    // multiplied without a clamp, so the renderer has to hold the values as they come.
    doubled.set_colourMultiplier(2.0f);
    button->set_stateColours(doubled);
    Settle();
    const Color disabled = doubled.get_disabledColor();
    EXPECT_EQ(Shown(button), Color(disabled.r * 2, disabled.g * 2, disabled.b * 2, disabled.a * 2))
        << "all four channels multiplied";
}

TEST_F(Selectables, TheSearchScoresByDistanceOverSquaredLengthAndSkipsTheUnusable)
{
    Selectable* origin = MakeSelectable("origin", Vector2(0, 0));
    Selectable* near = MakeSelectable("near", Vector2(100, 0));
    Selectable* far = MakeSelectable("far", Vector2(300, 0));
    Selectable* above = MakeSelectable("above", Vector2(0, 100));
    (void)far;
    // For a target straight ahead the score falls as one over the distance, so the one at 100
    // beats the one at 300.
    EXPECT_EQ(origin->FindNeighbourRight(), near);
    EXPECT_EQ(origin->FindNeighbourUp(), above);
    EXPECT_EQ(origin->FindNeighbourLeft(), nullptr) << "nothing lies to the left";
    // All the selectables lie in one plane and this direction points out of it. A candidate needs
    // a dot product above 0, so none qualifies.
    EXPECT_EQ(origin->FindNeighbour(Vector3(0, 0, 1)), nullptr)
        << "perpendicular to all: dot 0, never chosen";

    near->set_interactionEnabled(false);
    EXPECT_EQ(origin->FindNeighbourRight(), far) << "not interactable";
    // Interaction is switched back on so that the navigation mode alone is the reason for the next
    // skip.
    near->set_interactionEnabled(true);
    // The settings are a value: the getter hands out a copy, and a change to it takes effect when
    // it is set back.
    Navigation none = near->get_navigationSettings();
    none.set_navigationMode(NavigationMode::None);
    near->set_navigationSettings(none);
    EXPECT_EQ(origin->FindNeighbourRight(), far) << "navigation off";
    near->set_enabled(false);
    EXPECT_EQ(origin->FindNeighbourRight(), far) << "disabled";

    // Both objects stand at the same place and score the same. A later candidate replaces the best
    // so far when its score is higher, not when it is equal, so the order of enabling decides.
    Selectable* twin = MakeSelectable("twin", Vector2(0, -100));
    Selectable* second = MakeSelectable("second", Vector2(0, -100));
    (void)second;
    EXPECT_EQ(origin->FindNeighbourDown(), twin) << "equal scores: the one enabled first";
}

TEST_F(Selectables, ModesLimitTheAxesAndExplicitLinksAreTakenAsTheyAre)
{
    Selectable* origin = MakeSelectable("origin", Vector2(0, 0));
    Selectable* right = MakeSelectable("right", Vector2(100, 0));
    Selectable* up = MakeSelectable("up", Vector2(0, 100));
    Navigation navigation = origin->get_navigationSettings();
    navigation.set_navigationMode(NavigationMode::Horizontal);
    origin->set_navigationSettings(navigation);
    EXPECT_EQ(origin->FindNeighbourRight(), right);
    EXPECT_EQ(origin->FindNeighbourUp(), nullptr);

    navigation.set_navigationMode(NavigationMode::Explicit);
    // The link for up names the control that lies to the right, while another one really lies
    // above. The result can therefore come from the link alone and not from a search by position.
    navigation.set_selectOnUp(right);
    origin->set_navigationSettings(navigation);
    right->set_enabled(false);
    EXPECT_EQ(origin->FindNeighbourUp(), right) << "a disabled link is still the link";
    EXPECT_EQ(origin->FindNeighbourRight(), nullptr) << "no link: none, whatever lies there";
    (void)up;

    // A move selects its target only when the target is active.
    auto* move = pravik::New<MoveData>(m_System);
    move->set_direction(NavigationDirection::Up);
    // The link leads to a control that is disabled at this point, so the move finds its target but
    // selects nothing. Once that control is enabled, the same move selects it.
    origin->OnMove(move);
    EXPECT_EQ(m_System->get_currentSelection(), nullptr);
    right->set_enabled(true);
    origin->OnMove(move);
    EXPECT_EQ(m_System->get_currentSelection(), right->get_gameObject());
    // A move without a direction must leave the selection where it was, and not clear it.
    move->set_direction(NavigationDirection::None);
    origin->OnMove(move);
    EXPECT_EQ(m_System->get_currentSelection(), right->get_gameObject());
}

TEST_F(Selectables, EdgePointsLieOnTheRectTowardsTheDirection)
{
    GameObject* object = MakeUI("edge", Vector2(100, 50));
    RectTransform* rect = RectOf(object);
    struct Case
    {
        Vector2 direction;
        Vector3 expected;
    };
    // The direction is scaled so that its larger component becomes 1, then multiplied by half the
    // size, 50 x 25. For (2, 1) this gives (1, 0.5) and the point (50, 12.5). A zero direction has
    // nothing to scale by and gives the centre.
    const Case cases[] = {
        {Vector2(1, 0), Vector3(50, 0, 0)},
        {Vector2(0, -3), Vector3(0, -25, 0)},
        {Vector2(2, 1), Vector3(50, 12.5f, 0)},
        {Vector2(0, 0), Vector3(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Selectable::EdgePointTowards(rect, c.direction), c.expected)
            << c.direction.x << "," << c.direction.y;
    EXPECT_EQ(Selectable::EdgePointTowards(nullptr, Vector2(1, 0)), Vector3(0, 0, 0));
}

TEST_F(Selectables, ACanvasGroupBelowOneThatIgnoresItsParentsDecides)
{
    // The leaf sits under two nested objects that each get a canvas group. The outer one forbids
    // interaction, and the inner one decides whether that reaches the leaf.
    GameObject* outer = MakeUI("outer", Vector2(200, 200));
    GameObject* inner = MakeUI("inner", outer, Vector2(100, 100));
    GameObject* leaf = MakeUI("leaf", inner, Vector2(40, 40));
    leaf->AddComponent<UIImage>();
    auto* selectable = leaf->AddComponent<Selectable>();
    // The groups are changed on their native objects, which are looked up through the instance ID
    // that both sides share.
    auto native = [](TavroEngine::CanvasGroup* group)
    { return static_cast<::UI::CanvasGroup*>(FindLiveObjectByInstanceID(group->GetInstanceID())); };
    native(outer->AddComponent<TavroEngine::CanvasGroup>())->SetInteractable(false);
    ::UI::CanvasGroup* own = native(inner->AddComponent<TavroEngine::CanvasGroup>());

    // The selectable is told of the change by hand, here and after the second change, so the
    // result does not depend on when the canvas would send the notice.
    selectable->OnCanvasGroupChanged();
    EXPECT_FALSE(selectable->CanInteract()) << "an ancestor group forbids";
    own->SetIgnoreParentGroups(true);
    selectable->OnCanvasGroupChanged();
    EXPECT_TRUE(selectable->CanInteract()) << "the walk stops at the group that ignores its parents";
    Settle();
    EXPECT_EQ(Shown(selectable), selectable->get_stateColours().get_normalColor());
}

} // namespace
} // namespace ControlsTests
