/*
 * Turns one text into vertices, triangle lists per material, caret positions and line records.
 * Prepare parses the markup, requests the characters from the font and sets the limits, so it must
 * run before Generate. Generate walks the text once with a pen: ProcessTags steps over markup, the
 * Add methods write a quad and move the pen, and NewLine or WrapLine closes a line. A line's
 * height and width are known only at its end, so its quads are first written without baseline or
 * alignment and shifted when it closes. One index serves a UTF-16 unit's quad, caret, advance and
 * line height.
 */
#include "runtime/text/TextMeshGenerator.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/text/Font.h"

using TextRenderingPrivate::Font;

TextMeshGenerator::TextMeshGenerator(const Settings& settings)
    : m_Settings(settings), m_Tags(kMemDynamicArray), m_Positions(kMemDynamicArray),
      m_Advances(kMemDynamicArray), m_LineHeights(kMemDynamicArray), m_Lines(kMemDynamicArray)
{
    for (dynamic_array<uint16_t>& list : m_Indices)
        list.set_label(kMemDynamicArray);
    m_Size = int32_t(std::floor(float(settings.fontSize) * settings.sizeScale + 0.5f));
    m_Formats.Reset(settings.color, m_Size, settings.style);
}

float TextMeshGenerator::Snap(float value) const
{
    if (!m_Settings.pixelSnap)
        return value;
    // Rounds to the nearest multiple of 1 / pixelScale: at a scale of 2, 3.3 becomes floor(7.1) /
    // 2 = 3.5. The scale must not be 0 while snapping is on.
    return std::floor(value * m_Settings.pixelScale + 0.5f) / m_Settings.pixelScale;
}

// Scales the font's line spacing to a size, capped at 500: with a font size of 16 and a spacing of
// 18, size 32 gives 36. If either size is 0, the font's own spacing is used.
float TextMeshGenerator::LineHeightFor(int32_t size) const
{
    const Font& font = *m_Settings.font;
    if (size != 0 && font.m_FontSize != 0)
        return float(std::min(size, 500)) * font.m_LineSpacing / float(font.m_FontSize);
    return font.m_LineSpacing;
}

float TextMeshGenerator::Baseline(float height) const
{
    const Font& font = *m_Settings.font;
    return Snap(height / font.m_LineSpacing * font.m_Ascent);
}

// The caller must keep index within the vertex buffer, as no bound is tested here. The vertex
// count is a high-water mark that only CutText lowers once layout has begun.
UIVertex* TextMeshGenerator::Quad(int32_t index)
{
    m_VertexCount = std::max(m_VertexCount, 4 * (index + 1));
    return m_Settings.vertices->data() + size_t(index) * 4;
}

void TextMeshGenerator::DegenerateQuad(int32_t index)
{
    UIVertex* quad = Quad(index);
    for (int v = 0; v < 4; ++v)
        quad[v].position = m_Pen;
}

void TextMeshGenerator::AddTriangles(int32_t index, int32_t material)
{
    dynamic_array<uint16_t>& list = m_Indices[material];
    uint16_t base = uint16_t(index * 4);
    // The lowest vertex comes last in each triangle, and quads are added in text order. CutText
    // depends on both: it pops indices from the back until it meets one below the cut.
    const uint16_t triangles[6] = {uint16_t(base + 1), uint16_t(base + 2), base,
                                   uint16_t(base + 2), uint16_t(base + 3), base};
    for (uint16_t value : triangles)
        list.push_back(value);
}

