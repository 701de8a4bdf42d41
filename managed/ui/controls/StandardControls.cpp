/*
 * Builds ready-made UI controls as trees of game objects and returns the root of each tree for the
 * caller to place. The builders share a pattern: MakeRoot and MakeChild create the objects with
 * their rectangles, then components are added, wired to one another and laid out. Common sizes and
 * colours sit in static fields, which EnsureStatics fills before they are read. MakeScrollView and
 * MakeDropdown embed a bar from MakeScrollbar, which they rename, attach and turn upright where
 * needed. The sprites come from the caller's Resources and are passed on as given.
 */
#include "managed/ui/controls/StandardControls.h"

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/imgui/GUIStyle.h"
#include "managed/engine/math/Color32.h"
#include "managed/engine/rendering/Sprite.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/controls/Button.h"
#include "managed/ui/controls/Dropdown.h"
#include "managed/ui/controls/InputField.h"
#include "managed/ui/controls/ScrollRect.h"
#include "managed/ui/controls/Scrollbar.h"
#include "managed/ui/controls/Selectable.h"
#include "managed/ui/controls/Slider.h"
#include "managed/ui/controls/Toggle.h"
#include "managed/ui/graphics/RawImage.h"
#include "managed/ui/graphics/UIImage.h"
#include "managed/ui/masking/Mask.h"
#include "managed/ui/text/UIText.h"

