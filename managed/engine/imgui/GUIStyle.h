#pragma once
// TavroEngine.GUIStyle and GUIStyleState: the managed faces of the engine's
// GUI styles. A style owns its native style; the wrappers of its eight
// states and four offsets point into it, keep it alive and free nothing. A
// free-standing state (the parameterless constructor) owns its own record.
#include <cstdint>

#include "managed/engine/imgui/GUIContent.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/math/RectOffset.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/Primitives.h"

namespace TavroEngine
{

enum class ImagePosition : int32_t
{
    ImageLeft = 0,
    ImageAbove = 1,
    ImageOnly = 2,
    TextOnly = 3,
};
PRAVIK_ENUM(ImagePosition);

enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
PRAVIK_ENUM(TextAnchor);

enum class TextClipping : int32_t
{
    Overflow = 0,
    Clip = 1,
};
PRAVIK_ENUM(TextClipping);

enum class FontStyle : int32_t
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};
PRAVIK_ENUM(FontStyle);

// What the style drawing binding receives by reference (40 bytes).
struct Internal_DrawArguments
{
    pravik::IntPtr target;
    Rect position;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};
PRAVIK_VALUE_TYPE(Internal_DrawArguments);

// What the text-selection drawing binding receives by reference (84 bytes).
struct Internal_DrawWithTextSelectionArguments
{
    pravik::IntPtr target;
    Rect position;
    int32_t firstPos;
    int32_t lastPos;
    Color cursorColor;
    Color selectionColor;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
    int32_t drawSelectionAsComposition;
};
PRAVIK_VALUE_TYPE(Internal_DrawWithTextSelectionArguments);

class GUIStyle;

class GUIStyleState : public pravik::Object
{
    PRAVIK_OBJECT(GUIStyleState, pravik::Object)
public:
    void Ctor(); // a free-standing state: no background, opaque black text
    void Ctor(GUIStyle* sourceStyle, pravik::IntPtr source);
    static GUIStyleState* WrapStyleSlot(GUIStyle* style, pravik::IntPtr source);
    // The variant that is safe on the loading thread.
    static GUIStyleState* WrapStyleSlotFromDeserialization(GUIStyle* style, pravik::IntPtr source);
    void Finalize() override; // frees only a free-standing state

    void Init();
    void Cleanup();
    Texture2D* GetBackgroundInternal();
    Texture2D* GetBackgroundInternalFromDeserialization();
    void set_textColor(Color value);
    void INTERNAL_set_textColor(Color& value);

    pravik::IntPtr m_Ptr;
    GUIStyle* m_SourceStyle; // null for a free-standing state
    Texture2D* m_Background;
};

class GUIStyle : public pravik::Object
{
    PRAVIK_OBJECT(GUIStyle, pravik::Object)
public:
    void Ctor();                // a new native style with defaults
    void Ctor(GUIStyle* other); // a deep copy of other's native style
    void Finalize() override;
    void Init();
    void InitCopy(GUIStyle* other);
    void Cleanup();
    // Called by the engine, by name, after it deserialized a style, maybe on
    // its loading thread: makes the eight state wrappers at once.
    void InternalOnAfterDeserialize();
    static GUIStyle* get_none();
    // The font of styles that have none (null allowed).
    static void SetDefaultFont(pravik::Object* font);

    // The wrapper of state `index` (0 normal .. 7 on-focused), made once;
    // setting one copies the given state into the style's slot.
    GUIStyleState* GetState(int32_t index);
    void SetState(int32_t index, GUIStyleState* value);
    GUIStyleState* get_normal() { return GetState(0); }
    GUIStyleState* get_hover() { return GetState(1); }
    GUIStyleState* get_active() { return GetState(2); }
    GUIStyleState* get_focused() { return GetState(3); }
    GUIStyleState* get_onNormal() { return GetState(4); }
    GUIStyleState* get_onHover() { return GetState(5); }
    GUIStyleState* get_onActive() { return GetState(6); }
    GUIStyleState* get_onFocused() { return GetState(7); }
    void set_normal(GUIStyleState* v) { SetState(0, v); }
    void set_hover(GUIStyleState* v) { SetState(1, v); }
    void set_active(GUIStyleState* v) { SetState(2, v); }
    void set_focused(GUIStyleState* v) { SetState(3, v); }
    void set_onNormal(GUIStyleState* v) { SetState(4, v); }
    void set_onHover(GUIStyleState* v) { SetState(5, v); }
    void set_onActive(GUIStyleState* v) { SetState(6, v); }
    void set_onFocused(GUIStyleState* v) { SetState(7, v); }
    // Offset `index`: 0 border, 1 margin, 2 padding, 3 overflow.
    RectOffset* GetOffset(int32_t index);
    void SetOffset(int32_t index, RectOffset* value);
    RectOffset* get_border() { return GetOffset(0); }
    RectOffset* get_margin() { return GetOffset(1); }
    RectOffset* get_padding() { return GetOffset(2); }
    RectOffset* get_overflow() { return GetOffset(3); }
    void set_border(RectOffset* v) { SetOffset(0, v); }
    void set_margin(RectOffset* v) { SetOffset(1, v); }
    void set_padding(RectOffset* v) { SetOffset(2, v); }
    void set_overflow(RectOffset* v) { SetOffset(3, v); }
    // The margin and padding as the automatic layout reads them: taken from
    // the native style once and kept until an offset of any style is written.
    const RectOffsetEdges& GetLayoutMargin() { return LayoutOffsets().margin; }
    const RectOffsetEdges& GetLayoutPadding() { return LayoutOffsets().padding; }
    pravik::IntPtr GetStyleStatePtr(int32_t index);
    void AssignStyleState(int32_t index, pravik::IntPtr source);
    pravik::IntPtr GetRectOffsetPtr(int32_t index);
    void AssignRectOffset(int32_t index, pravik::IntPtr source);

