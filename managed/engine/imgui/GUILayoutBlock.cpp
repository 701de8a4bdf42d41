/*
 * Sizes and places immediate-mode GUI elements held in a tree of blocks. A block first derives its
 * limits from its children, then shares out the length its parent gives it. SizeAlong and
 * PlaceAlong do this for both axes, told apart by kWidth and kHeight. The width has to be sized
 * and placed before the height is sized, since wrapped text measures itself against its placed
 * width and a scroll block adds room for a horizontal scrollbar. Flags on the elements let the
 * loops skip virtual calls, so they must agree with what a class overrides. GetNext then hands
 * elements out in the order they were added.
 */
#include "managed/engine/imgui/GUILayoutBlock.h"

#include <cmath>

#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/imgui/Event.h"
#include "managed/engine/math/Mathf.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Throw.h"

namespace TavroEngine
{

namespace
{
using ElementList = System::Collections::Generic::List<GUILayoutElement*>;

// The field and method tables here are plain data for the PRAVIK_DEFINE_CLASS entries further
// down, which name them in .fields and .methods. A member added to a class shows up in its type
// data once it has a row here.
pravik::FieldInfo kOptionFields[] = {
    PRAVIK_FIELD(GUILayoutOption, kind, pravik::kFieldAssembly),
    PRAVIK_FIELD(GUILayoutOption, value, pravik::kFieldAssembly),
};
// The flags m_MarginIsStyles, m_KeepsItsLimits and m_StoresItsPlacement have no row, so the type
// data does not show them.
pravik::FieldInfo kElementFields[] = {
    PRAVIK_FIELD(GUILayoutElement, minWidth, pravik::kFieldPublic),
    PRAVIK_FIELD(GUILayoutElement, maxWidth, pravik::kFieldPublic),
    PRAVIK_FIELD(GUILayoutElement, minHeight, pravik::kFieldPublic),
    PRAVIK_FIELD(GUILayoutElement, maxHeight, pravik::kFieldPublic),
    PRAVIK_FIELD(GUILayoutElement, rect, pravik::kFieldPublic),
    PRAVIK_FIELD(GUILayoutElement, stretchWidth, pravik::kFieldPublic),
    PRAVIK_FIELD(GUILayoutElement, stretchHeight, pravik::kFieldPublic),
    PRAVIK_FIELD(GUILayoutElement, m_Style, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUILayoutElement, s_PlaceholderRect, pravik::kFieldAssembly),
    PRAVIK_STATIC_FIELD(GUILayoutElement, s_DebugIndent, pravik::kFieldFamily),
};
pravik::MethodInfo kElementMethods[] = {
    PRAVIK_METHOD(GUILayoutElement, get_style, kAccessorMethod),
    PRAVIK_METHOD(GUILayoutElement, set_style, kAccessorMethod),
    PRAVIK_METHOD(GUILayoutElement, get_margin, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(GUILayoutElement, CalcWidth, kVirtualMethod),
    PRAVIK_METHOD(GUILayoutElement, CalcHeight, kVirtualMethod),
    PRAVIK_METHOD(GUILayoutElement, SetHorizontal, kVirtualMethod),
    PRAVIK_METHOD(GUILayoutElement, SetVertical, kVirtualMethod),
    PRAVIK_METHOD(GUILayoutElement, ApplyStyleSettings, kVirtualMethod),
    PRAVIK_METHOD(GUILayoutElement, ApplyOptions, kVirtualMethod),
    PRAVIK_METHOD(GUILayoutElement, ToString, kVirtualMethod),
};
pravik::FieldInfo kWrappedFields[] = {
    PRAVIK_FIELD(GUIWrappedTextElement, m_Content, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIWrappedTextElement, m_ForcedMinHeight, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIWrappedTextElement, m_ForcedMaxHeight, pravik::kFieldPrivate),
};
pravik::FieldInfo kGridFields[] = {
    PRAVIK_FIELD(GUIGridElement, m_Count, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIGridElement, m_XCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIGridElement, m_MinButtonWidth, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIGridElement, m_MaxButtonWidth, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIGridElement, m_MinButtonHeight, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIGridElement, m_MaxButtonHeight, pravik::kFieldPrivate),
};
pravik::FieldInfo kBlockFields[] = {
    PRAVIK_FIELD(GUILayoutBlock, elements, pravik::kFieldPublic),
    PRAVIK_FIELD(GUILayoutBlock, isVertical, pravik::kFieldPublic),
    PRAVIK_FIELD(GUILayoutBlock, resetCoordinates, pravik::kFieldPublic),
    PRAVIK_FIELD(GUILayoutBlock, spacing, pravik::kFieldPublic),
    PRAVIK_FIELD(GUILayoutBlock, windowID, pravik::kFieldPublic),
    PRAVIK_FIELD(GUILayoutBlock, cursor, pravik::kFieldPublic),
    PRAVIK_FIELD(GUILayoutBlock, stretchableCountX, pravik::kFieldFamily),
    PRAVIK_FIELD(GUILayoutBlock, stretchableCountY, pravik::kFieldFamily),
    PRAVIK_FIELD(GUILayoutBlock, heightOptionGiven, pravik::kFieldFamily),
    PRAVIK_FIELD(GUILayoutBlock, widthOptionGiven, pravik::kFieldFamily),
    PRAVIK_FIELD(GUILayoutBlock, childMinWidth, pravik::kFieldFamily),
    PRAVIK_FIELD(GUILayoutBlock, childMaxWidth, pravik::kFieldFamily),
    PRAVIK_FIELD(GUILayoutBlock, childMinHeight, pravik::kFieldFamily),
    PRAVIK_FIELD(GUILayoutBlock, childMaxHeight, pravik::kFieldFamily),
    PRAVIK_FIELD(GUILayoutBlock, ownMargin, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUILayoutBlock, s_SpacerStyle, pravik::kFieldPrivate),
};
// Holds what the block adds to its base. Its overrides, such as CalcWidth and SetVertical, have no
// row here; those names stand in kElementMethods.
pravik::MethodInfo kBlockMethods[] = {
    PRAVIK_CTOR(GUILayoutBlock, pravik::kMethodPublic),
    PRAVIK_METHOD(GUILayoutBlock, Add, kPublicMethod),
    PRAVIK_METHOD(GUILayoutBlock, ResetCursor, kPublicMethod),
    PRAVIK_METHOD(GUILayoutBlock, GetNext, kPublicMethod),
    PRAVIK_METHOD(GUILayoutBlock, GetLastRect, kPublicMethod),
};
pravik::FieldInfo kScrollBlockFields[] = {
    PRAVIK_FIELD(GUIScrollLayoutBlock, calcMinWidth, pravik::kFieldPublic),
    PRAVIK_FIELD(GUIScrollLayoutBlock, calcMaxWidth, pravik::kFieldPublic),
    PRAVIK_FIELD(GUIScrollLayoutBlock, calcMinHeight, pravik::kFieldPublic),
    PRAVIK_FIELD(GUIScrollLayoutBlock, calcMaxHeight, pravik::kFieldPublic),
    PRAVIK_FIELD(GUIScrollLayoutBlock, clientWidth, pravik::kFieldPublic),
    PRAVIK_FIELD(GUIScrollLayoutBlock, clientHeight, pravik::kFieldPublic),
    PRAVIK_FIELD(GUIScrollLayoutBlock, allowHorizontalScroll, pravik::kFieldPublic),
    PRAVIK_FIELD(GUIScrollLayoutBlock, allowVerticalScroll, pravik::kFieldPublic),
    PRAVIK_FIELD(GUIScrollLayoutBlock, needsHorizontalScrollbar, pravik::kFieldPublic),
    PRAVIK_FIELD(GUIScrollLayoutBlock, needsVerticalScrollbar, pravik::kFieldPublic),
    PRAVIK_FIELD(GUIScrollLayoutBlock, horizontalScrollbar, pravik::kFieldPublic),
    PRAVIK_FIELD(GUIScrollLayoutBlock, verticalScrollbar, pravik::kFieldPublic),
};
pravik::MethodInfo kScrollBlockMethods[] = {
    PRAVIK_CTOR(GUIScrollLayoutBlock, pravik::kMethodPublic),
};
// Names are tied to numbers by hand, so a change to the enum's numbering has to be repeated here.
// The numbers need not run on: 13 follows 7.
const pravik::EnumValue kOptionKindNames[] = {
    {"FixedWidth", 0}, {"FixedHeight", 1},  {"MinWidth", 2},      {"MaxWidth", 3}, {"MinHeight", 4},
    {"MaxHeight", 5},  {"StretchWidth", 6}, {"StretchHeight", 7}, {"Spacing", 13},
};

// Margins are added and compared as integers and converted once, here, so the sums themselves
// carry no rounding error.
float Margin(int32_t a)
{
    return static_cast<float>(a);
}

// Halves to the even neighbour, as Mathf.Round, without a call into the
// maths library on the layout's hottest path: in double precision, adding and
// taking away 1.5 * 2^52 rounds any float to a whole number in the default
// mode, which is to the even neighbour, and the result fits a float exactly
// (larger floats are whole already; infinities and NaN pass). The sign is put
// back so that -0.4 gives -0 as the library does.
float Round(float v)
{
    constexpr double kShift = 6755399441055744.0; // 1.5 * 2^52
    // 2.5 gives 2 and 3.5 gives 4. The sum and the subtraction must stay two separate steps: a
    // compiler allowed to reorder floating-point arithmetic would cancel them and hand back v
    // unrounded.
    const double shifted = static_cast<double>(v) + kShift;
    return std::copysign(static_cast<float>(shifted - kShift), v);
}
// The children's margins for one sizing loop. Neighbours of one style, the
// common case, share one read of that style's kept offsets: sizing writes no
// style, so they cannot change between two children.
class MarginReader
{
public:
    RectOffsetEdges Of(GUILayoutElement* child)
    {
        // A child with a margin of its own, such as a block, is asked directly. The kept edges
        // stay as they are, so the next plain child can still use them.
        if (!child->m_MarginIsStyles)
            return child->GetMarginEdges();
        // The null test covers the first call, when m_Style is still null: a child without a style
        // would otherwise match it and get the initial edges instead of reaching NotNull.
        if (child->m_Style != m_Style || m_Style == nullptr)
        {
            m_Edges = pravik::NotNull(child->m_Style)->GetLayoutMargin();
            m_Style = child->m_Style;
        }
        return m_Edges;
    }

private:
    GUIStyle* m_Style = nullptr;
    RectOffsetEdges m_Edges{};
};

// What sizing and placing read and write along one axis, so that one function
// says each step for the width and the height alike. Positions run left to
// right and top to bottom: "before" is the left or top edge.
struct Axis
{
    // An element's limits and stretch along the axis, its own sizing step
    // and its placement.
    float GUILayoutElement::*least;
    float GUILayoutElement::*most;
    int32_t GUILayoutElement::*stretch;
    void (GUILayoutElement::*calc)();
    void (GUILayoutElement::*place)(float, float);
    float Rect::*position;
    float Rect::*length;
    // The edges of a margin or padding along the axis, and their sum.
    int32_t RectOffsetEdges::*before;
    int32_t RectOffsetEdges::*after;
    int32_t (RectOffsetEdges::*both)() const;
    // The setters write a style-less block's own margin while it is being sized.
    void (RectOffset::*setBefore)(int32_t);
    void (RectOffset::*setAfter)(int32_t);
    // What a block keeps of its children along the axis.
    float GUILayoutBlock::*childLeast;
    float GUILayoutBlock::*childMost;
    int32_t GUILayoutBlock::*stretchable;
    // A size option on the other axis keeps a style-less block's children's
    // margins inside it as padding, as a style does.
    bool GUILayoutBlock::*otherAxisOptionGiven;
    // Zero means that the style fixes no length; another value overrides the limits and the
    // stretch at the end of SizeAlong.
    float (GUIStyle::*fixedLength)();
    bool (GUIStyle::*stretches)();
    // Whether a vertical block stacks its children along this axis.
    bool stackedWhenVertical;
    // Whether children that overlap along this axis (in a block stacking the
    // other way) count their margins: widths do, heights do not.
    bool overlapsWithMargins;
};

// Used as a template argument by reference, so the member pointers are known at compile time and
// each axis gets its own copy of the loops. A pointer to a virtual method still calls the override
// of the child's class.
constexpr Axis kWidth{.least = &GUILayoutElement::minWidth,
                      .most = &GUILayoutElement::maxWidth,
                      .stretch = &GUILayoutElement::stretchWidth,
                      .calc = &GUILayoutElement::CalcWidth,
                      .place = &GUILayoutElement::SetHorizontal,
                      .position = &Rect::x,
                      .length = &Rect::width,
                      .before = &RectOffsetEdges::left,
                      .after = &RectOffsetEdges::right,
                      .both = &RectOffsetEdges::horizontal,
                      .setBefore = &RectOffset::set_left,
                      .setAfter = &RectOffset::set_right,
                      .childLeast = &GUILayoutBlock::childMinWidth,
                      .childMost = &GUILayoutBlock::childMaxWidth,
                      .stretchable = &GUILayoutBlock::stretchableCountX,
                      .otherAxisOptionGiven = &GUILayoutBlock::heightOptionGiven,
                      .fixedLength = &GUIStyle::get_fixedWidth,
                      .stretches = &GUIStyle::get_stretchWidth,
                      .stackedWhenVertical = false,
                      .overlapsWithMargins = true};

// Differs from kWidth in its two flags as well as in its members: a vertical block stacks along
// the height, and children side by side count their bare heights.
constexpr Axis kHeight{.least = &GUILayoutElement::minHeight,
                       .most = &GUILayoutElement::maxHeight,
                       .stretch = &GUILayoutElement::stretchHeight,
                       .calc = &GUILayoutElement::CalcHeight,
                       .place = &GUILayoutElement::SetVertical,
                       .position = &Rect::y,
                       .length = &Rect::height,
                       .before = &RectOffsetEdges::top,
                       .after = &RectOffsetEdges::bottom,
                       .both = &RectOffsetEdges::vertical,
                       .setBefore = &RectOffset::set_top,
                       .setAfter = &RectOffset::set_bottom,
                       .childLeast = &GUILayoutBlock::childMinHeight,
                       .childMost = &GUILayoutBlock::childMaxHeight,
                       .stretchable = &GUILayoutBlock::stretchableCountY,
                       .otherAxisOptionGiven = &GUILayoutBlock::widthOptionGiven,
                       .fixedLength = &GUIStyle::get_fixedHeight,
                       .stretches = &GUIStyle::get_stretchHeight,
                       .stackedWhenVertical = true,
                       .overlapsWithMargins = false};

// The children's own steps, called only where a class of theirs has them.
// The calls are kept off the loops' common path: around a call every
// running sum and position would go to memory and back.
template <const Axis& axis> void CalcOf(GUILayoutElement* child)
{
    // For a child that is a block this recurses, so its whole subtree is sized before the parent
    // reads the child's limits.
    if (!child->m_KeepsItsLimits) [[unlikely]]
        (child->*axis.calc)();
}

template <const Axis& axis> void Place(GUILayoutElement* child, float position, float length)
{
    // The direct store stands in for GUILayoutElement's SetHorizontal and SetVertical. For a block
    // the call below stores its rect and goes on to place its own children.
    if (child->m_StoresItsPlacement) [[likely]]
    {
        child->rect.*axis.position = position;
        child->rect.*axis.length = length;
    }
    else
    {
        (child->*axis.place)(position, length);
    }
}

// A child's length where the children overlap along the axis.
template <const Axis& axis> float Overlapping(float length, const RectOffsetEdges& margin)
{
    // A child 60 long with margins of 10 and 2 counts as 72 along the width, but as 60 along the
    // height.
    if constexpr (axis.overlapsWithMargins)
        return length + Margin((margin.*axis.both)());
    else
        return length;
}

// Whether next, after a child of runStyle whose margin is that style's,
// needs nothing of its own: its steps are the plain ones and its margin is
// the same style's, so the loops go on with the margins they read for the
// first of the run and without a call. In a block of like elements, the
// common case, that is every child after the first.
bool SizedAlike(const GUILayoutElement* next, const GUIStyle* runStyle)
{
    // The sizing loops start a run from a child that is not a spacer, so a match on the style also
    // shows that next is no spacer.
    return next->m_Style == runStyle && next->m_KeepsItsLimits && next->m_MarginIsStyles;
}

bool PlacedAlike(const GUILayoutElement* next, const GUIStyle* runStyle)
{
    return next->m_Style == runStyle && next->m_StoresItsPlacement && next->m_MarginIsStyles;
}

// A child's share of the length along the block's axis; one expression for
// every loop, so that each gives the same bits.
float Share(float least, float most, int32_t stretch, float t, float extra)
{
    // With least 40, most 80 and stretch 2, t = 0.5 and no extra give 60; t = 1 and an extra of 20
    // per unit of stretch give 80 + 40 = 120.
    return least + (most - least) * t + extra * static_cast<float>(stretch);
}

// The children in order, without a bounds check per child: the loops go to
// the count they read first, and sizing adds no children.
GUILayoutElement* const* Children(ElementList* elements)
{
    // Points straight into the list's array, so it must not be kept across an Add, which may move
    // the items to another array. For an empty list it is null, and both callers return on a zero
    // count before using it.
    return elements->get_Count() > 0 ? elements->_items->Data() : nullptr;
}
} // namespace

PRAVIK_DEFINE_ENUM(GUILayoutOptionKind, {.image = kEngineImage,
                                         .nameSpace = "TavroEngine",
                                         .name = "GUILayoutOptionKind",
                                         .flags = pravik::kTypeNotPublic,
                                         .enumBase = &pravik::ClassOf<int32_t>,
                                         .enumValues = kOptionKindNames});
PRAVIK_DEFINE_CLASS(GUILayoutOption, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "GUILayoutOption",
                                      .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                      .fields = kOptionFields});
PRAVIK_DEFINE_CLASS(GUILayoutElement, {.image = kEngineImage,
                                       .nameSpace = "TavroEngine",
                                       .name = "GUILayoutElement",
                                       .flags = pravik::kTypeNotPublic,
                                       .fields = kElementFields,
                                       .methods = kElementMethods});
PRAVIK_DEFINE_CLASS(GUIWrappedTextElement, {.image = kEngineImage,
                                            .nameSpace = "TavroEngine",
                                            .name = "GUIWrappedTextElement",
                                            .flags = pravik::kTypeNotPublic | pravik::kTypeSealed,
                                            .fields = kWrappedFields});
PRAVIK_DEFINE_CLASS(GUIGridElement, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "GUIGridElement",
                                     .flags = pravik::kTypeNotPublic | pravik::kTypeSealed,
                                     .fields = kGridFields});
