/*
 * Builds layout trees in one event and reads them back in later ones. In a layout event,
 * BeginLayout or BeginWindowLayout starts a fresh tree, the GetRect calls append elements and get
 * a placeholder, and PerformLayout or PerformFullScreenLayout then assigns the rectangles. In
 * later events the same calls step through the stored tree by cursor, so callers must make them in
 * the same order. Blocks nest through a stack, which needs a matching EndLayoutGroup for each
 * begin. Calls meet through s_CurrentState, a working view onto the state stored for the selected
 * id.
 */
#include "managed/engine/imgui/GUILayoutUtility.h"

#include <cstring>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/GUIUtility.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/Screen.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Throw.h"

namespace TavroEngine
{

namespace
{
using StateMap = System::Collections::Generic::Dictionary<int32_t, GUILayoutState*>;
using BlockStack = System::Collections::Generic::Stack<GUILayoutBlock*>;

// Both bindings take the rectangle by reference, so the wrappers near the end pass a local
// variable.
Binding<void(int32_t, Rect&)> s_GetWindowRect(
    "TavroEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect(System.Int32,TavroEngine.Rect&)");
Binding<void(int32_t, Rect&)> s_MoveWindow(
    "TavroEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,TavroEngine.Rect&)");

// Runs as the class's static constructor. The state made here is in neither map: it is the fixed
// object into which SelectLayoutState copies the selected state's pointers.
void ConstructLayoutUtility()
{
    GUILayoutUtility::s_StoredLayouts = pravik::New<StateMap>();
    GUILayoutUtility::s_StoredWindows = pravik::New<StateMap>();
    GUILayoutUtility::s_CurrentState = pravik::New<GUILayoutState>();
    GUILayoutUtility::s_PlaceholderRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
}

// Must come before a use of the maps or s_CurrentState, which are null until the static
// constructor has run.
void EnsureUtility()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<GUILayoutUtility>());
}

EventType CurrentEventType()
{
    return pravik::NotNull(Event::get_current())->get_type();
}

// In these two events callers get no stored rectangle back: during layout none has been assigned
// yet, and a used event gets placeholders.
bool IsLayoutOrUsed(EventType type)
{
    return type == EventType::Layout || type == EventType::Used;
}

// The cast comes before the division so that fractions survive: 1125 pixels at 2 pixels per point
// give 562.5 points.
float ScreenWidthInPoints()
{
    return static_cast<float>(Screen::get_width()) / GUIUtility::get_pixelsPerPoint();
}

float ScreenHeightInPoints()
{
    return static_cast<float>(Screen::get_height()) / GUIUtility::get_pixelsPerPoint();
}

pravik::FieldInfo kStateFields[] = {
    PRAVIK_FIELD(GUILayoutState, topLevel, pravik::kFieldPublic),
    PRAVIK_FIELD(GUILayoutState, openBlocks, pravik::kFieldPublic),
    PRAVIK_FIELD(GUILayoutState, windows, pravik::kFieldPublic),
};
// CreateBlockOfType searches a class's method list for its constructor, so a derived block type
// has to list one there to be usable.
pravik::MethodInfo kStateMethods[] = {
    PRAVIK_CTOR(GUILayoutState, pravik::kMethodPublic),
};
pravik::FieldInfo kUtilityFields[] = {
    PRAVIK_STATIC_FIELD(GUILayoutUtility, s_StoredLayouts, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUILayoutUtility, s_StoredWindows, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUILayoutUtility, s_CurrentState, pravik::kFieldAssembly),
    PRAVIK_STATIC_FIELD(GUILayoutUtility, s_PlaceholderRect, pravik::kFieldAssembly),
};
pravik::MethodInfo kUtilityMethods[] = {
    PRAVIK_METHOD(GUILayoutUtility, SelectLayoutState, kPrivateStatic),
    PRAVIK_METHOD(GUILayoutUtility, BeginLayout, kPrivateStatic),
    PRAVIK_METHOD(GUILayoutUtility, BeginWindowLayout, kPrivateStatic),
    PRAVIK_METHOD(GUILayoutUtility, EndWindowLayout, kPrivateStatic),
    PRAVIK_METHOD(GUILayoutUtility, PerformLayout, kPrivateStatic),
    PRAVIK_METHOD(GUILayoutUtility, PerformFullScreenLayout, kPrivateStatic),
    PRAVIK_METHOD(GUILayoutUtility, GetLastRect, kStaticMethod),
    PRAVIK_METHOD(GUILayoutUtility, get_spacerStyle, kStaticAccessor),
};
} // namespace