    System::String* get_name();
    void set_name(System::String* value);
    ImagePosition get_imagePosition();
    void set_imagePosition(ImagePosition value);
    TextAnchor get_alignment();
    void set_alignment(TextAnchor value);
    bool get_wordWrap();
    void set_wordWrap(bool value);
    TextClipping get_clipping();
    void set_clipping(TextClipping value);
    float get_fixedWidth();
    void set_fixedWidth(float value);
    float get_fixedHeight();
    void set_fixedHeight(float value);
    bool get_stretchWidth();
    void set_stretchWidth(bool value);
    bool get_stretchHeight();
    void set_stretchHeight(bool value);
    int32_t get_fontSize();
    void set_fontSize(int32_t value);
    FontStyle get_fontStyle();
    void set_fontStyle(FontStyle value);
    bool get_richText();
    void set_richText(bool value);
    Vector2 get_contentOffset();
    void set_contentOffset(Vector2 value);
    void INTERNAL_get_contentOffset(Vector2& value);
    void INTERNAL_set_contentOffset(Vector2& value);
    Vector2 get_clipOffset();
    void set_clipOffset(Vector2 value);
    void INTERNAL_get_Internal_clipOffset(Vector2& value);
    void INTERNAL_set_Internal_clipOffset(Vector2& value);
    float get_lineHeight(); // rounded half to even
    static float Internal_GetLineHeight(pravik::IntPtr target);

    static void Internal_Draw(pravik::IntPtr target, GUIContent* content, Rect position, bool isHover,
                              bool isActive, bool on, bool hasKeyboardFocus);
    static void Internal_Draw(GUIContent* content, Internal_DrawArguments& arguments);
    void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, System::String* text, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    void Draw(Rect position, Texture* image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, GUIContent* content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    void Draw(Rect position, GUIContent* content, int32_t controlID);
    // A null content is logged and draws nothing.
    void Draw(Rect position, GUIContent* content, int32_t controlID, bool on);
    static void INTERNAL_CALL_Internal_Draw2(pravik::IntPtr target, Rect& position, GUIContent* content,
                                             int32_t controlID, bool on);
    static void Internal_DrawPrefixLabel(pravik::IntPtr target, Rect position, GUIContent* content,
                                         int32_t controlID, bool on);
    static void INTERNAL_CALL_Internal_DrawPrefixLabel(pravik::IntPtr target, Rect& position,
                                                       GUIContent* content, int32_t controlID, bool on);

    // Draws the text cursor in repaint events only, in the skin's cursor
    // colour while the blink is in its visible half (always at speed 0).
    void DrawCursor(Rect position, GUIContent* content, int32_t controlID, int32_t character);
    static void INTERNAL_CALL_Internal_DrawCursor(pravik::IntPtr target, Rect& position, GUIContent* content,
                                                  int32_t character, Color& cursorColor);
    void DrawWithTextSelection(Rect position, GUIContent* content, int32_t controlID,
                               int32_t firstSelectedCharacter, int32_t lastSelectedCharacter,
                               bool drawSelectionAsComposition);
    void DrawWithTextSelection(Rect position, GUIContent* content, int32_t controlID,
                               int32_t firstSelectedCharacter, int32_t lastSelectedCharacter);
    static void Internal_DrawWithTextSelection(GUIContent* content,
                                               Internal_DrawWithTextSelectionArguments& arguments);
    // The moment the blink phase counts from, on the real-time clock.
    static float Internal_GetCursorFlashOffset();

    Vector2 GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex);
    int32_t GetCursorStringIndex(Rect position, GUIContent* content, Vector2 cursorPixelPosition);
    int32_t GetNumCharactersThatFitWithinWidth(System::String* text, float width);
    Vector2 CalcSize(GUIContent* content);
    Vector2 CalcSizeWithConstraints(GUIContent* content, Vector2 constraints);
    // The content size plus padding, rounded up, unless a fixed size is set.
    Vector2 CalcScreenSize(Vector2 contentSize);
    float CalcHeight(GUIContent* content, float width);
    bool get_heightDependsOnWidth();
    void CalcMinMaxWidth(GUIContent* content, float& minWidth, float& maxWidth);
    System::String* ToString() override;

    pravik::IntPtr m_Ptr;
    GUIStyleState* m_Normal;
    GUIStyleState* m_Hover;
    GUIStyleState* m_Active;
    GUIStyleState* m_Focused;
    GUIStyleState* m_OnNormal;
    GUIStyleState* m_OnHover;
    GUIStyleState* m_OnActive;
    GUIStyleState* m_OnFocused;
    RectOffset* m_Border;
    RectOffset* m_Padding;
    RectOffset* m_Margin;
    RectOffset* m_Overflow;
    pravik::Object* m_CachedFont; // the last font read or written here

    static bool drawKeyboardFocus;
    static GUIStyle* s_None;

private:
    struct CachedOffsets
    {
        RectOffsetEdges margin;
        RectOffsetEdges padding;
        uint32_t writes; // RectOffset::s_SourcedWrites when they were taken
        bool taken;
    };
    const CachedOffsets& LayoutOffsets()
    {
        if (!m_LayoutOffsets.taken || m_LayoutOffsets.writes != RectOffset::s_SourcedWrites)
            TakeLayoutOffsets();
        return m_LayoutOffsets;
    }
    void TakeLayoutOffsets();
    void ForgetLayoutOffsets() { m_LayoutOffsets.taken = false; }

    CachedOffsets m_LayoutOffsets;

    GUIStyleState*& StateSlot(int32_t index);
    RectOffset*& OffsetSlot(int32_t index);
};

} // namespace TavroEngine