PRAVIK_DEFINE_CLASS(GUILayoutBlock, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "GUILayoutBlock",
                                     .flags = pravik::kTypeNotPublic,
                                     .fields = kBlockFields,
                                     .methods = kBlockMethods});

PRAVIK_DEFINE_CLASS(GUIScrollLayoutBlock, {.image = kEngineImage,
                                           .nameSpace = "TavroEngine",
                                           .name = "GUIScrollLayoutBlock",
                                           .flags = pravik::kTypeNotPublic | pravik::kTypeSealed,
                                           .fields = kScrollBlockFields,
                                           .methods = kScrollBlockMethods});

// What GetLastRect returns when it has no element to report.
Rect GUILayoutElement::s_PlaceholderRect(0.0f, 0.0f, 1.0f, 1.0f);
// Current depth of nested ToString calls, in spaces; a block raises it while it prints its
// children.
int32_t GUILayoutElement::s_DebugIndent = 0;
// Spacers are recognised by the address of this style, not by its contents, so there has to be one
// such object for as long as elements refer to it.
GUIStyle* GUILayoutBlock::s_SpacerStyle = nullptr;

// --- GUILayoutOption ---

void GUILayoutOption::Ctor(GUILayoutOptionKind optionKind, pravik::Object* optionValue)
{
    pravik::Object::Ctor();
    kind = optionKind;
    value = optionValue;
}

