/*
 * Implements the immediate-mode controls: a control is called again for each event, looks at the
 * current one, and then reacts to input, draws, or does nothing. Labels, buttons, toggles and
 * windows are passed to the engine through bindings, while repeat buttons, grids, scrollbars,
 * scroll views and text fields are worked out here. What has to outlast a call lives in the hot
 * and keyboard control IDs, in state objects found by control ID, and in static fields that
 * ConstructGUI sets up. IDs depend on the order of requests, so BeginScrollView asks for its
 * scrollbars' IDs on layout and when a bar is not shown. BeginGroup and BeginScrollView push a
 * clip that EndGroup and EndScrollView must pop in the reverse order.
 */
#include "managed/engine/imgui/GUI.h"

#include <algorithm>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/GUILayout.h"
#include "managed/engine/imgui/GUILayoutUtility.h"
#include "managed/engine/imgui/GUIStateStore.h"
#include "managed/engine/imgui/SliderHandler.h"
#include "managed/engine/imgui/TextEditor.h"
#include "managed/engine/imgui/TouchScreenKeyboard.h"
#include "managed/engine/math/Mathf.h"
#include "platform/pravik/Cast.h"

namespace TavroEngine
{

namespace
{
using Ptr = pravik::IntPtr;

// The engine's signatures take structs by reference. The wrappers below take them by value, so
// what gets passed on is the address of a local copy and not of the caller's variable.
Binding<void(Rect&, Vector2&, Vector2&, bool)> s_ClipPush(
    "TavroEngine.GUIClip::INTERNAL_CALL_Push(TavroEngine.Rect&,TavroEngine.Vector2&,TavroEngine.Vector2&,"
    "System.Boolean)");
Binding<void()> s_ClipPop("TavroEngine.GUIClip::Pop()");
Binding<void(bool)> s_SetChanged("TavroEngine.GUI::set_changed(System.Boolean)");
Binding<bool()> s_GUIGetEnabled("TavroEngine.GUI::get_enabled()");
Binding<void(System::String*)> s_SetTooltip("TavroEngine.GUI::Internal_SetTooltip(System.String)");
Binding<bool()> s_UsePageScrollbars("TavroEngine.GUI::get_usePageScrollbars()");
Binding<void()> s_RepaintEditorWindow("TavroEngine.GUI::InternalRepaintEditorWindow()");
Binding<void(Rect&, GUIContent*, Ptr)> s_DoLabel(
    "TavroEngine.GUI::INTERNAL_CALL_DoLabel(TavroEngine.Rect&,TavroEngine.GUIContent,System.IntPtr)");
Binding<bool(Rect&, GUIContent*, Ptr)> s_DoButton(
    "TavroEngine.GUI::INTERNAL_CALL_DoButton(TavroEngine.Rect&,TavroEngine.GUIContent,System.IntPtr)");
Binding<bool(Rect&, int32_t, bool, GUIContent*, Ptr)>
    s_DoToggle("TavroEngine.GUI::INTERNAL_CALL_DoToggle(TavroEngine.Rect&,System.Int32,System.Boolean,"
               "TavroEngine.GUIContent,"
               "System.IntPtr)");
// The last Rect& is an output; DoWindow passes a zeroed rectangle there and returns it.
Binding<void(int32_t, Rect&, GUI::WindowFunction*, GUIContent*, GUIStyle*, GUISkin*, bool, Rect&)> s_DoWindow(
    "TavroEngine.GUI::INTERNAL_CALL_DoWindow(System.Int32,TavroEngine.Rect&,TavroEngine.GUI/WindowFunction,"
    "TavroEngine.GUIContent,TavroEngine.GUIStyle,TavroEngine.GUISkin,System.Boolean,TavroEngine.Rect&)");

// HandleTextFieldDesktop uses these two to ask whether the style's font can draw a typed
// character.
Binding<TavroEngine::Object*(GUIStyle*)> s_StyleFont("TavroEngine.GUIStyle::GetFontInternal()");
Binding<bool(TavroEngine::Object*, char16_t)>
    s_GUIFontHasCharacter("TavroEngine.Font::HasCharacter(System.Char)");

// The scrollbars' part styles are named after the bar's style with these.
constexpr const char* kThumbSuffix = "thumb";
constexpr const char* kLeftButtonSuffix = "leftbutton";
constexpr const char* kRightButtonSuffix = "rightbutton";
constexpr const char* kUpButtonSuffix = "upbutton";
constexpr const char* kDownButtonSuffix = "downbutton";

// A held scrollbar button steps at once, again after 250 ms, and from then on at most once in 30
// ms.
constexpr double kGUIFirstRepeatMilliseconds = 250.0;
constexpr double kGUIRepeatMilliseconds = 30.0;
// Units scrolled for one unit of wheel movement: a delta of 3 moves the view by 60.
constexpr float kWheelScrollFactor = 20.0f;

// The default behind s_LocalClock, restored by passing null to SetLocalClock.
System::DateTime SystemLocalNow()
{
    return System::DateTime::get_Now();
}

// The hash of a control kind's name. The hints are worked out once in ConstructGUI, so the
// controls don't build a string on each event.
int32_t Hint(const char* name)
{
    return System::String::New(name)->GetHashCode();
}

// The class's static constructor. The hints are 0 and the scroll view stack is null until it has
// run, so a method that reads them calls EnsureGUI first.
void ConstructGUI()
{
    GUI::s_ScrollStep = 10.0f;
    GUI::s_RepeatingScrollerId = 0;
    // -1 means that no field has claimed the touch keyboard; HandleTextFieldTouch tests for it.
    GUI::s_TouchTextFieldId = -1;
    GUI::s_BoxHint = Hint("Box");
    GUI::s_RepeatButtonHint = Hint("repeatButton");
    GUI::s_ToggleHint = Hint("Toggle");
    GUI::s_ButtonGridHint = Hint("ButtonGrid");
    GUI::s_SliderHint = Hint("Slider");
    GUI::s_GroupHint = Hint("BeginGroup");
    GUI::s_ScrollViewHint = Hint("scrollView");
    GUI::s_Skin = nullptr;
    GUI::s_ScrollViewStack = pravik::New<System::Collections::Generic::Stack<pravik::Object*>>();
    GUI::s_NextScrollStepTime = System::DateTime::get_Now();
    GUI::s_ScrollTroughSide = 0;
}

void EnsureGUI()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<GUI>());
}

// Makes a missing current event fail here, before a control reads a property through a null
// pointer.
Event* CurrentEvent()
{
    return pravik::NotNull(Event::get_current());
}

