/*
 * Connects the managed GUI style objects to the engine's native style code: calls go through
 * Binding objects that look up an engine function by its signature text. A style holds a native
 * pointer and hands out wrappers for its eight visual states and four edge offsets, made on first
 * request or, for the states, right after loading. Drawing and measuring pass that pointer on,
 * with hover, focus and blinking cursor colour worked out here where the native call expects them.
 * Margin and padding are also kept as a managed snapshot, which must be dropped before the native
 * side is created, copied, reloaded, reassigned or released.
 */
#include "managed/engine/imgui/GUIStyle.h"

#include <cmath>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/GUI.h"
#include "managed/engine/math/Mathf.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"

namespace TavroEngine
{

namespace
{
using Ptr = pravik::IntPtr;

// The text names the managed method and its parameter types, and the template argument gives the
// C++ shape of the same call. The two must be changed together, because the compiler cannot check
// the text against the types. Instance methods receive the object itself as first argument.
Binding<void(GUIStyleState*)> s_StateInit("TavroEngine.GUIStyleState::Init()");
Binding<void(GUIStyleState*)> s_StateCleanup("TavroEngine.GUIStyleState::Cleanup()");
Binding<Texture2D*(GUIStyleState*)> s_StateBackground("TavroEngine.GUIStyleState::GetBackgroundInternal()");
// The loading path has its own background lookup, separate from the ordinary one above;
// WrapStyleSlotFromDeserialization is its user.
Binding<Texture2D*(GUIStyleState*)>
    s_StateBackgroundLoading("TavroEngine.GUIStyleState::GetBackgroundInternalFromDeserialization()");
Binding<void(GUIStyleState*, Color&)>
    s_StateSetTextColor("TavroEngine.GUIStyleState::INTERNAL_set_textColor(TavroEngine.Color&)");

Binding<void(GUIStyle*)> s_GUIStyleInit("TavroEngine.GUIStyle::Init()");
Binding<void(GUIStyle*, GUIStyle*)> s_InitCopy("TavroEngine.GUIStyle::InitCopy(TavroEngine.GUIStyle)");
Binding<void(GUIStyle*)> s_GUIStyleCleanup("TavroEngine.GUIStyle::Cleanup()");
Binding<pravik::Object*(GUIStyle*)>
    s_FontDuringLoading("TavroEngine.GUIStyle::GetFontInternalDuringLoadingThread()");
Binding<void(pravik::Object*)> s_SetDefaultFont("TavroEngine.GUIStyle::SetDefaultFont(TavroEngine.Font)");
// State and offset slots are addressed by number. The numbering has to agree with StateSlot and
// OffsetSlot below, which map the same numbers to managed fields.
Binding<Ptr(GUIStyle*, int32_t)> s_GetStyleStatePtr("TavroEngine.GUIStyle::GetStyleStatePtr(System.Int32)");
Binding<void(GUIStyle*, int32_t, Ptr)>
    s_AssignStyleState("TavroEngine.GUIStyle::AssignStyleState(System.Int32,System.IntPtr)");
Binding<Ptr(GUIStyle*, int32_t)> s_GetRectOffsetPtr("TavroEngine.GUIStyle::GetRectOffsetPtr(System.Int32)");
Binding<void(GUIStyle*, int32_t, Ptr)>
    s_AssignRectOffset("TavroEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)");
Binding<System::String*(GUIStyle*)> s_GUIStyleGetName("TavroEngine.GUIStyle::get_name()");
Binding<void(GUIStyle*, System::String*)> s_GUIStyleSetName("TavroEngine.GUIStyle::set_name(System.String)");
Binding<ImagePosition(GUIStyle*)> s_GetImagePosition("TavroEngine.GUIStyle::get_imagePosition()");
Binding<void(GUIStyle*, ImagePosition)>
    s_SetImagePosition("TavroEngine.GUIStyle::set_imagePosition(TavroEngine.ImagePosition)");
Binding<TextAnchor(GUIStyle*)> s_GetAlignment("TavroEngine.GUIStyle::get_alignment()");
Binding<void(GUIStyle*, TextAnchor)>
    s_SetAlignment("TavroEngine.GUIStyle::set_alignment(TavroEngine.TextAnchor)");
Binding<bool(GUIStyle*)> s_GetWordWrap("TavroEngine.GUIStyle::get_wordWrap()");
Binding<void(GUIStyle*, bool)> s_SetWordWrap("TavroEngine.GUIStyle::set_wordWrap(System.Boolean)");
Binding<TextClipping(GUIStyle*)> s_GetClipping("TavroEngine.GUIStyle::get_clipping()");
Binding<void(GUIStyle*, TextClipping)>
    s_SetClipping("TavroEngine.GUIStyle::set_clipping(TavroEngine.TextClipping)");
Binding<float(GUIStyle*)> s_GetFixedWidth("TavroEngine.GUIStyle::get_fixedWidth()");
Binding<void(GUIStyle*, float)> s_SetFixedWidth("TavroEngine.GUIStyle::set_fixedWidth(System.Single)");
Binding<float(GUIStyle*)> s_GetFixedHeight("TavroEngine.GUIStyle::get_fixedHeight()");
Binding<void(GUIStyle*, float)> s_SetFixedHeight("TavroEngine.GUIStyle::set_fixedHeight(System.Single)");
Binding<bool(GUIStyle*)> s_GetStretchWidth("TavroEngine.GUIStyle::get_stretchWidth()");
Binding<void(GUIStyle*, bool)> s_SetStretchWidth("TavroEngine.GUIStyle::set_stretchWidth(System.Boolean)");
Binding<bool(GUIStyle*)> s_GetStretchHeight("TavroEngine.GUIStyle::get_stretchHeight()");
Binding<void(GUIStyle*, bool)> s_SetStretchHeight("TavroEngine.GUIStyle::set_stretchHeight(System.Boolean)");
Binding<int32_t(GUIStyle*)> s_GetFontSize("TavroEngine.GUIStyle::get_fontSize()");
Binding<void(GUIStyle*, int32_t)> s_SetFontSize("TavroEngine.GUIStyle::set_fontSize(System.Int32)");
Binding<FontStyle(GUIStyle*)> s_GetFontStyle("TavroEngine.GUIStyle::get_fontStyle()");
Binding<void(GUIStyle*, FontStyle)>
    s_SetFontStyle("TavroEngine.GUIStyle::set_fontStyle(TavroEngine.FontStyle)");
Binding<bool(GUIStyle*)> s_GetRichText("TavroEngine.GUIStyle::get_richText()");
Binding<void(GUIStyle*, bool)> s_SetRichText("TavroEngine.GUIStyle::set_richText(System.Boolean)");
// Vectors, colours and rectangles cross this boundary by reference, so getters fill a caller's
// variable instead of returning a value.
Binding<void(GUIStyle*, Vector2&)>
    s_GetContentOffset("TavroEngine.GUIStyle::INTERNAL_get_contentOffset(TavroEngine.Vector2&)");
Binding<void(GUIStyle*, Vector2&)>
    s_SetContentOffset("TavroEngine.GUIStyle::INTERNAL_set_contentOffset(TavroEngine.Vector2&)");
Binding<void(GUIStyle*, Vector2&)>
    s_GetClipOffset("TavroEngine.GUIStyle::INTERNAL_get_Internal_clipOffset(TavroEngine.Vector2&)");
Binding<void(GUIStyle*, Vector2&)>
    s_SetClipOffset("TavroEngine.GUIStyle::INTERNAL_set_Internal_clipOffset(TavroEngine.Vector2&)");
// From here on many entries take the native pointer instead of the GUIStyle object, so the caller
// passes m_Ptr itself.
Binding<float(Ptr)> s_GetLineHeight("TavroEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)");
Binding<void(GUIContent*, Internal_DrawArguments&)>
    s_Draw("TavroEngine.GUIStyle::Internal_Draw(TavroEngine.GUIContent,TavroEngine.Internal_DrawArguments&)");
// Adjacent literals are joined with nothing between them, so the pieces must add up to the exact
// signature. A stray space or a lost comma at a break would change the name being looked up.
Binding<void(Ptr, Rect&, GUIContent*, int32_t, bool)>
    s_Draw2("TavroEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,TavroEngine.Rect&,TavroEngine."
            "GUIContent,"
            "System.Int32,System.Boolean)");
Binding<void(Ptr, Rect&, GUIContent*, int32_t, bool)> s_DrawPrefixLabel(
    "TavroEngine.GUIStyle::INTERNAL_CALL_Internal_DrawPrefixLabel(System.IntPtr,TavroEngine.Rect&,"
    "TavroEngine.GUIContent,System.Int32,System.Boolean)");
Binding<void(Ptr, Rect&, GUIContent*, int32_t, Color&)>
    s_DrawCursor("TavroEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor(System.IntPtr,TavroEngine.Rect&,"
                 "TavroEngine.GUIContent,"
                 "System.Int32,TavroEngine.Color&)");
Binding<void(GUIContent*, Internal_DrawWithTextSelectionArguments&)>
    s_DrawWithTextSelection("TavroEngine.GUIStyle::Internal_DrawWithTextSelection(TavroEngine.GUIContent,"
                            "TavroEngine.Internal_DrawWithTextSelectionArguments&)");
Binding<float()> s_CursorFlashOffset("TavroEngine.GUIStyle::Internal_GetCursorFlashOffset()");
Binding<void(Ptr, Rect&, GUIContent*, int32_t, Vector2&)> s_CursorPixelPosition(
    "TavroEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,TavroEngine.Rect&,"
    "TavroEngine.GUIContent,System.Int32,TavroEngine.Vector2&)");
Binding<int32_t(Ptr, Rect&, GUIContent*, Vector2&)> s_CursorStringIndex(
    "TavroEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex(System.IntPtr,TavroEngine.Rect&,"
    "TavroEngine.GUIContent,TavroEngine.Vector2&)");
Binding<int32_t(Ptr, System::String*, float)>
    s_CharactersThatFit("TavroEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth(System.IntPtr,"
                        "System.String,System.Single)");
Binding<void(Ptr, GUIContent*, Vector2&)> s_CalcSize(
    "TavroEngine.GUIStyle::Internal_CalcSize(System.IntPtr,TavroEngine.GUIContent,TavroEngine.Vector2&)");
Binding<void(Ptr, GUIContent*, Vector2&, Vector2&)>
    s_CalcSizeWithConstraints("TavroEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints(System."
                              "IntPtr,TavroEngine.GUIContent,"
                              "TavroEngine.Vector2&,TavroEngine.Vector2&)");
Binding<float(Ptr, GUIContent*, float)> s_CalcHeight(
    "TavroEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,TavroEngine.GUIContent,System.Single)");
Binding<void(Ptr, GUIContent*, float&, float&)> s_CalcMinMaxWidth(
    "TavroEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,TavroEngine.GUIContent,System.Single&,"
    "System.Single&)");

// Registered below as the static constructor of GUIStyle. It writes drawKeyboardFocus, so code
// that uses that flag has to make sure this has run first, or a value set earlier would be
// overwritten with true.
void ConstructStyles()
{
    GUIStyle::drawKeyboardFocus = true;
}

pravik::FieldInfo kStyleStateFields[] = {
    PRAVIK_FIELD(GUIStyleState, m_Ptr, pravik::kFieldAssembly),
    PRAVIK_FIELD(GUIStyleState, m_SourceStyle, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIStyleState, m_Background, pravik::kFieldPrivate),
};
// Only the parameterless constructor is listed here; the one taking a style and a pointer is used
// from C++ by the two Wrap methods.
pravik::MethodInfo kStyleStateMethods[] = {
    PRAVIK_CTOR(GUIStyleState, pravik::kMethodPublic),
    PRAVIK_METHOD(GUIStyleState, WrapStyleSlot, kPrivateStatic),
    PRAVIK_METHOD(GUIStyleState, WrapStyleSlotFromDeserialization, kPrivateStatic),
    PRAVIK_METHOD(GUIStyleState, set_textColor, kAccessorMethod),
    PRAVIK_METHOD(GUIStyleState, Finalize, pravik::kMethodFamily | pravik::kMethodVirtual),
};
// This table lists the managed fields by name. The margin and padding snapshot in m_LayoutOffsets
// is not among them.
pravik::FieldInfo kStyleFields[] = {
    PRAVIK_FIELD(GUIStyle, m_Ptr, pravik::kFieldAssembly),
    PRAVIK_FIELD(GUIStyle, m_Normal, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIStyle, m_Hover, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIStyle, m_Active, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIStyle, m_Focused, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIStyle, m_OnNormal, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIStyle, m_OnHover, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIStyle, m_OnActive, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIStyle, m_OnFocused, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIStyle, m_Border, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIStyle, m_Padding, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIStyle, m_Margin, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIStyle, m_Overflow, pravik::kFieldPrivate),
    PRAVIK_FIELD(GUIStyle, m_CachedFont, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GUIStyle, drawKeyboardFocus, pravik::kFieldAssembly),
    PRAVIK_STATIC_FIELD(GUIStyle, s_None, pravik::kFieldPrivate),
};
// The constructor is overloaded, so the copying form needs a static_cast to pick one member
// address, and it is entered under the runtime's name for constructors, .ctor.
pravik::MethodInfo kStyleMethods[] = {
    PRAVIK_CTOR(GUIStyle, pravik::kMethodPublic),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (GUIStyle::*)(GUIStyle*)>(&GUIStyle::Ctor),
                     pravik::kMethodPublic | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(GUIStyle, InternalOnAfterDeserialize, pravik::kMethodPrivate),
    PRAVIK_METHOD(GUIStyle, get_none, kStaticAccessor),
    PRAVIK_METHOD(GUIStyle, get_normal, kAccessorMethod),
    PRAVIK_METHOD(GUIStyle, set_normal, kAccessorMethod),
    PRAVIK_METHOD(GUIStyle, get_border, kAccessorMethod),
    PRAVIK_METHOD(GUIStyle, get_margin, kAccessorMethod),
    PRAVIK_METHOD(GUIStyle, get_padding, kAccessorMethod),
    PRAVIK_METHOD(GUIStyle, get_overflow, kAccessorMethod),
    PRAVIK_METHOD(GUIStyle, get_name, kAccessorMethod),
    PRAVIK_METHOD(GUIStyle, set_name, kAccessorMethod),
    PRAVIK_METHOD(GUIStyle, get_fixedWidth, kAccessorMethod),
    PRAVIK_METHOD(GUIStyle, get_fixedHeight, kAccessorMethod),
    PRAVIK_METHOD(GUIStyle, get_lineHeight, kAccessorMethod),
    PRAVIK_METHOD(GUIStyle, CalcSize, kPublicMethod),
    PRAVIK_METHOD(GUIStyle, CalcScreenSize, kPublicMethod),
    PRAVIK_METHOD(GUIStyle, CalcHeight, kPublicMethod),
    PRAVIK_METHOD(GUIStyle, ToString, pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(GUIStyle, Finalize, pravik::kMethodFamily | pravik::kMethodVirtual),
};
// The struct is passed to native code by reference with sequential layout, so the order of the
// fields is part of the contract, not just their names.
pravik::FieldInfo kDrawArgumentFields[] = {
    PRAVIK_FIELD(Internal_DrawArguments, target, pravik::kFieldPublic),
    PRAVIK_FIELD(Internal_DrawArguments, position, pravik::kFieldPublic),
    PRAVIK_FIELD(Internal_DrawArguments, isHover, pravik::kFieldPublic),
    PRAVIK_FIELD(Internal_DrawArguments, isActive, pravik::kFieldPublic),
    PRAVIK_FIELD(Internal_DrawArguments, on, pravik::kFieldPublic),
    PRAVIK_FIELD(Internal_DrawArguments, hasKeyboardFocus, pravik::kFieldPublic),
};
pravik::FieldInfo kSelectionArgumentFields[] = {
    PRAVIK_FIELD(Internal_DrawWithTextSelectionArguments, target, pravik::kFieldPublic),
    PRAVIK_FIELD(Internal_DrawWithTextSelectionArguments, position, pravik::kFieldPublic),
    PRAVIK_FIELD(Internal_DrawWithTextSelectionArguments, firstPos, pravik::kFieldPublic),
    PRAVIK_FIELD(Internal_DrawWithTextSelectionArguments, lastPos, pravik::kFieldPublic),
    PRAVIK_FIELD(Internal_DrawWithTextSelectionArguments, cursorColor, pravik::kFieldPublic),
    PRAVIK_FIELD(Internal_DrawWithTextSelectionArguments, selectionColor, pravik::kFieldPublic),
    PRAVIK_FIELD(Internal_DrawWithTextSelectionArguments, isHover, pravik::kFieldPublic),
    PRAVIK_FIELD(Internal_DrawWithTextSelectionArguments, isActive, pravik::kFieldPublic),
    PRAVIK_FIELD(Internal_DrawWithTextSelectionArguments, on, pravik::kFieldPublic),
    PRAVIK_FIELD(Internal_DrawWithTextSelectionArguments, hasKeyboardFocus, pravik::kFieldPublic),
    PRAVIK_FIELD(Internal_DrawWithTextSelectionArguments, drawSelectionAsComposition, pravik::kFieldPublic),
};
// The numbers are what the enum metadata reports for each name, so they have to stay equal to the
// values of the C++ enumerators.
const pravik::EnumValue kImagePositionNames[] = {
    {"ImageLeft", 0}, {"ImageAbove", 1}, {"ImageOnly", 2}, {"TextOnly", 3}};
// The values run row by row, three to a row: row times 3 plus column. MiddleRight is row 1, column
// 2, which gives 1 * 3 + 2 = 5.
const pravik::EnumValue kTextAnchorNames[] = {{"UpperLeft", 0},  {"UpperCenter", 1},  {"UpperRight", 2},
                                              {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
                                              {"LowerLeft", 6},  {"LowerCenter", 7},  {"LowerRight", 8}};
const pravik::EnumValue kTextClippingNames[] = {{"Overflow", 0}, {"Clip", 1}};
// The values combine as bits: Bold is 1, Italic is 2, and BoldAndItalic is 1 | 2 = 3.
const pravik::EnumValue kFontStyleNames[] = {{"Normal", 0}, {"Bold", 1}, {"Italic", 2}, {"BoldAndItalic", 3}};

// Pins the layout shared with native code: an 8-byte pointer, a 16-byte rectangle and four 4-byte
// flags make 8 + 16 + 16 = 40. It also stops a build in which pointers have another size.
static_assert(sizeof(Internal_DrawArguments) == 40);
// The offset of the last field proves there is no unexpected padding before it: pointer 8,
// rectangle 16, two positions 8, two colours 32 and four flags 16 add up to 80.
static_assert(offsetof(Internal_DrawWithTextSelectionArguments, drawSelectionAsComposition) == 80);
} // namespace

PRAVIK_DEFINE_ENUM(ImagePosition, {.image = kEngineImage,
                                   .nameSpace = "TavroEngine",
                                   .name = "ImagePosition",
                                   .enumBase = &pravik::ClassOf<int32_t>,
                                   .enumValues = kImagePositionNames});
PRAVIK_DEFINE_ENUM(TextAnchor, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "TextAnchor",
                                .enumBase = &pravik::ClassOf<int32_t>,
                                .enumValues = kTextAnchorNames});
PRAVIK_DEFINE_ENUM(TextClipping, {.image = kEngineImage,
                                  .nameSpace = "TavroEngine",
                                  .name = "TextClipping",
                                  .enumBase = &pravik::ClassOf<int32_t>,
                                  .enumValues = kTextClippingNames});
PRAVIK_DEFINE_ENUM(FontStyle, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "FontStyle",
                               .enumBase = &pravik::ClassOf<int32_t>,
                               .enumValues = kFontStyleNames});
// Sequential layout keeps the fields in declaration order, which the size check above and the
// native reader rely on.
PRAVIK_DEFINE_VALUE_TYPE(Internal_DrawArguments,
                         {.image = kEngineImage,
                          .nameSpace = "TavroEngine",
                          .name = "Internal_DrawArguments",
                          .flags = pravik::kTypeNotPublic | pravik::kTypeSequentialLayout,
                          .fields = kDrawArgumentFields});
PRAVIK_DEFINE_VALUE_TYPE(Internal_DrawWithTextSelectionArguments,
                         {.image = kEngineImage,
                          .nameSpace = "TavroEngine",
                          .name = "Internal_DrawWithTextSelectionArguments",
                          .flags = pravik::kTypeNotPublic | pravik::kTypeSequentialLayout,
                          .fields = kSelectionArgumentFields});
// The finalizer has to be requested because a state made by the parameterless constructor owns
// native memory that Finalize gives back.
PRAVIK_DEFINE_CLASS(GUIStyleState, {.image = kEngineImage,
                                    .nameSpace = "TavroEngine",
                                    .name = "GUIStyleState",
                                    .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                    .fields = kStyleStateFields,
                                    .methods = kStyleStateMethods,
                                    .needsFinalizer = true});
// Every GUIStyle owns its native style, so it too needs a finalizer. ConstructStyles is attached
// here and is run by EnsureClassConstructed.
PRAVIK_DEFINE_CLASS(GUIStyle, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "GUIStyle",
                               .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                               .fields = kStyleFields,
                               .methods = kStyleMethods,
                               .staticConstructor = &ConstructStyles,
                               .needsFinalizer = true});