// --- GUILayoutElement ---

void GUILayoutElement::Ctor(float minW, float maxW, float minH, float maxH, GUIStyle* style)
{
    pravik::Object::Ctor();
    rect = Rect(0.0f, 0.0f, 0.0f, 0.0f);
    // The three flags describe a plain element: margin taken from the style, limits that need no
    // sizing step, placement that just fills rect. A class that overrides one of these steps must
    // clear its flag after this Ctor has run, or the layout loops pass over the override.
    m_MarginIsStyles = true;
    m_KeepsItsLimits = true;
    m_StoresItsPlacement = true;
    m_Style = GUIStyle::get_none();
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    // Reaches the virtual ApplyStyleSettings, so a subclass must have set up what its override
    // uses before calling this Ctor; GUILayoutBlock creates ownMargin first for this reason.
    set_style(style != nullptr ? style : GUIStyle::get_none());
}

void GUILayoutElement::Ctor(float minW, float maxW, float minH, float maxH, GUIStyle* style,
                            pravik::Array<GUILayoutOption*>* options)
{
    pravik::Object::Ctor();
    rect = Rect(0.0f, 0.0f, 0.0f, 0.0f);
    m_MarginIsStyles = true;
    m_KeepsItsLimits = true;
    m_StoresItsPlacement = true;
    m_Style = GUIStyle::get_none();
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    // Unlike the Ctor without options, this one does not replace a null style by the none style:
    // ApplyStyleSettings requires one. Options come after the style, so their stretch settings win
    // over the style's.
    set_style(style);
    ApplyOptions(options);
}

void GUILayoutElement::set_style(GUIStyle* value)
{
    m_Style = value;
    ApplyStyleSettings(value);
}

RectOffset* GUILayoutElement::get_margin()
{
    return pravik::NotNull(m_Style)->get_margin();
}

// MarginReader takes the same path by itself while m_MarginIsStyles is set, so a change here has
// to be made there too.
RectOffsetEdges GUILayoutElement::GetMarginEdges()
{
    return pravik::NotNull(m_Style)->GetLayoutMargin();
}

// Place and the run loops of PlaceAlong write these fields directly when m_StoresItsPlacement is
// set. Work added here would not be done for such elements unless it is added there as well; the
// same holds for SetVertical.
void GUILayoutElement::SetHorizontal(float x, float width)
{
    rect.x = x;
    rect.width = width;
}