pravik::FieldInfo kGUIFields[] = {
    PRAVIK_STATIC_FIELD(GUI, s_ScrollStep, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUI, s_RepeatingScrollerId, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUI, s_TouchTextFieldId, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUI, s_BoxHint, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUI, s_RepeatButtonHint, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUI, s_ToggleHint, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUI, s_ButtonGridHint, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUI, s_SliderHint, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUI, s_GroupHint, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUI, s_ScrollViewHint, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUI, s_Skin, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUI, s_ScrollViewStack, pravik::kFieldAssembly),
    PRAVIK_STATIC_FIELD(GUI, s_NextScrollStepTime, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUI, s_ScrollTroughSide, pravik::kFieldPrivate),
};
// Label and Button appear twice under one name, and the cast selects the overload that each entry
// stands for.
pravik::MethodInfo kGUIMethods[] = {
    PRAVIK_METHOD(GUI, get_skin, kStaticAccessor),
    PRAVIK_METHOD(GUI, set_skin, kStaticAccessor),
    PRAVIK_METHOD(GUI, set_changed, kStaticAccessor),
    PRAVIK_METHOD(GUI, get_enabled, kStaticAccessor),
    PRAVIK_METHOD_AS("Label", static_cast<void (*)(Rect, System::String*, GUIStyle*)>(&GUI::Label),
                     kStaticMethod),
    PRAVIK_METHOD_AS("Label", static_cast<void (*)(Rect, GUIContent*, GUIStyle*)>(&GUI::Label),
                     kStaticMethod),
    PRAVIK_METHOD(GUI, Box, kStaticMethod),
    PRAVIK_METHOD_AS("Button", static_cast<bool (*)(Rect, System::String*, GUIStyle*)>(&GUI::Button),
                     kStaticMethod),
    PRAVIK_METHOD_AS("Button", static_cast<bool (*)(Rect, GUIContent*, GUIStyle*)>(&GUI::Button),
                     kStaticMethod),
    PRAVIK_METHOD(GUI, Toggle, kStaticMethod),
    PRAVIK_METHOD(GUI, SelectionGrid, kStaticMethod),
    PRAVIK_METHOD(GUI, Window, kStaticMethod),
    PRAVIK_METHOD(GUI, CallWindowDelegate, kPrivateStatic),
    PRAVIK_METHOD(GUI, BeginGroup, kStaticMethod),
    PRAVIK_METHOD(GUI, EndGroup, kStaticMethod),
    PRAVIK_METHOD(GUI, Slider, kStaticMethod),
    PRAVIK_METHOD(GUI, Scroller, kPrivateStatic),
    PRAVIK_METHOD(GUI, ScrollerStepButton, kPrivateStatic),
    PRAVIK_METHOD(GUI, HorizontalScrollbar, kStaticMethod),
    PRAVIK_METHOD(GUI, VerticalScrollbar, kStaticMethod),
    PRAVIK_METHOD(GUI, BeginScrollView, kStaticMethod),
    PRAVIK_METHOD(GUI, EndScrollView, kStaticMethod),
    PRAVIK_METHOD(GUI, MaskedText, kPrivateStatic),
    PRAVIK_METHOD(GUI, HandleTextFieldTouch, kPrivateStatic),
    PRAVIK_METHOD(GUI, HandleTextFieldDesktop, kPrivateStatic),
};
pravik::FieldInfo kScrollViewRecordFields[] = {
    PRAVIK_FIELD(ScrollViewRecord, m_Position, pravik::kFieldAssembly),
    PRAVIK_FIELD(ScrollViewRecord, m_VisibleRect, pravik::kFieldAssembly),
    PRAVIK_FIELD(ScrollViewRecord, m_ViewRect, pravik::kFieldAssembly),
    PRAVIK_FIELD(ScrollViewRecord, m_ScrollPosition, pravik::kFieldAssembly),
    PRAVIK_FIELD(ScrollViewRecord, m_ApplyScroll, pravik::kFieldAssembly),
};
pravik::MethodInfo kScrollViewRecordMethods[] = {
    PRAVIK_CTOR(ScrollViewRecord, pravik::kMethodPublic),
};
pravik::MethodInfo kWindowFunctionMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, GUI::WindowFunction),
};
pravik::MethodInfo kGUIClipMethods[] = {
    PRAVIK_METHOD(GUIClip, Push, kPrivateStatic),
    PRAVIK_METHOD(GUIClip, Pop, kPrivateStatic),
};
pravik::FieldInfo kSliderDragStateFields[] = {
    PRAVIK_FIELD(SliderDragState, dragStartPos, pravik::kFieldPublic),
    PRAVIK_FIELD(SliderDragState, dragStartValue, pravik::kFieldPublic),
    PRAVIK_FIELD(SliderDragState, isDragging, pravik::kFieldPublic),
};
pravik::MethodInfo kSliderDragStateMethods[] = {
    PRAVIK_CTOR(SliderDragState, pravik::kMethodPublic),
};
} // namespace

PRAVIK_DEFINE_CLASS(GUI, {.image = kEngineImage,
                          .nameSpace = "TavroEngine",
                          .name = "GUI",
                          .flags = pravik::kTypePublic | pravik::kTypeSealed,
                          .fields = kGUIFields,
                          .methods = kGUIMethods,
                          .staticConstructor = &ConstructGUI});
// A nested type: the namespace stays empty and declaringType places it inside GUI.
PRAVIK_DEFINE_CLASS(GUI::WindowFunction, {.image = kEngineImage,
                                          .nameSpace = "",
                                          .name = "WindowFunction",
                                          .declaringType = &pravik::ClassOf<GUI>,
                                          .flags = pravik::kTypeNestedPublic | pravik::kTypeSealed,
                                          .methods = kWindowFunctionMethods});
PRAVIK_DEFINE_CLASS(GUIClip, {.image = kEngineImage,
                              .nameSpace = "TavroEngine",
                              .name = "GUIClip",
                              .flags = pravik::kTypeNotPublic | pravik::kTypeSealed,
                              .methods = kGUIClipMethods});
PRAVIK_DEFINE_CLASS(ScrollViewRecord, {.image = kEngineImage,
                                       .nameSpace = "TavroEngine",
                                       .name = "ScrollViewRecord",
                                       .flags = pravik::kTypeNotPublic | pravik::kTypeSealed,
                                       .fields = kScrollViewRecordFields,
                                       .methods = kScrollViewRecordMethods});
PRAVIK_DEFINE_CLASS(SliderDragState, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "SliderDragState",
                                      .flags = pravik::kTypeNotPublic | pravik::kTypeSealed,
                                      .fields = kSliderDragStateFields,
                                      .methods = kSliderDragStateMethods});

// These are starting values for the storage alone; ConstructGUI assigns the fields again, down to
// s_ScrollTroughSide.
float GUI::s_ScrollStep = 10.0f;
int32_t GUI::s_RepeatingScrollerId = 0;
int32_t GUI::s_TouchTextFieldId = -1;
int32_t GUI::s_BoxHint = 0;
int32_t GUI::s_RepeatButtonHint = 0;
int32_t GUI::s_ToggleHint = 0;
int32_t GUI::s_ButtonGridHint = 0;
int32_t GUI::s_SliderHint = 0;
int32_t GUI::s_GroupHint = 0;
int32_t GUI::s_ScrollViewHint = 0;
GUISkin* GUI::s_Skin = nullptr;
System::Collections::Generic::Stack<pravik::Object*>* GUI::s_ScrollViewStack = nullptr;
System::DateTime GUI::s_NextScrollStepTime{};
int32_t GUI::s_ScrollTroughSide = 0;
// Not touched by ConstructGUI, so a clock set early survives the class's construction.
GUI::LocalClock GUI::s_LocalClock = &SystemLocalNow;

// --- GUIClip ---