PRAVIK_DEFINE_CLASS(GUILayoutState, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "GUILayoutState",
                                     .flags = pravik::kTypeNotPublic | pravik::kTypeSealed,
                                     .fields = kStateFields,
                                     .methods = kStateMethods});
PRAVIK_DEFINE_CLASS(GUILayoutUtility, {.image = kEngineImage,
                                       .nameSpace = "TavroEngine",
                                       .name = "GUILayoutUtility",
                                       .flags = pravik::kTypePublic,
                                       .fields = kUtilityFields,
                                       .methods = kUtilityMethods,
                                       .staticConstructor = &ConstructLayoutUtility});

// Null until ConstructLayoutUtility fills them in; BeginLayout and BeginWindowLayout rely on the
// check inside SelectLayoutState.
StateMap* GUILayoutUtility::s_StoredLayouts = nullptr;
StateMap* GUILayoutUtility::s_StoredWindows = nullptr;
GUILayoutState* GUILayoutUtility::s_CurrentState = nullptr;
Rect GUILayoutUtility::s_PlaceholderRect(0.0f, 0.0f, 1.0f, 1.0f);

// The top-level block is also the bottom entry of the stack, so after the last matching
// EndLayoutGroup there is still a block for Peek to return.
void GUILayoutState::Ctor()
{
    pravik::Object::Ctor();
    topLevel = pravik::New<GUILayoutBlock>();
    openBlocks = pravik::New<BlockStack>();
    windows = pravik::New<GUILayoutBlock>();
    openBlocks->Push(topLevel);
}

// Windows and other layouts have separate maps, so a window and an instance with the same id don't
// share a tree. An unknown id gets a new state on first use.
GUILayoutState* GUILayoutUtility::SelectLayoutState(int32_t id, bool isWindow)
{
    EnsureUtility();
    StateMap* map = isWindow ? s_StoredWindows : s_StoredLayouts;
    GUILayoutState* state = nullptr;
    if (!map->TryGetValue(id, &state))
    {
        state = pravik::New<GUILayoutState>();
        map->Add(id, state);
    }
    // Only pointers are copied. The stack and blocks are shared with the stored state, so pushes
    // and added elements reach it, while a later change of s_CurrentState->topLevel does not.
    s_CurrentState->topLevel = state->topLevel;
    s_CurrentState->openBlocks = state->openBlocks;
    s_CurrentState->windows = state->windows;
    return state;
}

namespace
{
// A non-null block replaces the stored tree; null resumes the stored one at its root.
void StartLayout(GUILayoutState* state, GUILayoutBlock* topLevel)
{
    GUILayoutState* current = GUILayoutUtility::s_CurrentState;
    if (topLevel != nullptr)
    {
        // Written to both the stored and the current state, so that the next event with this id
        // finds the new root. Clearing the stack drops blocks left open earlier, and the new
        // windows holder drops the areas of the previous layout.
        state->topLevel = current->topLevel = topLevel;
        state->openBlocks->Clear();
        state->openBlocks->Push(topLevel);
        current->openBlocks = state->openBlocks;
        state->windows = current->windows = pravik::New<GUILayoutBlock>();
        return;
    }
    current->topLevel = state->topLevel;
    current->openBlocks = state->openBlocks;
    current->windows = state->windows;
}
} // namespace

void GUILayoutUtility::BeginLayout(int32_t instanceID)
{
    GUILayoutState* state = SelectLayoutState(instanceID, false);
    // Only a layout event makes a new root; other event types pass null and keep the tree with the
    // rectangles already assigned to it.
    StartLayout(state, CurrentEventType() == EventType::Layout ? pravik::New<GUILayoutBlock>() : nullptr);
}

