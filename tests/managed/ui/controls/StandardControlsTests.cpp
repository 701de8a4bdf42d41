// The controls factory: the trees its builders make from empty resources,
// their sizes, colours and wiring, and attaching with and without a parent.
#include <gtest/gtest.h>

#include "managed/ui/controls/Button.h"
#include "managed/ui/controls/Dropdown.h"
#include "managed/ui/controls/InputField.h"
#include "managed/ui/controls/ScrollRect.h"
#include "managed/ui/controls/Scrollbar.h"
#include "managed/ui/controls/Slider.h"
#include "managed/ui/controls/StandardControls.h"
#include "managed/ui/controls/Toggle.h"
#include "managed/ui/graphics/UIImage.h"
#include "managed/ui/text/UIText.h"
#include "tests/managed/ui/controls/ControlsFixture.h"

namespace ControlsTests
{
namespace
{
using TavroEngine::Color;
using TavroEngine::UI::Button;
using TavroEngine::UI::Dropdown;
using TavroEngine::UI::ImageDrawMode;
using TavroEngine::UI::InputField;
using TavroEngine::UI::Scrollbar;
using TavroEngine::UI::ScrollbarVisibility;
using TavroEngine::UI::ScrollRect;
using TavroEngine::UI::Slider;
using TavroEngine::UI::SliderDirection;
using TavroEngine::UI::StandardControls;
using TavroEngine::UI::Toggle;
using TavroEngine::UI::UIImage;
using TavroEngine::UI::UIText;

// Keeps the trees that tests build in m_Made and looks up their parts by path. The builders return
// roots without a parent, so a test has to hold on to the root itself.
class ControlsFactory : public ControlsFixture
{
protected:
    // Records the object and hands the same pointer back, so a builder call can be wrapped where
    // it is used, as in RectOf(Keep(...)).
    GameObject* Keep(GameObject* made)
    {
        m_Made.push_back(made);
        return made;
    }
    // Finds by a slash-separated path from the parent, such as "Background/Checkmark", and gives
    // null when nothing is there, so tests assert on the result before reading components from it.
    static GameObject* Child(GameObject* parent, const char* name)
    {
        TavroEngine::Transform* found = parent->get_transform()->Find(System::String::New(name));
        return found != nullptr ? found->get_gameObject() : nullptr;
    }
};

TEST_F(ControlsFactory, AButtonIsAFramedImageWithTheStandardTintsAndACentredLabel)
{
    GameObject* root = Keep(StandardControls::MakeButton(StandardControls::Resources{}));
    EXPECT_EQ(root->get_transform()->get_parent(), nullptr) << "unparented";
    EXPECT_EQ(RectOf(root)->get_sizeDelta(), Vector2(160, 30));
    auto* image = root->GetComponent<UIImage>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->get_drawMode(), ImageDrawMode::NineSlice);
    auto* button = root->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    // The button's state tints act on the graphic it holds, so this must be the root's own image
    // and not just some image.
    EXPECT_EQ(button->get_stateGraphic(), image);
    const auto colours = button->get_stateColours();
    // The builder sets these three state tints, while the normal colour and the fade time below
    // must keep their defaults. Filling in a blank colour block instead would fail there.
    EXPECT_EQ(colours.get_highlightedColor(), Color(0.882f, 0.882f, 0.882f, 1));
    EXPECT_EQ(colours.get_pressedColor(), Color(0.698f, 0.698f, 0.698f, 1));
    EXPECT_EQ(colours.get_disabledColor(), Color(0.521f, 0.521f, 0.521f, 1));
    EXPECT_EQ(colours.get_normalColor(), Color(1, 1, 1, 1)) << "kept";
    EXPECT_EQ(colours.get_fadeDuration(), 0.1f) << "kept";
    GameObject* label = Child(root, "Text");
    ASSERT_NE(label, nullptr);
    auto* text = label->GetComponent<UIText>();
    EXPECT_EQ(text->get_alignment(), TavroEngine::TextAnchor::MiddleCenter);
    EXPECT_EQ(text->get_baseColor(), Color(50.0f / 255, 50.0f / 255, 50.0f / 255, 1));
    EXPECT_EQ(RectOf(label)->get_anchorMax(), Vector2(1, 1));
}

TEST_F(ControlsFactory, EveryBuilderMakesItsTreeFromEmptyResources)
{
    // One empty set serves every call below, so no builder may depend on a sprite being present.
    const StandardControls::Resources none{};
    EXPECT_EQ(RectOf(Keep(StandardControls::MakePanel(none)))->get_anchorMax(), Vector2(1, 1));
    EXPECT_EQ(RectOf(Keep(StandardControls::MakeImage(none)))->get_sizeDelta(), Vector2(100, 100));
    EXPECT_EQ(RectOf(Keep(StandardControls::MakeRawImage(none)))->get_sizeDelta(), Vector2(100, 100));
    EXPECT_NE(Keep(StandardControls::MakeText(none))->GetComponent<UIText>(), nullptr);

    GameObject* slider = Keep(StandardControls::MakeSlider(none));
    auto* control = slider->GetComponent<Slider>();
    // The property hands out the handle's own rect, and the name check tells it from a rect around
    // it.
    EXPECT_EQ(control->get_handleArea()->get_gameObject()->get_name()->ToUtf8(), "Handle");
    EXPECT_EQ(control->get_fillArea()->get_sizeDelta(), Vector2(10, 0));
    EXPECT_EQ(control->get_slideDirection(), SliderDirection::TowardsRight);

    GameObject* toggle = Keep(StandardControls::MakeToggle(none));
    EXPECT_EQ(RectOf(toggle)->get_sizeDelta(), Vector2(160, 20));
    EXPECT_TRUE(toggle->GetComponent<Toggle>()->get_isOn());
    EXPECT_NE(toggle->GetComponent<Toggle>()->m_Checkmark, nullptr);

    GameObject* view = Keep(StandardControls::MakeScrollView(none));
    auto* scroll = view->GetComponent<ScrollRect>();
    ASSERT_NE(scroll->get_verticalBar(), nullptr);
    EXPECT_EQ(scroll->get_verticalBar()->get_scrollDirection(), SliderDirection::TowardsTop);
    EXPECT_EQ(scroll->get_verticalBarVisibility(), ScrollbarVisibility::HideAndExpandView);
    EXPECT_EQ(scroll->get_horizontalBarSpacing(), -3.0f);
    EXPECT_EQ(scroll->get_contentArea()->get_sizeDelta(), Vector2(0, 300));
}

TEST_F(ControlsFactory, AttachingSetsTheLayerDeepAndWithoutAParentChangesNothing)
{
    GameObject* parent = MakeUI("parent", Vector2(10, 10));
    // Layer 5 differs from the 0 the toggle starts on, so a layer that was not copied shows up.
    parent->set_layer(5);
    GameObject* toggle = Keep(StandardControls::MakeToggle(StandardControls::Resources{}));
    // The call with a null parent comes first, while the toggle is still unparented and on layer
    // 0; after a real attach the two checks below could no longer hold.
    StandardControls::AttachTo(toggle, nullptr);
    EXPECT_EQ(toggle->get_transform()->get_parent(), nullptr);
    EXPECT_EQ(toggle->get_layer(), 0);
    StandardControls::AttachTo(toggle, parent);
    EXPECT_EQ(toggle->get_transform()->get_parent(), parent->get_transform());
    // Two levels below the toggle: a copy that reached the root alone, or just its direct
    // children, would leave the checkmark on layer 0.
    GameObject* checkmark = Child(toggle, "Background/Checkmark");
    ASSERT_NE(checkmark, nullptr);
    EXPECT_EQ(checkmark->get_layer(), 5) << "grandchildren too";
}

TEST_F(ControlsFactory, AnInputFieldShowsItsTextAndAFadedItalicHintInsideItsFrame)
{
    GameObject* root = Keep(StandardControls::MakeInputField(StandardControls::Resources{}));
    EXPECT_EQ(RectOf(root)->get_sizeDelta(), Vector2(160, 30));
    auto* field = root->GetComponent<InputField>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->get_stateColours().get_pressedColor(), Color(0.698f, 0.698f, 0.698f, 1));
    UIText* text = field->get_textView();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->get_gameObject(), Child(root, "Text"));
    EXPECT_FALSE(text->get_richText());
    // The cast gives null for anything but a UIText, so the assertion below checks the hint's type
    // as well as its presence.
    auto* hint = pravik::As<UIText>(field->get_emptyHint());
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->get_fontStyle(), TavroEngine::FontStyle::Italic);
    EXPECT_EQ(hint->get_baseColor().a, 0.5f);
    // Text and hint must fill the same rectangle, so that the hint stands where typed text will
    // appear.
    for (UIText* child : {text, hint})
    {
        RectTransform* rect = child->get_rectTransform();
        EXPECT_EQ(rect->get_anchorMin(), Vector2(0, 0));
        EXPECT_EQ(rect->get_anchorMax(), Vector2(1, 1));
        // Offsets (10, 6) and (-10, -7) around a centred pivot.
        EXPECT_EQ(rect->get_sizeDelta(), Vector2(-20, -13));
        // Size is the upper offset minus the lower: -10 - 10 = -20 and -7 - 6 = -13. With the
        // pivot in the middle, the position is halfway between the offsets: (10 - 10) / 2 = 0 and
        // (6 - 7) / 2 = -0.5.
        EXPECT_EQ(rect->get_anchoredPosition(), Vector2(0, -0.5f));
    }
}