void GUIClip::Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
{
    INTERNAL_CALL_Push(screenRect, scrollOffset, renderOffset, resetOffset);
}
void GUIClip::INTERNAL_CALL_Push(Rect& screenRect, Vector2& scrollOffset, Vector2& renderOffset,
                                 bool resetOffset)
{
    s_ClipPush(screenRect, scrollOffset, renderOffset, resetOffset);
}
void GUIClip::Pop()
{
    s_ClipPop();
}

// --- state ---

GUISkin* GUI::get_skin()
{
    GUIUtility::RequireGUICallback();
    EnsureGUI();
    return s_Skin;
}

void GUI::set_skin(GUISkin* value)
{
    GUIUtility::RequireGUICallback();
    // DoSetSkin does the work without the callback check, which belongs to this public entry.
    DoSetSkin(value);
}

void GUI::DoSetSkin(GUISkin* newSkin)
{
    EnsureGUI();
    // The object's own truth test is used in place of a null comparison, and a skin that fails it
    // is replaced by the default.
    if (!TavroEngine::Object::op_Implicit(newSkin))
        newSkin = GUIUtility::GetDefaultSkin();
    s_Skin = newSkin;
    // The default can be null as well. In that case s_Skin is left null, which is why the text
    // field code checks the skin before using it.
    if (newSkin != nullptr)
        newSkin->MakeCurrent();
}

void GUI::set_changed(bool value)
{
    s_SetChanged(value);
}
bool GUI::get_enabled()
{
    return s_GUIGetEnabled();
}
void GUI::set_tooltip(System::String* value)
{
    Internal_SetTooltip(value);
}
void GUI::Internal_SetTooltip(System::String* value)
{
    s_SetTooltip(value);
}
bool GUI::get_usePageScrollbars()
{
    return s_UsePageScrollbars();
}
void GUI::InternalRepaintEditorWindow()
{
    s_RepaintEditorWindow();
}
System::DateTime GUI::get_nextScrollStepTime()
{
    EnsureGUI();
    return s_NextScrollStepTime;
}
void GUI::set_nextScrollStepTime(System::DateTime value)
{
    // Has to come first: if the static constructor ran after this assignment, it would overwrite
    // the value.
    EnsureGUI();
    s_NextScrollStepTime = value;
}
int32_t GUI::get_scrollTroughSide()
{
    EnsureGUI();
    return s_ScrollTroughSide;
}
void GUI::set_scrollTroughSide(int32_t value)
{
    EnsureGUI();
    s_ScrollTroughSide = value;
}

// The clock used for button repeats, read through a pointer so that it can be replaced.
System::DateTime GUI::LocalNow()
{
    return s_LocalClock();
}
void GUI::SetLocalClock(LocalClock clock)
{
    // Null falls back to the system clock, so LocalNow can call the pointer without a check.
    s_LocalClock = clock != nullptr ? clock : &SystemLocalNow;
}

// --- controls ---

void GUI::Label(Rect position, System::String* text, GUIStyle* style)
{
    Label(position, GUIContent::TempText(text), style);
}
void GUI::Label(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireGUICallback();
    DoLabel(position, content, pravik::NotNull(style)->m_Ptr);
}
void GUI::DoLabel(Rect position, GUIContent* content, pravik::IntPtr style)
{
    INTERNAL_CALL_DoLabel(position, content, style);
}
void GUI::INTERNAL_CALL_DoLabel(Rect& position, GUIContent* content, pravik::IntPtr style)
{
    s_DoLabel(position, content, style);
}

void GUI::Box(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireGUICallback();
    EnsureGUI();
    // Requested on every event although drawing alone uses it, so that the requests stay the same
    // from one event to the next.
    int32_t id = GUIUtility::GetControlID(s_BoxHint, FocusType::Passive);
    if (CurrentEvent()->get_type() == EventType::Repaint)
        pravik::NotNull(style)->Draw(position, content, id);
}

bool GUI::Button(Rect position, System::String* text, GUIStyle* style)
{
    return Button(position, GUIContent::TempText(text), style);
}
bool GUI::Button(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireGUICallback();
    return DoButton(position, content, pravik::NotNull(style)->m_Ptr);
}
bool GUI::DoButton(Rect position, GUIContent* content, pravik::IntPtr style)
{
    return INTERNAL_CALL_DoButton(position, content, style);
}
bool GUI::INTERNAL_CALL_DoButton(Rect& position, GUIContent* content, pravik::IntPtr style)
{
    return s_DoButton(position, content, style);
}

// Reports true on each Repaint while the button is held with the pointer over it, and once more on
// a release inside. The press itself returns false, so the first true comes with the next repaint.
bool GUI::DoRepeatButton(Rect position, GUIContent* content, GUIStyle* style, FocusType focus)
{
    GUIUtility::RequireGUICallback();
    EnsureGUI();
    int32_t id = GUIUtility::GetControlID(s_RepeatButtonHint, focus, position);
    Event* event = CurrentEvent();
    switch (event->GetTypeForControl(id))
    {
    case EventType::MouseDown:
        if (position.Contains(event->get_mousePosition()))
        {
            // Becoming the hot control is what ties the later release and repaints to this button.
            GUIUtility::set_hotControl(id);
            event->Use();
        }
        return false;
    case EventType::MouseUp:
        if (GUIUtility::get_hotControl() != id)
            return false;
        // A release outside still frees the hot control and consumes the event; it just doesn't
        // count as a click.
        GUIUtility::set_hotControl(0);
        event->Use();
        return position.Contains(event->get_mousePosition());
    case EventType::Repaint:
        pravik::NotNull(style)->Draw(position, content, id);
        // The repaint doubles as the repeat tick. Sliding off the button pauses it and sliding
        // back resumes it, since the button stays hot.
        return GUIUtility::get_hotControl() == id && position.Contains(event->get_mousePosition());
    default:
        return false;
    }
}

bool GUI::Toggle(Rect position, bool value, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireGUICallback();
    EnsureGUI();
    // Taken here and handed on, because DoToggle expects its caller to supply the ID.
    int32_t id = GUIUtility::GetControlID(s_ToggleHint, FocusType::Automatic, position);
    return DoToggle(position, id, value, content, pravik::NotNull(style)->m_Ptr);
}
bool GUI::DoToggle(Rect position, int32_t id, bool value, GUIContent* content, pravik::IntPtr style)
{
    return INTERNAL_CALL_DoToggle(position, id, value, content, style);
}
bool GUI::INTERNAL_CALL_DoToggle(Rect& position, int32_t id, bool value, GUIContent* content,
                                 pravik::IntPtr style)
{
    return s_DoToggle(position, id, value, content, style);
}

int32_t GUI::SelectionGrid(Rect position, int32_t selected, pravik::Array<GUIContent*>* contents,
                           int32_t xCount, GUIStyle* style)
{
    if (style == nullptr)
        style = get_skin()->get_button();
    // One style is passed for all four roles, so the first and last cells look like the rest.
    return DoButtonGrid(position, selected, contents, xCount, style, style, style, style);
}