// The initializer gives the flag the same value as ConstructStyles, so a read before the class is
// constructed also sees true.
bool GUIStyle::drawKeyboardFocus = true;
GUIStyle* GUIStyle::s_None = nullptr;

// --- GUIStyleState ---

void GUIStyleState::Ctor()
{
    pravik::Object::Ctor();
    // Creates native state that belongs to this object. m_SourceStyle is left unset here, and
    // Finalize reads a null m_SourceStyle as a sign of ownership.
    Init();
}

// Wraps a state that lives inside a style. Init is not called, since the pointer already refers to
// existing native data, and recording the style marks this object as a borrower that must not
// release it.
void GUIStyleState::Ctor(GUIStyle* sourceStyle, pravik::IntPtr source)
{
    pravik::Object::Ctor();
    m_SourceStyle = sourceStyle;
    m_Ptr = source;
}

GUIStyleState* GUIStyleState::WrapStyleSlot(GUIStyle* style, pravik::IntPtr source)
{
    GUIStyleState* state = pravik::New<GUIStyleState>(style, source);
    // Fetched only after the constructor has set m_Ptr, because the lookup works on the state
    // object. Storing the result gives the wrapper its own managed reference to the texture.
    state->m_Background = state->GetBackgroundInternal();
    return state;
}