void GUILayoutElement::SetVertical(float y, float height)
{
    rect.y = y;
    rect.height = height;
}

void GUILayoutElement::ApplyStyleSettings(GUIStyle* style)
{
    pravik::NotNull(style);
    // A fixed size beats the style's stretch flag: a style with fixedWidth 80 and stretchWidth set
    // gives 0 here.
    stretchWidth = style->get_fixedWidth() == 0.0f && style->get_stretchWidth() ? 1 : 0;
    stretchHeight = style->get_fixedHeight() == 0.0f && style->get_stretchHeight() ? 1 : 0;
    m_Style = style;
}

void GUILayoutElement::ApplyOptions(pravik::Array<GUILayoutOption*>* options)
{
    if (options == nullptr)
        return;
    // Options act in array order and later ones win: StretchWidth after MaxWidth turns stretching
    // back on, while in the opposite order MaxWidth clears it. The boxed value must be a float for
    // sizes and an int32_t for stretch.
    for (uint32_t i = 0; i < options->Length(); ++i)
    {
        GUILayoutOption* option = pravik::NotNull(options->Data()[i]);
        switch (option->kind)
        {
        case GUILayoutOptionKind::FixedWidth:
            minWidth = maxWidth = pravik::Unbox<float>(option->value);
            stretchWidth = 0;
            break;
        case GUILayoutOptionKind::FixedHeight:
            minHeight = maxHeight = pravik::Unbox<float>(option->value);
            stretchHeight = 0;
            break;
        case GUILayoutOptionKind::MinWidth:
            minWidth = pravik::Unbox<float>(option->value);
            // With no maximum set yet, maxWidth is 0 and is raised too, so MinWidth 50 alone gives
            // the limits 50 to 50.
            if (maxWidth < minWidth)
                maxWidth = minWidth;
            break;
        case GUILayoutOptionKind::MaxWidth:
            maxWidth = pravik::Unbox<float>(option->value);
            // The newer option wins a conflict: MinWidth 50 followed by MaxWidth 30 gives 30 to
            // 30.
            if (minWidth > maxWidth)
                minWidth = maxWidth;
            stretchWidth = 0;
            break;
        case GUILayoutOptionKind::MinHeight:
            minHeight = pravik::Unbox<float>(option->value);
            if (maxHeight < minHeight)
                maxHeight = minHeight;
            break;
        case GUILayoutOptionKind::MaxHeight:
            maxHeight = pravik::Unbox<float>(option->value);
            if (minHeight > maxHeight)
                minHeight = maxHeight;
            stretchHeight = 0;
            break;
        case GUILayoutOptionKind::StretchWidth:
            stretchWidth = pravik::Unbox<int32_t>(option->value);
            break;
        case GUILayoutOptionKind::StretchHeight:
            stretchHeight = pravik::Unbox<int32_t>(option->value);
            break;
        default:
            break;
        }
    }
    // Puts right limits that came from the Ctor in the wrong order, such as 100 to 50, which
    // becomes 100 to 100. A maximum of 0 stands for none given and has to stay 0, since later
    // sizing steps test for it.
    if (maxWidth != 0.0f && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0.0f && maxHeight < minHeight)
        maxHeight = minHeight;
}

System::String* GUILayoutElement::ToString()
{
    System::String* indent = System::String::New("");
    for (int32_t i = 0; i < s_DebugIndent; ++i)
        indent = System::String::Concat(indent, System::String::New(" "));
    System::String* name = m_Style != nullptr ? m_Style->get_name() : System::String::New("NULL");
    // A rect at 10, 20 that is 100 wide and 30 high prints as (10, 110 - 20, 50): left and right,
    // then top and bottom.
    System::String* line =
        System::String::Format("{0}{1}-{2} ({3}, {4} - {5}, {6})", indent, name, GetClass()->decl.name,
                               rect.x, rect.x + rect.width, rect.y, rect.y + rect.height);
    // Limits of 40 to 80 with a non-zero stretch print as 40-80+.
    return System::String::Concat(line,
                                  System::String::Format("   - W: {0}-{1}{2}, H: {3}-{4}{5}", minWidth,
                                                         maxWidth, stretchWidth != 0 ? "+" : "", minHeight,
                                                         maxHeight, stretchHeight != 0 ? "+" : ""));
}

// --- GUIWrappedTextElement ---

void GUIWrappedTextElement::Ctor(GUIStyle* style, GUIContent* content,
                                 pravik::Array<GUILayoutOption*>* options)
{
    GUILayoutElement::Ctor(0.0f, 0.0f, 0.0f, 0.0f, style);
    // Its limits depend on the text, so the sizing loops have to call CalcWidth and CalcHeight.
    // Margin and placement remain those of a plain element.
    m_KeepsItsLimits = false;
    m_Content = pravik::New<GUIContent>(content);
    ApplyOptions(options);
    // CalcHeight overwrites minHeight and maxHeight, so the values the options asked for are kept
    // apart. Without them a second sizing would take the first result for a demand and miss a
    // change of width. The copy must follow ApplyOptions.
    m_ForcedMinHeight = minHeight;
    m_ForcedMaxHeight = maxHeight;
}

// Fills in the limits that are still 0 and leaves those an option has set; the text is not
// measured when both are known.
void GUIWrappedTextElement::CalcWidth()
{
    if (minWidth != 0.0f && maxWidth != 0.0f)
        return;
    float minW = 0.0f;
    float maxW = 0.0f;
    m_Style->CalcMinMaxWidth(m_Content, minW, maxW);
    if (minWidth == 0.0f)
        minWidth = minW;
    if (maxWidth == 0.0f)
        maxWidth = maxW;
}

// Measures the text at rect.width, so SetHorizontal must have run first. A height given by an
// option takes the place of the measured one, limit by limit.
void GUIWrappedTextElement::CalcHeight()
{
    if (m_ForcedMinHeight != 0.0f && m_ForcedMaxHeight != 0.0f)
        return;
    float height = m_Style->CalcHeight(m_Content, rect.width);
    minHeight = m_ForcedMinHeight != 0.0f ? m_ForcedMinHeight : height;
    maxHeight = m_ForcedMaxHeight != 0.0f ? m_ForcedMaxHeight : height;
}

// --- GUIGridElement ---