namespace TavroEngine::UI
{

namespace
{
using Resources = StandardControls::Resources;

pravik::FieldInfo kResourcesFields[] = {
    PRAVIK_FIELD(Resources, standard, pravik::kFieldPublic),
    PRAVIK_FIELD(Resources, backgroundSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(Resources, inputFieldSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(Resources, knobSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(Resources, checkmarkSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(Resources, dropdownSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(Resources, maskSprite, pravik::kFieldPublic),
};
pravik::FieldInfo kControlsFields[] = {
    PRAVIK_STATIC_FIELD(StandardControls, thickSize, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(StandardControls, thinSize, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(StandardControls, imageSize, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(StandardControls, selectableColour, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(StandardControls, panelColour, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(StandardControls, textColour, pravik::kFieldPrivate),
};
// AddFramedImage and EnsureStatics have no entry, as the builders call them directly. StaticCtor
// is listed as .cctor, the managed name for a type initialiser.
pravik::MethodInfo kControlsMethods[] = {
    PRAVIK_METHOD_AS(".cctor", &StandardControls::StaticCtor, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(StandardControls, MakePanel, kUiStaticMethod),
    PRAVIK_METHOD(StandardControls, MakeButton, kUiStaticMethod),
    PRAVIK_METHOD(StandardControls, MakeText, kUiStaticMethod),
    PRAVIK_METHOD(StandardControls, MakeImage, kUiStaticMethod),
    PRAVIK_METHOD(StandardControls, MakeRawImage, kUiStaticMethod),
    PRAVIK_METHOD(StandardControls, MakeSlider, kUiStaticMethod),
    PRAVIK_METHOD(StandardControls, MakeScrollbar, kUiStaticMethod),
    PRAVIK_METHOD(StandardControls, MakeToggle, kUiStaticMethod),
    PRAVIK_METHOD(StandardControls, MakeScrollView, kUiStaticMethod),
    PRAVIK_METHOD(StandardControls, MakeInputField, kUiStaticMethod),
    PRAVIK_METHOD(StandardControls, MakeDropdown, kUiStaticMethod),
    PRAVIK_METHOD(StandardControls, MakeRoot, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(StandardControls, MakeChild, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(StandardControls, AttachTo, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(StandardControls, SetLayerDeep, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(StandardControls, ApplyTextDefaults, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(StandardControls, ApplyTransitionDefaults, pravik::kMethodPrivate | pravik::kMethodStatic),
};

// Becomes true at the end of StaticCtor, so EnsureStatics costs a single test after the first
// call.
bool s_StaticsSet = false;

System::String* Text(const char* text)
{
    return System::String::New(text);
}

// Relies on the object having been created with a RectTransform, as MakeRoot and MakeChild do.
RectTransform* RectOf(GameObject* object)
{
    return pravik::Cast<RectTransform>(object->get_transform());
}

// Anchors first, then the rest, as the layouts below are written.
void Place(GameObject* object, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 sizeDelta)
{
    RectTransform* rect = RectOf(object);
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
    rect->set_anchoredPosition(position);
    rect->set_sizeDelta(sizeDelta);
}

// Stretches the object over its whole parent: the anchors sit at opposite corners and the size
// adds nothing to their span.
void Fill(GameObject* object)
{
    Place(object, Vector2(0, 0), Vector2(1, 1), Vector2(0, 0), Vector2(0, 0));
}
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(StandardControls::Resources,
                         {.image = kUiImage,
                          .nameSpace = "TavroEngine.UI",
                          .name = "StandardControls/Resources",
                          .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                          .fields = kResourcesFields});
PRAVIK_DEFINE_CLASS(StandardControls,
                    {.image = kUiImage,
                     .nameSpace = "TavroEngine.UI",
                     .name = "StandardControls",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .fields = kControlsFields,
                     .methods = kControlsMethods});

// Running it a second time writes the same constants again, so it does not matter whether the
// runtime or EnsureStatics gets here first.
void StandardControls::StaticCtor()
{
    thickSize = Vector2(160.0f, 30.0f);
    thinSize = Vector2(160.0f, 20.0f);
    imageSize = Vector2(100.0f, 100.0f);
    selectableColour = Color(1.0f, 1.0f, 1.0f, 1.0f);
    panelColour = Color(1.0f, 1.0f, 1.0f, 0.392f);
    // 50 / 255 is about 0.196, a dark grey.
    textColour = Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f);
    s_StaticsSet = true;
}

// Called at the top of each public builder and in the helpers that read the colours, because
// MakeRoot is handed the static sizes as arguments and they must be filled by then.
void StandardControls::EnsureStatics()
{
    if (!s_StaticsSet)
        StaticCtor();
}

GameObject* StandardControls::MakeRoot(System::String* name, Vector2 size)
{
    // The type list gives the object its RectTransform at creation, which RectOf depends on right
    // after.
    auto* types = pravik::Array<System::Type*>::New(1);
    types->Data()[0] = pravik::Typeof<RectTransform>();
    auto* root = pravik::New<GameObject>(name, types);
    RectOf(root)->set_sizeDelta(size);
    return root;
}

// Sets no size or anchors; the builder lays the child out later. Children are created in the order
// they should have under their parent.
GameObject* StandardControls::MakeChild(System::String* name, GameObject* parent)
{
    auto* types = pravik::Array<System::Type*>::New(1);
    types->Data()[0] = pravik::Typeof<RectTransform>();
    auto* child = pravik::New<GameObject>(name, types);
    AttachTo(child, parent);
    return child;
}

void StandardControls::AttachTo(GameObject* child, GameObject* parent)
{
    // With either object missing, the child simply stays without a parent and keeps its layer.
    if (child == nullptr || parent == nullptr)
        return;
    child->get_transform()->SetParent(parent->get_transform(), false);
    // Runs after the parenting and goes deep, because the child may bring a tree of its own, as
    // the scrollbars in MakeScrollView and MakeDropdown do.
    SetLayerDeep(child, parent->get_layer());
}

// Sets the object first and then recurses into its children, so a whole subtree ends up on one
// layer. An object without children ends the recursion.
void StandardControls::SetLayerDeep(GameObject* object, int32_t layer)
{
    object->set_layer(layer);
    Transform* transform = object->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        SetLayerDeep(transform->GetChild(i)->get_gameObject(), layer);
}

void StandardControls::ApplyTextDefaults(UIText* text)
{
    EnsureStatics();
    text->set_baseColor(textColour);
}

// The colours are edited as a local value and handed back through the setter, without which the
// edits would be lost with the local. Tints not named here, such as the normal one, keep the
// control's own setting.
void StandardControls::ApplyTransitionDefaults(Selectable* selectable)
{
    TransitionColors colours = selectable->get_stateColours();
    colours.set_highlightedColor(Color(0.882f, 0.882f, 0.882f, 1.0f));
    colours.set_pressedColor(Color(0.698f, 0.698f, 0.698f, 1.0f));
    colours.set_disabledColor(Color(0.521f, 0.521f, 0.521f, 1.0f));
    selectable->set_stateColours(colours);
}

// Adds an image whose sprite is drawn in nine slices, so the borders keep their shape when the
// rectangle stretches. The image is returned because some callers use it as the control's state
// graphic.
UIImage* StandardControls::AddFramedImage(GameObject* object, Sprite* sprite)
{
    EnsureStatics();
    auto* image = object->AddComponent<UIImage>();
    image->set_mainSprite(sprite);
    image->set_drawMode(ImageDrawMode::NineSlice);
    image->set_baseColor(selectableColour);
    return image;
}

GameObject* StandardControls::MakePanel(Resources resources)
{
    EnsureStatics();
    GameObject* root = MakeRoot(Text("Panel"), thickSize);
    // Replaces the 160 by 30 size given to MakeRoot, so the panel spans whatever parent it is put
    // under.
    Fill(root);
    auto* image = root->AddComponent<UIImage>();
    image->set_mainSprite(resources.backgroundSprite);
    image->set_drawMode(ImageDrawMode::NineSlice);
    // The alpha of 0.392, about 100 / 255, lets what lies behind the panel show through.
    image->set_baseColor(panelColour);
    return root;
}

GameObject* StandardControls::MakeButton(Resources resources)
{
    EnsureStatics();
    GameObject* root = MakeRoot(Text("Button"), thickSize);
    GameObject* label = MakeChild(Text("Text"), root);
    // The image goes on the root, so the frame covers the whole button and the label is drawn as
    // its child.
    AddFramedImage(root, resources.standard);
    ApplyTransitionDefaults(root->AddComponent<Button>());
    auto* text = label->AddComponent<UIText>();
    text->set_text(Text("Button"));
    text->set_alignment(TextAnchor::MiddleCenter);
    ApplyTextDefaults(text);
    // The label covers the whole button, which is what lets its centred alignment centre the
    // caption on the frame.
    Fill(label);
    return root;
}

// Takes Resources like the other builders but uses none of its sprites. The text colour is the one
// setting shared with the labels of other controls.
GameObject* StandardControls::MakeText(Resources)
{
    EnsureStatics();
    GameObject* root = MakeRoot(Text("Text"), thickSize);
    auto* text = root->AddComponent<UIText>();
    text->set_text(Text("New Text"));
    ApplyTextDefaults(text);
    return root;
}

// The image starts without a sprite, for the caller to assign, in a square of 100 by 100.
GameObject* StandardControls::MakeImage(Resources)
{
    EnsureStatics();
    GameObject* root = MakeRoot(Text("Image"), imageSize);
    root->AddComponent<UIImage>();
    return root;
}

GameObject* StandardControls::MakeRawImage(Resources)
{
    EnsureStatics();
    GameObject* root = MakeRoot(Text("RawImage"), imageSize);
    root->AddComponent<RawImage>();
    return root;
}

GameObject* StandardControls::MakeSlider(Resources resources)
{
    // The tree has to exist before the Slider is wired, because the slider takes the parents of
    // Fill and Handle as the spans it measures against. That is why each of them sits in an area
    // of its own.
    EnsureStatics();
    GameObject* root = MakeRoot(Text("Slider"), thinSize);
    GameObject* background = MakeChild(Text("Background"), root);
    GameObject* fillArea = MakeChild(Text("Fill Area"), root);
    GameObject* fill = MakeChild(Text("Fill"), fillArea);
    GameObject* handleArea = MakeChild(Text("Handle Slide Area"), root);
    GameObject* handle = MakeChild(Text("Handle"), handleArea);

    AddFramedImage(background, resources.backgroundSprite);
    // The anchors cover the middle half of the height, so the track is 10 high in a slider of 20.
    // Reading the position back leaves it as it was.
    Place(background, Vector2(0, 0.25f), Vector2(1, 0.75f), RectOf(background)->get_anchoredPosition(),
          Vector2(0, 0));
    // With centred pivots in a slider 160 wide, this area runs from 5 to 145. The fill below is 10
    // wider than its anchors, 5 on each side, so at 0.5 it ends at 5 + 70 + 5 = 80, exactly under
    // the centre of the handle.
    Place(fillArea, Vector2(0, 0.25f), Vector2(1, 0.75f), Vector2(-5, 0), Vector2(-20, 0));
    AddFramedImage(fill, resources.standard);
    RectOf(fill)->set_sizeDelta(Vector2(10, 0));
    RectTransform* handleAreaRect = RectOf(handleArea);
    // Takes 10 off each end, half the width of the 20 wide handle, so the knob stays inside the
    // slider at both ends of the range. In a slider of 160 its centre travels from 10 to 150.
    handleAreaRect->set_sizeDelta(Vector2(-20, 0));
    handleAreaRect->set_anchorMin(Vector2(0, 0));
    handleAreaRect->set_anchorMax(Vector2(1, 1));
    // Not made with AddFramedImage: the knob keeps the image's default draw mode instead of nine
    // slices.
    auto* handleImage = handle->AddComponent<UIImage>();
    handleImage->set_mainSprite(resources.knobSprite);
    handleImage->set_baseColor(selectableColour);
    RectOf(handle)->set_sizeDelta(Vector2(20, 0));

    auto* slider = root->AddComponent<Slider>();
    // Assigning the fill and the handle makes the slider look up their parents and write their
    // anchors at once, so anchors set on those two earlier would be overwritten. Their sizes are
    // left alone.
    slider->set_fillArea(RectOf(fill));
    slider->set_handleArea(RectOf(handle));
    // The knob, and not the track, shows the highlighted, pressed and disabled tints.
    slider->set_stateGraphic(handleImage);
    slider->set_slideDirection(SliderDirection::TowardsRight);
    ApplyTransitionDefaults(slider);
    return root;
}

GameObject* StandardControls::MakeScrollbar(Resources resources)
{
    EnsureStatics();
    GameObject* root = MakeRoot(Text("Scrollbar"), thinSize);
    GameObject* area = MakeChild(Text("Sliding Area"), root);
    GameObject* handle = MakeChild(Text("Handle"), area);
    AddFramedImage(root, resources.backgroundSprite);
    // Kept because it becomes the state graphic, so the tints show on the handle and not on the
    // bar behind it.
    UIImage* handleImage = AddFramedImage(handle, resources.standard);
    RectTransform* areaRect = RectOf(area);
    // The area gives up 20 in each direction and the handle adds 20 back. In a bar of 160 by 20
    // the area is 140 by 0, and a handle anchored across all of it measures 160 by 20 again.
    areaRect->set_sizeDelta(Vector2(-20, -20));
    areaRect->set_anchorMin(Vector2(0, 0));
    areaRect->set_anchorMax(Vector2(1, 1));
    RectOf(handle)->set_sizeDelta(Vector2(20, 20));

    auto* bar = root->AddComponent<Scrollbar>();
    // Needs the handle to be under its area already, as it is since MakeChild.
    bar->set_handleArea(RectOf(handle));
    bar->set_stateGraphic(handleImage);
    ApplyTransitionDefaults(bar);
    return root;
}

GameObject* StandardControls::MakeToggle(Resources resources)
{
    EnsureStatics();
    GameObject* root = MakeRoot(Text("Toggle"), thinSize);
    GameObject* background = MakeChild(Text("Background"), root);
    GameObject* checkmark = MakeChild(Text("Checkmark"), background);
    GameObject* label = MakeChild(Text("Label"), root);

    auto* toggle = root->AddComponent<Toggle>();
    // The toggle starts switched on. Its checkmark is assigned further down, once that image
    // exists.
    toggle->set_isOn(true);
    UIImage* backgroundImage = AddFramedImage(background, resources.standard);
    auto* checkmarkImage = checkmark->AddComponent<UIImage>();
    checkmarkImage->set_mainSprite(resources.checkmarkSprite);
    auto* text = label->AddComponent<UIText>();
    text->set_text(Text("Toggle"));
    ApplyTextDefaults(text);

    // Written straight to the field, while the state graphic goes through a setter. The box takes
    // the tints and the checkmark shows the on state.
    toggle->m_Checkmark = checkmarkImage;
    toggle->set_stateGraphic(backgroundImage);
    ApplyTransitionDefaults(toggle);

    // Pins a 20 by 20 box to the top left corner: its centre lies 10 in and 10 down, so it touches
    // both edges and does not stretch with the toggle.
    Place(background, Vector2(0, 1), Vector2(0, 1), Vector2(10, -10), Vector2(20, 20));
    Place(checkmark, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(20, 20));
    RectTransform* labelRect = RectOf(label);
    labelRect->set_anchorMin(Vector2(0, 0));
    labelRect->set_anchorMax(Vector2(1, 1));
    // Starts 23 from the left, which leaves a gap of 3 after the 20 wide box. In a toggle of 160
    // by 20 the label measures 132 by 17.
    labelRect->set_offsetMin(Vector2(23, 1));
    labelRect->set_offsetMax(Vector2(-5, -2));
    return root;
}

GameObject* StandardControls::MakeScrollView(Resources resources)
{
    EnsureStatics();
    GameObject* root = MakeRoot(Text("Scroll View"), Vector2(200, 200));
    GameObject* viewport = MakeChild(Text("Viewport"), root);
    GameObject* content = MakeChild(Text("Content"), viewport);

    // Both bars come from MakeScrollbar as separate roots, so they still have to be renamed and
    // attached. AttachTo also puts their handles on the view's layer.
    GameObject* horizontal = MakeScrollbar(resources);
    horizontal->set_name(Text("Scrollbar Horizontal"));
    AttachTo(horizontal, root);
    RectTransform* horizontalRect = RectOf(horizontal);
    horizontalRect->set_anchorMin(Vector2(0, 0));
    horizontalRect->set_anchorMax(Vector2(1, 0));
    horizontalRect->set_pivot(Vector2(0, 0));
    // The width comes from the anchors, so the size adds 0 there, while the bar's thickness of 20
    // is kept. The pivot at the lower left fixes the corner it grows from.
    horizontalRect->set_sizeDelta(Vector2(0, horizontalRect->get_sizeDelta().y));

    GameObject* vertical = MakeScrollbar(resources);
    vertical->set_name(Text("Scrollbar Vertical"));
    AttachTo(vertical, root);
    auto* verticalBar = vertical->GetComponent<Scrollbar>();
    // Turns the bar upright, flipping its layout with it. This comes before the anchors and size
    // below, which would otherwise be changed again by the flip.
    verticalBar->SetDirectionAndFlip(SliderDirection::TowardsTop, true);
    RectTransform* verticalRect = RectOf(vertical);
    verticalRect->set_anchorMin(Vector2(1, 0));
    verticalRect->set_anchorMax(Vector2(1, 1));
    verticalRect->set_pivot(Vector2(1, 1));
    // Read after the flip, when x is the thickness. Before it, x is still the bar's length of 160,
    // which would make the upright bar far too wide.
    verticalRect->set_sizeDelta(Vector2(verticalRect->get_sizeDelta().x, 0));

    RectTransform* viewportRect = RectOf(viewport);
    viewportRect->set_anchorMin(Vector2(0, 0));
    viewportRect->set_anchorMax(Vector2(1, 1));
    viewportRect->set_sizeDelta(Vector2(0, 0));
    // The viewport and the content both pivot at the top left, so the content starts out aligned
    // with the top of the view and grows downwards.
    viewportRect->set_pivot(Vector2(0, 1));
    RectTransform* contentRect = RectOf(content);
    contentRect->set_anchorMin(Vector2(0, 1));
    contentRect->set_anchorMax(Vector2(1, 1));
    // As both vertical anchors sit at the top edge, 300 is the actual height. It exceeds the
    // view's 200, so there is something to scroll from the start.
    contentRect->set_sizeDelta(Vector2(0, 300));
    contentRect->set_pivot(Vector2(0, 1));

    auto* scroll = root->AddComponent<ScrollRect>();
    scroll->set_contentArea(contentRect);
    scroll->set_viewArea(viewportRect);
    scroll->set_horizontalBar(horizontal->GetComponent<Scrollbar>());
    scroll->set_verticalBar(verticalBar);
    // With the bars hidden, the view takes over their room. The negative spacing lets the view
    // reach 3 units closer to a bar that is shown.
    scroll->set_horizontalBarVisibility(ScrollbarVisibility::HideAndExpandView);
    scroll->set_verticalBarVisibility(ScrollbarVisibility::HideAndExpandView);
    scroll->set_horizontalBarSpacing(-3.0f);
    scroll->set_verticalBarSpacing(-3.0f);
    auto* image = root->AddComponent<UIImage>();
    image->set_mainSprite(resources.backgroundSprite);
    image->set_drawMode(ImageDrawMode::NineSlice);
    image->set_baseColor(panelColour);

    // The viewport's image gives the mask its shape and is not drawn itself; the content is
    // clipped to it.
    viewport->AddComponent<Mask>()->set_renderMaskGraphic(false);
    auto* viewportImage = viewport->AddComponent<UIImage>();
    viewportImage->set_mainSprite(resources.maskSprite);
    viewportImage->set_drawMode(ImageDrawMode::NineSlice);
    return root;
}

GameObject* StandardControls::MakeInputField(Resources resources)
{
    EnsureStatics();
    GameObject* root = MakeRoot(Text("InputField"), thickSize);
    GameObject* placeholder = MakeChild(Text("Placeholder"), root);
    GameObject* label = MakeChild(Text("Text"), root);

    AddFramedImage(root, resources.inputFieldSprite);
    auto* field = root->AddComponent<InputField>();
    ApplyTransitionDefaults(field);

    auto* text = label->AddComponent<UIText>();
    text->set_text(System::String::Empty());
    // The visible text shows what the user types, so tags in it stay plain characters.
    text->set_richText(false);
    ApplyTextDefaults(text);
    auto* hint = placeholder->AddComponent<UIText>();
    hint->set_text(Text("Enter text..."));
    hint->set_fontStyle(FontStyle::Italic);
    // Read after ApplyTextDefaults has set the colour, so the hint is the text colour at half
    // strength: an alpha of 1 becomes 0.5.
    Color faded = text->get_baseColor();
    faded.a *= 0.5f;
    hint->set_baseColor(faded);

    // Hint and text get identical rectangles, so typed text appears exactly where the hint was. In
    // a field of 160 by 30 that leaves 140 by 17.
    for (GameObject* child : {placeholder, label})
    {
        RectTransform* rect = RectOf(child);
        rect->set_anchorMin(Vector2(0, 0));
        rect->set_anchorMax(Vector2(1, 1));
        rect->set_sizeDelta(Vector2(0, 0));
        rect->set_offsetMin(Vector2(10, 6));
        rect->set_offsetMax(Vector2(-10, -7));
    }
    // The field is wired last, when both texts have their colours and rectangles.
    field->set_textView(text);
    field->set_emptyHint(hint);
    return root;
}

GameObject* StandardControls::MakeDropdown(Resources resources)
{
    // The tree is the closed control plus a template for the open list: a scrolling viewport whose
    // content holds one sample item with background, checkmark and label.
    EnsureStatics();
    GameObject* root = MakeRoot(Text("Dropdown"), thickSize);
    GameObject* label = MakeChild(Text("Label"), root);
    GameObject* arrow = MakeChild(Text("Arrow"), root);
    GameObject* listTemplate = MakeChild(Text("Template"), root);
    GameObject* viewport = MakeChild(Text("Viewport"), listTemplate);
    GameObject* content = MakeChild(Text("Content"), viewport);
    GameObject* item = MakeChild(Text("Item"), content);
    GameObject* itemBackground = MakeChild(Text("Item Background"), item);
    GameObject* itemCheckmark = MakeChild(Text("Item Checkmark"), item);
    GameObject* itemLabel = MakeChild(Text("Item Label"), item);

    GameObject* scrollbar = MakeScrollbar(resources);
    scrollbar->set_name(Text("Scrollbar"));
    AttachTo(scrollbar, listTemplate);
    auto* bar = scrollbar->GetComponent<Scrollbar>();
    // Flipped before the anchors and size are set, and the thickness is read back afterwards, as
    // for the vertical bar in MakeScrollView.
    bar->SetDirectionAndFlip(SliderDirection::TowardsTop, true);
    RectTransform* barRect = RectOf(scrollbar);
    barRect->set_anchorMin(Vector2(1, 0));
    barRect->set_anchorMax(Vector2(1, 1));
    barRect->set_pivot(Vector2(1, 1));
    barRect->set_sizeDelta(Vector2(barRect->get_sizeDelta().x, 0));

    auto* itemText = itemLabel->AddComponent<UIText>();
    ApplyTextDefaults(itemText);
    itemText->set_alignment(TextAnchor::MiddleLeft);
    auto* itemBackgroundImage = itemBackground->AddComponent<UIImage>();
    // The colour is given in bytes: 245 / 255 is about 0.96, just off white, which sets the items
    // apart from the list behind them.
    itemBackgroundImage->set_baseColor(Color32::op_Implicit(Color32(245, 245, 245, 255)));
    auto* itemCheckmarkImage = itemCheckmark->AddComponent<UIImage>();
    itemCheckmarkImage->set_mainSprite(resources.checkmarkSprite);
    auto* itemToggle = item->AddComponent<Toggle>();
    // The item's background takes the tints and its checkmark marks the chosen option. Here the
    // checkmark is assigned before the toggle is switched on.
    itemToggle->set_stateGraphic(itemBackgroundImage);
    itemToggle->m_Checkmark = itemCheckmarkImage;
    itemToggle->set_isOn(true);

    auto* templateImage = listTemplate->AddComponent<UIImage>();
    templateImage->set_mainSprite(resources.standard);
    templateImage->set_drawMode(ImageDrawMode::NineSlice);
    auto* scroll = listTemplate->AddComponent<ScrollRect>();
    scroll->set_contentArea(RectOf(content));
    scroll->set_viewArea(RectOf(viewport));
    // The list scrolls vertically and gets no horizontal bar. Clamped movement keeps it from being
    // dragged beyond its ends.
    scroll->set_horizontalEnabled(false);
    scroll->set_contentMovement(ContentMovement::ClampedMovement);
    scroll->set_verticalBar(bar);
    scroll->set_verticalBarVisibility(ScrollbarVisibility::HideAndExpandView);
    scroll->set_verticalBarSpacing(-3.0f);

    viewport->AddComponent<Mask>()->set_renderMaskGraphic(false);
    auto* viewportImage = viewport->AddComponent<UIImage>();
    viewportImage->set_mainSprite(resources.maskSprite);
    viewportImage->set_drawMode(ImageDrawMode::NineSlice);

    auto* caption = label->AddComponent<UIText>();
    ApplyTextDefaults(caption);
    caption->set_alignment(TextAnchor::MiddleLeft);
    auto* arrowImage = arrow->AddComponent<UIImage>();
    arrowImage->set_mainSprite(resources.dropdownSprite);

    auto* rootImage = root->AddComponent<UIImage>();
    rootImage->set_mainSprite(resources.standard);
    rootImage->set_baseColor(selectableColour);
    rootImage->set_drawMode(ImageDrawMode::NineSlice);
    auto* dropdown = root->AddComponent<Dropdown>();
    dropdown->set_stateGraphic(rootImage);
    ApplyTransitionDefaults(dropdown);
    // The template, caption and item label must be known to the dropdown before the options are
    // added and the caption is refreshed.
    dropdown->set_listTemplate(RectOf(listTemplate));
    dropdown->set_captionLabel(caption);
    dropdown->set_itemLabel(itemText);
    // Sample text for the template's item, matching the first of the options added below.
    itemText->set_text(Text("Option A"));
    auto* labels = pravik::New<System::Collections::Generic::List<System::String*>>();
    labels->Add(Text("Option A"));
    labels->Add(Text("Option B"));
    labels->Add(Text("Option C"));
    dropdown->AddOptions(labels);
    dropdown->RefreshCaption();

    RectTransform* labelRect = RectOf(label);
    labelRect->set_anchorMin(Vector2(0, 0));
    labelRect->set_anchorMax(Vector2(1, 1));
    labelRect->set_offsetMin(Vector2(10, 6));
    // Ends 25 from the right edge, where the arrow begins: 20 wide and centred 15 in, the arrow
    // covers 25 to 5 from that edge.
    labelRect->set_offsetMax(Vector2(-25, -7));
    Place(arrow, Vector2(1, 0.5f), Vector2(1, 0.5f), Vector2(-15, 0), Vector2(20, 20));
    RectTransform* templateRect = RectOf(listTemplate);
    templateRect->set_anchorMin(Vector2(0, 0));
    templateRect->set_anchorMax(Vector2(1, 0));
    // Pivoting on its top edge and anchored to the dropdown's bottom edge, the list hangs below
    // the control, 2 units up so that the two overlap slightly. Its height is a fixed 150.
    templateRect->set_pivot(Vector2(0.5f, 1));
    templateRect->set_anchoredPosition(Vector2(0, 2));
    templateRect->set_sizeDelta(Vector2(0, 150));
    RectTransform* viewportRect = RectOf(viewport);
    viewportRect->set_anchorMin(Vector2(0, 0));
    viewportRect->set_anchorMax(Vector2(1, 1));
    // Leaves 18 units of width free for the scrollbar.
    viewportRect->set_sizeDelta(Vector2(-18, 0));
    viewportRect->set_pivot(Vector2(0, 1));
    RectTransform* contentRect = RectOf(content);
    contentRect->set_anchorMin(Vector2(0, 1));
    contentRect->set_anchorMax(Vector2(1, 1));
    contentRect->set_pivot(Vector2(0.5f, 1));
    contentRect->set_anchoredPosition(Vector2(0, 0));
    // Room for the one sample item: 28 high against the item's 20, which leaves 8 units around it,
    // 4 above and 4 below when centred.
    contentRect->set_sizeDelta(Vector2(0, 28));
    RectTransform* itemRect = RectOf(item);
    itemRect->set_anchorMin(Vector2(0, 0.5f));
    itemRect->set_anchorMax(Vector2(1, 0.5f));
    itemRect->set_sizeDelta(Vector2(0, 20));
    Fill(itemBackground);
    // The checkmark fills the first 20 units of the row, centred at 10, and the item label below
    // starts right after it at 20.
    Place(itemCheckmark, Vector2(0, 0.5f), Vector2(0, 0.5f), Vector2(10, 0), Vector2(20, 20));
    RectTransform* itemLabelRect = RectOf(itemLabel);
    itemLabelRect->set_anchorMin(Vector2(0, 0));
    itemLabelRect->set_anchorMax(Vector2(1, 1));
    itemLabelRect->set_offsetMin(Vector2(20, 1));
    itemLabelRect->set_offsetMax(Vector2(-10, -2));

    // Switched off last, so the closed dropdown shows just its caption and arrow. The scrollbar
    // and the sample item are children of the template and are hidden with it.
    listTemplate->SetActive(false);
    return root;
}

} // namespace TavroEngine::UI