GUIStyleState* GUIStyleState::WrapStyleSlotFromDeserialization(GUIStyle* style, pravik::IntPtr source)
{
    GUIStyleState* state = pravik::New<GUIStyleState>(style, source);
    // Same steps as WrapStyleSlot, but with the lookup meant for loading. Keep the two apart: this
    // one is called from InternalOnAfterDeserialize, the other from GetState.
    state->m_Background = state->GetBackgroundInternalFromDeserialization();
    return state;
}

void GUIStyleState::Finalize()
{
    // A state with a source style points into that style's native data, which the style's own
    // Cleanup releases. Cleaning up here as well would release memory this object does not own, so
    // only the base finalizer runs.
    if (m_SourceStyle != nullptr)
    {
        pravik::Object::Finalize();
        return;
    }
    // The base finalizer sits in the finally part so that it runs even when Cleanup throws.
    pravik::TryFinally([this] { Cleanup(); }, [this] { pravik::Object::Finalize(); });
}

void GUIStyleState::Init()
{
    s_StateInit(this);
}
void GUIStyleState::Cleanup()
{
    s_StateCleanup(this);
}
Texture2D* GUIStyleState::GetBackgroundInternal()
{
    return s_StateBackground(this);
}
Texture2D* GUIStyleState::GetBackgroundInternalFromDeserialization()
{
    return s_StateBackgroundLoading(this);
}
void GUIStyleState::set_textColor(Color value)
{
    // The parameter is a local copy, so it can be handed on as the reference the binding needs
    // without exposing the caller's colour to changes.
    INTERNAL_set_textColor(value);
}
void GUIStyleState::INTERNAL_set_textColor(Color& value)
{
    s_StateSetTextColor(this, value);
}

