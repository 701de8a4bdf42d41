#include "managed/engine/imgui/GUI.h"

#include <algorithm>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/GUILayoutUtility.h"
#include "managed/engine/math/Mathf.h"
#include "platform/pravik/Cast.h"

namespace TavroEngine
{

namespace
{
using Ptr = pravik::IntPtr;

Binding<void(Rect&, Vector2&, Vector2&, bool)> s_ClipPush(
    "TavroEngine.GUIClip::INTERNAL_CALL_Push(TavroEngine.Rect&,TavroEngine.Vector2&,TavroEngine.Vector2&,"
    "System.Boolean)");
Binding<void()> s_ClipPop("TavroEngine.GUIClip::Pop()");
Binding<void(bool)> s_SetChanged("TavroEngine.GUI::set_changed(System.Boolean)");
Binding<bool()> s_GetEnabled("TavroEngine.GUI::get_enabled()");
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
Binding<void(int32_t, Rect&, GUI::WindowFunction*, GUIContent*, GUIStyle*, GUISkin*, bool, Rect&)> s_DoWindow(
    "TavroEngine.GUI::INTERNAL_CALL_DoWindow(System.Int32,TavroEngine.Rect&,TavroEngine.GUI/WindowFunction,"
    "TavroEngine.GUIContent,TavroEngine.GUIStyle,TavroEngine.GUISkin,System.Boolean,TavroEngine.Rect&)");

int32_t Hint(const char* name)
{
    return System::String::New(name)->GetHashCode();
}

void ConstructGUI()
{
    GUI::s_ScrollStep = 10.0f;
    GUI::s_RepeatingScrollerId = 0;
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
PRAVIK_DEFINE_CLASS(SliderDragState, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "SliderDragState",
                                      .flags = pravik::kTypeNotPublic | pravik::kTypeSealed,
                                      .fields = kSliderDragStateFields,
                                      .methods = kSliderDragStateMethods});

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
    DoSetSkin(value);
}

void GUI::DoSetSkin(GUISkin* newSkin)
{
    EnsureGUI();
    if (!TavroEngine::Object::op_Implicit(newSkin))
        newSkin = GUIUtility::GetDefaultSkin();
    s_Skin = newSkin;
    if (newSkin != nullptr)
        newSkin->MakeCurrent();
}

void GUI::set_changed(bool value)
{
    s_SetChanged(value);
}
bool GUI::get_enabled()
{
    return s_GetEnabled();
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
            GUIUtility::set_hotControl(id);
            event->Use();
        }
        return false;
    case EventType::MouseUp:
        if (GUIUtility::get_hotControl() != id)
            return false;
        GUIUtility::set_hotControl(0);
        event->Use();
        return position.Contains(event->get_mousePosition());
    case EventType::Repaint:
        pravik::NotNull(style)->Draw(position, content, id);
        return GUIUtility::get_hotControl() == id && position.Contains(event->get_mousePosition());
    default:
        return false;
    }
}