void GUIGridElement::Ctor(pravik::Array<GUIContent*>* contents, int32_t xCount, GUIStyle* buttonStyle,
                          pravik::Array<GUILayoutOption*>* options)
{
    GUILayoutElement::Ctor(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none());
    // -1 marks a button limit as not yet known. The steps below fill it from the style's fixed
    // size, then from the options, then from the contents, and an earlier source is not
    // overwritten by a later one.
    m_MinButtonWidth = m_MaxButtonWidth = m_MinButtonHeight = m_MaxButtonHeight = -1.0f;
    m_Count = static_cast<int32_t>(pravik::NotNull(contents)->Length());
    m_XCount = xCount;
    // Makes the button style the element's style in place of the none style passed to the base
    // Ctor, so the grid takes on the buttons' margin and stretch.
    ApplyStyleSettings(buttonStyle);
    ApplyOptions(options);
    // Without columns or buttons there is nothing to divide by. The limits stay as the options
    // left them.
    if (xCount == 0 || m_Count == 0)
        return;
    RectOffset* margin = buttonStyle->get_margin();
    // Between two columns lies the larger of the two margins, and there is one gap fewer than
    // columns: margins of 4 and 6 with three columns give 6 * 2 = 12.
    float hSpace = Margin(Mathf::Max(margin->get_left(), margin->get_right()) * (xCount - 1));
    float vSpace = Margin(Mathf::Max(margin->get_top(), margin->get_bottom()) * (Rows() - 1));
    if (buttonStyle->get_fixedWidth() != 0.0f)
        m_MinButtonWidth = m_MaxButtonWidth = buttonStyle->get_fixedWidth();
    if (buttonStyle->get_fixedHeight() != 0.0f)
        m_MinButtonHeight = m_MaxButtonHeight = buttonStyle->get_fixedHeight();
    const float columns = static_cast<float>(xCount);
    const float rows = static_cast<float>(Rows());
    // Turns the grid's limits into limits for one button. With a gap total of 12 and three
    // columns, a minWidth of 312 gives (312 - 12) / 3 = 100. An unset limit of 0 leaves the marker
    // in place.
    if (m_MinButtonWidth == -1.0f)
    {
        if (minWidth != 0.0f)
            m_MinButtonWidth = (minWidth - hSpace) / columns;
        if (maxWidth != 0.0f)
            m_MaxButtonWidth = (maxWidth - hSpace) / columns;
    }
    if (m_MinButtonHeight == -1.0f)
    {
        if (minHeight != 0.0f)
            m_MinButtonHeight = (minHeight - vSpace) / rows;
        if (maxHeight != 0.0f)
            m_MaxButtonHeight = (maxHeight - vSpace) / rows;
    }
    // Measuring asks the style about each content, so it is done only if some limit is still
    // unknown. The widest and the tallest content set one size for the whole grid.
    if (m_MinButtonWidth == -1.0f || m_MaxButtonWidth == -1.0f || m_MinButtonHeight == -1.0f ||
        m_MaxButtonHeight == -1.0f)
    {
        float w = 0.0f;
        float h = 0.0f;
        for (uint32_t i = 0; i < contents->Length(); ++i)
        {
            Vector2 size = buttonStyle->CalcSize(contents->Data()[i]);
            w = Mathf::Max(w, size.x);
            h = Mathf::Max(h, size.y);
        }
        // A known most caps the measured size: with 80 per button allowed and the widest content
        // at 100, the least becomes 80.
        if (m_MinButtonWidth == -1.0f)
            m_MinButtonWidth = m_MaxButtonWidth != -1.0f ? Mathf::Min(w, m_MaxButtonWidth) : w;
        if (m_MaxButtonWidth == -1.0f)
            m_MaxButtonWidth = m_MinButtonWidth != -1.0f ? Mathf::Max(w, m_MinButtonWidth) : w;
        if (m_MinButtonHeight == -1.0f)
            m_MinButtonHeight = m_MaxButtonHeight != -1.0f ? Mathf::Min(h, m_MaxButtonHeight) : h;
        // An unknown most means that maxHeight is 0, so the most takes the value of the least.
        // maxHeight is just a stepping stone here and is written again below.
        if (m_MaxButtonHeight == -1.0f)
        {
            if (m_MinButtonHeight != -1.0f)
                maxHeight = Mathf::Max(maxHeight, m_MinButtonHeight);
            m_MaxButtonHeight = maxHeight;
        }
    }
    // Goes back from one button to the grid: 12 + 100 * 3 restores the 312 of a given minimum. As
    // the limits are final here, m_KeepsItsLimits stays set and the sizing loops do not call the
    // grid.
    minWidth = hSpace + m_MinButtonWidth * columns;
    maxWidth = hSpace + m_MaxButtonWidth * columns;
    minHeight = vSpace + m_MinButtonHeight * rows;
    maxHeight = vSpace + m_MaxButtonHeight * rows;
}

// --- GUILayoutBlock ---

void GUILayoutBlock::Ctor()
{
    elements = pravik::New<ElementList>();
    isVertical = true;
    resetCoordinates = false;
    spacing = 0.0f;
    windowID = -1;
    cursor = 0;
    // The stretch counts and the child limits below are starting values. SizeAlong replaces them
    // once the block has children; for an empty block it returns before writing them.
    stretchableCountX = 100;
    stretchableCountY = 100;
    heightOptionGiven = false;
    widthOptionGiven = false;
    childMinWidth = childMaxWidth = childMinHeight = childMaxHeight = 100.0f;
    // Must exist before the base Ctor runs, because that applies the none style and
    // ApplyStyleSettings copies its margin into this object.
    ownMargin = pravik::New<RectOffset>();
    GUILayoutElement::Ctor(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none());
    // Cleared after the base Ctor, which sets all three. A block has its own margin, sizes itself
    // from its children and places them, so the loops must call it for each step.
    m_MarginIsStyles = false;
    m_KeepsItsLimits = false;
    m_StoresItsPlacement = false;
}

// Created on first use. SizeAlong and PlaceAlong compare a child's style with this pointer to
// leave gaps and margins out for spacers.
GUIStyle* GUILayoutBlock::get_spacerStyle()
{
    if (s_SpacerStyle == nullptr)
        s_SpacerStyle = pravik::New<GUIStyle>();
    return s_SpacerStyle;
}

// Hands out the live object: later sizing of a block without a style changes what a holder of it
// sees.
RectOffset* GUILayoutBlock::get_margin()
{
    return ownMargin;
}

RectOffsetEdges GUILayoutBlock::GetMarginEdges()
{
    // Read afresh: the block writes its own margin as it sizes itself.
    return ownMargin->GetEdges();
}

void GUILayoutBlock::ApplyStyleSettings(GUIStyle* style)
{
    GUILayoutElement::ApplyStyleSettings(style);
    // The values are copied, not the pointer, because SizeAlong writes to ownMargin and would
    // otherwise change the margin of a style shared with other elements. The null check on the
    // style lies in the base call, which therefore comes first.
    RectOffset* margin = style->get_margin();
    ownMargin->set_left(margin->get_left());
    ownMargin->set_right(margin->get_right());
    ownMargin->set_top(margin->get_top());
    ownMargin->set_bottom(margin->get_bottom());
}

void GUILayoutBlock::ApplyOptions(pravik::Array<GUILayoutOption*>* options)
{
    if (options == nullptr)
        return;
    // Sets the limits and stretch; the loop below then records which axes were given a size and
    // reads the spacing, which the base ignores. The base call has already put each entry through
    // NotNull, so the loop does not repeat it.
    GUILayoutElement::ApplyOptions(options);
    for (uint32_t i = 0; i < options->Length(); ++i)
    {
        GUILayoutOption* option = options->Data()[i];
        switch (option->kind)
        {
        case GUILayoutOptionKind::FixedWidth:
        case GUILayoutOptionKind::MinWidth:
        case GUILayoutOptionKind::MaxWidth:
            // Read when the height is sized: it makes a block without a style keep its children's
            // vertical margins inside as padding. heightOptionGiven does the same for the width.
            widthOptionGiven = true;
            break;
        case GUILayoutOptionKind::FixedHeight:
        case GUILayoutOptionKind::MinHeight:
        case GUILayoutOptionKind::MaxHeight:
            heightOptionGiven = true;
            break;
        case GUILayoutOptionKind::Spacing:
            // Boxed as an int32_t, unlike the float sizes.
            spacing = static_cast<float>(pravik::Unbox<int32_t>(option->value));
            break;
        default:
            break;
        }
    }
}

void GUILayoutBlock::Add(GUILayoutElement* element)
{
    elements->Add(element);
}