bool TextMeshGenerator::Prepare()
{
    Font& font = *m_Settings.font;
    if (m_Settings.richText)
        ParseRichTextTags(m_Settings.text, m_Settings.length, m_Tags);
    for (RichTextTag& tag : m_Tags)
    {
        // Tag sizes are scaled before the font is asked for characters, so that the glyphs
        // requested and those laid out have the same size.
        if ((tag.flags & kRichTextSize) != 0)
            tag.size = tag.size != 0
                           ? int32_t(float(tag.size) * m_Settings.scaleFactor * m_Settings.sizeScale)
                           : int32_t(float(m_Size) * m_Settings.scaleFactor);
        if ((tag.flags & (kRichTextMaterial | kRichTextQuad)) != 0)
        {
            // The material number indexes m_Indices, so one out of range has to be replaced before
            // layout. The count runs to the highest number used: material 2 alone gives 3.
            if (tag.material < 0 || tag.material >= kMaterialSlots)
            {
                WarningFormat("Only %d materials are allowed per TextMesh.", kMaterialSlots);
                tag.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, tag.material + 1);
        }
    }

    bool forbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    const uint16_t space = ' ';
    font.RequestCharacters(&space, 1, m_Size, m_Settings.style, nullptr, m_Settings.pixelScale);
    RichTextTags tagsCopy(m_Tags);
    font.RequestCharacters(m_Settings.text, m_Settings.length, m_Size, m_Settings.style, &tagsCopy,
                           m_Settings.pixelScale);
    SetImmediateDestroyForbidden(forbidden);

    float spaceAdvance = font.GetCharacterAdvance(' ', m_Size, m_Settings.style);
    // Truncated to a whole distance: 4 spaces of 4.3 make 17.2, so a stop every 17. A space
    // without an advance counts as 4.
    m_TabStop = float(int32_t(float(m_Settings.tabSize) * (spaceAdvance != 0.0f ? spaceAdvance : 4.0f)));

    m_BaseLineHeight = m_LineHeight = LineHeightFor(m_Size);
    m_ExtraSpacing = m_BaseLineHeight * (m_Settings.lineSpacing - 1.0f);
    m_LineHeights.clear();
    m_Pen = Vector3f(0.0f, 0.0f, 0.0f);

    int32_t vertexRoom = int32_t(m_Settings.vertices->size());
    // One quad is held back to close the text, so 16 vertices take 3 characters. An empty buffer
    // gives -1, which makes Generate return before it touches a list.
    m_CharacterLimit = std::min((vertexRoom - 4) / 4, m_Settings.length);
    // Triangle indices have 16 bits. 16383 characters would need 16383 * 4 + 4 = 65536 vertices,
    // so the limit drops to 16382, which needs 65532.
    if (int64_t(m_CharacterLimit) * 4 + 4 >= 65536)
    {
        ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
        m_CharacterLimit = kMaxCharacters;
    }
    if (m_CharacterLimit >= 0)
    {
        m_Positions.resize_initialized(size_t(m_CharacterLimit) + 1, Vector2f(0.0f, 0.0f), false);
        m_Advances.resize_initialized(size_t(m_CharacterLimit) + 1, 0.0f, false);
    }
    m_VertexCount = 0;
    m_Fits = Snap(m_BaseLineHeight) <= m_Settings.extents.y;
    return m_Fits;
}

bool TextMeshGenerator::Generate()
{
    m_I = 0;
    if (m_CharacterLimit < 0)
        return m_Fits;
    for (;;)
    {
        if (!ProcessTags())
            return false;
        int32_t i = m_I;
        // The pass at i == m_CharacterLimit has no character; it is there to close the last line
        // and write the closing quad.
        bool below = i < m_CharacterLimit;
        bool lineEnd = !below;
        if (i > m_CharacterLimit)
            break; // a tag ran past the last character laid out
        m_Positions[size_t(i)] = Vector2f(m_Pen.x, m_Pen.y);
        if (below)
        {
            uint16_t c = m_Settings.text[i];
            if (c == 9)
            {
                if (!AddTab())
                    return false;
            }
            else if (c == 32)
                AddSpace();
            else if (c == 10)
                lineEnd = true;
            else if (!AddCharacter(c))
                return false;
        }
        if (lineEnd && !NewLine())
        {
            m_Fits = m_Fits && i == m_CharacterLimit;
            if (!m_Settings.generateOutOfBounds)
                return m_Fits;
        }
        m_I = i + 1;
        if (!below)
            break;
    }
    return m_Fits;
}

// Consumes the tags that start at or before m_I and leaves m_I on the next unit to lay out, or at
// the character limit. It also keeps one m_LineHeights entry per index, which WrapLine reads up to
// m_I.
bool TextMeshGenerator::ProcessTags()
{
    while (m_TagIndex < m_Tags.size() && m_Tags[m_TagIndex].start <= m_I && m_I < m_CharacterLimit)
    {
        const RichTextTag& tag = m_Tags[m_TagIndex];
        m_Formats.Apply(tag);
        int32_t end = std::min(tag.start + tag.length, m_CharacterLimit);
        if ((tag.flags & kRichTextQuad) != 0 && (tag.flags & kRichTextClosing) == 0)
        {
            m_Positions[size_t(m_I)] = Vector2f(m_Pen.x, m_Pen.y);
            PlaceQuad(tag);
            if (m_VertexCount < 0)
                return false;
            ++m_I;
        }
        // Units of markup get a quad without area, the pen's position as their caret and a line
        // height of 0, which cannot raise a line.
        for (; m_I < end; ++m_I)
        {
            DegenerateQuad(m_I);
            m_LineHeights.push_back(0.0f);
            m_Positions[size_t(m_I)] = Vector2f(m_Pen.x, m_Pen.y);
            m_Advances[size_t(m_I)] = 0.0f;
        }
        ++m_TagIndex;
    }
    m_LineHeights.push_back(LineHeightFor(m_Formats.Top().size));
    return true;
}

