/*
 * Turns UTF-8 text and layout settings into vertices, character records and line records. Populate
 * scales the sizes and extents, converts the text to UTF-16 once, then runs TextMeshGenerator in a
 * loop; with best fit the loop is a binary search over the font size, and its last pass supplies
 * the result. That result is shifted by anchor and pivot, flipped in y and stored in members that
 * the next layout overwrites.
 */
#include "runtime/text/NativeTextGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "runtime/text/Font.h"
#include "runtime/text/TextMeshGenerator.h"

namespace
{
// Scales a size to a whole number of at most 500: 15 at a scale of 1.5 gives 22, and 400 at 2
// gives 500. The product is clamped before the cast because converting a float outside the int32_t
// range is undefined.
int32_t Scaled(int32_t value, float scaleFactor)
{
    float product = float(value) * scaleFactor;
    int32_t truncated = product < 0.0f ? int32_t(std::floor(std::max(product, -2147483520.0f)))
                                       : int32_t(std::min(product, 2147483520.0f));
    return std::min(truncated, 500);
}

// The anchor's column and row offsets inside extents (w, h) whose text is
// shorter than them by d.
Vector2f AnchorOffset(int32_t anchor, float w, float h, float d, const Vector2f& pivot)
{
    float ox = 0.0f, oy = 0.0f;
    if (anchor >= 0 && anchor <= 8)
    {
        // Anchors run row by row, so 5 is column 2, row 1: with w 100 and d 30 the offsets are 100
        // and 15 before the pivot is taken off.
        int32_t column = anchor % 3, row = anchor / 3;
        if (column == 1)
            ox = std::floor(w / 2.0f + 0.5f);
        else if (column == 2)
            ox = std::floor(w + 0.5f);
        if (row == 1)
            oy = std::floor(d / 2.0f + 0.5f);
        else if (row == 2)
            oy = std::floor(d + 0.5f);
    }
    ox = ox - pivot.x * w;
    // Rows still count downwards here while the pivot counts upwards, so a pivot of 1 takes off
    // nothing and 0 takes off the full height.
    oy = oy - (1.0f - pivot.y) * h;
    return Vector2f(ox, oy);
}
} // namespace