// Total width of the gaps in one row. Neighbouring margins are not added: a gap is the larger of
// the two that meet. Three or more columns have one first-to-middle gap, one middle-to-last gap
// and xCount - 3 between middle cells. With margins of 4 everywhere, five columns need 4 + 4 + 4 *
// 2 = 16.
int32_t GUI::GridHorizontalSpacing(int32_t xCount, GUIStyle*, GUIStyle* firstStyle, GUIStyle* midStyle,
                                   GUIStyle* lastStyle)
{
    if (xCount < 2)
        return 0;
    if (xCount == 2)
        return std::max(firstStyle->get_margin()->get_right(), lastStyle->get_margin()->get_left());
    int32_t midLeft = midStyle->get_margin()->get_left();
    int32_t midRight = midStyle->get_margin()->get_right();
    return std::max(firstStyle->get_margin()->get_right(), midLeft) +
           std::max(midRight, lastStyle->get_margin()->get_left()) +
           std::max(midLeft, midRight) * (xCount - 3);
}

// Lays the cells out row by row from the top left: five cells with xCount 3 put 0 to 2 in the
// first row and 3 and 4 in the second. The result is in whatever space position is in, so the
// caller must compare it with a point from the same space.
pravik::Array<Rect>* GUI::GridCellRects(Rect position, int32_t count, int32_t xCount, float elemWidth,
                                        float elemHeight, GUIStyle* style, GUIStyle* firstStyle,
                                        GUIStyle* midStyle, GUIStyle* lastStyle, bool addBorders)
{
    auto* cells = pravik::Array<Rect>::New(static_cast<uint32_t>(count));
    float x = position.x;
    float y = position.y;
    int32_t column = 0;
    GUIStyle* leftStyle = count < 2 ? style : firstStyle;
    for (int32_t i = 0; i < count; ++i)
    {
        Rect cell(x, y, elemWidth, elemHeight);
        if (addBorders)
            cell = leftStyle->get_margin()->Add(cell);
        // Both edges are rounded and the width is their difference, so neighbours meet without a
        // seam. A cell at 33.3 with width 33.3 ends at 66.6, so it runs from 33 to 67 and is 34
        // wide. The width comes first because it needs the unrounded x, and the running x stays
        // unrounded so that errors don't add up.
        cell.width = Mathf::Round(cell.x + cell.width) - Mathf::Round(cell.x);
        cell.x = Mathf::Round(cell.x);
        cells->Data()[i] = cell;
        GUIStyle* next = i == count - 2 ? lastStyle : midStyle;
        ++column;
        if (column >= xCount)
        {
            column = 0;
            // Rows are separated by the larger of the style's top and bottom margins, the same
            // rule that DoButtonGrid uses for vSpacing.
            y += static_cast<float>(
                     std::max(style->get_margin()->get_top(), style->get_margin()->get_bottom())) +
                 elemHeight;
            x = position.x;
        }
        else
        {
            x += static_cast<float>(
                     std::max(leftStyle->get_margin()->get_right(), next->get_margin()->get_left())) +
                 elemWidth;
        }
    }
    return cells;
}

// Index of the cell that contains the point, the lowest one if cells overlap. Without findNearest
// a point in a gap gives -1.
int32_t GUI::GridCellAt(pravik::Array<Rect>* cells, Vector2 point, bool findNearest)
{
    for (uint32_t i = 0; i < cells->Length(); ++i)
        if (cells->Data()[i].Contains(point))
            return static_cast<int32_t>(i);
    if (!findNearest)
        return -1;
    // Also a cutoff, because it is a squared distance: a point more than about 3162 units from the
    // cells still gives -1.
    float best = 10000000.0f;
    int32_t nearest = -1;
    for (uint32_t i = 0; i < cells->Length(); ++i)
    {
        const Rect& cell = cells->Data()[i];
        // Clamping the point into the cell gives the cell's closest spot. For a cell spanning 0 to
        // 20 across and a point at x = 25, level with it, nx is 20 and the squared distance is 25.
        float nx = std::clamp(point.x, cell.x, cell.x + cell.width);
        float ny = std::clamp(point.y, cell.y, cell.y + cell.height);
        float distance = (nx - point.x) * (nx - point.x) + (ny - point.y) * (ny - point.y);
        // The strict comparison keeps the earlier cell when two are equally near.
        if (distance < best)
        {
            best = distance;
            nearest = static_cast<int32_t>(i);
        }
    }
    return nearest;
}

// Returns the selection to use from now on. It differs from the one passed in only on the release
// of a press that began in this grid; on other events selected comes straight back.
int32_t GUI::DoButtonGrid(Rect position, int32_t selected, pravik::Array<GUIContent*>* contents,
                          int32_t xCount, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle,
                          GUIStyle* lastStyle)
{
    GUIUtility::RequireGUICallback();
    EnsureGUI();
    int32_t count = static_cast<int32_t>(pravik::NotNull(contents)->Length());
    // Returns before an ID is taken and before rows, a divisor further down, could be 0.
    if (count == 0)
        return selected;
    // xCount is a divisor below, so zero has to be turned away as well as negative values.
    if (xCount <= 0)
    {
        Debug::LogWarning(System::String::New("A selection grid needs at least one cell per row."));
        return selected;
    }
    pravik::NotNull(style);
    int32_t id = GUIUtility::GetControlID(s_ButtonGridHint, FocusType::Automatic, position);
    // Rounds up: 7 cells with 3 to a row need 2 + 1 = 3 rows.
    int32_t rows = count / xCount + (count % xCount != 0 ? 1 : 0);
    float hSpacing =
        static_cast<float>(GridHorizontalSpacing(xCount, style, firstStyle, midStyle, lastStyle));
    float vSpacing = static_cast<float>(
        std::max(style->get_margin()->get_top(), style->get_margin()->get_bottom()) * (rows - 1));
    // A fixed size in the style wins. Otherwise the cells share what the gaps leave: a width of
    // 316 with 16 of gaps and five columns gives 60 each.
    float elemWidth = style->get_fixedWidth() != 0.0f
                          ? style->get_fixedWidth()
                          : (position.width - hSpacing) / static_cast<float>(xCount);
    float elemHeight = style->get_fixedHeight() != 0.0f
                           ? style->get_fixedHeight()
                           : (position.height - vSpacing) / static_cast<float>(rows);
    Event* event = CurrentEvent();
    switch (event->GetTypeForControl(id))
    {
    case EventType::MouseDown:
        if (position.Contains(event->get_mousePosition()))
        {
            auto* cells = GridCellRects(position, count, xCount, elemWidth, elemHeight, style, firstStyle,
                                        midStyle, lastStyle, false);
            // The nearest cell is accepted, so a press in the gap between two cells still starts a
            // click.
            if (GridCellAt(cells, event->get_mousePosition(), true) != -1)
            {
                GUIUtility::set_hotControl(id);
                event->Use();
            }
        }
        return selected;
    case EventType::MouseUp:
    {
        // Only the grid that took the press answers the release, wherever the pointer is by then.
        if (GUIUtility::get_hotControl() != id)
            return selected;
        GUIUtility::set_hotControl(0);
        event->Use();
        auto* cells = GridCellRects(position, count, xCount, elemWidth, elemHeight, style, firstStyle,
                                    midStyle, lastStyle, false);
        // Raised for any completed click, even one on the cell that was selected already.
        set_changed(true);
        return GridCellAt(cells, event->get_mousePosition(), true);
    }
    case EventType::MouseDrag:
        // Consumes drags that belong to this grid's press so that controls after it don't act on
        // them.
        if (GUIUtility::get_hotControl() == id)
            event->Use();
        return selected;
    case EventType::Repaint:
    {
        // Inside the clip, coordinates start at the grid's corner. The cells are therefore built
        // from a rectangle at 0, 0, and the mouse is read after the push.
        GUIClip::Push(position, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), false);
        Rect local(0.0f, 0.0f, position.width, position.height);
        auto* cells = GridCellRects(local, count, xCount, elemWidth, elemHeight, style, firstStyle, midStyle,
                                    lastStyle, false);
        Vector2 mouse = event->get_mousePosition();
        bool hot = GUIUtility::get_hotControl() == id;
        // While the button is held, the nearest cell lights up even with the pointer outside,
        // which shows the cell a release would choose.
        int32_t hover = GridCellAt(cells, mouse, hot);
        if (local.Contains(mouse))
            GUIUtility::set_mouseUsed(true);
        bool enabled = get_enabled();
        // A lone cell is both first and last, so it is caught before those tests and gets the
        // plain style.
        auto styleFor = [&](int32_t i)
        {
            if (count == 1)
                return style;
            if (i == count - 1)
                return lastStyle;
            return i == 0 ? firstStyle : midStyle;
        };
        // Nothing lights up while another control is hot. A disabled grid doesn't react either,
        // unless it is hot already.
        auto isHover = [&](int32_t i)
        { return i == hover && (enabled || hot) && (hot || GUIUtility::get_hotControl() == 0); };
        // The selected cell is left out here and drawn afterwards, so its border lies over its
        // neighbours.
        for (int32_t i = 0; i < count; ++i)
        {
            if (i == selected)
                continue;
            styleFor(i)->Draw(cells->Data()[i], contents->Data()[i], isHover(i), hot && enabled, false,
                              false);
        }
        // A selection outside the range, such as -1, means that no cell is drawn as selected.
        if (selected >= 0 && selected < count)
            styleFor(selected)->Draw(cells->Data()[selected], contents->Data()[selected], isHover(selected),
                                     hot, true, false);
        if (hover >= 0)
            set_tooltip(contents->Data()[hover]->get_tooltip());
        GUIClip::Pop();
        return selected;
    }
    default:
        return selected;
    }
}