void TextMeshGenerator::PlaceQuad(const RichTextTag& tag)
{
    const Font& font = *m_Settings.font;
    const TextFormat& format = m_Formats.Top();
    float h = Snap(float(format.size));
    if (h == 0.0f)
        h = font.m_FontSize != 0 ? float(font.m_FontSize) : Snap(font.m_Ascent);
    float d = Snap(float(font.m_FontSize) - font.m_Ascent);
    // Keeps the proportions of the texture rectangle: a height of 20 with a rectangle 0.5 wide and
    // 0.25 high gives a width of 40. A rectangle without height gives 0 and avoids the division.
    float w = tag.height != 0.0f ? Snap(h * tag.width / tag.height) : 0.0f;
    float px = m_Pen.x, py = m_Pen.y, pz = m_Pen.z;
    UIVertex* quad = Quad(m_I);
    quad[0].position = Vector3f(px, py + d - h, pz);
    quad[1].position = Vector3f(px + w, py + d - h, pz);
    quad[2].position = Vector3f(px + w, py + d, pz);
    quad[3].position = Vector3f(px, py + d, pz);
    quad[0].uv0 = Vector2f(tag.x, tag.y + tag.height);
    quad[1].uv0 = Vector2f(tag.x + tag.width, tag.y + tag.height);
    quad[2].uv0 = Vector2f(tag.x + tag.width, tag.y);
    quad[3].uv0 = Vector2f(tag.x, tag.y);
    for (int v = 0; v < 4; ++v)
        quad[v].color = format.color;
    AddTriangles(m_I, format.material);
    float k = LineHeightFor(int32_t(h));
    m_LineHeight = std::max(m_LineHeight, k);
    // Must come before AdvancePen, because a wrap there reads the entry at m_I.
    m_LineHeights.push_back(k);
    m_Advances[size_t(m_I)] = w;
    AdvancePen(w, 0);
}

// Runs after the quad at m_I is written, so that a wrap can carry that quad down with its word.
// Returns false only when WrapLine cut the text.
bool TextMeshGenerator::AdvancePen(float advance, int32_t previous)
{
    if (m_PendingWhitespace >= 1)
    {
        m_PendingWhitespace = 0;
        m_WordStart = m_I;
        m_WordStartX = m_Pen.x;
    }
    if (m_Settings.extents.x > 0.0f && m_Pen.x + advance > m_Settings.extents.x && !WrapLine())
        return false;
    m_WordWidth += advance;
    m_Pen.x += advance;
    m_LineWidth += advance;
    m_PreviousCharacter = previous;
    return true;
}

bool TextMeshGenerator::AddCharacter(uint32_t code)
{
    Font& font = *m_Settings.font;
    const TextFormat& format = m_Formats.Top();
    int32_t i = m_I;
    Rectf g, u;
    bool flipped = false;
    font.GetCharacterInfo(code, format.size, format.style, g, u, flipped);
    float a = Snap(font.GetCharacterAdvance(code, format.size, format.style));
    m_Advances[size_t(i)] = a;
    if (g.width == 0.0f)
    {
        g.width = a;
        g.height = 0.0f;
    }
    float top = Snap(-g.y), bottom = Snap(-(g.y + g.height)), left = Snap(g.x), right = Snap(g.x + g.width);

    // A previous character of -1 means that none came before. Kerning moves the pen before the
    // quad is placed and goes into both widths as well, or they would disagree with the pen after
    // a wrap.
    if (!font.m_KerningValues.empty() && m_PreviousCharacter != -1)
        if (const float* value = font.m_KerningValues.Find(uint16_t(m_PreviousCharacter), uint16_t(code)))
        {
            float k = *value;
            if (m_Size != 0)
                k *= float(font.m_FontSize != 0 ? format.size / font.m_FontSize : 0);
            k = Snap(k);
            m_Pen.x += k;
            m_LineWidth += k;
            m_WordWidth += k;
        }

    float px = m_Pen.x, py = m_Pen.y, pz = m_Pen.z;
    UIVertex* quad = Quad(i);
    quad[0].position = Vector3f(px + left, py + top, pz);
    quad[1].position = Vector3f(px + right, py + top, pz);
    quad[2].position = Vector3f(px + right, py + bottom, pz);
    quad[3].position = Vector3f(px + left, py + bottom, pz);
    quad[0].uv0 = Vector2f(u.x, u.y + u.height);
    quad[1].uv0 = Vector2f(u.x + u.width, u.y + u.height);
    quad[2].uv0 = Vector2f(u.x + u.width, u.y);
    quad[3].uv0 = Vector2f(u.x, u.y);
    if (flipped)
        std::swap(quad[0].uv0, quad[2].uv0);
    for (int v = 0; v < 4; ++v)
        quad[v].color = format.color;
    AddTriangles(i, format.material);

    if (m_LineHeights[size_t(i)] > m_LineHeight)
        m_LineHeight = m_LineHeights[size_t(i)];
    return AdvancePen(a, int32_t(code));
}