void UTF8ToUTF16(const EngineString& text, dynamic_array<uint16_t>& out)
{
    out.clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;)
    {
        uint32_t c = bytes[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        bool valid = extra >= 0 && i + size_t(extra) < n;
        if (valid && extra > 0)
        {
            c &= (0x3Fu >> extra);
            for (int k = 1; k <= extra; ++k)
            {
                uint8_t next = bytes[i + size_t(k)];
                valid = valid && (next & 0xC0) == 0x80;
                c = (c << 6) | (next & 0x3Fu);
            }
        }
        if (!valid)
        {
            // Only one byte is skipped, so those after it are examined afresh: a text ending in E2
            // 82 gives two U+FFFD.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        i += size_t(extra) + 1;
        if (c >= 0x10000)
        {
            // Characters above U+FFFF become a surrogate pair: U+1F600 leaves F600, whose upper
            // and lower ten bits give D83D and DE00.
            c -= 0x10000;
            out.push_back(uint16_t(0xD800 + (c >> 10)));
            out.push_back(uint16_t(0xDC00 + (c & 0x3FF)));
        }
        else
            out.push_back(uint16_t(c));
    }
}

NativeTextGenerator::NativeTextGenerator()
    : m_Vertices(kMemDynamicArray), m_Characters(kMemDynamicArray), m_Lines(kMemDynamicArray)
{
}

void NativeTextGenerator::ResizeVertices(size_t count, const UIVertex& defaultVertex)
{
    m_Vertices.resize_initialized(count, defaultVertex, true);
}

void NativeTextGenerator::ResizeResults(size_t lineCount, size_t characterCount)
{
    m_Lines.resize_uninitialized(lineCount, true);
    m_Characters.resize_uninitialized(characterCount, true);
}

void NativeTextGenerator::Populate(const EngineString& text, const TextGenerationSettings& settings)
{
    m_Populated = false;
    if (settings.font == nullptr)
        return;
    float scale = settings.scaleFactor;
    int32_t lo = Scaled(settings.resizeTextMinSize, scale);
    int32_t hi = Scaled(std::max(settings.resizeTextMinSize, settings.resizeTextMaxSize), scale);
    int32_t size0 = Scaled(settings.fontSize, scale);
    int32_t anchor = settings.textAnchor;
    int32_t alignment = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;

    float requestedWidth = settings.generationExtents.x * scale + 0.0001f;
    float requestedHeight = settings.generationExtents.y * scale + 0.0001f;
    float widthLimit = settings.horizontalOverflow == 1 ? FLT_MAX : requestedWidth;
    float heightLimit = settings.verticalOverflow == 1 ? FLT_MAX : requestedHeight;
    // With both directions overflowing there is no limit for a size to fail against, so no search
    // is made.
    bool bestFit = settings.resizeTextForBestFit &&
                   !(settings.horizontalOverflow == 1 && settings.verticalOverflow == 1);
    // l is the font size given to the generator on every pass; n is the size being tried and
    // enters only through sizeScale.
    int32_t l = size0;
    if (bestFit)
        l = l < lo ? lo : (l > hi ? hi : l);
    int32_t n = l;

    dynamic_array<uint16_t> units(kMemTempAlloc);
    UTF8ToUTF16(text, units);
    const UIVertex defaultVertex;
    for (;;)
    {
        // Room for four vertices per UTF-16 unit and four more: the conversion never gives more
        // units than the text has bytes.
        ResizeVertices(text.size() * 4 + 4, defaultVertex);
        TextMeshGenerator::Settings layout;
        layout.text = units.data();
        layout.length = int32_t(units.size());
        layout.font = settings.font;
        layout.color = settings.color;
        layout.fontSize = l;
        layout.extents = Vector2f(widthLimit, heightLimit);
        layout.richText = settings.richText;
        layout.style = settings.fontStyle;
        layout.scaleFactor = scale;
        layout.lineSpacing = settings.lineSpacing;
        layout.pixelScale = 1.0f;
        layout.sizeScale = l != 0 ? float(n) / float(l) : 1.0f;
        layout.alignment = alignment;
        layout.tabSize = 4;
        layout.pixelSnap = true;
        layout.generateOutOfBounds = settings.generateOutOfBounds;
        layout.alignByGeometry = settings.alignByGeometry;
        layout.vertices = &m_Vertices;
        TextMeshGenerator generator(layout);
        bool ok = generator.Prepare() && generator.Generate();
        // A size that fits raises lo, one that does not lowers hi below it. The midpoint rounds
        // up, since with hi = lo + 1 rounding down would try lo for ever. From 14 in 10 to 20,
        // where 16 is the largest that fits, the passes try 14, 17, 15 and 16, then lay out 16
        // once more for the result. If nothing fits, the minimum is used.
        if (bestFit && lo < hi)
        {
            if (ok)
                lo = n;
            else
                hi = n - 1;
            n = lo + (hi - lo + 1) / 2;
            continue;
        }

        m_FontSizeUsed = n;
        // Text taller than the limit moves to the top row of its column, so that its beginning
        // stays in place: anchor 7 becomes 1.
        if (generator.GetLineHeight() > heightLimit)
        {
            if (anchor >= 3 && anchor <= 8)
                anchor = anchor % 3;
        }
        Rectf bounds = generator.GetBounds();
        m_Extents.x =
            settings.updateBounds && settings.horizontalOverflow == 1 ? bounds.width : requestedWidth;
        m_Extents.y =
            settings.updateBounds && settings.verticalOverflow == 1 ? bounds.height : requestedHeight;
        Vector2f offset =
            AnchorOffset(anchor, m_Extents.x, m_Extents.y, m_Extents.y - bounds.height, settings.pivot);
        int32_t vertexCount = generator.GetVertexCount();
        for (UIVertex& vertex : m_Vertices)
        {
            vertex.position.x += offset.x;
            vertex.position.y = -(vertex.position.y + offset.y);
        }
        const dynamic_array<Vector2f>& positions = generator.GetPositions();
        const dynamic_array<float>& advances = generator.GetAdvances();
        const dynamic_array<TextMeshGenerator::LineRecord>& lines = generator.GetLines();
        ResizeResults(lines.size(), positions.size());
        for (size_t j = 0; j < positions.size(); ++j)
            m_Characters[j] = UICharInfo{Vector2f(positions[j].x + offset.x, -(positions[j].y + offset.y)),
                                         j < advances.size() ? advances[j] : 0.0f};
        for (size_t k = 0; k < lines.size(); ++k)
            m_Lines[k] = UILineInfo{lines[k].start, lines[k].height, -(lines[k].top + offset.y)};
        m_VertexCount = vertexCount;
        m_Vertices.resize_initialized(size_t(vertexCount), defaultVertex, false);
        m_Populated = true;
        return;
    }
}