// --- windows and groups ---

Rect GUI::Window(int32_t id, Rect clientRect, WindowFunction* func, System::String* text)
{
    GUIUtility::RequireGUICallback();
    GUISkin* skin = get_skin();
    return DoWindow(id, clientRect, func, GUIContent::TempText(text), skin->get_window(), skin, true);
}

Rect GUI::DoWindow(int32_t id, Rect clientRect, WindowFunction* func, GUIContent* title, GUIStyle* style,
                   GUISkin* skin, bool forceRectOnLayout)
{
    Rect result{};
    INTERNAL_CALL_DoWindow(id, clientRect, func, title, style, skin, forceRectOnLayout, result);
    return result;
}

void GUI::INTERNAL_CALL_DoWindow(int32_t id, Rect& clientRect, WindowFunction* func, GUIContent* title,
                                 GUIStyle* style, GUISkin* skin, bool forceRectOnLayout, Rect& result)
{
    s_DoWindow(id, clientRect, func, title, style, skin, forceRectOnLayout, result);
}

// Runs one window's content: it selects the window's layout state, opens a layout group on Layout
// events, switches the skin, calls the function, and then undoes these steps.
void GUI::CallWindowDelegate(WindowFunction* func, int32_t id, GUISkin* skin, int32_t forceRect, float width,
                             float height, GUIStyle* style)
{
    GUILayoutUtility::SelectLayoutState(id, true);
    GUISkin* previous = get_skin();
    // Remembered before the function runs, because the function may consume the event and change
    // its type. BeginWindowLayout and PerformLayout have to be called as a pair.
    bool layout = CurrentEvent()->get_type() == EventType::Layout;
    if (layout)
    {
        pravik::Array<GUILayoutOption*>* options = nullptr;
        // A non-zero forceRect pins the window to the given width and height; otherwise the
        // options stay null and the layout is free to size it.
        if (forceRect != 0)
        {
            options = pravik::Array<GUILayoutOption*>::New(2);
            options->Data()[0] = GUILayout::Width(width);
            options->Data()[1] = GUILayout::Height(height);
        }
        GUILayoutUtility::BeginWindowLayout(id, style, options);
    }
    set_skin(skin);
    // No protected region: when the function raises, the engine ends the
    // pass through EndGUIFromException.
    pravik::NotNull(func)->Invoke(id);
    if (layout)
        GUILayoutUtility::PerformLayout();
    set_skin(previous);
}

void GUI::BeginGroup(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireGUICallback();
    EnsureGUI();
    int32_t id = GUIUtility::GetControlID(s_GroupHint, FocusType::Passive);
    // A group with neither content nor style is a bare clip: it draws nothing and lets the mouse
    // through to what lies behind.
    if (content != GUIContent::get_none() || style != GUIStyle::get_none())
    {
        Event* event = CurrentEvent();
        if (event->get_type() == EventType::Repaint)
            pravik::NotNull(style)->Draw(position, content, id);
        else if (position.Contains(event->get_mousePosition()))
            GUIUtility::set_mouseUsed(true);
    }
    // Pushed on every event, layout included, since EndGroup pops without looking at the event.
    GUIClip::Push(position, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), false);
}

void GUI::EndGroup()
{
    GUIUtility::RequireGUICallback();
    GUIClip::Pop();
}

// --- sliders, scrollbars, scroll views ---

float GUI::Slider(Rect position, float value, float size, float start, float end, GUIStyle* slider,
                  GUIStyle* thumb, bool horizontal, int32_t id)
{
    GUIUtility::RequireGUICallback();
    // The ID comes from the caller, so a direct call takes none of its own.
    return SliderHandler(position, value, size, start, end, slider, thumb, horizontal, id).Handle();
}

// A slider with a step button at each end. It takes three IDs, one for the slider and one for each
// button in that order; BeginScrollView reserves the same three when it skips a bar.
float GUI::Scroller(Rect position, float value, float size, float leftValue, float rightValue,
                    GUIStyle* slider, GUIStyle* thumb, GUIStyle* leftButton, GUIStyle* rightButton,
                    bool horizontal)
{
    GUIUtility::RequireGUICallback();
    EnsureGUI();
    int32_t id = GUIUtility::GetControlID(s_SliderHint, FocusType::Passive, position);
    pravik::NotNull(leftButton);
    pravik::NotNull(rightButton);
    Rect sliderRect;
    Rect minRect;
    Rect maxRect;
    if (horizontal)
    {
        float left = leftButton->get_fixedWidth();
        float right = rightButton->get_fixedWidth();
        // The buttons take their fixed widths off the ends: a bar 200 wide with buttons of 15
        // leaves a slider 170 wide that starts 15 in.
        sliderRect = Rect(position.x + left, position.y, position.width - left - right, position.height);
        minRect = Rect(position.x, position.y, left, position.height);
        maxRect = Rect(position.x + position.width - right, position.y, right, position.height);
    }
    else
    {
        float up = leftButton->get_fixedHeight();
        float down = rightButton->get_fixedHeight();
        sliderRect = Rect(position.x, position.y + up, position.width, position.height - up - down);
        minRect = Rect(position.x, position.y, position.width, up);
        maxRect = Rect(position.x, position.y + position.height - down, position.width, down);
    }
    value = Slider(sliderRect, value, size, leftValue, rightValue, slider, thumb, horizontal, id);
    // Read after the slider and before the buttons, so a release that is Used further down must
    // have been consumed by one of the buttons.
    bool wasMouseUp = CurrentEvent()->get_type() == EventType::MouseUp;
    // Makes the first button move toward leftValue in either direction. From 50 with a step of 10
    // it gives 40 on a range of 0 to 100, and 60 on a range of 100 to 0.
    float sign = leftValue < rightValue ? 1.0f : -1.0f;
    if (ScrollerStepButton(id, minRect, leftButton))
        value -= sign * s_ScrollStep;
    if (ScrollerStepButton(id, maxRect, rightButton))
        value += sign * s_ScrollStep;
    // The held button was let go, so the next press counts as a first step again and doesn't wait
    // for the repeat time.
    if (wasMouseUp && CurrentEvent()->get_type() == EventType::Used)
        s_RepeatingScrollerId = 0;
    // The value marks the near edge of the visible part, so the upper bound is reduced by size: 0
    // to 100 with size 20 allows 0 to 80, in either direction.
    float low = leftValue < rightValue ? leftValue : rightValue;
    float high = leftValue < rightValue ? rightValue - size : leftValue - size;
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
    return value;
}