// Style and options count only in a layout event; otherwise the stored block keeps what it was
// given then.
void GUILayoutUtility::BeginWindowLayout(int32_t windowID, GUIStyle* style,
                                         pravik::Array<GUILayoutOption*>* options)
{
    GUILayoutState* state = SelectLayoutState(windowID, true);
    GUILayoutBlock* block = nullptr;
    if (CurrentEventType() == EventType::Layout)
    {
        block = pravik::New<GUILayoutBlock>();
        // The style goes first so that the caller's options have the last word. The window id is
        // what sends PerformLayout down its window branch.
        block->set_style(style);
        block->windowID = windowID;
        if (options != nullptr)
            block->ApplyOptions(options);
    }
    StartLayout(state, block);
}

// Widths are settled completely before heights are calculated, because wrapped text needs its
// width to know its height.
void GUILayoutUtility::PerformLayout()
{
    EnsureUtility();
    GUILayoutBlock* top = s_CurrentState->topLevel;
    // A root with window id -1 starts at the origin and takes the smaller of the screen size and
    // its calculated maximum: on a screen 960 points wide, a maximum of 700 gives 700 and one of
    // 1200 gives 960. A window's root keeps its own position and limits instead.
    if (top->windowID == -1)
    {
        top->CalcWidth();
        top->SetHorizontal(0.0f, Mathf::Min(ScreenWidthInPoints(), top->maxWidth));
        top->CalcHeight();
        top->SetVertical(0.0f, Mathf::Min(ScreenHeightInPoints(), top->maxHeight));
    }
    else
    {
        LayoutSingleBlock(top);
    }
    LayoutFreeBlocks(s_CurrentState->windows);
}

// Unlike PerformLayout, this gives the root the whole screen whatever its calculated maximum or
// window id.
void GUILayoutUtility::PerformFullScreenLayout()
{
    EnsureUtility();
    GUILayoutBlock* top = s_CurrentState->topLevel;
    top->CalcWidth();
    top->SetHorizontal(0.0f, ScreenWidthInPoints());
    top->CalcHeight();
    top->SetVertical(0.0f, ScreenHeightInPoints());
    LayoutFreeBlocks(s_CurrentState->windows);
}

// Lays out each area on its own; the holder only lists them and gets no rectangle here. The cursor
// goes back to the start so that BeginLayoutArea finds the first area again in the next event.
void GUILayoutUtility::LayoutFreeBlocks(GUILayoutBlock* holder)
{
    for (int32_t i = 0; i < holder->elements->get_Count(); ++i)
        LayoutSingleBlock(pravik::Cast<GUILayoutBlock>(holder->elements->get_Item(i)));
    holder->ResetCursor();
}

void GUILayoutUtility::LayoutSingleBlock(GUILayoutBlock* block)
{
    // The limits are read before CalcWidth, which can overwrite them with values calculated from
    // the children. The earlier limits then bound the calculated maximum: with 100 to 300 set
    // beforehand, a calculated 450 becomes 300 and 60 becomes 100. With both at 200 the width is
    // 200 whatever the content asks for. Heights work the same way.
    float minWidth = block->minWidth;
    float maxWidth = block->maxWidth;
    block->CalcWidth();
    block->SetHorizontal(block->rect.x, Mathf::Clamp(block->maxWidth, minWidth, maxWidth));
    float minHeight = block->minHeight;
    float maxHeight = block->maxHeight;
    block->CalcHeight();
    block->SetVertical(block->rect.y, Mathf::Clamp(block->maxHeight, minHeight, maxHeight));
}

GUILayoutBlock* GUILayoutUtility::CreateBlockOfType(System::Type* type)
{
    pravik::ClassInfo* blockClass = pravik::ClassOf<GUILayoutBlock>();
    // This check is what makes the static_cast below valid.
    if (type == nullptr || !pravik::Typeof<GUILayoutBlock>()->IsAssignableFrom(type))
        pravik::ThrowArgument("Type of a layout block must derive from GUILayoutBlock");
    if (type->m_Class == blockClass)
        return pravik::New<GUILayoutBlock>();
    // A derived block: its own parameterless constructor.
    auto* block = static_cast<GUILayoutBlock*>(pravik::AllocateObject(type->m_Class));
    // AllocateObject does not run a constructor, so the block must not be handed out before one
    // has been invoked. Only the type's own method list is searched; a constructor listed by its
    // base class is not found.
    for (const pravik::MethodInfo& method : type->m_Class->decl.methods)
    {
        if (method.paramCount == 0 && std::strcmp(method.name, ".ctor") == 0)
        {
            method.invoker(&method, block, nullptr);
            return block;
        }
    }
    pravik::ThrowArgument("The layout block type has no parameterless constructor");
}