// --- GUIStyle ---

void GUIStyle::Ctor()
{
    pravik::Object::Ctor();
    Init();
}

void GUIStyle::Ctor(GUIStyle* other)
{
    pravik::Object::Ctor();
    // The native side fills this style from the other one. No state or offset wrappers are copied;
    // GetState and GetOffset make this style's own when first asked.
    InitCopy(other);
}

void GUIStyle::Finalize()
{
    // Unlike a state, a style has no borrowed form, so Cleanup runs unconditionally, and the base
    // finalizer follows even if it throws.
    pravik::TryFinally([this] { Cleanup(); }, [this] { pravik::Object::Finalize(); });
}

void GUIStyle::Init()
{
    // The snapshot is dropped before the native call in Init, InitCopy and Cleanup alike, so
    // margins and padding taken from earlier native data cannot outlive it.
    ForgetLayoutOffsets();
    s_GUIStyleInit(this);
}
void GUIStyle::InitCopy(GUIStyle* other)
{
    ForgetLayoutOffsets();
    s_InitCopy(this, other);
}
void GUIStyle::Cleanup()
{
    ForgetLayoutOffsets();
    s_GUIStyleCleanup(this);
}

// Copies margin and padding out of their RectOffset wrappers so that layout code can read them
// without a native call per edge. The copy is stamped with the shared count of writes to sourced
// offsets, which tells whether it is still current.
void GUIStyle::TakeLayoutOffsets()
{
    // Counted first: a write while they are read makes the next read take them again.
    uint32_t writes = RectOffset::s_SourcedWrites;
    // If the count was 7 on entry and a write during these reads raises it to 8, the stamp stored
    // below is still 7 and no longer matches. Reading the count afterwards would store 8 and hide
    // that write.
    m_LayoutOffsets.margin = get_margin()->GetEdges();
    m_LayoutOffsets.padding = get_padding()->GetEdges();
    m_LayoutOffsets.writes = writes;
    // Set last, once both sets of edges and the stamp are in place.
    m_LayoutOffsets.taken = true;
}