// A space does not wrap by itself: it may hang past the width limit, and the next character finds
// the overflow in AdvancePen. The first space or tab of a run fixes m_LastVisible, so the run does
// not count when WrapLine aligns the line.
void TextMeshGenerator::AddSpace()
{
    const TextFormat& format = m_Formats.Top();
    int32_t i = m_I;
    float a = Snap(m_Settings.font->GetCharacterAdvance(' ', format.size, format.style));
    UIVertex* quad = Quad(i);
    quad[0].position = quad[3].position = m_Pen;
    quad[1].position = quad[2].position = Vector3f(m_Pen.x + a, m_Pen.y, m_Pen.z);
    m_Advances[size_t(i)] = a;
    if (m_PendingWhitespace == 0)
        m_LastVisible = i - 1;
    ++m_PendingWhitespace;
    m_LineWidth += a;
    m_WordWidth = 0.0f;
    m_Pen.x += a;
}

bool TextMeshGenerator::AddTab()
{
    int32_t i = m_I;
    if (m_PendingWhitespace == 0)
        m_LastVisible = i - 1;
    ++m_PendingWhitespace;
    m_Advances[size_t(i)] = 0.0f;
    m_WordWidth = 0.0f;
    // A stop distance of 0 (a font whose space is narrower than a pixel per
    // stop) has no next stop: the pen stays.
    if (m_TabStop <= 0.0f)
    {
        DegenerateQuad(i);
        return true;
    }
    // Goes to the next stop strictly beyond the pen: with stops every 16, pens at 16 and at 20
    // both go to 32.
    float k = std::floor(m_Pen.x / m_TabStop) + 1.0f;
    m_Pen.x = m_LineWidth = Snap(k * m_TabStop);
    DegenerateQuad(i);
    if (m_Settings.extents.x > 0.0f && k * m_TabStop > m_Settings.extents.x)
        return WrapLine();
    return true;
}

// Ends the line before the current word and moves the word, with the quad at m_I, to the start of
// the next line. With a limit of 45 and advances of 10, "ab cd" overflows at d: quads 3 and 4 move
// left by 30, and the pen goes from 40 to 10 before d's advance is added.
bool TextMeshGenerator::WrapLine()
{
    int32_t i = m_I;
    // The word began the line, so there is no earlier place to break. It is split before m_I, and
    // the text counts as not fitting.
    if (m_WordStart == m_LineStart)
    {
        m_WordStart = i;
        m_WordWidth = 0.0f;
        m_WordStartX = m_Pen.x;
        m_LastVisible = i - 1;
        m_Fits = false;
    }
    float h = m_LineHeights[size_t(m_LineStart)];
    for (int32_t j = m_LineStart; j < m_WordStart; ++j)
        h = std::max(h, m_LineHeights[size_t(j)]);
    float next = m_BaseLineHeight;
    for (int32_t j = m_WordStart; j <= i; ++j)
        next = std::max(next, m_LineHeights[size_t(j)]);

    float baseline = Baseline(h);
    UIVertex* vertices = m_Settings.vertices->data();
    // Only the vertices get the baseline. Caret positions keep the line's top, which
    // GetCursorIndexAtPoint compares with.
    for (int32_t j = m_LineStart; j < m_WordStart; ++j)
        for (int v = 0; v < 4; ++v)
            vertices[size_t(j) * 4 + size_t(v)].position.y += baseline;
    m_Lines.push_back(LineRecord{m_LineStart, int32_t(h), m_Pen.y});
    AlignLine(m_LineStart, m_LastVisible, m_WordStart - 1);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_WordStartX);
    float step = Snap(h) + Snap(m_ExtraSpacing);
    m_Pen.y += step;
    if (m_Pen.y + Snap(next) > m_Settings.extents.y)
    {
        m_Fits = false;
        if (!m_Settings.generateOutOfBounds)
        {
            CutText(m_WordStart);
            return false;
        }
    }
    OffsetQuads(m_WordStart, i, -m_WordStartX, step);
    m_Pen.x -= m_WordStartX;
    m_LineWidth = m_WordWidth;
    m_LineStart = m_WordStart;
    m_WordStartX = 0.0f;
    m_LineHeight = next;
    return true;
}

