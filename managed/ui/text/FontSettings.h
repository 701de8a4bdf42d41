#pragma once
// Every font setting of a UI text in one serialized record: the font, its
// size and style, the best-fit range, alignment, rich text, wrapping and
// line spacing. Plain accessors; the owning text marks itself dirty.
#include <cstdint>

#include "managed/engine/core/SerializationCallbackReceiver.h"
#include "managed/engine/imgui/GUIStyle.h"
#include "managed/engine/rendering/Font.h"
#include "managed/engine/rendering/TextGenerator.h"

namespace TavroEngine::UI
{

class FontSettings final : public pravik::Object, public ISerializationCallbackReceiver
{
    PRAVIK_OBJECT(FontSettings, pravik::Object)
public:
    // Everything zero, false or none; StandardFontSettings gives the defaults.
    void Ctor() { pravik::Object::Ctor(); }
    static FontSettings* StandardFontSettings();

    Font* get_font() { return m_Font; }
    void set_font(Font* value) { m_Font = value; }
    int32_t get_fontSize() { return m_FontSize; }
    void set_fontSize(int32_t value) { m_FontSize = value; }
    FontStyle get_fontStyle() { return m_FontStyle; }
    void set_fontStyle(FontStyle value) { m_FontStyle = value; }
    bool get_autoSize() { return m_AutoSize; }
    void set_autoSize(bool value) { m_AutoSize = value; }
    int32_t get_autoSizeMin() { return m_AutoSizeMin; }
    void set_autoSizeMin(int32_t value) { m_AutoSizeMin = value; }
    int32_t get_autoSizeMax() { return m_AutoSizeMax; }
    void set_autoSizeMax(int32_t value) { m_AutoSizeMax = value; }
    TextAnchor get_alignment() { return m_Alignment; }
    void set_alignment(TextAnchor value) { m_Alignment = value; }
    bool get_alignToGlyphBounds() { return m_AlignToGlyphBounds; }
    void set_alignToGlyphBounds(bool value) { m_AlignToGlyphBounds = value; }
    bool get_richText() { return m_RichText; }
    void set_richText(bool value) { m_RichText = value; }
    TextOverflow get_horizontalWrap() { return m_HorizontalWrap; }
    void set_horizontalWrap(TextOverflow value) { m_HorizontalWrap = value; }
    TextOverflow get_verticalClip() { return m_VerticalClip; }
    void set_verticalClip(TextOverflow value) { m_VerticalClip = value; }
    float get_lineSpacingScale() { return m_LineSpacingScale; }
    void set_lineSpacingScale(float value) { m_LineSpacingScale = value; }

    void OnBeforeSerialize() override {}
    // Sizes back into 0..300, the best-fit bounds on either side of the size.
    void OnAfterDeserialize() override;

    static constexpr int32_t kMaximumFontSize = 300;

    Font* m_Font; // may be null
    int32_t m_FontSize;
    FontStyle m_FontStyle;
    bool m_AutoSize; // best fit between the two bounds
    int32_t m_AutoSizeMin;
    int32_t m_AutoSizeMax;
    TextAnchor m_Alignment;
    bool m_AlignToGlyphBounds; // by glyph geometry instead of font metrics
    bool m_RichText;
    TextOverflow m_HorizontalWrap; // Contain wraps
    TextOverflow m_VerticalClip;   // Contain truncates
    float m_LineSpacingScale;      // of the font's line height
};

} // namespace TavroEngine::UI
