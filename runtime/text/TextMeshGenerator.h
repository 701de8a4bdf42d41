#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/text/RichText.h"
#include "runtime/text/UIVertex.h"

namespace TextRenderingPrivate
{
class Font;
}

// Lays out one UTF-16 text in one font: a quad of four vertices per character
// (top-left, top-right, bottom-right, bottom-left) and one closing quad at the
// end, lines broken at line feeds and wrapped at a width, each line aligned
// around x = 0, y downwards from the first line's top at 0. Built on the
// caller's stack for one generation. Main thread only.
class TextMeshGenerator
{
public:
    static constexpr int32_t kMaterialSlots = 8;
    static constexpr int32_t kMaxCharacters = 16382;

    struct Settings
    {
        const uint16_t* text = nullptr;
        int32_t length = 0;
        TextRenderingPrivate::Font* font = nullptr; // never null
        ColorRGBA color = ColorRGBA(255, 255, 255, 255);
        int32_t fontSize = 0;                    // 0 = the font's own
        Vector2f extents = Vector2f(0.0f, 0.0f); // width limit (> 0 wraps), height limit
        bool richText = false;
        int32_t style = 0;
        float scaleFactor = 1.0f;
        float lineSpacing = 1.0f;
        float pixelScale = 1.0f;
        float sizeScale = 1.0f;
        int32_t alignment = 0; // 0 left, 1 centre, 2 right
        int32_t tabSize = 4;   // in space widths
        bool pixelSnap = false;
        bool generateOutOfBounds = false;
        bool alignByGeometry = false;
        dynamic_array<UIVertex>* vertices = nullptr; // its size bounds the characters laid out
    };

    // One finished line: its first character, height (truncated) and top.
    struct LineRecord
    {
        int32_t start;
        int32_t height;
        float top;
    };

    explicit TextMeshGenerator(const Settings& settings);

    // Markup, font characters and limits; false when not even one line fits
    // the height limit (then nothing is laid out).
    bool Prepare();
    // Lays out every character; false when the text did not fit.
    bool Generate();
    Rectf GetBounds() const;

    int32_t GetVertexCount() const { return m_VertexCount; }
    int32_t GetCharacterLimit() const { return m_CharacterLimit; }
    const dynamic_array<Vector2f>& GetPositions() const { return m_Positions; }
    const dynamic_array<float>& GetAdvances() const { return m_Advances; }
    const dynamic_array<LineRecord>& GetLines() const { return m_Lines; }
    const dynamic_array<uint16_t>& GetIndices(int32_t material) const { return m_Indices[material]; }
    int32_t GetMaterialCount() const { return m_MaterialCount; }
    // The height of the line being laid out (of the line that was cut).
    float GetLineHeight() const { return m_LineHeight; }
    int32_t GetFontSize() const { return m_Size; }

private:
    bool ProcessTags();
    bool AddCharacter(uint32_t code);
    void AddSpace();
    bool AddTab();
    bool NewLine();
    bool WrapLine();
    void AlignLine(int32_t start, int32_t last, int32_t end);
    void OffsetQuads(int32_t start, int32_t end, float dx, float dy);
    void PlaceQuad(const RichTextTag& tag);
    void CutText(int32_t index);
    // The quad's bookkeeping after its vertices: word start, wrap, pen.
    bool AdvancePen(float advance, int32_t previous);

    float Snap(float value) const;
    float LineHeightFor(int32_t size) const;
    float Baseline(float height) const;
    UIVertex* Quad(int32_t index);
    void DegenerateQuad(int32_t index);
    void AddTriangles(int32_t index, int32_t material);

    Settings m_Settings;
    int32_t m_Size = 0; // N
    RichTextTags m_Tags;
    dynamic_array<uint16_t> m_Indices[kMaterialSlots];
    size_t m_TagIndex = 0;
    int32_t m_I = 0;
    int32_t m_PreviousCharacter = -1;
    int32_t m_WordStart = 0;
    int32_t m_LineStart = 0;
    int32_t m_LastVisible = 0;
    int32_t m_CharacterLimit = -1;
    int32_t m_MaterialCount = 1;
    float m_ExtraSpacing = 0.0f;
    float m_LineHeight = 0.0f;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_WordStartX = 0.0f;
    int32_t m_PendingWhitespace = 0;
    float m_MaxLineWidth = 0.0f;
    Vector3f m_Pen = Vector3f(0.0f, 0.0f, 0.0f);
    TextFormatStack m_Formats;
    float m_BaseLineHeight = 0.0f;
    bool m_Fits = true;
    float m_TabStop = 0.0f;
    dynamic_array<Vector2f> m_Positions;
    dynamic_array<float> m_Advances;
    dynamic_array<float> m_LineHeights;
    dynamic_array<LineRecord> m_Lines;
    int32_t m_VertexCount = 0;
};