TEST_F(ControlsFactory, ADropdownHasThreeOptionsAnInactiveTemplateAndAnItemToggle)
{
    GameObject* root = Keep(StandardControls::MakeDropdown(StandardControls::Resources{}));
    EXPECT_EQ(RectOf(root)->get_sizeDelta(), Vector2(160, 30));
    auto* dropdown = root->GetComponent<Dropdown>();
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->get_options()->get_Count(), 3);
    EXPECT_EQ(dropdown->get_captionLabel()->get_text()->ToUtf8(), "Option A");
    GameObject* listTemplate = Child(root, "Template");
    ASSERT_NE(listTemplate, nullptr);
    // The template has to be off in the finished tree, or its list would show before the dropdown
    // is opened. Child finds it all the same, so the lookup does not depend on the object being
    // active.
    EXPECT_FALSE(listTemplate->get_activeSelf());
    EXPECT_EQ(dropdown->get_listTemplate(), RectOf(listTemplate));
    EXPECT_EQ(RectOf(listTemplate)->get_sizeDelta(), Vector2(0, 150));
    // A pivot on the top edge lets the 150 units of height extend downwards from the point where
    // the list hangs.
    EXPECT_EQ(RectOf(listTemplate)->get_pivot(), Vector2(0.5f, 1));
    GameObject* item = Child(root, "Template/Viewport/Content/Item");
    ASSERT_NE(item, nullptr);
    auto* toggle = item->GetComponent<Toggle>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->get_isOn());
    EXPECT_EQ(dropdown->get_itemLabel()->get_gameObject(), Child(item, "Item Label"));
    auto* scroll = listTemplate->GetComponent<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    // The list scrolls up and down only, which is why just the vertical bar is checked after this.
    EXPECT_FALSE(scroll->get_horizontalEnabled());
    EXPECT_EQ(scroll->get_verticalBarSpacing(), -3.0f);
    EXPECT_EQ(scroll->get_verticalBar()->get_scrollDirection(), SliderDirection::TowardsTop);
}

} // namespace
} // namespace ControlsTests
