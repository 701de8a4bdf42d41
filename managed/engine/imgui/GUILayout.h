#pragma once
// TavroEngine.GUILayout: controls placed by the automatic layout. Each asks
// the layout for its rectangle (registering an element in the layout event,
// reading the computed one in the others) and draws through the matching
// rectangle-based control.
#include <cstdint>

#include "managed/engine/imgui/GUI.h"
#include "managed/engine/imgui/GUILayoutUtility.h"

namespace TavroEngine
{

class GUILayout final : public pravik::Object
{
    PRAVIK_OBJECT(GUILayout, pravik::Object)
public:
    using Options = pravik::Array<GUILayoutOption*>;

    static void Label(System::String* text, Options* options);
    static void Label(System::String* text, GUIStyle* style, Options* options);
    static void LayoutLabel(GUIContent* content, GUIStyle* style, Options* options);
    static void Box(System::String* text, Options* options);
    static void LayoutBox(GUIContent* content, GUIStyle* style, Options* options);
    static bool Button(System::String* text, Options* options);
    static bool LayoutButton(GUIContent* content, GUIStyle* style, Options* options);
    static bool Toggle(bool value, System::String* text, Options* options);
    static bool Toggle(bool value, GUIContent* content, GUIStyle* style, Options* options);
    static bool LayoutToggle(bool value, GUIContent* content, GUIStyle* style, Options* options);

    static System::String* TextArea(System::String* text, Options* options);
    // The rectangle is sized for the text with the input method's
    // uncommitted composition while the field has keyboard focus; the field
    // edits the text without it.
    static System::String* LayoutTextField(System::String* text, int32_t maxLength, bool multiline,
                                           GUIStyle* style, Options* options);

    static int32_t SelectionGrid(int32_t selected, pravik::Array<System::String*>* texts, int32_t xCount,
                                 Options* options);
    static int32_t SelectionGrid(int32_t selected, pravik::Array<GUIContent*>* contents, int32_t xCount,
                                 GUIStyle* style, Options* options);

    // Along the current block's axis: a fixed gap, or one that takes nearly
    // all spare room (a weight of 10000).
    static void Space(float pixels);
    static void ExpandingSpace();

    static void BeginHorizontal(Options* options);
    static void BeginHorizontal(GUIContent* content, GUIStyle* style, Options* options);
    static void EndHorizontal();
    static void BeginVertical(Options* options);
    static void BeginVertical(GUIContent* content, GUIStyle* style, Options* options);
    static void EndVertical();
    static void BeginArea(Rect screenRect);
    static void BeginArea(Rect screenRect, GUIContent* content, GUIStyle* style);
    static void EndArea();
    static Vector2 BeginScrollView(Vector2 scrollPosition, GUIStyle* style, Options* options);
    // The options apply in the layout event only.
    static Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar,
                                   GUIStyle* background, Options* options);
    static void EndScrollView();
    static void EndScrollView(bool handleScrollWheel);

    static GUILayoutOption* Width(float width);
    static GUILayoutOption* Height(float height);
    static GUILayoutOption* MaxWidth(float width);
    static GUILayoutOption* MinHeight(float height);
    static GUILayoutOption* ExpandWidth(bool expand);
    static GUILayoutOption* ExpandHeight(bool expand);
};

} // namespace TavroEngine