bool TextMeshGenerator::NewLine()
{
    int32_t i = m_I;
    DegenerateQuad(i);
    m_Advances[size_t(i)] = 0.0f;
    AlignLine(m_LineStart, i - 1, i);
    float h = m_LineHeight;
    float baseline = Baseline(h);
    UIVertex* vertices = m_Settings.vertices->data();
    for (int32_t j = m_LineStart; j <= i; ++j)
        for (int v = 0; v < 4; ++v)
            vertices[size_t(j) * 4 + size_t(v)].position.y += baseline;
    m_Lines.push_back(LineRecord{m_LineStart, int32_t(h), m_Pen.y});
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
    // A line that overflows the height is dropped whole. Returning before the resets leaves its
    // height in m_LineHeight for GetLineHeight.
    if (m_Pen.y + Snap(h) > m_Settings.extents.y && !m_Settings.generateOutOfBounds)
    {
        CutText(m_LineStart);
        return false;
    }
    m_Pen.y += Snap(h) + Snap(m_ExtraSpacing);
    m_LineHeight = m_BaseLineHeight;
    m_Pen.x = m_LineWidth = 0.0f;
    m_PendingWhitespace = 0;
    m_LineStart = m_WordStart = m_LastVisible = i + 1;
    return true;
}

void TextMeshGenerator::CutText(int32_t index)
{
    // Quad index stands in for the end of the text; the quads after it, and
    // the triangles of it and of them, are dropped.
    m_VertexCount = 4 * (index + 1);
    uint16_t firstDropped = uint16_t(4 * index);
    for (dynamic_array<uint16_t>& list : m_Indices)
        while (!list.empty() && list.back() >= firstDropped)
            list.pop_back();
    m_Positions.resize_initialized(size_t(index), Vector2f(0.0f, 0.0f), false);
    m_Advances.resize_initialized(size_t(index), 0.0f, false);
    m_LineHeights.resize_initialized(size_t(std::min<int32_t>(index, int32_t(m_LineHeights.size()))), 0.0f,
                                     false);
}

// Moves a line so that its left edge, centre or right edge lies at x = 0: a centred line from 0 to
// 30 moves by -15. The edges come from start and last, but the quads up to end move, so trailing
// whitespace follows. An empty line or another alignment value stays put.
void TextMeshGenerator::AlignLine(int32_t start, int32_t last, int32_t end)
{
    if (last < start)
        return;
    const UIVertex* vertices = m_Settings.vertices->data();
    float left, right;
    if (m_Settings.alignByGeometry)
    {
        left = vertices[size_t(start) * 4].position.x;
        right = vertices[size_t(last) * 4 + 1].position.x;
    }
    else
    {
        left = m_Positions[size_t(start)].x;
        right = m_Positions[size_t(last)].x + m_Advances[size_t(last)];
    }
    float offset;
    switch (m_Settings.alignment)
    {
    case 0:
        offset = -Snap(left);
        break;
    case 1:
        offset = -Snap((left + right) / 2.0f);
        break;
    case 2:
        offset = -Snap(right);
        break;
    default:
        return;
    }
    OffsetQuads(start, end, offset, 0.0f);
}

void TextMeshGenerator::OffsetQuads(int32_t start, int32_t end, float dx, float dy)
{
    UIVertex* vertices = m_Settings.vertices->data();
    for (int32_t j = start; j <= end; ++j)
    {
        for (int v = 0; v < 4; ++v)
        {
            vertices[size_t(j) * 4 + size_t(v)].position.x += dx;
            vertices[size_t(j) * 4 + size_t(v)].position.y += dy;
        }
        if (size_t(j) < m_Positions.size())
        {
            m_Positions[size_t(j)].x += dx;
            m_Positions[size_t(j)].y += dy;
        }
    }
}

Rectf TextMeshGenerator::GetBounds() const
{
    float w = m_MaxLineWidth;
    Rectf bounds;
    switch (m_Settings.alignment)
    {
    case 0:
        bounds.x = 0.0f;
        bounds.width = Snap(w);
        break;
    case 1:
        bounds.x = -Snap(w / 2.0f);
        bounds.width = Snap(w);
        break;
    case 2:
        bounds.x = -Snap(w);
        bounds.width = std::fabs(Snap(w));
        break;
    default:
        break;
    }
    bounds.y = 0.0f;
    // The pen has passed the last line and its extra spacing; that spacing lies below the text and
    // is taken off.
    bounds.height = m_Pen.y - Snap(m_ExtraSpacing);
    return bounds;
}
