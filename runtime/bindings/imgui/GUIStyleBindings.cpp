// Natives of the managed TavroEngine.GUIStyleState and TavroEngine.GUIStyle,
// handles whose first field holds a native record: their own, or (for a
// style's states and offsets) one inside a style record.
#include <cstdint>

#include "runtime/bindings/imgui/IMGUIBindings.h"
#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/imgui/GUIContent.h"
#include "runtime/imgui/GUIManager.h"
#include "runtime/imgui/GUIState.h"
#include "runtime/imgui/GUIStyleDrawing.h"
#include "runtime/scripting/GUIStyle.h"
#include "runtime/scripting/HandleReceiver.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
constexpr int32_t kStateCount = 8;
constexpr int32_t kOffsetCount = 4;

// What Internal_Draw receives by reference.
struct DrawArguments
{
    GUIStyle* style;
    Rectf position;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};

// What Internal_DrawWithTextSelection receives by reference.
struct DrawWithTextSelectionArguments
{
    GUIStyle* style;
    Rectf position;
    int32_t firstPos;
    int32_t lastPos;
    ColorRGBAf cursorColor;
    ColorRGBAf selectionColor;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
    int32_t drawSelectionAsComposition;
};

GUIStyle& Style(ScriptingObjectPtr self)
{
    return GetHandleReceiver<GUIStyle>(self);
}

GUIStyleState& State(ScriptingObjectPtr self)
{
    return GetHandleReceiver<GUIStyleState>(self);
}

ScriptingObjectPtr WrapperOf(Object* object)
{
    return object != nullptr ? ScriptingWrapperForObject(object) : nullptr;
}

// GUIStyleState --------------------------------------------------------------

ScriptingObjectPtr GUIStyleState_GetBackgroundInternal(ScriptingObjectPtr self)
{
    const int32_t id = State(self).m_Background.m_InstanceID;
    return id != 0 ? WrapperOf(InstanceIDToObject(id)) : nullptr;
}

ScriptingObjectPtr GUIStyleState_GetBackgroundInternalFromDeserialization(ScriptingObjectPtr self)
{
    const int32_t id = State(self).m_Background.m_InstanceID;
    return id != 0 ? WrapperOf(InstanceIDToObjectThreadSafe(id, true)) : nullptr;
}

void GUIStyleState_INTERNAL_set_textColor(ScriptingObjectPtr self, const ColorRGBAf& color)
{
    State(self).m_TextColor = color;
}

// GUIStyle: records ------------------------------------------------------------

void GUIStyle_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    if (self == nullptr)
        ScriptingRaiseNullException("GetRef");
    const GUIStyle& source = Style(other);
    *ScriptingHandleFieldAddress(self) = TavroNew<GUIStyle>(kMemScriptingNativeRuntime, source);
}

ScriptingStringPtr GUIStyle_get_name(ScriptingObjectPtr self)
{
    return ScriptingNewString(Style(self).m_Name.c_str());
}

void GUIStyle_set_name(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Style(self).m_Name = ScriptingStringToStdString(name).c_str();
}

// The managed callers only use 0..7 and 0..3; anything else is refused
// rather than read or written past the record.
void* GUIStyle_GetStyleStatePtr(ScriptingObjectPtr self, int32_t index)
{
    GUIStyle& style = Style(self);
    if (index < 0 || index >= kStateCount)
        ScriptingRaiseArgumentException("Style state index %d is outside 0..7", index);
    return &style.State(index);
}

void GUIStyle_AssignStyleState(ScriptingObjectPtr self, int32_t index, const GUIStyleState* source)
{
    GUIStyle& style = Style(self);
    if (index < 0 || index >= kStateCount)
        ScriptingRaiseArgumentException("Style state index %d is outside 0..7", index);
    if (source != nullptr)
        style.State(index) = *source;
}

RectOffsetRecord& Offset(GUIStyle& style, int32_t index)
{
    if (index < 0 || index >= kOffsetCount)
        ScriptingRaiseArgumentException("Rect offset index %d is outside 0..3", index);
    RectOffsetRecord* offsets[kOffsetCount] = {&style.m_Border, &style.m_Margin, &style.m_Padding,
                                               &style.m_Overflow};
    return *offsets[index];
}

void* GUIStyle_GetRectOffsetPtr(ScriptingObjectPtr self, int32_t index)
{
    return &Offset(Style(self), index);
}

void GUIStyle_AssignRectOffset(ScriptingObjectPtr self, int32_t index, const RectOffsetRecord* source)
{
    RectOffsetRecord& offset = Offset(Style(self), index);
    if (source != nullptr)
        offset = *source;
}