// The cursor moves on by one with each call, so controls must be asked for in the order in which
// they were added. When the elements run out the call throws and leaves the cursor unchanged.
GUILayoutElement* GUILayoutBlock::GetNext()
{
    if (cursor < elements->get_Count())
        return elements->get_Item(cursor++);
    Event* event = Event::get_current();
    System::String* message = System::String::Format(
        "Getting control {0}'s position in a group with only {1} controls when doing {2}", cursor,
        elements->get_Count(),
        event != nullptr ? pravik::Box(event->get_rawType())->ToString() : System::String::New("no event"));
    // No return follows, so this call must not come back.
    pravik::ThrowArgument(message->ToUtf8().c_str());
}

// Reads the element handed out last without moving the cursor. Misuse is logged and answered with
// the placeholder, whereas GetNext throws.
Rect GUILayoutBlock::GetLastRect()
{
    if (cursor == 0)
    {
        Debug::LogError(System::String::New("You cannot call GetLast immediately after beginning a group."));
        return s_PlaceholderRect;
    }
    // The cursor already points past the last element handed out, so it may equal the count: after
    // the third of three elements it is 3 and index 2 is read.
    if (cursor <= elements->get_Count())
        return elements->get_Item(cursor - 1)->rect;
    Event* event = Event::get_current();
    Debug::LogError(System::String::Format(
        "Getting control {0}'s position in a group with only {1} controls when doing {2}", cursor,
        elements->get_Count(),
        event != nullptr ? pravik::Box(event->get_type())->ToString() : System::String::New("no event")));
    return s_PlaceholderRect;
}

namespace
{
// Computes a block's limits and stretch along one axis: sizes the children, combines their limits,
// turns their outer margins into padding or into the block's own margin, then applies the given
// limits and finally the style's fixed length. childLeast, childMost and the stretch count are
// kept for PlaceAlong.
template <const Axis& axis> void SizeAlong(GUILayoutBlock& block)
{
    GUIStyle* style = pravik::NotNull(block.m_Style);
    int32_t count = block.elements->get_Count();
    GUILayoutElement* const* children = Children(block.elements);
    MarginReader margins;
    // An empty block is exactly as long as its style's padding. This replaces limits set by
    // options and leaves the stretch as it was.
    if (count == 0)
    {
        block.*axis.most = block.*axis.least = Margin((style->GetLayoutPadding().*axis.both)());
        return;
    }
    // Summed in locals: the children's virtual calls would otherwise make
    // every step store the running sums.
    float childMin = 0.0f;
    float childMax = 0.0f;
    int32_t stretchable = 0;
    GUIStyle* spacer = GUILayoutBlock::get_spacerStyle();
    int32_t beforeMargin = 0;
    int32_t afterMargin = 0;
    bool first = true;
    // True for the width of a vertical block and for the height of a horizontal one, where the
    // children lie side by side across this axis instead of following one another.
    if (block.isVertical != axis.stackedWhenVertical)
    {
        // The children overlap: the block is as long as its longest child,
        // and keeps the margins they all have on each side.
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutElement* child = children[i];
            // Sizing comes before the margin is read: a child block without a style writes its own
            // margin while sizing itself, and reading first would give the old one.
            CalcOf<axis>(child);
            RectOffsetEdges m = margins.Of(child);
            // A spacer takes no part in the longest length or the shared margins, but its stretch
            // still counts below.
            if (child->m_Style != spacer)
            {
                if (first)
                {
                    beforeMargin = m.*axis.before;
                    afterMargin = m.*axis.after;
                }
                else
                {
                    beforeMargin = Mathf::Min(m.*axis.before, beforeMargin);
                    afterMargin = Mathf::Min(m.*axis.after, afterMargin);
                }
                childMin = Mathf::Max(Overlapping<axis>(child->*axis.least, m), childMin);
                childMax = Mathf::Max(Overlapping<axis>(child->*axis.most, m), childMax);
                first = false;
                if (child->m_MarginIsStyles)
                {
                    const GUIStyle* runStyle = child->m_Style;
                    while (i + 1 < count && SizedAlike(children[i + 1], runStyle))
                    {
                        // Adds the stretch of the child being left; that of the run's last child
                        // is added after the loop. The margins need no new minimum, since the run
                        // shares those of its first child.
                        stretchable += child->*axis.stretch;
                        child = children[++i];
                        childMin = Mathf::Max(Overlapping<axis>(child->*axis.least, m), childMin);
                        childMax = Mathf::Max(Overlapping<axis>(child->*axis.most, m), childMax);
                    }
                }
            }
            stretchable += child->*axis.stretch;
        }
        if constexpr (axis.overlapsWithMargins)
        {
            // Takes the shared margins off again, as they will lie outside the children's span.
            // Children 40 long with margins 4 and 4, and 60 long with 10 and 2, count 48 and 72;
            // the shared margins are 4 and 2, so the result is 72 - 6 = 66.
            childMin -= Margin(beforeMargin + afterMargin);
            childMax -= Margin(beforeMargin + afterMargin);
        }
    }
    else
    {
        int32_t lastAfter = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutElement* child = children[i];
            CalcOf<axis>(child);
            RectOffsetEdges m = margins.Of(child);
            if (child->m_Style != spacer)
            {
                // Neighbouring margins merge into the larger one instead of adding up. The first
                // child gets no gap, because its leading margin goes to the block's edge.
                float gap = first ? 0.0f : Margin(Mathf::Max(lastAfter, m.*axis.before));
                childMin += child->*axis.least + block.spacing + gap;
                childMax += child->*axis.most + block.spacing + gap;
                lastAfter = m.*axis.after;
                first = false;
                if (child->m_MarginIsStyles)
                {
                    const GUIStyle* runStyle = child->m_Style;
                    // Inside a run both neighbours have the same margins, so the gap is constant
                    // and lastAfter already has the right value.
                    const float between = Margin(Mathf::Max(m.*axis.after, m.*axis.before));
                    while (i + 1 < count && SizedAlike(children[i + 1], runStyle))
                    {
                        stretchable += child->*axis.stretch;
                        child = children[++i];
                        childMin += child->*axis.least + block.spacing + between;
                        childMax += child->*axis.most + block.spacing + between;
                    }
                }
            }
            else
            {
                // A spacer adds its own length without spacing or a gap, and it leaves lastAfter
                // alone, so the children on either side of it still merge their margins.
                childMin += child->*axis.least;
                childMax += child->*axis.most;
            }
            stretchable += child->*axis.stretch;
        }
        // Each child that is not a spacer added one spacing, one more than there are gaps. Three
        // children of 20 with spacing 5 and merged margins of 4 sum to 83, and 78 remains: 60 + 10
        // + 8.
        childMin -= block.spacing;
        childMax -= block.spacing;
        // Along the stacking axis the margins that reach the block's edges are those of its outer
        // children, not a minimum over them all.
        beforeMargin = margins.Of(children[0]).*axis.before;
        afterMargin = lastAfter;
    }
    block.*axis.childLeast = childMin;
    block.*axis.childMost = childMax;
    block.*axis.stretchable = stretchable;

    float beforePad = 0.0f;
    float afterPad = 0.0f;
    // With a style, the children's margins stay inside the block and merge with the padding:
    // padding 6 and margin 4 give 6. Otherwise they move out and become the block's own margin,
    // which its parent then merges with those of its neighbours.
    if (style != GUIStyle::get_none() || block.*axis.otherAxisOptionGiven)
    {
        beforePad = Margin(Mathf::Max(style->GetLayoutPadding().*axis.before, beforeMargin));
        afterPad = Margin(Mathf::Max(style->GetLayoutPadding().*axis.after, afterMargin));
    }
    else
    {
        (block.ownMargin->*axis.setBefore)(beforeMargin);
        (block.ownMargin->*axis.setAfter)(afterMargin);
    }
    // A given minimum can make the block longer than its content needs, but not shorter.
    block.*axis.least = Mathf::Max(block.*axis.least, block.*axis.childLeast + beforePad + afterPad);
    // A most of 0 means no maximum was given, so the block stretches if its children or its style
    // do. The branch fills in most, so sizing the block again without setting it back to 0 would
    // lead to the other branch and clear the stretch.
    if (block.*axis.most == 0.0f)
    {
        block.*axis.stretch += block.*axis.stretchable + ((style->*axis.stretches)() ? 1 : 0);
        block.*axis.most = block.*axis.childMost + beforePad + afterPad;
    }
    else
    {
        block.*axis.stretch = 0;
    }
    block.*axis.most = Mathf::Max(block.*axis.most, block.*axis.least);
    // Comes last so that the style's fixed length overrides options, children and stretch alike.
    if ((style->*axis.fixedLength)() != 0.0f)
    {
        block.*axis.most = block.*axis.least = (style->*axis.fixedLength)();
        block.*axis.stretch = 0;
    }
}