void GUIStyle::InternalOnAfterDeserialize()
{
    // The loader wrote the native style: whatever was taken from it before is stale.
    ForgetLayoutOffsets();
    // Uses the font lookup intended for the loading thread and keeps the result on the managed
    // side.
    m_CachedFont = s_FontDuringLoading(this);
    // All eight state wrappers are rebuilt at once, replacing older ones, so that each background
    // is fetched through the loading variant. The four offset wrappers are not touched here and
    // are still made on demand by GetOffset.
    for (int32_t i = 0; i < 8; ++i)
        StateSlot(i) = GUIStyleState::WrapStyleSlotFromDeserialization(this, GetStyleStatePtr(i));
}

GUIStyle* GUIStyle::get_none()
{
    // Made on first use and then shared by all callers, so a change made to the returned style is
    // seen everywhere get_none is used. The check takes no lock.
    if (s_None == nullptr)
        s_None = pravik::New<GUIStyle>();
    return s_None;
}

void GUIStyle::SetDefaultFont(pravik::Object* font)
{
    s_SetDefaultFont(font);
}

// Maps a native state number to its managed field and returns a reference, so callers can both
// read and fill the slot. Numbers 0 to 3 are the plain states and 4 to 7 their On versions in the
// same order: hover is 1, its On form 1 + 4 = 5. Any other number lands on m_OnFocused, so callers
// must stay within 0 to 7.
GUIStyleState*& GUIStyle::StateSlot(int32_t index)
{
    switch (index)
    {
    case 0:
        return m_Normal;
    case 1:
        return m_Hover;
    case 2:
        return m_Active;
    case 3:
        return m_Focused;
    case 4:
        return m_OnNormal;
    case 5:
        return m_OnHover;
    case 6:
        return m_OnActive;
    default:
        return m_OnFocused;
    }
}