void GUIStyle_SetFontInternal(ScriptingObjectPtr self, ScriptingObjectPtr font)
{
    // A destroyed font's wrapper still carries its ID; only a live one is kept.
    const int32_t id = ScriptingObjectGetInstanceID(font);
    Style(self).m_Font.m_InstanceID = id != 0 && InstanceIDToObject(id) != nullptr ? id : 0;
}

ScriptingObjectPtr GUIStyle_GetFontInternal(ScriptingObjectPtr self)
{
    const int32_t id = Style(self).m_Font.m_InstanceID;
    return id != 0 ? WrapperOf(InstanceIDToObject(id)) : nullptr;
}

ScriptingObjectPtr GUIStyle_GetFontInternalDuringLoadingThread(ScriptingObjectPtr self)
{
    const int32_t id = Style(self).m_Font.m_InstanceID;
    return id != 0 ? WrapperOf(InstanceIDToObjectThreadSafe(id, true)) : nullptr;
}

void GUIStyle_SetDefaultFont(ScriptingObjectPtr font)
{
    SetDefaultGUIFont(ScriptingObjectGetInstanceID(font));
}

// GUIStyle: plain properties ---------------------------------------------------

#define TAVRO_STYLE_PROPERTY(Name, Type, field)                                                              \
    Type GUIStyle_get_##Name(ScriptingObjectPtr self)                                                        \
    {                                                                                                        \
        return Type(Style(self).field);                                                                      \
    }                                                                                                        \
    void GUIStyle_set_##Name(ScriptingObjectPtr self, Type value)                                            \
    {                                                                                                        \
        Style(self).field = value;                                                                           \
    }
#define TAVRO_STYLE_FLAG(Name, field)                                                                        \
    int32_t GUIStyle_get_##Name(ScriptingObjectPtr self)                                                     \
    {                                                                                                        \
        return Style(self).field ? 1 : 0;                                                                    \
    }                                                                                                        \
    void GUIStyle_set_##Name(ScriptingObjectPtr self, int32_t value)                                         \
    {                                                                                                        \
        Style(self).field = value != 0;                                                                      \
    }
TAVRO_STYLE_PROPERTY(imagePosition, int32_t, m_ImagePosition)
TAVRO_STYLE_PROPERTY(alignment, int32_t, m_Alignment)
TAVRO_STYLE_FLAG(wordWrap, m_WordWrap)
TAVRO_STYLE_PROPERTY(clipping, int32_t, m_TextClipping)
TAVRO_STYLE_PROPERTY(fixedWidth, float, m_FixedWidth)
TAVRO_STYLE_PROPERTY(fixedHeight, float, m_FixedHeight)
TAVRO_STYLE_FLAG(stretchWidth, m_StretchWidth)
TAVRO_STYLE_FLAG(stretchHeight, m_StretchHeight)
TAVRO_STYLE_PROPERTY(fontSize, int32_t, m_FontSize)
TAVRO_STYLE_PROPERTY(fontStyle, int32_t, m_FontStyle)
TAVRO_STYLE_FLAG(richText, m_RichText)
#undef TAVRO_STYLE_PROPERTY
#undef TAVRO_STYLE_FLAG

void GUIStyle_INTERNAL_get_contentOffset(ScriptingObjectPtr self, Vector2f& value)
{
    value = Style(self).m_ContentOffset;
}
void GUIStyle_INTERNAL_set_contentOffset(ScriptingObjectPtr self, const Vector2f& value)
{
    Style(self).m_ContentOffset = value;
}
void GUIStyle_INTERNAL_get_Internal_clipOffset(ScriptingObjectPtr self, Vector2f& value)
{
    value = Style(self).m_ClipOffset;
}
void GUIStyle_INTERNAL_set_Internal_clipOffset(ScriptingObjectPtr self, const Vector2f& value)
{
    Style(self).m_ClipOffset = value;
}

// GUIStyle: drawing and measuring ---------------------------------------------

float GUIStyle_Internal_GetLineHeight(const GUIStyle* style)
{
    return style != nullptr ? GetGUIStyleLineHeight(*style) : 0.0f;
}

void GUIStyle_Internal_Draw(ScriptingObjectPtr content, const DrawArguments& arguments)
{
    if (arguments.style == nullptr)
        return;
    DrawGUIStyle(*arguments.style, GetGUIState(), arguments.position, ConvertGUIContent(content),
                 arguments.isHover != 0, arguments.isActive != 0, arguments.on != 0,
                 arguments.hasKeyboardFocus != 0);
}

void GUIStyle_INTERNAL_CALL_Internal_Draw2(const GUIStyle* style, const Rectf& position,
                                           ScriptingObjectPtr content, int32_t controlID, int32_t on)
{
    if (style != nullptr)
        DrawControl(*style, GetGUIState(), position, ConvertGUIContent(content), controlID, on != 0);
}

