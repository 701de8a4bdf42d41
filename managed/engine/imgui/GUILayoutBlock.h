#pragma once
// The automatic layout's records: the options callers pass to adjust an
// element's size limits, the element (limits, stretch weights, style and the
// rectangle the layout assigns) and the block that stacks its children
// vertically or side by side and shares its space among them.
#include <cstdint>

#include "managed/engine/imgui/GUIStyle.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{

enum class GUILayoutOptionKind : int32_t
{
    FixedWidth = 0,
    FixedHeight = 1,
    MinWidth = 2,
    MaxWidth = 3,
    MinHeight = 4,
    MaxHeight = 5,
    StretchWidth = 6,
    StretchHeight = 7,
    // 8 to 12 mean nothing here.
    Spacing = 13,
};
PRAVIK_ENUM(GUILayoutOptionKind);

class GUILayoutOption final : public pravik::Object
{
    PRAVIK_OBJECT(GUILayoutOption, pravik::Object)
public:
    void Ctor(GUILayoutOptionKind kind, pravik::Object* value);

    GUILayoutOptionKind kind;
    pravik::Object* value; // a boxed float for sizes, a boxed int for stretch and spacing
};

class GUILayoutElement : public pravik::Object
{
    PRAVIK_OBJECT(GUILayoutElement, pravik::Object)
public:
    // A null style stands for the empty style.
    void Ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style);
    // The style as given, then the options.
    void Ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
              pravik::Array<GUILayoutOption*>* options);

    GUIStyle* get_style() { return m_Style; }
    void set_style(GUIStyle* value);
    virtual RectOffset* get_margin();
    // What get_margin holds, read at once; an override of one overrides both
    // and clears m_MarginIsStyles.
    virtual RectOffsetEdges GetMarginEdges();
    virtual void CalcWidth() {}
    virtual void CalcHeight() {}
    virtual void SetHorizontal(float x, float width);
    virtual void SetVertical(float y, float height);
    virtual void ApplyStyleSettings(GUIStyle* style);
    // Later options overwrite earlier ones; then a maximum below the minimum
    // is raised to it (a null array changes nothing at all).
    virtual void ApplyOptions(pravik::Array<GUILayoutOption*>* options);
    System::String* ToString() override;

    float minWidth;
    float maxWidth;
    float minHeight;
    float maxHeight;
    Rect rect;
    int32_t stretchWidth;
    int32_t stretchHeight;
    GUIStyle* m_Style;
    // Set while the margin is the style's, so the blocks' sizing loops can
    // read the style's kept offsets without the virtual call.
    bool m_MarginIsStyles;
    // Set while CalcWidth and CalcHeight are the empty ones above, and while
    // SetHorizontal and SetVertical only store the rectangle: the blocks'
    // loops then skip the calls, which would make them keep every running
    // value in memory. An override clears the flag of what it overrides; an
    // element made without its constructor has both clear and is called.
    bool m_KeepsItsLimits;
    bool m_StoresItsPlacement;

    static Rect s_PlaceholderRect; // (0, 0, 1, 1)
    static int32_t s_DebugIndent;
};

// Content whose height depends on its width: sized once the horizontal pass
// has given it a width.
class GUIWrappedTextElement final : public GUILayoutElement
{
    PRAVIK_OBJECT(GUIWrappedTextElement, GUILayoutElement)
public:
    void Ctor(GUIStyle* style, GUIContent* content, pravik::Array<GUILayoutOption*>* options);
    void CalcWidth() override;
    void CalcHeight() override;

    GUIContent* m_Content; // a copy of its own
    float m_ForcedMinHeight;
    float m_ForcedMaxHeight;
};

// A selection grid's element: its limits follow from the button sizes, the
// number of cells per row and the margins between them.
class GUIGridElement final : public GUILayoutElement
{
    PRAVIK_OBJECT(GUIGridElement, GUILayoutElement)
public:
    void Ctor(pravik::Array<GUIContent*>* contents, int32_t xCount, GUIStyle* buttonStyle,
              pravik::Array<GUILayoutOption*>* options);
    int32_t Rows() const
    {
        return m_XCount == 0 ? 0 : m_Count / m_XCount + (m_Count % m_XCount != 0 ? 1 : 0);
    }
    // The placeholder in a used event; in the layout event a new element in
    // the current block and the zero rectangle; else the next element's.
    static Rect GetRect(pravik::Array<GUIContent*>* contents, int32_t xCount, GUIStyle* style,
                        pravik::Array<GUILayoutOption*>* options);

    int32_t m_Count;
    int32_t m_XCount;
    float m_MinButtonWidth;
    float m_MaxButtonWidth;
    float m_MinButtonHeight;
    float m_MaxButtonHeight;
};

class GUILayoutBlock : public GUILayoutElement
{
    PRAVIK_OBJECT(GUILayoutBlock, GUILayoutElement)
public:
    void Ctor();

    RectOffset* get_margin() override;
    RectOffsetEdges GetMarginEdges() override;
    void ApplyStyleSettings(GUIStyle* style) override;
    void ApplyOptions(pravik::Array<GUILayoutOption*>* options) override;
    void Add(GUILayoutElement* element);
    void ResetCursor() { cursor = 0; }
    // The next child; past the last one an ArgumentException (the pass made
    // more layout controls than its layout event).
    GUILayoutElement* GetNext();
    Rect GetLastRect();
    void CalcWidth() override;
    void CalcHeight() override;
    void SetHorizontal(float x, float width) override;
    void SetVertical(float y, float height) override;
    System::String* ToString() override;

    System::Collections::Generic::List<GUILayoutElement*>* elements;
    bool isVertical;
    bool resetCoordinates;
    float spacing;
    int32_t windowID;
    int32_t cursor;
    int32_t stretchableCountX;
    int32_t stretchableCountY;
    bool heightOptionGiven;
    bool widthOptionGiven;
    float childMinWidth;
    float childMaxWidth;
    float childMinHeight;
    float childMaxHeight;
    RectOffset* ownMargin;

    // The style of the elements GUILayout's spaces make; an element is a
    // spacer exactly when it has this style.
    static GUIStyle* get_spacerStyle();
    static GUIStyle* s_SpacerStyle;
};

// A layout scroll view: a vertical block whose rectangle is the visible frame
// while its children are laid out in a client area that may be larger. It
// offers its parent a small minimum so the view can shrink, decides whether
// the horizontal scrollbar is needed and keeps the client area's size.
class GUIScrollLayoutBlock final : public GUILayoutBlock
{
    PRAVIK_OBJECT(GUIScrollLayoutBlock, GUILayoutBlock)
public:
    void Ctor();
    void CalcWidth() override;
    void SetHorizontal(float x, float width) override;
    void CalcHeight() override;
    void SetVertical(float y, float height) override;

    float calcMinWidth;
    float calcMaxWidth;
    float calcMinHeight;
    float calcMaxHeight;
    float clientWidth;
    float clientHeight;
    bool allowHorizontalScroll;
    bool allowVerticalScroll;
    bool needsHorizontalScrollbar;
    bool needsVerticalScrollbar;
    GUIStyle* horizontalScrollbar;
    GUIStyle* verticalScrollbar;

    // What a scroll view asks its parent for at most, unless an option fixed a minimum.
    static constexpr float kMinimumSize = 32.0f;
};

} // namespace TavroEngine
