/*
 * Pairs each automatic-layout control with its rectangle-based one: the layout supplies a
 * rectangle for the content and style, and the GUI control then draws in it. String overloads wrap
 * their text in GUIContent temporaries and take default styles from the current skin. Begin and
 * End calls open and close blocks on the layout's shared state, so they must nest and match. Block
 * sizes and options for areas and scroll views are set only in the layout event; other events use
 * the rectangles already held by the block.
 */
#include "managed/engine/imgui/GUILayout.h"

#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/imgui/Event.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Throw.h"

namespace TavroEngine
{

namespace
{
GUILayoutOption* NewOption(GUILayoutOptionKind kind, pravik::Object* value)
{
    return pravik::New<GUILayoutOption>(kind, value);
}

// The class must be constructed before s_CurrentState is read. The result is the innermost open
// block, whose direction decides how the spacing methods behave.
GUILayoutBlock* CurrentBlock()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<GUILayoutUtility>());
    return GUILayoutUtility::s_CurrentState->topLevel;
}

// Needs a current event; with none, the null check raises instead of reading through a null
// pointer.
EventType CurrentType()
{
    return pravik::NotNull(Event::get_current())->get_type();
}

pravik::MethodInfo kLayoutMethods[] = {
    PRAVIK_METHOD(GUILayout, TextArea, kStaticMethod),
    PRAVIK_METHOD(GUILayout, LayoutTextField, kPrivateStatic),
    PRAVIK_METHOD_AS("Label", static_cast<void (*)(System::String*, GUILayout::Options*)>(&GUILayout::Label),
                     kStaticMethod),
    PRAVIK_METHOD_AS("Button",
                     static_cast<bool (*)(System::String*, GUILayout::Options*)>(&GUILayout::Button),
                     kStaticMethod),
    PRAVIK_METHOD(GUILayout, Space, kStaticMethod),
    PRAVIK_METHOD(GUILayout, ExpandingSpace, kStaticMethod),
    PRAVIK_METHOD(GUILayout, EndHorizontal, kStaticMethod),
    PRAVIK_METHOD(GUILayout, EndVertical, kStaticMethod),
    PRAVIK_METHOD(GUILayout, EndArea, kStaticMethod),
    PRAVIK_METHOD(GUILayout, Width, kStaticMethod),
    PRAVIK_METHOD(GUILayout, Height, kStaticMethod),
    PRAVIK_METHOD(GUILayout, ExpandWidth, kStaticMethod),
    PRAVIK_METHOD(GUILayout, ExpandHeight, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(GUILayout, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "GUILayout",
                                .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                .methods = kLayoutMethods});

void GUILayout::Label(System::String* text, Options* options)
{
    LayoutLabel(GUIContent::TempText(text), GUI::get_skin()->get_label(), options);
}
void GUILayout::Label(System::String* text, GUIStyle* style, Options* options)
{
    LayoutLabel(GUIContent::TempText(text), style, options);
}
// The same content and style go to both measuring and drawing, so the rectangle fits what is
// drawn. The content may be the shared text temporary, so nothing between the two steps may refill
// it.
void GUILayout::LayoutLabel(GUIContent* content, GUIStyle* style, Options* options)
{
    GUI::Label(GUILayoutUtility::GetRect(content, style, options), content, style);
}
void GUILayout::Box(System::String* text, Options* options)
{
    LayoutBox(GUIContent::TempText(text), GUI::get_skin()->get_box(), options);
}
void GUILayout::LayoutBox(GUIContent* content, GUIStyle* style, Options* options)
{
    GUI::Box(GUILayoutUtility::GetRect(content, style, options), content, style);
}
bool GUILayout::Button(System::String* text, Options* options)
{
    return LayoutButton(GUIContent::TempText(text), GUI::get_skin()->get_button(), options);
}
bool GUILayout::LayoutButton(GUIContent* content, GUIStyle* style, Options* options)
{
    return GUI::Button(GUILayoutUtility::GetRect(content, style, options), content, style);
}
bool GUILayout::Toggle(bool value, System::String* text, Options* options)
{
    return LayoutToggle(value, GUIContent::TempText(text), GUI::get_skin()->get_toggle(), options);
}
bool GUILayout::Toggle(bool value, GUIContent* content, GUIStyle* style, Options* options)
{
    return LayoutToggle(value, content, style, options);
}
bool GUILayout::LayoutToggle(bool value, GUIContent* content, GUIStyle* style, Options* options)
{
    return GUI::Toggle(GUILayoutUtility::GetRect(content, style, options), value, content, style);
}

// A grid needs all its contents at the same time, so the texts become separate objects instead of
// going through the single text temporary.
int32_t GUILayout::SelectionGrid(int32_t selected, pravik::Array<System::String*>* texts, int32_t xCount,
                                 Options* options)
{
    return SelectionGrid(selected, GUIContent::TempTexts(texts), xCount, GUI::get_skin()->get_button(),
                         options);
}
int32_t GUILayout::SelectionGrid(int32_t selected, pravik::Array<GUIContent*>* contents, int32_t xCount,
                                 GUIStyle* style, Options* options)
{
    return GUI::SelectionGrid(GUIGridElement::GetRect(contents, xCount, style, options), selected, contents,
                              xCount, style);
}

void GUILayout::Space(float pixels)
{
    GUIUtility::RequireGUICallback();
    GUIStyle* spacer = GUILayoutUtility::get_spacerStyle();
    // The gap lies along the block's own axis and takes zero size across it. Space(10) in a
    // vertical block asks for 0 by 10 with a Height(10) option; in a horizontal one, 10 by 0 with
    // Width(10).
    if (CurrentBlock()->isVertical)
        GUILayoutUtility::GetRect(0.0f, pixels, spacer, Options::New({Height(pixels)}));
    else
        GUILayoutUtility::GetRect(pixels, 0.0f, spacer, Options::New({Width(pixels)}));
}

void GUILayout::ExpandingSpace()
{
    GUIUtility::RequireGUICallback();
    GUILayoutOption* option = CurrentBlock()->isVertical ? ExpandHeight(true) : ExpandWidth(true);
    // ExpandHeight(true) and ExpandWidth(true) box a weight of 1. It is replaced here, before the
    // option reaches the layout. The option was made just above, so no other element shares the
    // change.
    option->value = pravik::Box(int32_t{10000});
    GUILayoutUtility::GetRect(0.0f, 0.0f, GUILayoutUtility::get_spacerStyle(), Options::New({option}));
}

void GUILayout::BeginHorizontal(Options* options)
{
    BeginHorizontal(GUIContent::get_none(), GUIStyle::get_none(), options);
}
void GUILayout::BeginHorizontal(GUIContent* content, GUIStyle* style, Options* options)
{
    GUILayoutBlock* block =
        GUILayoutUtility::BeginLayoutGroup(style, options, pravik::Typeof<GUILayoutBlock>());
    block->isVertical = false;
    // Both comparisons are by reference, so a plain BeginHorizontal(options) draws no box. An
    // empty content that is a different object from none still does.
    if (style != GUIStyle::get_none() || content != GUIContent::get_none())
        GUI::Box(block->rect, content, style);
}
void GUILayout::EndHorizontal()
{
    GUILayoutUtility::EndLayoutGroup();
}
void GUILayout::BeginVertical(Options* options)
{
    BeginVertical(GUIContent::get_none(), GUIStyle::get_none(), options);
}
void GUILayout::BeginVertical(GUIContent* content, GUIStyle* style, Options* options)
{
    GUILayoutBlock* block =
        GUILayoutUtility::BeginLayoutGroup(style, options, pravik::Typeof<GUILayoutBlock>());
    block->isVertical = true;
    // The style alone decides whether a box is drawn.
    if (style != GUIStyle::get_none())
        GUI::Box(block->rect, content, style);
}
void GUILayout::EndVertical()
{
    GUILayoutUtility::EndLayoutGroup();
}

void GUILayout::BeginArea(Rect screenRect)
{
    BeginArea(screenRect, GUIContent::get_none(), GUIStyle::get_none());
}
// Opens a layout block and a GUI group together; EndArea has to close both.
void GUILayout::BeginArea(Rect screenRect, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireGUICallback();
    GUILayoutBlock* block = GUILayoutUtility::BeginLayoutArea(style, pravik::Typeof<GUILayoutBlock>());
    if (CurrentType() == EventType::Layout)
    {
        block->resetCoordinates = true;
        // Equal minimum and maximum pin the area to the requested size, whatever its contents
        // need.
        block->minWidth = block->maxWidth = screenRect.width;
        block->minHeight = block->maxHeight = screenRect.height;
        // The far edges are taken before the rectangle is replaced, so moving the origin keeps
        // them in place. A block at (0, 0) sized 100 by 50, with a screenRect at (10, 20), gives
        // right 100 and bottom 50, hence a rectangle at (10, 20) sized 90 by 30.
        float right = block->rect.x + block->rect.width;
        float bottom = block->rect.y + block->rect.height;
        block->rect = Rect(screenRect.x, screenRect.y, right - screenRect.x, bottom - screenRect.y);
    }
    GUI::BeginGroup(block->rect, content, style);
}
void GUILayout::EndArea()
{
    GUIUtility::RequireGUICallback();
    // For a used event this returns before touching either the block stack or the GUI group.
    if (CurrentType() == EventType::Used)
        return;
    GUILayoutState* state = GUILayoutUtility::s_CurrentState;
    // Peek follows Pop, so topLevel goes back to the enclosing block. That block must still be on
    // the stack beneath the area.
    state->openBlocks->Pop();
    state->topLevel = state->openBlocks->Peek();
    GUI::EndGroup();
}

GUILayoutOption* GUILayout::Width(float width)
{
    return NewOption(GUILayoutOptionKind::FixedWidth, pravik::Box(width));
}
GUILayoutOption* GUILayout::Height(float height)
{
    return NewOption(GUILayoutOptionKind::FixedHeight, pravik::Box(height));
}
GUILayoutOption* GUILayout::MaxWidth(float width)
{
    return NewOption(GUILayoutOptionKind::MaxWidth, pravik::Box(width));
}
GUILayoutOption* GUILayout::MinHeight(float height)
{
    return NewOption(GUILayoutOptionKind::MinHeight, pravik::Box(height));
}
// The flag is stored as a boxed integer, 1 or 0, not as a boolean. ExpandingSpace relies on this
// to put a larger weight in the same option.
GUILayoutOption* GUILayout::ExpandWidth(bool expand)
{
    return NewOption(GUILayoutOptionKind::StretchWidth, pravik::Box(int32_t{expand ? 1 : 0}));
}
GUILayoutOption* GUILayout::ExpandHeight(bool expand)
{
    return NewOption(GUILayoutOptionKind::StretchHeight, pravik::Box(int32_t{expand ? 1 : 0}));
}

// --- text fields and scroll views ---

namespace
{
// The scroll view's bars are styled after its background style's name.
constexpr const char* kVerticalBarSuffix = "VerticalScrollbar";
constexpr const char* kHorizontalBarSuffix = "HorizontalScrollbar";
} // namespace

System::String* GUILayout::TextArea(System::String* text, Options* options)
{
    // The -1 means no length limit.
    return LayoutTextField(text, -1, true, GUI::get_skin()->get_textArea(), options);
}

System::String* GUILayout::LayoutTextField(System::String* text, int32_t maxLength, bool multiline,
                                           GUIStyle* style, Options* options)
{
    // The ID is requested before the focus test, since focus is decided by comparing it with the
    // keyboard control.
    int32_t id = GUIUtility::GetControlID(FocusType::Keyboard);
    bool focused = GUIUtility::get_keyboardControl() == id;
    // With focus, the text "ab" and a pending composition "c", the rectangle is measured for
    // "abc", so the field has room for what is being typed.
    System::String* shown = focused ? System::String::Concat(text, Input::get_compositionString()) : text;
    GUIContent* content = GUIContent::TempText(shown);
    Rect r = GUILayoutUtility::GetRect(content, style, options);
    // TempText returns the same object it filled above, now holding the plain text again. Without
    // this the composition would be passed to the field as if it were already part of the text.
    if (focused)
        content = GUIContent::TempText(text);
    GUI::DoTextField(r, id, content, multiline, maxLength, style);
    // The field writes its edit back into the content, so the text must be read before anything
    // refills the shared temporary.
    return content->get_text();
}

// Looks up bar styles by name: a style called "list" tries "listVerticalScrollbar" and
// "listHorizontalScrollbar". Each bar falls back to the skin's own style separately, so a skin may
// define just one of them. A null style raises.
Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, GUIStyle* style, Options* options)
{
    System::String* name = pravik::NotNull(style)->get_name();
    GUISkin* skin = GUI::get_skin();
    GUIStyle* vertical =
        skin->FindStyle(System::String::Concat(name, System::String::New(kVerticalBarSuffix)));
    if (vertical == nullptr)
        vertical = skin->get_verticalScrollbar();
    GUIStyle* horizontal =
        skin->FindStyle(System::String::Concat(name, System::String::New(kHorizontalBarSuffix)));
    if (horizontal == nullptr)
        horizontal = skin->get_horizontalScrollbar();
    return BeginScrollView(scrollPosition, false, false, horizontal, vertical, style, options);
}

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar,
                                   GUIStyle* background, Options* options)
{
    GUIUtility::RequireGUICallback();
    // No options are passed here; they are applied further down, after the block's defaults.
    GUILayoutBlock* group =
        GUILayoutUtility::BeginLayoutGroup(background, nullptr, pravik::Typeof<GUIScrollLayoutBlock>());
    // The class must match exactly, so even a derived block raises. The check has to precede the
    // static_cast, which verifies nothing itself.
    if (group->GetClass() != pravik::ClassOf<GUIScrollLayoutBlock>())
        pravik::ThrowInvalidCast(group->GetClass(), pravik::ClassOf<GUIScrollLayoutBlock>());
    auto* block = static_cast<GUIScrollLayoutBlock*>(group);
    if (CurrentType() == EventType::Layout)
    {
        block->resetCoordinates = true;
        block->isVertical = true;
        block->stretchWidth = 1;
        block->stretchHeight = 1;
        block->horizontalScrollbar = horizontalScrollbar;
        block->verticalScrollbar = verticalScrollbar;
        block->needsHorizontalScrollbar = alwaysShowHorizontal;
        block->needsVerticalScrollbar = alwaysShowVertical;
        // Applied last so that the caller's options act on top of the stretch values of 1 set
        // above.
        block->ApplyOptions(options);
    }
    // The block's rectangle is the visible window, and the client size, starting at (0, 0), is the
    // scrollable content behind it.
    return GUI::BeginScrollView(
        block->rect, scrollPosition, Rect(0.0f, 0.0f, block->clientWidth, block->clientHeight),
        alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, background);
}

void GUILayout::EndScrollView()
{
    EndScrollView(true);
}

void GUILayout::EndScrollView(bool handleScrollWheel)
{
    // Closes the layout block and then the GUI scroll view, matching the two that BeginScrollView
    // opened.
    GUILayoutUtility::EndLayoutGroup();
    GUI::EndScrollView(handleScrollWheel);
}

} // namespace TavroEngine