void GUIStyle_INTERNAL_CALL_Internal_DrawPrefixLabel(const GUIStyle* style, const Rectf& position,
                                                     ScriptingObjectPtr content, int32_t controlID,
                                                     int32_t on)
{
    if (style != nullptr)
        DrawControl(*style, GetGUIState(), position, ConvertGUIContentSecondary(content), controlID, on != 0);
}

float GUIStyle_Internal_GetCursorFlashOffset()
{
    const GUIManager* manager = GetGUIManagerPtr();
    return manager != nullptr ? manager->GetLastInputTime(GetCurrentDisplayIndex()) : 0.0f;
}

void GUIStyle_INTERNAL_CALL_Internal_DrawCursor(const GUIStyle* style, const Rectf& position,
                                                ScriptingObjectPtr content, int32_t index,
                                                const ColorRGBAf& color)
{
    if (style != nullptr)
        DrawGUIStyleCursor(*style, GetGUIState(), position, ConvertGUIContent(content), index, color);
}

void GUIStyle_Internal_DrawWithTextSelection(ScriptingObjectPtr content,
                                             const DrawWithTextSelectionArguments& a)
{
    if (a.style == nullptr)
        return;
    DrawGUIStyleWithTextSelection(*a.style, GetGUIState(), a.position, ConvertGUIContent(content),
                                  a.isHover != 0, a.isActive != 0, a.on != 0, a.hasKeyboardFocus != 0,
                                  a.firstPos, a.lastPos, a.cursorColor, a.selectionColor,
                                  a.drawSelectionAsComposition != 0);
}

void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(const GUIStyle* style, const Rectf& position,
                                                            ScriptingObjectPtr content, int32_t index,
                                                            Vector2f& result)
{
    result = style != nullptr
                 ? GetGUIStyleCursorPixelPosition(*style, position, ConvertGUIContent(content), index)
                 : Vector2f(0.0f, 0.0f);
}

int32_t GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(const GUIStyle* style, const Rectf& position,
                                                             ScriptingObjectPtr content,
                                                             const Vector2f& point)
{
    return style != nullptr
               ? GetGUIStyleCursorStringIndex(*style, position, ConvertGUIContent(content), point)
               : 0;
}

int32_t GUIStyle_Internal_GetNumCharactersThatFitWithinWidth(const GUIStyle* style, ScriptingStringPtr text,
                                                             float width)
{
    return style != nullptr
               ? GetGUIStyleCharactersThatFit(*style, ScriptingStringToStdString(text).c_str(), width)
               : 0;
}

void GUIStyle_Internal_CalcSize(const GUIStyle* style, ScriptingObjectPtr content, Vector2f& size)
{
    size = style != nullptr ? CalcGUIStyleSize(*style, ConvertGUIContent(content)) : Vector2f(0.0f, 0.0f);
}

void GUIStyle_INTERNAL_CALL_Internal_CalcSizeWithConstraints(const GUIStyle* style,
                                                             ScriptingObjectPtr content,
                                                             const Vector2f& constraints, Vector2f& size)
{
    size = style != nullptr ? CalcGUIStyleSize(*style, ConvertGUIContent(content), constraints)
                            : Vector2f(0.0f, 0.0f);
}

float GUIStyle_Internal_CalcHeight(const GUIStyle* style, ScriptingObjectPtr content, float width)
{
    return style != nullptr ? CalcGUIStyleHeight(*style, ConvertGUIContent(content), width) : 0.0f;
}

void GUIStyle_Internal_CalcMinMaxWidth(const GUIStyle* style, ScriptingObjectPtr content, float& minWidth,
                                       float& maxWidth)
{
    if (style != nullptr)
        CalcGUIStyleMinMaxWidth(*style, ConvertGUIContent(content), minWidth, maxWidth);
}

const ScriptingBindingEntry kGUIStyleStateBindings[] = {
    {"TavroEngine.GUIStyleState::Init", reinterpret_cast<const void*>(&CreateHandleRecord<GUIStyleState>)},
    {"TavroEngine.GUIStyleState::Cleanup",
     reinterpret_cast<const void*>(&DestroyHandleRecord<GUIStyleState>)},
    TAVRO_BINDING(GUIStyleState, GetBackgroundInternal),
    TAVRO_BINDING(GUIStyleState, GetBackgroundInternalFromDeserialization),
    TAVRO_BINDING(GUIStyleState, INTERNAL_set_textColor),
};