// The same scheme for the edge offsets. Margin is 1 and padding is 2, which is not the order in
// the field table above, so go by this switch when adding a call. Numbers outside 0 to 3 fall
// through to m_Overflow.
RectOffset*& GUIStyle::OffsetSlot(int32_t index)
{
    switch (index)
    {
    case 0:
        return m_Border;
    case 1:
        return m_Margin;
    case 2:
        return m_Padding;
    default:
        return m_Overflow;
    }
}

GUIStyleState* GUIStyle::GetState(int32_t index)
{
    GUIStyleState*& slot = StateSlot(index);
    // The slot is a reference to the field, so the assignment caches the wrapper. Later calls
    // return the same object without asking for the pointer again.
    if (slot == nullptr)
        slot = GUIStyleState::WrapStyleSlot(this, GetStyleStatePtr(index));
    return slot;
}

void GUIStyle::SetState(int32_t index, GUIStyleState* value)
{
    // Passes only the native pointer of the given state; the managed object is not stored in this
    // style's slot. A null value is caught by NotNull before m_Ptr is read.
    AssignStyleState(index, pravik::NotNull(value)->m_Ptr);
}

RectOffset* GUIStyle::GetOffset(int32_t index)
{
    RectOffset*& slot = OffsetSlot(index);
    // The offset is built with this style as its source and a pointer into the style's data. Edits
    // through the wrapper therefore act on this style, and RectOffset's count of sourced writes is
    // how the snapshot learns of them.
    if (slot == nullptr)
        slot = pravik::New<RectOffset>(static_cast<pravik::Object*>(this), GetRectOffsetPtr(index));
    return slot;
}

void GUIStyle::SetOffset(int32_t index, RectOffset* value)
{
    // Works like SetState: the value's native pointer goes to the native side and the wrapper held
    // in the slot stays as it is.
    AssignRectOffset(index, pravik::NotNull(value)->m_Ptr);
}

pravik::IntPtr GUIStyle::GetStyleStatePtr(int32_t index)
{
    return s_GetStyleStatePtr(this, index);
}
void GUIStyle::AssignStyleState(int32_t index, pravik::IntPtr source)
{
    s_AssignStyleState(this, index, source);
}
pravik::IntPtr GUIStyle::GetRectOffsetPtr(int32_t index)
{
    return s_GetRectOffsetPtr(this, index);
}
void GUIStyle::AssignRectOffset(int32_t index, pravik::IntPtr source)
{
    // Every index drops the snapshot, though it holds just margin and padding. Border and overflow
    // changes then cost one needless refresh, and no index test is needed here.
    ForgetLayoutOffsets();
    s_AssignRectOffset(this, index, source);
}

// The accessors from here to set_richText keep no managed copy: each read or write is a native
// call, so a value needed repeatedly is better held in a local. None of them has to drop the
// layout snapshot, which contains neither names, fonts nor fixed sizes.
System::String* GUIStyle::get_name()
{
    return s_GUIStyleGetName(this);
}
void GUIStyle::set_name(System::String* value)
{
    s_GUIStyleSetName(this, value);
}
ImagePosition GUIStyle::get_imagePosition()
{
    return s_GetImagePosition(this);
}
void GUIStyle::set_imagePosition(ImagePosition value)
{
    s_SetImagePosition(this, value);
}
TextAnchor GUIStyle::get_alignment()
{
    return s_GetAlignment(this);
}
void GUIStyle::set_alignment(TextAnchor value)
{
    s_SetAlignment(this, value);
}
bool GUIStyle::get_wordWrap()
{
    return s_GetWordWrap(this);
}
void GUIStyle::set_wordWrap(bool value)
{
    s_SetWordWrap(this, value);
}
TextClipping GUIStyle::get_clipping()
{
    return s_GetClipping(this);
}
void GUIStyle::set_clipping(TextClipping value)
{
    s_SetClipping(this, value);
}
float GUIStyle::get_fixedWidth()
{
    return s_GetFixedWidth(this);
}
void GUIStyle::set_fixedWidth(float value)
{
    s_SetFixedWidth(this, value);
}
float GUIStyle::get_fixedHeight()
{
    return s_GetFixedHeight(this);
}
void GUIStyle::set_fixedHeight(float value)
{
    s_SetFixedHeight(this, value);
}
bool GUIStyle::get_stretchWidth()
{
    return s_GetStretchWidth(this);
}
void GUIStyle::set_stretchWidth(bool value)
{
    s_SetStretchWidth(this, value);
}
bool GUIStyle::get_stretchHeight()
{
    return s_GetStretchHeight(this);
}
void GUIStyle::set_stretchHeight(bool value)
{
    s_SetStretchHeight(this, value);
}
int32_t GUIStyle::get_fontSize()
{
    return s_GetFontSize(this);
}
void GUIStyle::set_fontSize(int32_t value)
{
    s_SetFontSize(this, value);
}
FontStyle GUIStyle::get_fontStyle()
{
    return s_GetFontStyle(this);
}
void GUIStyle::set_fontStyle(FontStyle value)
{
    s_SetFontStyle(this, value);
}
bool GUIStyle::get_richText()
{
    return s_GetRichText(this);
}
void GUIStyle::set_richText(bool value)
{
    s_SetRichText(this, value);
}
void GUIStyle::INTERNAL_get_contentOffset(Vector2& value)
{
    s_GetContentOffset(this, value);
}
void GUIStyle::INTERNAL_set_contentOffset(Vector2& value)
{
    s_SetContentOffset(this, value);
}
Vector2 GUIStyle::get_contentOffset()
{
    // Zeroed first, then filled through the reference by the native getter.
    Vector2 value{};
    INTERNAL_get_contentOffset(value);
    return value;
}
void GUIStyle::set_contentOffset(Vector2 value)
{
    INTERNAL_set_contentOffset(value);
}
void GUIStyle::INTERNAL_get_Internal_clipOffset(Vector2& value)
{
    s_GetClipOffset(this, value);
}
void GUIStyle::INTERNAL_set_Internal_clipOffset(Vector2& value)
{
    s_SetClipOffset(this, value);
}
Vector2 GUIStyle::get_clipOffset()
{
    Vector2 value{};
    INTERNAL_get_Internal_clipOffset(value);
    return value;
}
void GUIStyle::set_clipOffset(Vector2 value)
{
    INTERNAL_set_Internal_clipOffset(value);
}
float GUIStyle::Internal_GetLineHeight(pravik::IntPtr target)
{
    return s_GetLineHeight(target);
}
float GUIStyle::get_lineHeight()
{
    // The native height is rounded to a whole number here, so get_lineHeight can differ from
    // Internal_GetLineHeight for the same style.
    return Mathf::Round(Internal_GetLineHeight(m_Ptr));
}

