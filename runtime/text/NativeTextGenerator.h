#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/text/UIVertex.h"

namespace TextRenderingPrivate
{
class Font;
}

// What a script's text generator lays out with.
struct TextGenerationSettings
{
    TextRenderingPrivate::Font* font = nullptr;
    ColorRGBA color = ColorRGBA(255, 255, 255, 255);
    int32_t fontSize = 0;
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    int32_t fontStyle = 0;
    bool richText = false;
    bool resizeTextForBestFit = false;
    int32_t resizeTextMinSize = 0;
    int32_t resizeTextMaxSize = 0;
    int32_t verticalOverflow = 0;   // 1 overflow, else truncate
    int32_t horizontalOverflow = 0; // 1 overflow, else wrap
    bool updateBounds = false;
    int32_t textAnchor = 0; // 0 upper left ... 8 lower right
    Vector2f generationExtents = Vector2f(0.0f, 0.0f);
    Vector2f pivot = Vector2f(0.0f, 0.0f);
    bool generateOutOfBounds = false;
    bool alignByGeometry = false;
};

// The native side of a script's text generator: the last layout converted to
// the canvas convention (y up, relative to a pivot inside the rectangle).
class NativeTextGenerator
{
public:
    NativeTextGenerator();

    // Lays out the UTF-8 text; afterwards IsPopulated tells whether a result exists.
    void Populate(const EngineString& text, const TextGenerationSettings& settings);
    void ResizeVertices(size_t count, const UIVertex& defaultVertex);
    void ResizeResults(size_t lineCount, size_t characterCount);

    bool IsPopulated() const { return m_Populated; }
    const dynamic_array<UIVertex>& GetVertices() const { return m_Vertices; }
    const dynamic_array<UICharInfo>& GetCharacters() const { return m_Characters; }
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }
    Vector2f GetExtents() const { return m_Extents; }
    int32_t GetVertexCount() const { return m_VertexCount; }
    int32_t GetFontSizeUsed() const { return m_FontSizeUsed; }

private:
    dynamic_array<UIVertex> m_Vertices;
    dynamic_array<UICharInfo> m_Characters;
    dynamic_array<UILineInfo> m_Lines;
    bool m_Populated = false;
    Vector2f m_Extents = Vector2f(0.0f, 0.0f);
    int32_t m_VertexCount = 0;
    int32_t m_FontSizeUsed = 0;
};

// UTF-8 to UTF-16 (invalid bytes become U+FFFD).
void UTF8ToUTF16(const EngineString& text, dynamic_array<uint16_t>& out);