// Opens a block inside the current one. In layout and used events it creates the block and adds it
// to the parent; in other events it takes the parent's next child, and style, options and
// blockType are ignored.
GUILayoutBlock* GUILayoutUtility::BeginLayoutGroup(GUIStyle* style, pravik::Array<GUILayoutOption*>* options,
                                                   System::Type* blockType)
{
    EnsureUtility();
    EventType type = CurrentEventType();
    GUILayoutBlock* block = nullptr;
    if (IsLayoutOrUsed(type))
    {
        block = CreateBlockOfType(blockType);
        block->set_style(style);
        if (options != nullptr)
            block->ApplyOptions(options);
        s_CurrentState->topLevel->Add(block);
    }
    else
    {
        // Null here means that the next stored child is a plain element, so this event's calls no
        // longer match those of the layout event. The error names the event type in which that
        // happened.
        block = pravik::As<GUILayoutBlock>(s_CurrentState->topLevel->GetNext());
        if (block == nullptr)
            pravik::ThrowArgument(
                System::String::Concat(System::String::New("GUILayout: Mismatched LayoutGroup."),
                                       pravik::Box(type)->ToString())
                    ->ToUtf8()
                    .c_str());
        // Children are read from the first one again in each event that reopens the block.
        block->ResetCursor();
    }
    // The top of the stack and topLevel must be the same block, since EndLayoutGroup restores
    // topLevel from the stack alone.
    s_CurrentState->openBlocks->Push(block);
    s_CurrentState->topLevel = block;
    return block;
}

// Pops the block being closed and makes its parent current. The event type is read only for the
// null check on the current event; its value is dropped.
void GUILayoutUtility::EndLayoutGroup()
{
    EnsureUtility();
    (void)CurrentEventType();
    s_CurrentState->openBlocks->Pop();
    s_CurrentState->topLevel = s_CurrentState->openBlocks->Peek();
}

// Like BeginLayoutGroup, but the block goes into the windows holder instead of the current block,
// so it takes no space there and LayoutFreeBlocks sizes it separately. It still joins the same
// stack, so EndLayoutGroup closes it too.
GUILayoutBlock* GUILayoutUtility::BeginLayoutArea(GUIStyle* style, System::Type* blockType)
{
    EnsureUtility();
    EventType type = CurrentEventType();
    GUILayoutBlock* block = nullptr;
    if (IsLayoutOrUsed(type))
    {
        block = CreateBlockOfType(blockType);
        block->set_style(style);
        s_CurrentState->windows->Add(block);
    }
    else
    {
        block = pravik::As<GUILayoutBlock>(s_CurrentState->windows->GetNext());
        if (block == nullptr)
            pravik::ThrowArgument(
                System::String::Concat(System::String::New("GUILayout: Mismatched LayoutGroup."),
                                       pravik::Box(type)->ToString())
                    ->ToUtf8()
                    .c_str());
        block->ResetCursor();
    }
    s_CurrentState->openBlocks->Push(block);
    s_CurrentState->topLevel = block;
    return block;
}

Rect GUILayoutUtility::GetRect(GUIContent* content, GUIStyle* style, pravik::Array<GUILayoutOption*>* options)
{
    return GetRectForContent(content, style, options);
}

