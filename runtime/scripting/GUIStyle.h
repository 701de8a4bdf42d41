#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/scripting/RectOffsetRecord.h"

// The native record a managed GUI style points at (its first field). The
// immediate-mode GUI module draws and measures with it; script fields of the
// style class store it in the form below, which is the same in every
// transfer variant. The serialized order differs from the memory order (font
// size and style come before alignment) and the clip offset is not stored.

// A texture or font reference inside a style: an instance ID in memory, a
// persistent pointer of the named type in files.
template <class Tag> struct GUIStyleReference
{
    int32_t m_InstanceID = 0;

    static const char* GetTypeString() { return Tag::kTypeString; }
    static constexpr uint64_t kMinimumStreamSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(m_InstanceID);
    }
};
struct GUIStyleTextureTag
{
    static constexpr const char* kTypeString = "PPtr<Texture2D>";
};
struct GUIStyleFontTag
{
    static constexpr const char* kTypeString = "PPtr<Font>";
};

struct GUIStyleState
{
    GUIStyleReference<GUIStyleTextureTag> m_Background;
    ColorRGBAf m_TextColor{0.0f, 0.0f, 0.0f, 1.0f};

    static const char* GetTypeString() { return "GUIStyleState"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Background, "m_Background");
        transfer.Transfer(m_TextColor, "m_TextColor");
    }
};

struct GUIStyle
{
    // Every field zero except rich text, stretch width and the text colours'
    // alpha; copies take every field, the name included.
    GUIStyle() = default;

    EngineString m_Name;
    GUIStyleState m_Normal;
    GUIStyleState m_Hover;
    GUIStyleState m_Active;
    GUIStyleState m_Focused;
    GUIStyleState m_OnNormal;
    GUIStyleState m_OnHover;
    GUIStyleState m_OnActive;
    GUIStyleState m_OnFocused;
    RectOffsetRecord m_Border;
    RectOffsetRecord m_Margin;
    RectOffsetRecord m_Padding;
    RectOffsetRecord m_Overflow;
    GUIStyleReference<GUIStyleFontTag> m_Font;
    int32_t m_Alignment = 0; // 0..8, upper-left to lower-right
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0; // 0: text may overflow
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset{0.0f, 0.0f};
    Vector2f m_ClipOffset{0.0f, 0.0f}; // not serialized
    float m_FixedWidth = 0.0f;         // 0: not fixed
    float m_FixedHeight = 0.0f;
    int32_t m_FontSize = 0; // 0: the font's own size
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    static const char* GetTypeString() { return "GUIStyle"; }
    // Name count, 8 states, 4 offsets, the font, 5 integers, 4 floats, 4 flags with their padding.
    static constexpr uint64_t kMinimumStreamSize = 348;

    // The eight states in their stored order.
    GUIStyleState& State(int index) { return (&m_Normal)[index]; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        static const char* const kStateNames[8] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                   "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        for (int i = 0; i < 8; ++i)
            transfer.Transfer(State(i), kStateNames[i]);
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_Margin, "m_Margin");
        transfer.Transfer(m_Padding, "m_Padding");
        transfer.Transfer(m_Overflow, "m_Overflow");
        transfer.Transfer(m_Font, "m_Font");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(m_TextClipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(m_ContentOffset, "m_ContentOffset");
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};
static_assert(sizeof(GUIStyleState) == 20, "a reference and a float colour");
