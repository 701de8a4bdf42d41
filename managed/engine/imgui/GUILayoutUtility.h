#pragma once
// TavroEngine.GUILayoutUtility: the automatic layout's state and passes. In
// the layout event each layout control adds an element to the innermost
// open block; once the GUI code returns the blocks are sized; every later
// event of the pass hands the computed rectangles out again in order.
#include <cstdint>

#include "managed/engine/imgui/GUILayoutBlock.h"
#include "platform/pravik/Type.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/Queue.h"

namespace TavroEngine
{

class GUILayoutState final : public pravik::Object
{
    PRAVIK_OBJECT(GUILayoutState, pravik::Object)
public:
    void Ctor();

    GUILayoutBlock* topLevel;
    System::Collections::Generic::Stack<GUILayoutBlock*>* openBlocks;
    GUILayoutBlock* windows; // the free areas
};

class GUILayoutUtility final : public pravik::Object
{
    PRAVIK_OBJECT(GUILayoutUtility, pravik::Object)
public:
    static GUILayoutState* SelectLayoutState(int32_t id, bool isWindow);
    static void BeginLayout(int32_t instanceID);
    static void BeginWindowLayout(int32_t windowID, GUIStyle* style,
                                  pravik::Array<GUILayoutOption*>* options);
    static void EndWindowLayout() {}
    static void PerformLayout();
    static void PerformFullScreenLayout();
    static void LayoutFreeBlocks(GUILayoutBlock* holder);
    // At the block's own position, with the size its limits fixed before.
    static void LayoutSingleBlock(GUILayoutBlock* block);
    // ArgumentException unless type is a block type.
    static GUILayoutBlock* CreateBlockOfType(System::Type* type);
    static GUILayoutBlock* BeginLayoutGroup(GUIStyle* style, pravik::Array<GUILayoutOption*>* options,
                                            System::Type* blockType);
    static void EndLayoutGroup();
    static GUILayoutBlock* BeginLayoutArea(GUIStyle* style, System::Type* blockType);
    static Rect GetRect(GUIContent* content, GUIStyle* style, pravik::Array<GUILayoutOption*>* options);
    static Rect GetRectForContent(GUIContent* content, GUIStyle* style,
                                  pravik::Array<GUILayoutOption*>* options);
    static Rect GetRect(float width, float height, GUIStyle* style, pravik::Array<GUILayoutOption*>* options);
    static Rect GetRectForSize(float minWidth, float maxWidth, float minHeight, float maxHeight,
                               GUIStyle* style, pravik::Array<GUILayoutOption*>* options);
    static Rect GetLastRect();
    static GUIStyle* get_spacerStyle();
    static Rect Internal_GetWindowRect(int32_t windowID);
    static void Internal_MoveWindow(int32_t windowID, Rect rect);

    static System::Collections::Generic::Dictionary<int32_t, GUILayoutState*>* s_StoredLayouts;
    static System::Collections::Generic::Dictionary<int32_t, GUILayoutState*>* s_StoredWindows;
    static GUILayoutState* s_CurrentState;
    static Rect s_PlaceholderRect;
};

} // namespace TavroEngine