const ScriptingBindingEntry kGUIStyleBindings[] = {
    {"TavroEngine.GUIStyle::Init", reinterpret_cast<const void*>(&CreateHandleRecord<GUIStyle>)},
    TAVRO_BINDING(GUIStyle, InitCopy),
    {"TavroEngine.GUIStyle::Cleanup", reinterpret_cast<const void*>(&DestroyHandleRecord<GUIStyle>)},
    TAVRO_BINDING(GUIStyle, get_name),
    TAVRO_BINDING(GUIStyle, set_name),
    TAVRO_BINDING(GUIStyle, GetStyleStatePtr),
    TAVRO_BINDING(GUIStyle, AssignStyleState),
    TAVRO_BINDING(GUIStyle, GetRectOffsetPtr),
    TAVRO_BINDING(GUIStyle, AssignRectOffset),
    TAVRO_BINDING(GUIStyle, SetFontInternal),
    TAVRO_BINDING(GUIStyle, GetFontInternal),
    TAVRO_BINDING(GUIStyle, GetFontInternalDuringLoadingThread),
    TAVRO_BINDING(GUIStyle, SetDefaultFont),
    TAVRO_BINDING(GUIStyle, get_imagePosition),
    TAVRO_BINDING(GUIStyle, set_imagePosition),
    TAVRO_BINDING(GUIStyle, get_alignment),
    TAVRO_BINDING(GUIStyle, set_alignment),
    TAVRO_BINDING(GUIStyle, get_wordWrap),
    TAVRO_BINDING(GUIStyle, set_wordWrap),
    TAVRO_BINDING(GUIStyle, get_clipping),
    TAVRO_BINDING(GUIStyle, set_clipping),
    TAVRO_BINDING(GUIStyle, INTERNAL_get_contentOffset),
    TAVRO_BINDING(GUIStyle, INTERNAL_set_contentOffset),
    TAVRO_BINDING(GUIStyle, INTERNAL_get_Internal_clipOffset),
    TAVRO_BINDING(GUIStyle, INTERNAL_set_Internal_clipOffset),
    TAVRO_BINDING(GUIStyle, get_fixedWidth),
    TAVRO_BINDING(GUIStyle, set_fixedWidth),
    TAVRO_BINDING(GUIStyle, get_fixedHeight),
    TAVRO_BINDING(GUIStyle, set_fixedHeight),
    TAVRO_BINDING(GUIStyle, get_stretchWidth),
    TAVRO_BINDING(GUIStyle, set_stretchWidth),
    TAVRO_BINDING(GUIStyle, get_stretchHeight),
    TAVRO_BINDING(GUIStyle, set_stretchHeight),
    TAVRO_BINDING(GUIStyle, get_fontSize),
    TAVRO_BINDING(GUIStyle, set_fontSize),
    TAVRO_BINDING(GUIStyle, get_fontStyle),
    TAVRO_BINDING(GUIStyle, set_fontStyle),
    TAVRO_BINDING(GUIStyle, get_richText),
    TAVRO_BINDING(GUIStyle, set_richText),
    TAVRO_BINDING(GUIStyle, Internal_GetLineHeight),
    TAVRO_BINDING(GUIStyle, Internal_Draw),
    TAVRO_BINDING(GUIStyle, INTERNAL_CALL_Internal_Draw2),
    TAVRO_BINDING(GUIStyle, INTERNAL_CALL_Internal_DrawPrefixLabel),
    TAVRO_BINDING(GUIStyle, Internal_GetCursorFlashOffset),
    TAVRO_BINDING(GUIStyle, INTERNAL_CALL_Internal_DrawCursor),
    TAVRO_BINDING(GUIStyle, Internal_DrawWithTextSelection),
    TAVRO_BINDING(GUIStyle, INTERNAL_CALL_Internal_GetCursorPixelPosition),
    TAVRO_BINDING(GUIStyle, INTERNAL_CALL_Internal_GetCursorStringIndex),
    TAVRO_BINDING(GUIStyle, Internal_GetNumCharactersThatFitWithinWidth),
    TAVRO_BINDING(GUIStyle, Internal_CalcSize),
    TAVRO_BINDING(GUIStyle, INTERNAL_CALL_Internal_CalcSizeWithConstraints),
    TAVRO_BINDING(GUIStyle, Internal_CalcHeight),
    TAVRO_BINDING(GUIStyle, Internal_CalcMinMaxWidth),
};
} // namespace

ScriptingBindingTable GetGUIStyleStateBindings()
{
    return {kGUIStyleStateBindings, int(sizeof(kGUIStyleStateBindings) / sizeof(kGUIStyleStateBindings[0]))};
}

ScriptingBindingTable GetGUIStyleBindings()
{
    return {kGUIStyleBindings, int(sizeof(kGUIStyleBindings) / sizeof(kGUIStyleBindings[0]))};
}