// Hands a given length out to the children. It relies on the limits and counts that SizeAlong left
// in the block and its children, so sizing along the same axis has to come first.
template <const Axis& axis> void PlaceAlong(GUILayoutBlock& block, float start, float length)
{
    int32_t count = block.elements->get_Count();
    GUILayoutElement* const* children = Children(block.elements);
    MarginReader margins;
    if (count == 0)
        return;
    GUIStyle* style = pravik::NotNull(block.m_Style);
    // With resetCoordinates the children count from 0 instead of from the block's own position,
    // which its rect still holds.
    float origin = block.resetCoordinates ? 0.0f : start;
    RectOffsetEdges padding = style->GetLayoutPadding();
    if (block.isVertical != axis.stackedWhenVertical)
    {
        // The children overlap: each gets the whole length less its margins,
        // within its limits unless it stretches.
        if (style == GUIStyle::get_none())
        {
            // A block without a style took its children's margins as its
            // own: they are placed from its outer edges.
            RectOffsetEdges own = block.GetMarginEdges();
            // Undoes the step that moved the margins outward. For a block at 100 with length 66
            // and own margins 4 and 2, the outer span starts at 96 and is 72 long; a child with
            // margins 10 and 2 then gets 60 starting at 106.
            float outerStart = origin - Margin(own.*axis.before);
            float outerLength = length + Margin((own.*axis.both)());
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutElement* child = children[i];
                RectOffsetEdges m = margins.Of(child);
                float size = outerLength - Margin((m.*axis.both)());
                if (child->*axis.stretch == 0)
                    size = Mathf::Clamp(size, child->*axis.least, child->*axis.most);
                Place<axis>(child, outerStart + Margin(m.*axis.before), size);
                if (child->m_MarginIsStyles)
                {
                    const GUIStyle* runStyle = child->m_Style;
                    const float edge = outerStart + Margin(m.*axis.before);
                    const float room = outerLength - Margin((m.*axis.both)());
                    while (i + 1 < count && PlacedAlike(children[i + 1], runStyle))
                    {
                        child = children[++i];
                        // Written without Place, since PlacedAlike has already found
                        // m_StoresItsPlacement set. Edge and room depend on the margins alone, so
                        // they hold for the whole run, while the limits are still read per child.
                        child->rect.*axis.position = edge;
                        child->rect.*axis.length =
                            child->*axis.stretch == 0
                                ? Mathf::Clamp(room, child->*axis.least, child->*axis.most)
                                : room;
                    }
                }
            }
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutElement* child = children[i];
                RectOffsetEdges m = margins.Of(child);
                // Margin and padding overlap, so the larger one counts: margin 4 in a padding of 6
                // puts the child 6 from the edge.
                float before = Margin(Mathf::Max(m.*axis.before, padding.*axis.before));
                float after = Margin(Mathf::Max(m.*axis.after, padding.*axis.after));
                float size = length - after - before;
                if (child->*axis.stretch == 0)
                    size = Mathf::Clamp(size, child->*axis.least, child->*axis.most);
                Place<axis>(child, origin + before, size);
                if (child->m_MarginIsStyles)
                {
                    const GUIStyle* runStyle = child->m_Style;
                    const float edge = origin + before;
                    const float room = length - after - before;
                    while (i + 1 < count && PlacedAlike(children[i + 1], runStyle))
                    {
                        child = children[++i];
                        child->rect.*axis.position = edge;
                        child->rect.*axis.length =
                            child->*axis.stretch == 0
                                ? Mathf::Clamp(room, child->*axis.least, child->*axis.most)
                                : room;
                    }
                }
            }
        }
        return;
    }

    if (style != GUIStyle::get_none())
    {
        // The outer children's margins merge with the padding here, which is why the loop below
        // gives the first child no leading margin. A block without a style skips this, having
        // handed its outer margins on.
        float padBefore = Margin(Mathf::Max(padding.*axis.before, margins.Of(children[0]).*axis.before));
        float padAfter = Margin(Mathf::Max(padding.*axis.after, margins.Of(children[count - 1]).*axis.after));
        length -= padAfter + padBefore;
        origin += padBefore;
    }
    length -= block.spacing * static_cast<float>(count - 1);
    const float childLeast = block.*axis.childLeast;
    const float childMost = block.*axis.childMost;
    // Says how far between least and most the children come to lie: limits of 100 to 200 and a
    // length of 150 give 0.5. Equal limits would divide by zero, hence the 0. Below the least it
    // stays 0, so children keep their least length and may run past the block's end.
    float t =
        childLeast == childMost ? 0.0f : Mathf::Clamp01((length - childLeast) / (childMost - childLeast));
    // What is left beyond the most is split by units of stretch: 60 left over and a stretch count
    // of 3 give 20 per unit. Without a stretching child the rest stays empty at the end.
    float extra = length > childMost && block.*axis.stretchable > 0
                      ? (length - childMost) / static_cast<float>(block.*axis.stretchable)
                      : 0.0f;
    GUIStyle* spacer = GUILayoutBlock::get_spacerStyle();
    float pos = origin;
    int32_t lastAfter = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        GUILayoutElement* child = children[i];
        float size = Share(child->*axis.least, child->*axis.most, child->*axis.stretch, t, extra);
        float between = 0.0f;
        bool startsRun = false;
        if (child->m_Style != spacer)
        {
            RectOffsetEdges m = margins.Of(child);
            // Until a child that is not a spacer has been placed, both values are 0 and nothing is
            // added.
            pos += Margin(Mathf::Max(lastAfter, first ? 0 : m.*axis.before));
            lastAfter = m.*axis.after;
            first = false;
            between = Margin(Mathf::Max(m.*axis.after, m.*axis.before));
            startsRun = child->m_MarginIsStyles;
        }
        // The running position stays unrounded and just the stored values are rounded, so errors
        // do not add up: three children of 33.4 without gaps start at 0, 33 and 67, where adding
        // up rounded sizes would put the third at 66.
        Place<axis>(child, Round(pos), Round(size));
        pos += size + block.spacing;
        if (startsRun)
        {
            const GUIStyle* runStyle = child->m_Style;
            while (i + 1 < count && PlacedAlike(children[i + 1], runStyle))
            {
                // Repeats the steps above for a child like the last one, with the constant gap.
                // Both copies must stay in step, or equal children would be placed differently
                // depending on their neighbours.
                child = children[++i];
                size = Share(child->*axis.least, child->*axis.most, child->*axis.stretch, t, extra);
                pos += between;
                child->rect.*axis.position = Round(pos);
                child->rect.*axis.length = Round(size);
                pos += size + block.spacing;
            }
        }
    }
}
} // namespace

