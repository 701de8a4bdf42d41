/*
 * Lays out a string as mesh quads in arrays that the caller owns. Prepare fills the one shared
 * input, which the sizing, measuring, index and quad functions then read. BuildGlyphQuads measures
 * the whole text to find its first line, places each line from x 0 and shifts it sideways once its
 * width is known. On the way ApplyInlineCode changes the static colours and gradient offset that
 * later glyphs pick up. TintQuadColours is a separate step over the finished colours, so a new
 * tint needs no new layout.
 */
#include "game/toolkit2d/text/px2dTextLayout.h"
#include "game/plugins/GameMetadata.h"

#include <algorithm>
#include <cmath>

namespace game
{

namespace
{
using System::String;
using TavroEngine::Color32;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

pravik::FieldInfo kTextLayoutInputFields[] = {
    PRAVIK_FIELD(px2dTextLayoutInput, settings, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dTextLayoutInput, font, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dTextLayoutInput, formattedText, pravik::kFieldPublic),
};
pravik::FieldInfo kTextLayoutFields[] = {
    PRAVIK_STATIC_FIELD(px2dTextLayout, s_Input, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(px2dTextLayout, s_ChannelColours, pravik::kFieldPrivate),
};
pravik::MethodInfo kTextLayoutMethods[] = {
    PRAVIK_METHOD(px2dTextLayout, Prepare, kStaticMethod),
    PRAVIK_METHOD(px2dTextLayout, MeasureString, kStaticMethod),
    PRAVIK_METHOD(px2dTextLayout, BuildGlyphQuads, kStaticMethod),
};

// -1 for a character that is not a hex digit.
int32_t HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// `digits` hex digits a channel from text[start], red, green, blue, alpha;
// false when the text is short or a digit is not one.
bool ReadColour(String* text, int32_t start, int32_t digitsPerChannel, Color32& colour)
{
    // A single digit d stands for dd in hex, which is d * 17: 8 gives 136 and f gives 255, so the
    // short form spans the whole byte range. The result is stored only after all four channels
    // have parsed, so a failed read leaves colour as it was.
    uint8_t channels[4];
    for (int32_t channel = 0; channel < 4; ++channel)
    {
        int32_t value = 0;
        for (int32_t d = 0; d < digitsPerChannel; ++d)
        {
            int32_t at = start + channel * digitsPerChannel + d;
            int32_t digit = at < text->Length() ? HexValue(text->get_Chars(at)) : -1;
            if (digit < 0)
                return false;
            value = value * 16 + digit;
        }
        channels[channel] = uint8_t(digitsPerChannel == 1 ? value * 17 : value);
    }
    colour = Color32(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

// Floors to a multiple of unit, so negative offsets move away from zero: -7.5 with unit 2 gives
// -8. A zero unit skips the division.
float SnapDown(float value, float unit)
{
    return unit != 0 ? unit * std::floor(value / unit) : value;
}

// The gap is added before the scale: a step of 4, a gap of 1 and a scale of 2 advance by 10.
float Advance(px2dGlyph* glyph, px2dTextSettings* settings)
{
    return (glyph->stepX + settings->letterGap) * settings->glyphScale.x;
}

// The first matching pair in list order wins. The offset comes back unscaled, so callers multiply
// it by glyphScale.x before they add it to a width.
float Kerning(px2dFontData* font, char16_t first, char16_t second)
{
    if (font->kerningPairs == nullptr)
        return 0;
    for (px2dKerningPair* pair : *font->kerningPairs)
        if (pair->first == first && pair->second == second)
            return pair->offset;
    return 0;
}
} // namespace

PRAVIK_DEFINE_CLASS(px2dTextLayoutInput, {.image = kGameImage,
                                          .name = "px2dTextLayoutInput",
                                          .flags = kSerializable,
                                          .fields = kTextLayoutInputFields});
PRAVIK_DEFINE_CLASS(px2dTextLayout, {.image = kGameImage,
                                     .name = "px2dTextLayout",
                                     .fields = kTextLayoutFields,
                                     .methods = kTextLayoutMethods});

// Refilled by every Prepare call, so an input holds its values only until the next text prepares.
px2dTextLayoutInput* px2dTextLayout::s_Input = nullptr;
pravik::Array<Color32>* px2dTextLayout::s_ChannelColours = nullptr;
// These colours and the two gradient values below carry over from glyph to glyph. BuildGlyphQuads
// sets them again at its start, so codes in one text do not leak into the next.
Color32 px2dTextLayout::s_FirstColour = Color32(255, 255, 255, 255);
Color32 px2dTextLayout::s_SecondColour = Color32(255, 255, 255, 255);
float px2dTextLayout::s_GradientOffset = 0;
int32_t px2dTextLayout::s_GradientRows = 1;

px2dTextLayoutInput* px2dTextLayout::Prepare(px2dTextSettings* settings, px2dFontData* font, String* text)
{
    if (s_Input == nullptr)
        s_Input = pravik::New<px2dTextLayoutInput>();
    s_Input->settings = settings;
    s_Input->font = font;
    s_Input->formattedText = text;
    return s_Input;
}

void px2dTextLayout::QuadBufferSizes(px2dTextLayoutInput* input, int32_t& vertexCount, int32_t& indexCount)
{
    vertexCount = input->settings->characterLimit * 4;
    indexCount = input->settings->characterLimit * 6;
}

void px2dTextLayout::WriteQuadIndices(pravik::Array<int32_t>* indices, int32_t indexOffset,
                                      int32_t firstVertex, px2dTextLayoutInput* input, int32_t)
{
    // Triangles 0-1-3 and 2-0-3 share a diagonal and wind the same way, given the corner order
    // BuildGlyphQuads writes. Quad 1 with firstVertex 0 gets 4, 5, 7, 6, 4, 7.
    static const int32_t kPattern[6] = {0, 1, 3, 2, 0, 3};
    for (int32_t q = 0; q < input->settings->characterLimit; ++q)
        for (int32_t k = 0; k < 6; ++k)
            (*indices)[indexOffset + 6 * q + k] = firstVertex + 4 * q + kPattern[k];
}

// Each length is the letter plus its hex digits: 1 + 4 for c, 1 + 8 for C and g, 1 + 16 for G.
// Measuring, wrapping and counting skip colour codes by it, so it must agree with what
// ApplyInlineCode reads.
int32_t px2dTextLayout::InlineCodeLength(char16_t letter)
{
    switch (letter)
    {
    case u'C':
        return 9;
    case u'G':
        return 17;
    case u'c':
        return 5;
    case u'g':
        return 9;
    default:
        return 0;
    }
}

int32_t px2dTextLayout::EffectiveCode(px2dFontData* font, char16_t character)
{
    return font->HasGlyph(character) ? int32_t(character) : 0;
}

float px2dTextLayout::LineStep(px2dTextLayoutInput* input)
{
    return (input->font->lineAdvance + input->settings->lineGap) * input->settings->glyphScale.y;
}

void px2dTextLayout::TintQuadColours(pravik::Array<Color32>* untinted, pravik::Array<Color32>* target,
                                     int32_t offset, int32_t count, px2dTextSettings* settings,
                                     bool premultiplied)
{
    // White is neutral, as 255 * 255 / 255 is 255, while 128 * 128 / 255 truncates to 64.
    auto times = [](uint8_t value, uint8_t by) { return uint8_t(int32_t(value) * int32_t(by) / 255); };
    Color32 first = Color32::op_Implicit(settings->firstColor);
    Color32 second = settings->useSecondColor ? Color32::op_Implicit(settings->secondColor) : first;
    // j counts from offset, so offset must fall on the first vertex of a quad for j % 4 to find
    // the right corners.
    for (int32_t j = 0; j < count; ++j)
    {
        Color32 u = (*untinted)[offset + j];
        Color32 t = j % 4 < 2 ? first : second;
        // Alpha is tinted first because the premultiply step uses the result: white with alpha 128
        // becomes 128 in all four channels.
        Color32 c(times(u.r, t.r), times(u.g, t.g), times(u.b, t.b), times(u.a, t.a));
        if (premultiplied)
            c = Color32(times(c.r, c.a), times(c.g, c.a), times(c.b, c.a), c.a);
        (*target)[offset + j] = c;
    }
}

// start is the character after the hat. The code acts through the statics, and the return value is
// what BuildGlyphQuads skips; 0, for an unknown letter or a hat at the end, drops only the hat.
int32_t px2dTextLayout::ApplyInlineCode(String* text, int32_t start)
{
    if (start >= text->Length())
        return 0;
    char16_t letter = text->get_Chars(start);
    if (letter >= u'0' && letter <= u'9')
    {
        // Digit 3 of 4 rows gives 0.75, which BuildGlyphQuads adds to the gradient x of later
        // glyphs. The fallback to 1 avoids a division by zero for a font without rows.
        s_GradientOffset = float(letter - u'0') / float(s_GradientRows > 0 ? s_GradientRows : 1);
        return 1;
    }
    int32_t length = InlineCodeLength(letter);
    if (length == 0)
        return 0;
    bool whole = false;
    switch (letter)
    {
    case u'c':
        whole = ReadColour(text, start + 1, 1, s_FirstColour);
        s_SecondColour = s_FirstColour;
        break;
    case u'C':
        whole = ReadColour(text, start + 1, 2, s_FirstColour);
        s_SecondColour = s_FirstColour;
        break;
    // The second colour starts after the letter and four digits, at start + 5; in the G form,
    // after eight, at start + 9.
    case u'g':
        whole =
            ReadColour(text, start + 1, 1, s_FirstColour) && ReadColour(text, start + 5, 1, s_SecondColour);
        break;
    default: // 'G'
        whole =
            ReadColour(text, start + 1, 2, s_FirstColour) && ReadColour(text, start + 9, 2, s_SecondColour);
        break;
    }
    // A two-colour code may have replaced the first colour before the second one failed, so both
    // are overwritten.
    if (!whole)
        s_FirstColour = s_SecondColour = kErrorColour;
    // For a code cut off by the end of the text this reaches past it, and the caller's loop then
    // ends.
    return length;
}

// Keeps the widest line and counts the newlines. Newlines and colour codes do not use up the
// character limit. The height is negative because lines run downwards: one newline with a step of
// 10 gives -20, and an empty text still measures one line.
Vector2 px2dTextLayout::MeasureString(String* text, px2dTextLayoutInput* input)
{
    px2dTextSettings* settings = input->settings;
    px2dFontData* font = input->font;
    float width = 0;
    float line = 0;
    int32_t newlines = 0;
    int32_t counted = 0;
    int32_t length = text->Length();
    for (int32_t i = 0; i < length && counted < settings->characterLimit; ++i)
    {
        char16_t c = text->get_Chars(i);
        if (c == u'\n')
        {
            width = std::max(width, line);
            line = 0;
            ++newlines;
            continue;
        }
        if (settings->inlineCodes && c == u'^' && i + 1 < length)
        {
            char16_t next = text->get_Chars(i + 1);
            if (next == u'^')
                ++i; // the pair measures one hat
            else
            {
                i += InlineCodeLength(next); // only the hat for any other character
                continue;
            }
        }
        line += Advance(font->GlyphFor(c), settings);
        if (settings->applyKerning && i + 1 < length)
            line += Kerning(font, c, text->get_Chars(i + 1)) * settings->glyphScale.x;
        ++counted;
    }
    width = std::max(width, line);
    return Vector2(width, -float(newlines + 1) * LineStep(input));
}

// anchor / 3 picks the row, and the result is the y of the first line. For two lines with a step
// of 10, height is -20, which gives -10 in row 0, 0 in row 1 and 10 in row 2.
float px2dTextLayout::VerticalAnchorOffset(px2dTextLayoutInput* input, float height)
{
    float lineStep = LineStep(input);
    switch (input->settings->anchor / 3)
    {
    case 1:
    {
        float offset = -0.5f * height - lineStep;
        if (input->font->dataVersion >= 2)
            offset = SnapDown(offset, input->font->pixelUnit.y * input->settings->glyphScale.y);
        return offset;
    }
    case 2:
        return -height - lineStep;
    default:
        return -lineStep;
    }
}

float px2dTextLayout::HorizontalAnchorOffset(px2dTextLayoutInput* input, float width)
{
    switch (input->settings->anchor % 3)
    {
    case 2:
        return -width;
    case 1:
    {
        float offset = -0.5f * width;
        if (input->font->dataVersion >= 2)
            offset = SnapDown(offset, input->font->pixelUnit.x * input->settings->glyphScale.x);
        return offset;
    }
    default:
        return 0;
    }
}

void px2dTextLayout::ShiftLine(pravik::Array<Vector3>* positions, int32_t vertexOffset, int32_t firstQuad,
                               int32_t endQuad, float dx)
{
    for (int32_t v = vertexOffset + 4 * firstQuad; v < vertexOffset + 4 * endQuad; ++v)
        (*positions)[v].x += dx;
}

int32_t px2dTextLayout::BuildGlyphQuads(pravik::Array<Vector3>* positions, pravik::Array<Vector2>* texCoords,
                                        pravik::Array<Vector2>* gradientCoords,
                                        pravik::Array<Color32>* colours, int32_t vertexOffset,
                                        px2dTextLayoutInput* input)
{
    px2dTextSettings* settings = input->settings;
    px2dFontData* font = input->font;
    String* text = input->formattedText;
    // channelIndex 0 to 3 selects blue, green, red and alpha, in that order.
    if (s_ChannelColours == nullptr)
        s_ChannelColours = pravik::Array<Color32>::New(
            {Color32(0, 0, 255, 0), Color32(0, 255, 0, 0), Color32(255, 0, 0, 0), Color32(0, 0, 0, 255)});
    s_FirstColour = s_SecondColour = Color32(255, 255, 255, 255);
    s_GradientRows = font->gradientRows;
    s_GradientOffset = float(settings->gradientRow) / float(std::max(font->gradientRows, 1));
    bool gradients = font->hasGradientImage && gradientCoords != nullptr;

    Vector2 dims = MeasureString(text, input);
    float y0 = VerticalAnchorOffset(input, dims.y);
    float lineStep = LineStep(input);
    float sx = settings->glyphScale.x;
    float sy = settings->glyphScale.y;
    int32_t limit = settings->characterLimit;
    int32_t length = text->Length();
    int32_t q = 0;
    int32_t lineStart = 0;
    float x = 0;
    float y = 0;
    for (int32_t i = 0; i < length && q < limit; ++i)
    {
        char16_t c = text->get_Chars(i);
        // The hat keeps its code even when the font has no glyph for it, so inline codes still
        // work.
        int32_t code = c == u'^' ? int32_t(u'^') : EffectiveCode(font, c);
        if (code == '\n')
        {
            // The line's width is known only now, so its glyphs, placed from x 0, are aligned
            // here. An empty line has no quads to move.
            if (lineStart != q)
                ShiftLine(positions, vertexOffset, lineStart, q, HorizontalAnchorOffset(input, x));
            lineStart = q;
            y -= lineStep;
            x = 0;
            continue;
        }
        if (code == '^' && settings->inlineCodes)
        {
            if (i + 1 < length && text->get_Chars(i + 1) == u'^')
                ++i; // the pair draws one hat
            else
            {
                i += ApplyInlineCode(text, i + 1);
                continue;
            }
        }
        px2dGlyph* glyph = font->GlyphFor(c);
        int32_t v = vertexOffset + 4 * q;
        float base = y0 + y;
        Vector3 a = glyph->cornerA;
        Vector3 b = glyph->cornerB;
        (*positions)[v] = Vector3(x + a.x * sx, base + a.y * sy, 0);
        (*positions)[v + 1] = Vector3(x + b.x * sx, base + a.y * sy, 0);
        (*positions)[v + 2] = Vector3(x + a.x * sx, base + b.y * sy, 0);
        (*positions)[v + 3] = Vector3(x + b.x * sx, base + b.y * sy, 0);
        Vector3 ta = glyph->texA;
        Vector3 tb = glyph->texB;
        // A rotated glyph has its texture axes swapped: from v to v + 1 the texture y changes,
        // where the plain case changes x.
        if (glyph->rotated)
        {
            (*texCoords)[v] = Vector2(tb.x, tb.y);
            (*texCoords)[v + 1] = Vector2(tb.x, ta.y);
            (*texCoords)[v + 2] = Vector2(ta.x, tb.y);
            (*texCoords)[v + 3] = Vector2(ta.x, ta.y);
        }
        else
        {
            (*texCoords)[v] = Vector2(ta.x, ta.y);
            (*texCoords)[v + 1] = Vector2(tb.x, ta.y);
            (*texCoords)[v + 2] = Vector2(ta.x, tb.y);
            (*texCoords)[v + 3] = Vector2(tb.x, tb.y);
        }
        if (gradients)
            for (int32_t k = 0; k < 4; ++k)
            {
                Vector2 g = (*glyph->gradientCoords)[k];
                (*gradientCoords)[v + k] = Vector2(g.x + s_GradientOffset, g.y);
            }
        // Here the vertex colour carries the glyph's channel, so inline colours are read but have
        // no effect on the quad.
        if (font->channelPacked)
        {
            Color32 channel = (*s_ChannelColours)[glyph->channelIndex];
            for (int32_t k = 0; k < 4; ++k)
                (*colours)[v + k] = channel;
        }
        else
        {
            (*colours)[v] = (*colours)[v + 1] = s_FirstColour;
            (*colours)[v + 2] = (*colours)[v + 3] = s_SecondColour;
        }
        x += Advance(glyph, settings);
        if (settings->applyKerning && i + 1 < length)
            x += Kerning(font, c, text->get_Chars(i + 1)) * sx;
        ++q;
    }
    if (lineStart != q)
        ShiftLine(positions, vertexOffset, lineStart, q, HorizontalAnchorOffset(input, x));
    // Four corners at one point give triangles without area, so nothing of an earlier, longer text
    // stays visible.
    for (int32_t rest = q; rest < limit; ++rest)
    {
        int32_t v = vertexOffset + 4 * rest;
        for (int32_t k = 0; k < 4; ++k)
        {
            (*positions)[v + k] = Vector3(0, 0, 0);
            (*texCoords)[v + k] = Vector2(0, 0);
            if (gradients)
                (*gradientCoords)[v + k] = Vector2(0, 0);
            if (font->channelPacked)
                (*colours)[v + k] = Color32(0, 0, 0, 0);
            else
                (*colours)[v + k] = k < 2 ? s_FirstColour : s_SecondColour;
        }
    }
    return q;
}

} // namespace game
