#pragma once
// TavroEngine.GUI: the immediate-mode controls. Each control is called once
// per GUI event pass with a rectangle, a content and a style, reacts to the
// current event and returns its value. Label, button and toggle run in the
// engine; the others are managed state machines over control IDs and the
// hot control. Also the clip stack's managed side and the slider drag state.
#include <cstdint>

#include "managed/engine/imgui/GUISkin.h"
#include "managed/engine/imgui/GUIUtility.h"
#include "platform/pravik/DateTime.h"
#include "platform/pravik/collections/Queue.h"

namespace TavroEngine
{

class GUIClip final : public pravik::Object
{
    PRAVIK_OBJECT(GUIClip, pravik::Object)
public:
    static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset);
    static void INTERNAL_CALL_Push(Rect& screenRect, Vector2& scrollOffset, Vector2& renderOffset,
                                   bool resetOffset);
    static void Pop();
};

class TextEditor;

// A scroll view's state between passes, kept per control ID.
class ScrollViewRecord final : public pravik::Object
{
    PRAVIK_OBJECT(ScrollViewRecord, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }

    Rect m_Position;
    Rect m_VisibleRect;
    Rect m_ViewRect;
    Vector2 m_ScrollPosition;
    bool m_ApplyScroll; // a wheel scroll stored a position the next BeginScrollView adopts
};

// A slider's drag, kept per control ID in the state-object store.
class SliderDragState final : public pravik::Object
{
    PRAVIK_OBJECT(SliderDragState, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }

    float dragStartPos; // the mouse's offset along the slider when the drag began
    float dragStartValue;
    bool isDragging;
};

class GUI final : public pravik::Object
{
    PRAVIK_OBJECT(GUI, pravik::Object)
public:
    class WindowFunction final : public pravik::DelegateOf<void(int32_t)>
    {
        PRAVIK_OBJECT(WindowFunction, pravik::DelegateOf<void(int32_t)>)
    };

    static GUISkin* get_skin();
    static void set_skin(GUISkin* value);
    // A null or destroyed skin stands for the engine's built-in one.
    static void DoSetSkin(GUISkin* newSkin);
    static void set_changed(bool value);
    static bool get_enabled();
    static void set_tooltip(System::String* value);
    static void Internal_SetTooltip(System::String* value);
    static bool get_usePageScrollbars();
    static void InternalRepaintEditorWindow();
    static System::DateTime get_nextScrollStepTime();
    static void set_nextScrollStepTime(System::DateTime value);
    static int32_t get_scrollTroughSide();
    static void set_scrollTroughSide(int32_t value);
    // The local wall clock the held buttons and troughs repeat by; a test
    // may replace it (null restores the class library's).
    using LocalClock = System::DateTime (*)();
    static System::DateTime LocalNow();
    static void SetLocalClock(LocalClock clock);

    static void Label(Rect position, System::String* text, GUIStyle* style);
    static void Label(Rect position, GUIContent* content, GUIStyle* style);
    static void DoLabel(Rect position, GUIContent* content, pravik::IntPtr style);
    static void INTERNAL_CALL_DoLabel(Rect& position, GUIContent* content, pravik::IntPtr style);
    static void Box(Rect position, GUIContent* content, GUIStyle* style);
    static bool Button(Rect position, System::String* text, GUIStyle* style);
    static bool Button(Rect position, GUIContent* content, GUIStyle* style);
    static bool DoButton(Rect position, GUIContent* content, pravik::IntPtr style);
    static bool INTERNAL_CALL_DoButton(Rect& position, GUIContent* content, pravik::IntPtr style);
    // True on every pass while held with the mouse over it, and on the
    // release over it.
    static bool DoRepeatButton(Rect position, GUIContent* content, GUIStyle* style, FocusType focus);
    static bool Toggle(Rect position, bool value, GUIContent* content, GUIStyle* style);
    static bool DoToggle(Rect position, int32_t id, bool value, GUIContent* content, pravik::IntPtr style);
    static bool INTERNAL_CALL_DoToggle(Rect& position, int32_t id, bool value, GUIContent* content,
                                       pravik::IntPtr style);
    static int32_t SelectionGrid(Rect position, int32_t selected, pravik::Array<GUIContent*>* contents,
                                 int32_t xCount, GUIStyle* style);
    static int32_t DoButtonGrid(Rect position, int32_t selected, pravik::Array<GUIContent*>* contents,
                                int32_t xCount, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle,
                                GUIStyle* lastStyle);
    static int32_t GridHorizontalSpacing(int32_t xCount, GUIStyle* style, GUIStyle* firstStyle,
                                         GUIStyle* midStyle, GUIStyle* lastStyle);
    static pravik::Array<Rect>* GridCellRects(Rect position, int32_t count, int32_t xCount, float elemWidth,
                                              float elemHeight, GUIStyle* style, GUIStyle* firstStyle,
                                              GUIStyle* midStyle, GUIStyle* lastStyle, bool addBorders);
    // The cell containing point; else, when asked, the nearest one under a
    // squared distance of 1e7; else -1.
    static int32_t GridCellAt(pravik::Array<Rect>* cells, Vector2 point, bool findNearest);