void GUIStyle::Internal_Draw(GUIContent* content, Internal_DrawArguments& arguments)
{
    s_Draw(content, arguments);
}

// Packs the loose arguments into the struct the native side reads. The flags become 0 or 1
// integers because the struct has 4-byte fields rather than bools, as its checked size of 40
// shows.
void GUIStyle::Internal_Draw(pravik::IntPtr target, GUIContent* content, Rect position, bool isHover,
                             bool isActive, bool on, bool hasKeyboardFocus)
{
    Internal_DrawArguments arguments{};
    arguments.target = target;
    arguments.position = position;
    arguments.isHover = isHover ? 1 : 0;
    arguments.isActive = isActive ? 1 : 0;
    arguments.on = on ? 1 : 0;
    arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
    Internal_Draw(content, arguments);
}

// The four overloads with explicit flags draw exactly the state the caller describes. They differ
// only in where the content comes from: none, a text, an image or a ready GUIContent.
void GUIStyle::Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    Internal_Draw(m_Ptr, GUIContent::get_none(), position, isHover, isActive, on, hasKeyboardFocus);
}
void GUIStyle::Draw(Rect position, System::String* text, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    Internal_Draw(m_Ptr, GUIContent::TempText(text), position, isHover, isActive, on, hasKeyboardFocus);
}
void GUIStyle::Draw(Rect position, Texture* image, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    Internal_Draw(m_Ptr, GUIContent::TempImage(image), position, isHover, isActive, on, hasKeyboardFocus);
}
void GUIStyle::Draw(Rect position, GUIContent* content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    Internal_Draw(m_Ptr, content, position, isHover, isActive, on, hasKeyboardFocus);
}
// The overloads with a control ID take no hover, active or focus flags; the ID is passed on to the
// native call in their place.
void GUIStyle::Draw(Rect position, GUIContent* content, int32_t controlID)
{
    Draw(position, content, controlID, false);
}
void GUIStyle::Draw(Rect position, GUIContent* content, int32_t controlID, bool on)
{
    // Null content is reported and the draw skipped, so the GUI pass carries on. The overload with
    // explicit flags makes no such test and passes its content straight through.
    if (content == nullptr)
    {
        Debug::LogError(System::String::New("Style.Draw may not be called with GUIContent that is null."));
        return;
    }
    // The by-value rectangle is a named local here, which lets it bind to the reference parameter
    // of the call.
    INTERNAL_CALL_Internal_Draw2(m_Ptr, position, content, controlID, on);
}
void GUIStyle::INTERNAL_CALL_Internal_Draw2(pravik::IntPtr target, Rect& position, GUIContent* content,
                                            int32_t controlID, bool on)
{
    s_Draw2(target, position, content, controlID, on);
}
void GUIStyle::Internal_DrawPrefixLabel(pravik::IntPtr target, Rect position, GUIContent* content,
                                        int32_t controlID, bool on)
{
    INTERNAL_CALL_Internal_DrawPrefixLabel(target, position, content, controlID, on);
}
void GUIStyle::INTERNAL_CALL_Internal_DrawPrefixLabel(pravik::IntPtr target, Rect& position,
                                                      GUIContent* content, int32_t controlID, bool on)
{
    s_DrawPrefixLabel(target, position, content, controlID, on);
}

namespace
{
GUISettings* SkinSettings()
{
    // Reading a static field directly from C++ does not trigger the class constructor, so it is
    // requested before s_Skin is used. The skin and then its settings are each passed through
    // NotNull.
    pravik::EnsureClassConstructed(pravik::ClassOf<GUI>());
    return pravik::NotNull(pravik::NotNull(GUI::s_Skin)->get_settings());
}

// The skin's cursor colour while the blink is in its visible half, else clear.
Color CursorColor(GUISettings* settings)
{
    // The flash speed acts as the length of one full blink, in the same unit as the time below: a
    // larger value blinks more slowly.
    float speed = settings->get_cursorFlashSpeed();
    float t = Time::get_realtimeSinceStartup() - GUIStyle::Internal_GetCursorFlashOffset();
    // With speed 2 and t at 4.5, the remainder is 0.5 and 0.5 / 2 = 0.25, so the cursor shows; at
    // t 5.5 it is 1.5 / 2 = 0.75 and the result is clear. Speed 0 means a steady cursor, and
    // testing it first keeps the division by zero from being evaluated.
    if (speed == 0.0f || std::fmod(t, speed) / speed < 0.5f)
        return settings->get_cursorColor();
    return Color(0.0f, 0.0f, 0.0f, 0.0f);
}
} // namespace

float GUIStyle::Internal_GetCursorFlashOffset()
{
    return s_CursorFlashOffset();
}