bool GUI::Toggle(Rect position, bool value, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireGUICallback();
    EnsureGUI();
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
    return DoButtonGrid(position, selected, contents, xCount, style, style, style, style);
}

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
        cell.width = Mathf::Round(cell.x + cell.width) - Mathf::Round(cell.x);
        cell.x = Mathf::Round(cell.x);
        cells->Data()[i] = cell;
        GUIStyle* next = i == count - 2 ? lastStyle : midStyle;
        ++column;
        if (column >= xCount)
        {
            column = 0;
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

int32_t GUI::GridCellAt(pravik::Array<Rect>* cells, Vector2 point, bool findNearest)
{
    for (uint32_t i = 0; i < cells->Length(); ++i)
        if (cells->Data()[i].Contains(point))
            return static_cast<int32_t>(i);
    if (!findNearest)
        return -1;
    float best = 10000000.0f;
    int32_t nearest = -1;
    for (uint32_t i = 0; i < cells->Length(); ++i)
    {
        const Rect& cell = cells->Data()[i];
        float nx = std::clamp(point.x, cell.x, cell.x + cell.width);
        float ny = std::clamp(point.y, cell.y, cell.y + cell.height);
        float distance = (nx - point.x) * (nx - point.x) + (ny - point.y) * (ny - point.y);
        if (distance < best)
        {
            best = distance;
            nearest = static_cast<int32_t>(i);
        }
    }
    return nearest;
}

int32_t GUI::DoButtonGrid(Rect position, int32_t selected, pravik::Array<GUIContent*>* contents,
                          int32_t xCount, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle,
                          GUIStyle* lastStyle)
{
    GUIUtility::RequireGUICallback();
    EnsureGUI();
    int32_t count = static_cast<int32_t>(pravik::NotNull(contents)->Length());
    if (count == 0)
        return selected;
    if (xCount <= 0)
    {
        Debug::LogWarning(System::String::New("A selection grid needs at least one cell per row."));
        return selected;
    }
    pravik::NotNull(style);
    int32_t id = GUIUtility::GetControlID(s_ButtonGridHint, FocusType::Automatic, position);
    int32_t rows = count / xCount + (count % xCount != 0 ? 1 : 0);
    float hSpacing =
        static_cast<float>(GridHorizontalSpacing(xCount, style, firstStyle, midStyle, lastStyle));
    float vSpacing = static_cast<float>(
        std::max(style->get_margin()->get_top(), style->get_margin()->get_bottom()) * (rows - 1));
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
            if (GridCellAt(cells, event->get_mousePosition(), true) != -1)
            {
                GUIUtility::set_hotControl(id);
                event->Use();
            }
        }
        return selected;
    case EventType::MouseUp:
    {
        if (GUIUtility::get_hotControl() != id)
            return selected;
        GUIUtility::set_hotControl(0);
        event->Use();
        auto* cells = GridCellRects(position, count, xCount, elemWidth, elemHeight, style, firstStyle,
                                    midStyle, lastStyle, false);
        set_changed(true);
        return GridCellAt(cells, event->get_mousePosition(), true);
    }
    case EventType::MouseDrag:
        if (GUIUtility::get_hotControl() == id)
            event->Use();
        return selected;
    case EventType::Repaint:
    {
        GUIClip::Push(position, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), false);
        Rect local(0.0f, 0.0f, position.width, position.height);
        auto* cells = GridCellRects(local, count, xCount, elemWidth, elemHeight, style, firstStyle, midStyle,
                                    lastStyle, false);
        Vector2 mouse = event->get_mousePosition();
        bool hot = GUIUtility::get_hotControl() == id;
        int32_t hover = GridCellAt(cells, mouse, hot);
        if (local.Contains(mouse))
            GUIUtility::set_mouseUsed(true);
        bool enabled = get_enabled();
        auto styleFor = [&](int32_t i)
        {
            if (count == 1)
                return style;
            if (i == count - 1)
                return lastStyle;
            return i == 0 ? firstStyle : midStyle;
        };
        auto isHover = [&](int32_t i)
        { return i == hover && (enabled || hot) && (hot || GUIUtility::get_hotControl() == 0); };
        for (int32_t i = 0; i < count; ++i)
        {
            if (i == selected)
                continue;
            styleFor(i)->Draw(cells->Data()[i], contents->Data()[i], isHover(i), hot && enabled, false,
                              false);
        }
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

void GUI::CallWindowDelegate(WindowFunction* func, int32_t id, GUISkin* skin, int32_t, float, float,
                             GUIStyle*)
{
    GUISkin* previous = get_skin();
    set_skin(skin);
    // No protected region: when the function raises, the engine ends the
    // pass through EndGUIFromException.
    pravik::NotNull(func)->Invoke(id);
    set_skin(previous);
}

void GUI::BeginGroup(Rect position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireGUICallback();
    EnsureGUI();
    int32_t id = GUIUtility::GetControlID(s_GroupHint, FocusType::Passive);
    if (content != GUIContent::get_none() || style != GUIStyle::get_none())
    {
        Event* event = CurrentEvent();
        if (event->get_type() == EventType::Repaint)
            pravik::NotNull(style)->Draw(position, content, id);
        else if (position.Contains(event->get_mousePosition()))
            GUIUtility::set_mouseUsed(true);
    }
    GUIClip::Push(position, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), false);
}

void GUI::EndGroup()
{
    GUIUtility::RequireGUICallback();
    GUIClip::Pop();
}

} // namespace TavroEngine