void GUILayoutBlock::CalcWidth()
{
    SizeAlong<kWidth>(*this);
}

void GUILayoutBlock::CalcHeight()
{
    SizeAlong<kHeight>(*this);
}

// The block's own rect is stored first, then the children are placed. Child blocks do the same in
// turn, so one call on the root places the whole tree along this axis.
void GUILayoutBlock::SetHorizontal(float x, float width)
{
    GUILayoutElement::SetHorizontal(x, width);
    PlaceAlong<kWidth>(*this, x, width);
}

void GUILayoutBlock::SetVertical(float y, float height)
{
    GUILayoutElement::SetVertical(y, height);
    PlaceAlong<kHeight>(*this, y, height);
}

// --- GUIScrollLayoutBlock ---

void GUIScrollLayoutBlock::Ctor()
{
    allowHorizontalScroll = true;
    allowVerticalScroll = true;
    // Also clears the three flags, so the loops reach the scroll block's own sizing and placing
    // steps.
    GUILayoutBlock::Ctor();
}

// Measures the content as if no limits had been given, keeps the result in calcMinWidth and
// calcMaxWidth, and then reports limits that let the parent make the block narrower than its
// content.
void GUIScrollLayoutBlock::CalcWidth()
{
    float givenMin = minWidth;
    float givenMax = maxWidth;
    // Zeroed so that SizeAlong finds neither a given minimum nor a maximum and returns the
    // content's own limits.
    if (allowHorizontalScroll)
        minWidth = maxWidth = 0.0f;
    GUILayoutBlock::CalcWidth();
    calcMinWidth = minWidth;
    calcMaxWidth = maxWidth;
    if (!allowHorizontalScroll)
        return;
    // A given minimum is restored as it was. Otherwise the content's minimum is cut to
    // kMinimumSize, so that wide content does not force the parent to be wide.
    if (givenMin != 0.0f)
        minWidth = givenMin;
    else if (minWidth > kMinimumSize)
        minWidth = kMinimumSize;
    // Without a given maximum, the content's own maximum and the stretch from the base step stay
    // in force.
    if (givenMax != 0.0f)
    {
        maxWidth = givenMax;
        stretchWidth = 0;
    }
}

void GUIScrollLayoutBlock::SetHorizontal(float x, float width)
{
    float w = width;
    if (needsVerticalScrollbar)
    {
        GUIStyle* bar = pravik::NotNull(verticalScrollbar);
        // The children have to leave room for the vertical bar: a width of 200, a bar 15 wide and
        // a left margin of 1 leave 184.
        w = w - bar->get_fixedWidth() - static_cast<float>(bar->get_margin()->get_left());
    }
    // The content does not fit, so it is laid out at its least width while the frame keeps the
    // given one. With 184 available and a calcMinWidth of 300, the children span 300 and
    // clientWidth is 300.
    if (allowHorizontalScroll && w < calcMinWidth)
    {
        needsHorizontalScrollbar = true;
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
        GUILayoutBlock::SetHorizontal(x, calcMinWidth);
        // The base call stored the content's width in rect; the block itself takes up the width
        // its parent gave it.
        rect.width = width;
        clientWidth = calcMinWidth;
        return;
    }
    needsHorizontalScrollbar = false;
    if (allowHorizontalScroll)
    {
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
    }
    GUILayoutBlock::SetHorizontal(x, w);
    rect.width = width;
    clientWidth = w;
}

void GUIScrollLayoutBlock::CalcHeight()
{
    float givenMin = minHeight;
    float givenMax = maxHeight;
    if (allowVerticalScroll)
        minHeight = maxHeight = 0.0f;
    GUILayoutBlock::CalcHeight();
    calcMinHeight = minHeight;
    calcMaxHeight = maxHeight;
    // Uses the answer of the last SetHorizontal. calcMinHeight was copied before this, so it stays
    // free of the bar: content of 300 and a bar needing 16 make both limits 316, while
    // calcMinHeight remains 300.
    if (needsHorizontalScrollbar)
    {
        GUIStyle* bar = pravik::NotNull(horizontalScrollbar);
        float room = bar->get_fixedHeight() + static_cast<float>(bar->get_margin()->get_top());
        minHeight += room;
        maxHeight += room;
    }
    if (!allowVerticalScroll)
        return;
    if (givenMin != 0.0f)
        minHeight = givenMin;
    else if (minHeight > kMinimumSize)
        minHeight = kMinimumSize;
    if (givenMax != 0.0f)
    {
        maxHeight = givenMax;
        stretchHeight = 0;
    }
}

void GUIScrollLayoutBlock::SetVertical(float y, float height)
{
    float h = height;
    // With a height of 100 and a horizontal bar needing 16, the content is compared with 84.
    if (needsHorizontalScrollbar)
    {
        GUIStyle* bar = pravik::NotNull(horizontalScrollbar);
        h -= bar->get_fixedHeight() + static_cast<float>(bar->get_margin()->get_top());
    }
    if (allowVerticalScroll && h < calcMinHeight)
    {
        if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
        {
            // The content is taller than the view: the width is redone with
            // the vertical scrollbar's room taken off.
            GUIStyle* bar = pravik::NotNull(verticalScrollbar);
            clientWidth =
                rect.width - bar->get_fixedWidth() - static_cast<float>(bar->get_margin()->get_left());
            // Raising the width to calcMinWidth also means that the SetHorizontal call below finds
            // the content fitting and leaves needsHorizontalScrollbar false.
            if (clientWidth < calcMinWidth)
                clientWidth = calcMinWidth;
            // SetHorizontal stores its argument as rect.width, so the frame's width is saved here
            // and put back afterwards.
            float frameWidth = rect.width;
            SetHorizontal(rect.x, clientWidth);
            // Wrapped text may need other heights at the new width, so calcMinHeight has to be
            // brought up to date before the children are placed with it.
            CalcHeight();
            rect.width = frameWidth;
        }
        // The content's limits hold just for the base call; afterwards the block shows its parent
        // the limits it had reported before.
        float keptMin = minHeight;
        float keptMax = maxHeight;
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
        GUILayoutBlock::SetVertical(y, calcMinHeight);
        minHeight = keptMin;
        maxHeight = keptMax;
        rect.height = height;
        clientHeight = calcMinHeight;
        return;
    }
    if (allowVerticalScroll)
    {
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
    }
    // The content fits, so the children share the height left after the horizontal bar, while
    // rect.height still covers the bar.
    GUILayoutBlock::SetVertical(y, h);
    rect.height = height;
    clientHeight = h;
}

System::String* GUILayoutBlock::ToString()
{
    System::String* indent = System::String::New("");
    for (int32_t i = 0; i < s_DebugIndent; ++i)
        indent = System::String::Concat(indent, System::String::New(" "));
    // The base call writes its own indent and the block's line. In the format string the doubled
    // brace stands for a single one.
    System::String* text = System::String::Concat(GUILayoutElement::ToString(),
                                                  System::String::Format(" [{0}]: {{\n", childMinHeight));
    // Children, and blocks within them, read this shared value to indent their lines, so it must
    // go back down by the same amount before returning.
    s_DebugIndent += 4;
    for (int32_t i = 0; i < elements->get_Count(); ++i)
        text = System::String::Concat(text, elements->get_Item(i)->ToString(), System::String::New("\n"));
    // Uses the indent built before the raise, so the closing brace lines up with the block's first
    // line. It does not pass through Format and is therefore a single brace.
    text = System::String::Concat(text, indent, System::String::New("}"));
    s_DebugIndent -= 4;
    return text;
}

} // namespace TavroEngine