// Decides whether a held button steps now. DoRepeatButton is true on each repaint of the hold, and
// the stored time thins that out to the repeat rate.
bool GUI::ScrollerStepButton(int32_t scrollerId, Rect rect, GUIStyle* style)
{
    EnsureGUI();
    if (!DoRepeatButton(rect, GUIContent::get_none(), style, FocusType::Passive))
        return false;
    // The two buttons of a bar share the scroller's ID, so this tells a new hold from a continued
    // one by the bar and not by the button.
    bool first = s_RepeatingScrollerId != scrollerId;
    s_RepeatingScrollerId = scrollerId;
    bool result = false;
    System::DateTime now = LocalNow();
    if (first)
    {
        result = true;
        s_NextScrollStepTime = now.AddMilliseconds(kGUIFirstRepeatMilliseconds);
    }
    else if (now >= s_NextScrollStepTime)
    {
        result = true;
        // Counted from now and not from the missed deadline, so a slow repaint isn't followed by a
        // burst of steps.
        s_NextScrollStepTime = now.AddMilliseconds(kGUIRepeatMilliseconds);
    }
    // Repeats arrive on repaints, so the hold has to ask for the next one or it would stop after
    // this.
    if (CurrentEvent()->get_type() == EventType::Repaint)
        InternalRepaintEditorWindow();
    return result;
}

namespace
{
// Finds a part's style in the current skin by joining names: a style called "bar" has its thumb
// under "barthumb". Renaming a scrollbar style means renaming its parts too.
GUIStyle* PartStyle(GUIStyle* style, const char* suffix)
{
    System::String* name =
        System::String::Concat(pravik::NotNull(style)->get_name(), System::String::New(suffix));
    return GUI::get_skin()->GetStyle(name);
}
} // namespace

float GUI::HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                               GUIStyle* style)
{
    return Scroller(position, value, size, leftValue, rightValue, style, PartStyle(style, kThumbSuffix),
                    PartStyle(style, kLeftButtonSuffix), PartStyle(style, kRightButtonSuffix), true);
}

float GUI::VerticalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                             GUIStyle* style)
{
    return Scroller(position, value, size, leftValue, rightValue, style, PartStyle(style, kThumbSuffix),
                    PartStyle(style, kUpButtonSuffix), PartStyle(style, kDownButtonSuffix), false);
}

// Returns the scroll position to pass in next time; the caller is the one who stores it. Bars are
// shown when asked for or when the content doesn't fit, and the clip pushed at the end covers what
// they leave.
Vector2 GUI::BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                             bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                             GUIStyle* verticalScrollbar, GUIStyle* background)
{
    GUIUtility::RequireGUICallback();
    EnsureGUI();
    int32_t id = GUIUtility::GetControlID(s_ScrollViewHint, FocusType::Passive);
    ScrollViewRecord* state = GUIStateStore::GetStateObject<ScrollViewRecord>(id);
    // EndScrollView can't return a wheel movement to the caller, so it leaves the position here.
    // It replaces the caller's value once and is then cleared.
    if (state->m_ApplyScroll)
    {
        scrollPosition = state->m_ScrollPosition;
        state->m_ApplyScroll = false;
    }
    state->m_Position = position;
    state->m_ScrollPosition = scrollPosition;
    state->m_ViewRect = viewRect;
    // Starts as the full area; the scrollbars take their share below. EndScrollView uses it for
    // the limits of wheel scrolling.
    state->m_VisibleRect = Rect(viewRect.x, viewRect.y, position.width, position.height);
    // Pushed on every event, before the branches, so that EndScrollView finds this view's record
    // on top.
    s_ScrollViewStack->Push(state);
    Rect clip = position;
    Event* event = CurrentEvent();
    switch (event->get_type())
    {
    case EventType::Layout:
        // The IDs the two scrollbars take in the other events.
        GUIUtility::GetControlID(s_SliderHint, FocusType::Passive);
        GUIUtility::GetControlID(s_RepeatButtonHint, FocusType::Passive);
        GUIUtility::GetControlID(s_RepeatButtonHint, FocusType::Passive);
        GUIUtility::GetControlID(s_SliderHint, FocusType::Passive);
        GUIUtility::GetControlID(s_RepeatButtonHint, FocusType::Passive);
        GUIUtility::GetControlID(s_RepeatButtonHint, FocusType::Passive);
        break;
    case EventType::Used:
        break;
    default:
    {
        GUIStyle* none = GUIStyle::get_none();
        pravik::NotNull(horizontalScrollbar);
        pravik::NotNull(verticalScrollbar);
        bool needH = alwaysShowHorizontal || viewRect.width > position.width;
        auto takeHorizontal = [&]
        {
            state->m_VisibleRect.height = position.height - horizontalScrollbar->get_fixedHeight() +
                                          static_cast<float>(horizontalScrollbar->get_margin()->get_top());
            clip.height -= horizontalScrollbar->get_fixedHeight() +
                           static_cast<float>(horizontalScrollbar->get_margin()->get_top());
        };
        if (needH)
            takeHorizontal();
        // Compared with the clip's height, which a horizontal bar has already reduced.
        bool needV = alwaysShowVertical || viewRect.height > clip.height;
        if (needV)
        {
            state->m_VisibleRect.width = position.width - verticalScrollbar->get_fixedWidth() +
                                         static_cast<float>(verticalScrollbar->get_margin()->get_left());
            clip.width -= verticalScrollbar->get_fixedWidth() +
                          static_cast<float>(verticalScrollbar->get_margin()->get_left());
            // The vertical bar can itself make the content too wide. In an area of 100 by 100 with
            // content of 95 by 150 and bars of 15 without margins, the width drops to 85, so a
            // horizontal bar is needed after all. One more look is enough because the vertical bar
            // is already in place.
            if (!needH && viewRect.width > clip.width)
            {
                needH = true;
                takeHorizontal();
            }
        }
        // Drawn before the bars so that it lies beneath them.
        if (event->get_type() == EventType::Repaint && background != none)
            pravik::NotNull(background)
                ->Draw(position, position.Contains(event->get_mousePosition()), false, needH && needV, false);
        if (needH && horizontalScrollbar != none)
        {
            // The size is capped at the content's width, so a view wider than its content doesn't
            // push Scroller's upper bound below 0.
            scrollPosition.x = HorizontalScrollbar(
                Rect(position.x, position.y + position.height - horizontalScrollbar->get_fixedHeight(),
                     clip.width, horizontalScrollbar->get_fixedHeight()),
                scrollPosition.x, std::min(clip.width, viewRect.width), 0.0f, viewRect.width,
                horizontalScrollbar);
        }
        else
        {
            // Stands in for the three requests that the missing bar would have made, which keeps
            // the later controls' IDs from shifting.
            GUIUtility::GetControlID(s_SliderHint, FocusType::Passive);
            GUIUtility::GetControlID(s_RepeatButtonHint, FocusType::Passive);
            GUIUtility::GetControlID(s_RepeatButtonHint, FocusType::Passive);
            // Content that fits goes back to 0. When the bar was switched off through the none
            // style, the position is kept and clamped, so the view can still be scrolled: content
            // of 300 in an area of 100 allows 0 to 200.
            scrollPosition.x =
                horizontalScrollbar != none
                    ? 0.0f
                    : Mathf::Clamp(scrollPosition.x, 0.0f, std::max(viewRect.width - position.width, 0.0f));
        }
        if (needV && verticalScrollbar != none)
        {
            // Placed after the clip and the bar's left margin, and as tall as the clip, which
            // leaves the corner free when both bars are shown.
            scrollPosition.y =
                VerticalScrollbar(Rect(position.x + clip.width +
                                           static_cast<float>(verticalScrollbar->get_margin()->get_left()),
                                       position.y, verticalScrollbar->get_fixedWidth(), clip.height),
                                  scrollPosition.y, std::min(clip.height, viewRect.height), 0.0f,
                                  viewRect.height, verticalScrollbar);
        }
        else
        {
            // The vertical bar's three IDs, requested for the same reason as the horizontal ones
            // above.
            GUIUtility::GetControlID(s_SliderHint, FocusType::Passive);
            GUIUtility::GetControlID(s_RepeatButtonHint, FocusType::Passive);
            GUIUtility::GetControlID(s_RepeatButtonHint, FocusType::Passive);
            scrollPosition.y =
                verticalScrollbar != none
                    ? 0.0f
                    : Mathf::Clamp(scrollPosition.y, 0.0f, std::max(viewRect.height - position.height, 0.0f));
        }
        break;
    }
    }
    // Scrolling down moves the content up, so the offset is negative, and the content's own origin
    // is taken off as well. A scroll of 25.4 with viewRect.y at 10 gives -35.4, rounded to -35 to
    // keep the drawing on whole units; the returned position keeps its fraction.
    GUIClip::Push(
        clip,
        Vector2(Mathf::Round(-scrollPosition.x - viewRect.x), Mathf::Round(-scrollPosition.y - viewRect.y)),
        Vector2(0.0f, 0.0f), false);
    return scrollPosition;
}