Rect GUILayoutUtility::GetRectForContent(GUIContent* content, GUIStyle* style,
                                         pravik::Array<GUILayoutOption*>* options)
{
    GUIUtility::RequireGUICallback();
    EnsureUtility();
    EventType type = CurrentEventType();
    if (type == EventType::Layout)
    {
        // Wrapped content can't be measured yet, so its element keeps the content and works out
        // its height in the vertical pass.
        if (pravik::NotNull(style)->get_heightDependsOnWidth())
        {
            s_CurrentState->topLevel->Add(pravik::New<GUIWrappedTextElement>(style, content, options));
            return s_PlaceholderRect;
        }
        // Only the maximum options limit the measurement, and a later one replaces an earlier one:
        // MaxWidth 120 followed by 80 measures with 80. Without such an option the component stays
        // 0. The full options array still goes to the element below.
        Vector2 constraints(0.0f, 0.0f);
        if (options != nullptr)
        {
            for (uint32_t i = 0; i < options->Length(); ++i)
            {
                GUILayoutOption* option = pravik::NotNull(options->Data()[i]);
                if (option->kind == GUILayoutOptionKind::MaxWidth)
                    constraints.x = pravik::Unbox<float>(option->value);
                else if (option->kind == GUILayoutOptionKind::MaxHeight)
                    constraints.y = pravik::Unbox<float>(option->value);
            }
        }
        Vector2 size = style->CalcSizeWithConstraints(content, constraints);
        // Minimum and maximum start out equal, so content measured at 80 by 20 gets exactly those
        // limits before style and options are applied.
        s_CurrentState->topLevel->Add(
            pravik::New<GUILayoutElement>(size.x, size.x, size.y, size.y, style, options));
        return s_PlaceholderRect;
    }
    if (type == EventType::Used)
        return s_PlaceholderRect;
    // Each call uses up one stored element, so a call skipped or added since the layout event
    // shifts the rectangles of those after it in this block.
    return s_CurrentState->topLevel->GetNext()->rect;
}

Rect GUILayoutUtility::GetRect(float width, float height, GUIStyle* style,
                               pravik::Array<GUILayoutOption*>* options)
{
    return GetRectForSize(width, width, height, height, style, options);
}

// Takes the limits as given, without measuring content. In a used event nothing is added and the
// cursor does not move.
Rect GUILayoutUtility::GetRectForSize(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                      GUIStyle* style, pravik::Array<GUILayoutOption*>* options)
{
    EnsureUtility();
    EventType type = CurrentEventType();
    if (type == EventType::Layout)
    {
        s_CurrentState->topLevel->Add(
            pravik::New<GUILayoutElement>(minWidth, maxWidth, minHeight, maxHeight, style, options));
        return s_PlaceholderRect;
    }
    if (type == EventType::Used)
        return s_PlaceholderRect;
    return s_CurrentState->topLevel->GetNext()->rect;
}

Rect GUILayoutUtility::GetLastRect()
{
    EnsureUtility();
    if (IsLayoutOrUsed(CurrentEventType()))
        return s_PlaceholderRect;
    return s_CurrentState->topLevel->GetLastRect();
}

// Returns the shared style object itself, not a copy, because spacers are recognised by having
// this very style. Width stretching is switched off again on each call, since a change made
// elsewhere to the shared object would persist.
GUIStyle* GUILayoutUtility::get_spacerStyle()
{
    GUIStyle* style = GUILayoutBlock::get_spacerStyle();
    style->set_stretchWidth(false);
    return style;
}

Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowID)
{
    Rect rect(0.0f, 0.0f, 0.0f, 0.0f);
    s_GetWindowRect(windowID, rect);
    return rect;
}

// The rectangle arrives by value, so whatever the binding writes through its reference stays in
// this copy and does not reach the caller.
void GUILayoutUtility::Internal_MoveWindow(int32_t windowID, Rect rect)
{
    s_MoveWindow(windowID, rect);
}

} // namespace TavroEngine

namespace TavroEngine
{

// Defined here because it uses EnsureUtility and CurrentEventType, which are visible only within
// this source file. A grid takes a single element in the current block however many cells it has,
// so it moves the cursor by one.
Rect GUIGridElement::GetRect(pravik::Array<GUIContent*>* contents, int32_t xCount, GUIStyle* style,
                             pravik::Array<GUILayoutOption*>* options)
{
    EnsureUtility();
    EventType type = CurrentEventType();
    if (type == EventType::Used)
        return GUILayoutElement::s_PlaceholderRect;
    if (type == EventType::Layout)
    {
        GUILayoutUtility::s_CurrentState->topLevel->Add(
            pravik::New<GUIGridElement>(contents, xCount, style, options));
        return Rect(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return GUILayoutUtility::s_CurrentState->topLevel->GetNext()->rect;
}

} // namespace TavroEngine