void GUIStyle::DrawCursor(Rect position, GUIContent* content, int32_t, int32_t character)
{
    // The cursor is painted in the repaint event alone; for other events the method leaves before
    // it looks at the skin. The unnamed parameter is accepted but has no effect.
    if (pravik::NotNull(Event::get_current())->get_type() != EventType::Repaint)
        return;
    Color color = CursorColor(SkinSettings());
    // In the hidden half of the blink the call is still made, with a fully transparent colour.
    INTERNAL_CALL_Internal_DrawCursor(m_Ptr, position, content, character, color);
}

void GUIStyle::INTERNAL_CALL_Internal_DrawCursor(pravik::IntPtr target, Rect& position, GUIContent* content,
                                                 int32_t character, Color& cursorColor)
{
    s_DrawCursor(target, position, content, character, cursorColor);
}

// Gathers everything the native call needs to draw text with a selection: character positions,
// colours from the skin and the control's state worked out from the current event. It does not
// test the event type as DrawCursor does, so that is left to the caller.
void GUIStyle::DrawWithTextSelection(Rect position, GUIContent* content, int32_t controlID, int32_t first,
                                     int32_t last, bool drawSelectionAsComposition)
{
    Event* event = pravik::NotNull(Event::get_current());
    GUISettings* settings = SkinSettings();
    Internal_DrawWithTextSelectionArguments arguments{};
    arguments.target = m_Ptr;
    arguments.position = position;
    arguments.firstPos = first;
    arguments.lastPos = last;
    arguments.cursorColor = CursorColor(settings);
    arguments.selectionColor = settings->get_selectionColor();
    // Hover is computed from the mouse position here, and the line below treats the control as
    // active while it is the hot control. Callers supply just the ID.
    arguments.isHover = position.Contains(event->get_mousePosition()) ? 1 : 0;
    arguments.isActive = controlID == GUIUtility::get_hotControl() ? 1 : 0;
    arguments.on = 0;
    // Must come before drawKeyboardFocus is read, since ConstructStyles writes that flag.
    pravik::EnsureClassConstructed(pravik::ClassOf<GUIStyle>());
    // Needs both conditions: the control has keyboard focus and focus drawing is switched on. With
    // the flag off, even the focused control is drawn as unfocused.
    arguments.hasKeyboardFocus = controlID == GUIUtility::get_keyboardControl() && drawKeyboardFocus ? 1 : 0;
    arguments.drawSelectionAsComposition = drawSelectionAsComposition ? 1 : 0;
    Internal_DrawWithTextSelection(content, arguments);
}

void GUIStyle::DrawWithTextSelection(Rect position, GUIContent* content, int32_t controlID, int32_t first,
                                     int32_t last)
{
    DrawWithTextSelection(position, content, controlID, first, last, false);
}

void GUIStyle::Internal_DrawWithTextSelection(GUIContent* content,
                                              Internal_DrawWithTextSelectionArguments& arguments)
{
    s_DrawWithTextSelection(content, arguments);
}

// Goes from a character index to a pixel position; GetCursorStringIndex below goes the other way.
// Both need the same rectangle and content for their answers to correspond.
Vector2 GUIStyle::GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex)
{
    Vector2 result{};
    s_CursorPixelPosition(m_Ptr, position, content, cursorStringIndex, result);
    return result;
}
int32_t GUIStyle::GetCursorStringIndex(Rect position, GUIContent* content, Vector2 cursorPixelPosition)
{
    return s_CursorStringIndex(m_Ptr, position, content, cursorPixelPosition);
}
int32_t GUIStyle::GetNumCharactersThatFitWithinWidth(System::String* text, float width)
{
    return s_CharactersThatFit(m_Ptr, text, width);
}
Vector2 GUIStyle::CalcSize(GUIContent* content)
{
    Vector2 result{};
    s_CalcSize(m_Ptr, content, result);
    return result;
}
Vector2 GUIStyle::CalcSizeWithConstraints(GUIContent* content, Vector2 constraints)
{
    // Both vectors travel by reference: constraints is the local copy of the argument, and result
    // receives the answer.
    Vector2 result{};
    s_CalcSizeWithConstraints(m_Ptr, content, constraints, result);
    return result;
}
// Turns a content size into the size of the whole control. A non-zero fixed dimension is used as
// it stands, without padding or rounding. Otherwise padding is added and the sum rounded up:
// content 100.25 wide with padding 4 and 4 gives 108.25, so 109, while a fixed height of 30 gives
// 30 whatever the content.
Vector2 GUIStyle::CalcScreenSize(Vector2 contentSize)
{
    RectOffset* padding = get_padding();
    float fixedWidth = get_fixedWidth();
    float fixedHeight = get_fixedHeight();
    float width = fixedWidth != 0.0f ? fixedWidth
                                     : std::ceil(contentSize.x + static_cast<float>(padding->get_left()) +
                                                 static_cast<float>(padding->get_right()));
    float height = fixedHeight != 0.0f ? fixedHeight
                                       : std::ceil(contentSize.y + static_cast<float>(padding->get_top()) +
                                                   static_cast<float>(padding->get_bottom()));
    return Vector2(width, height);
}
float GUIStyle::CalcHeight(GUIContent* content, float width)
{
    return s_CalcHeight(m_Ptr, content, width);
}
bool GUIStyle::get_heightDependsOnWidth()
{
    // Width matters only if the text can wrap, so a fixed height, wrapping switched off or an
    // image-only style each make the answer false. The tests stop at the first one that decides,
    // which saves native calls.
    return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != ImagePosition::ImageOnly;
}
// Both results come back through the reference parameters, written by the native call.
void GUIStyle::CalcMinMaxWidth(GUIContent* content, float& minWidth, float& maxWidth)
{
    s_CalcMinMaxWidth(m_Ptr, content, minWidth, maxWidth);
}
System::String* GUIStyle::ToString()
{
    // The name is fetched from the native style on each call, so the text follows later renames.
    return System::String::Format("GUIStyle '{0}'", get_name());
}

} // namespace TavroEngine