// Closes the view opened last and, on a wheel event over it, works out the position for the next
// BeginScrollView.
void GUI::EndScrollView(bool handleScrollWheel)
{
    GUIUtility::RequireGUICallback();
    EnsureGUI();
    ScrollViewRecord* state = pravik::Cast<ScrollViewRecord>(s_ScrollViewStack->Peek());
    // Popped before the mouse is read, since m_Position was given in the space outside the clip.
    GUIClip::Pop();
    s_ScrollViewStack->Pop();
    Event* event = CurrentEvent();
    // A nested view closes first and consumes the event, so its type is no longer ScrollWheel when
    // the outer view gets here.
    if (!handleScrollWheel || event->get_type() != EventType::ScrollWheel ||
        !state->m_Position.Contains(event->get_mousePosition()))
        return;
    Vector2 delta = event->get_delta();
    auto clampTo = [](float v, float high)
    {
        if (v < 0.0f)
            return 0.0f;
        return v > high ? high : v;
    };
    // Content 300 wide with 85 visible allows 0 to 215, so 200 plus a delta of 3 would be 260 and
    // stops at 215.
    state->m_ScrollPosition.x = clampTo(state->m_ScrollPosition.x + delta.x * kWheelScrollFactor,
                                        state->m_ViewRect.width - state->m_VisibleRect.width);
    state->m_ScrollPosition.y = clampTo(state->m_ScrollPosition.y + delta.y * kWheelScrollFactor,
                                        state->m_ViewRect.height - state->m_VisibleRect.height);
    // Makes the next BeginScrollView use the new position in place of the one its caller passes.
    state->m_ApplyScroll = true;
    event->Use();
}

// --- text fields ---

namespace
{
void Truncate(GUIContent* content, int32_t maxLength)
{
    // A negative limit means no limit; 0 empties the text.
    if (maxLength < 0)
        return;
    System::String* text = pravik::NotNull(content)->get_text();
    if (pravik::NotNull(text)->Length() > maxLength)
        content->set_text(text->Substring(0, maxLength));
}
} // namespace

void GUI::DoTextField(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                      GUIStyle* style)
{
    DoTextField(position, id, content, multiline, maxLength, style, nullptr, u'\0');
}

void GUI::DoTextField(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                      GUIStyle* style, System::String* secureText)
{
    DoTextField(position, id, content, multiline, maxLength, style, secureText, u'\0');
}

// Loads the control's editor from the content, lets the touch or desktop handler deal with the
// event, and leaves the resulting text in content for the caller to read back.
void GUI::DoTextField(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                      GUIStyle* style, System::String* secureText, char16_t maskChar)
{
    pravik::NotNull(content);
    Truncate(content, maxLength);
    GUIUtility::RequireGUICallback();
    EnsureGUI();
    TextEditor* editor = GUIStateStore::GetStateObject<TextEditor>(id);
    // The caller owns the text, so the editor is refilled on every event and changes made by the
    // program show up at once. The cursor and selection live in the editor, which is kept by
    // control ID.
    editor->set_text(content->get_text());
    editor->SaveBackup();
    editor->set_position(position);
    editor->style = pravik::NotNull(style);
    editor->multiline = multiline;
    editor->controlID = id;
    editor->CheckFocus();
    // The desktop handler isn't given secureText or maskChar, so there the content is drawn just
    // as it was passed in.
    if (TouchScreenKeyboard::get_isSupported())
        HandleTextFieldTouch(position, id, content, multiline, maxLength, style, secureText, maskChar,
                             editor);
    else
        HandleTextFieldDesktop(position, id, content, multiline, maxLength, style, editor);
    // Last, because the handler may have changed the text or moved the cursor.
    editor->RefreshScrollOffset();
}

// Gives the mask on the events that show or measure the text, and the real password on the others,
// so that typing edits the real one. The mask has the same length, so character positions agree:
// three letters with '*' become "***".
System::String* GUI::MaskedText(System::String* password, char16_t maskChar)
{
    EventType type = CurrentEvent()->get_type();
    if (type != EventType::Repaint && type != EventType::MouseDown)
        return password;
    return System::String::FromChar(maskChar, pravik::NotNull(password)->Length());
}