    static float Slider(Rect position, float value, float size, float start, float end, GUIStyle* slider,
                        GUIStyle* thumb, bool horizontal, int32_t id);
    static float Scroller(Rect position, float value, float size, float leftValue, float rightValue,
                          GUIStyle* slider, GUIStyle* thumb, GUIStyle* leftButton, GUIStyle* rightButton,
                          bool horizontal);
    // True at the press, 250 ms later and then every 30 ms while held.
    static bool ScrollerStepButton(int32_t scrollerId, Rect rect, GUIStyle* style);
    static float HorizontalScrollbar(Rect position, float value, float size, float leftValue,
                                     float rightValue, GUIStyle* style);
    static float VerticalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                                   GUIStyle* style);
    static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                   bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar,
                                   GUIStyle* background);
    static void EndScrollView(bool handleScrollWheel);

    // The text field core: the changed text comes back in content. A
    // negative maxLength means no limit.
    static void DoTextField(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                            GUIStyle* style);
    static void DoTextField(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                            GUIStyle* style, System::String* secureText);
    static void DoTextField(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                            GUIStyle* style, System::String* secureText, char16_t maskChar);
    // maskChar repeated for each character, on repaint and mouse-down only.
    static System::String* MaskedText(System::String* password, char16_t maskChar);
    static void HandleTextFieldTouch(Rect position, int32_t id, GUIContent* content, bool multiline,
                                     int32_t maxLength, GUIStyle* style, System::String* secureText,
                                     char16_t maskChar, TextEditor* editor);
    static void HandleTextFieldDesktop(Rect position, int32_t id, GUIContent* content, bool multiline,
                                       int32_t maxLength, GUIStyle* style, TextEditor* editor);

    static Rect Window(int32_t id, Rect clientRect, WindowFunction* func, System::String* text);
    static Rect DoWindow(int32_t id, Rect clientRect, WindowFunction* func, GUIContent* title,
                         GUIStyle* style, GUISkin* skin, bool forceRectOnLayout);
    static void INTERNAL_CALL_DoWindow(int32_t id, Rect& clientRect, WindowFunction* func, GUIContent* title,
                                       GUIStyle* style, GUISkin* skin, bool forceRectOnLayout, Rect& result);
    // Called by the engine, by name, to run one window's function.
    static void CallWindowDelegate(WindowFunction* func, int32_t id, GUISkin* skin, int32_t forceRect,
                                   float width, float height, GUIStyle* style);
    static void BeginGroup(Rect position, GUIContent* content, GUIStyle* style);
    static void EndGroup();

    static float s_ScrollStep;
    static int32_t s_RepeatingScrollerId;
    static int32_t s_TouchTextFieldId;
    static int32_t s_BoxHint;
    static int32_t s_RepeatButtonHint;
    static int32_t s_ToggleHint;
    static int32_t s_ButtonGridHint;
    static int32_t s_SliderHint;
    static int32_t s_GroupHint;
    static int32_t s_ScrollViewHint;
    static GUISkin* s_Skin;
    static System::Collections::Generic::Stack<pravik::Object*>* s_ScrollViewStack;
    static System::DateTime s_NextScrollStepTime;
    static int32_t s_ScrollTroughSide;
    static LocalClock s_LocalClock;
};

} // namespace TavroEngine