// Typing happens in the on-screen keyboard: a press inside the field opens it, and each repaint
// copies its text into the content.
void GUI::HandleTextFieldTouch(Rect position, int32_t id, GUIContent* content, bool multiline,
                               int32_t maxLength, GUIStyle* style, System::String* secureText,
                               char16_t maskChar, TextEditor* editor)
{
    EnsureGUI();
    Event* event = CurrentEvent();
    switch (event->GetTypeForControl(id))
    {
    case EventType::MouseDown:
    {
        if (!position.Contains(event->get_mousePosition()))
            return;
        GUIUtility::set_hotControl(id);
        if (s_TouchTextFieldId != -1 && s_TouchTextFieldId != id)
        {
            // The other field lets go of the keyboard, which stays open.
            auto* other = pravik::As<TextEditor>(GUIStateStore::QueryStateObject(s_TouchTextFieldId));
            // The state may be gone or belong to another kind of control, so the cast can give
            // null.
            if (other != nullptr)
                other->onScreenKeyboard = nullptr;
        }
        s_TouchTextFieldId = id;
        if (GUIUtility::get_keyboardControl() != id)
            GUIUtility::set_keyboardControl(id);
        // The keyboard gets the real text when there is one, never the mask, and the last argument
        // tells it to hide the input.
        editor->onScreenKeyboard = TouchScreenKeyboard::Open(
            secureText != nullptr ? secureText : content->get_text(), TouchScreenKeyboardType::Default, true,
            multiline, secureText != nullptr);
        event->Use();
        return;
    }
    case EventType::Repaint:
    {
        if (editor->onScreenKeyboard != nullptr)
        {
            // Copied on each repaint, so the field follows the keyboard while the user is still
            // typing.
            content->set_text(editor->onScreenKeyboard->get_text());
            Truncate(content, maxLength);
            if (editor->onScreenKeyboard->get_done())
            {
                // Dropped after the last text was taken, so later repaints show the content the
                // caller passes. The change is reported here, once, and not for each letter.
                editor->onScreenKeyboard = nullptr;
                set_changed(true);
            }
        }
        // The mask is swapped in for the drawing alone and then taken out again, or the caller
        // would read it back as the value.
        System::String* saved = content->get_text();
        if (secureText != nullptr)
            content->set_text(MaskedText(saved, maskChar));
        pravik::NotNull(style)->Draw(position, content, id, false);
        content->set_text(saved);
        return;
    }
    default:
        return;
    }
}

// Edits through the hardware keyboard and mouse. The branches that change the text set changed,
// and the end of the method then copies the editor's text to the content; the early returns leave
// the event unused for other controls.
void GUI::HandleTextFieldDesktop(Rect position, int32_t id, GUIContent* content, bool multiline,
                                 int32_t maxLength, GUIStyle* style, TextEditor* editor)
{
    Event* event = CurrentEvent();
    bool changed = false;
    switch (event->GetTypeForControl(id))
    {
    case EventType::MouseDown:
        if (position.Contains(event->get_mousePosition()))
        {
            GUIUtility::set_hotControl(id);
            // The press takes both roles: hot for the drag and release that follow, and keyboard
            // for the keys typed later.
            GUIUtility::set_keyboardControl(id);
            editor->m_HasFocus = true;
            editor->MoveCursorToPosition(event->get_mousePosition());
            GUISettings* settings = pravik::NotNull(get_skin())->get_settings();
            // After a double click, dragging extends the selection by whole words; after a triple
            // click, by paragraphs. The skin's settings can switch off either one.
            if (event->get_clickCount() == 2 && settings->get_wordSelectOnDoubleClick())
            {
                editor->SelectCurrentWord();
                editor->SetDragUnit(TextDragUnit::Words);
                editor->SetDragWholeUnits(true);
            }
            if (event->get_clickCount() == 3 && settings->get_lineSelectOnTripleClick())
            {
                editor->SelectCurrentParagraph();
                editor->SetDragWholeUnits(true);
                editor->SetDragUnit(TextDragUnit::Paragraphs);
            }
            event->Use();
        }
        break;
    case EventType::MouseUp:
        if (GUIUtility::get_hotControl() == id)
        {
            // Ends the word or paragraph mode that a multiple click may have started, so the next
            // drag selects by character.
            editor->SetDragWholeUnits(false);
            GUIUtility::set_hotControl(0);
            event->Use();
        }
        break;
    case EventType::MouseDrag:
        if (GUIUtility::get_hotControl() == id)
        {
            if (event->get_shift())
                editor->MoveCursorToPosition(event->get_mousePosition());
            else
                editor->SelectToPosition(event->get_mousePosition());
            event->Use();
        }
        break;
    case EventType::KeyDown:
    {
        if (GUIUtility::get_keyboardControl() != id)
            return;
        // Editing and movement keys are tried first; what the editor doesn't take is treated as
        // typed text.
        if (editor->HandleKeyEvent(event))
        {
            event->Use();
            content->set_text(editor->get_text());
            changed = true;
            break;
        }
        char16_t c = event->get_character();
        // Tab is left unused, whether it arrives as a key code or as a character, so it isn't
        // typed into the field.
        if (event->get_keyCode() == static_cast<KeyCode>(9) || c == u'\t')
            return;
        // A single-line field leaves the line break to others, unless Alt is held.
        if (c == u'\n' && !multiline && !event->get_alt())
            return;
        // The style's font comes first, then the skin's.
        TavroEngine::Object* font = s_StyleFont(pravik::NotNull(style));
        if (!TavroEngine::Object::op_Implicit(font))
            font = pravik::NotNull(get_skin())->get_font();
        // Without any font the engine draws with its built-in one: every
        // character but the composition's placeholder counts as drawable.
        bool drawable = TavroEngine::Object::op_Implicit(font) ? s_GUIFontHasCharacter(font, c) : c != u'\0';
        // A line break is accepted without asking the font, which may have no glyph for it.
        if (c == u'\n' || drawable)
        {
            editor->Insert(c);
            changed = true;
        }
        else if (c == u'\0')
        {
            // While an input method is composing, key events arrive without a character. The
            // selection is removed now because the composed text will take its place.
            if (!System::String::IsNullOrEmpty(Input::get_compositionString()))
            {
                editor->ReplaceSelection(System::String::Empty());
                changed = true;
            }
            event->Use();
        }
        break;
    }
    case EventType::Repaint:
        // The focused field is drawn by its editor, which adds the cursor; the others need just
        // the style.
        if (GUIUtility::get_keyboardControl() != id)
            pravik::NotNull(style)->Draw(position, content, id, false);
        else
            editor->DrawCursor(content->get_text());
        break;
    default:
        break;
    }
    // Tells the engine on each event that gets this far that keys are going into a text field.
    if (GUIUtility::get_keyboardControl() == id)
        GUIUtility::set_textFieldInput(true);
    if (changed)
    {
        set_changed(true);
        content->set_text(editor->get_text());
        // The limit is applied to the content and not to the editor, which is refilled from the
        // caller's text on the next event. With a limit of 5, typing "f" after "abcde" gives back
        // "abcde".
        Truncate(content, maxLength);
        event->Use();
    }
}

} // namespace TavroEngine
