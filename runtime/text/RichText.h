#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"

// Markup inside text laid out with rich text on: bold, italic, colour, size,
// material and inline quads. Tags must nest strictly or none of them counts.
// Positions are UTF-16 units.

enum RichTextTagFlags : int32_t
{
    kRichTextBold = 0x1,
    kRichTextItalic = 0x2,
    kRichTextColor = 0x4,
    kRichTextSize = 0x8,
    kRichTextMaterial = 0x10,
    kRichTextQuad = 0x20,
    kRichTextClosing = 0x8000,
};

// One tag found in a text.
struct RichTextTag
{
    int32_t start = 0;  // index of the tag's '<'
    int32_t length = 0; // units the tag covers, brackets included; 0 for a quad's closing record
    ColorRGBA color = ColorRGBA(255, 255, 255, 255);
    int32_t size = 0;
    int32_t material = 0;
    float x = 0.0f; // quad: texture rectangle in texture coordinates
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    int32_t flags = 0; // RichTextTagFlags
};
using RichTextTags = dynamic_array<RichTextTag>;

// The names of tags and quad attributes, in the order they are tried.
enum RichTextName : int32_t
{
    kRichTextNameNone = -1,
    kRichTextNameB = 0,
    kRichTextNameI,
    kRichTextNameColor,
    kRichTextNameSize,
    kRichTextNameMaterial,
    kRichTextNameQuad,
    kRichTextNameX,
    kRichTextNameY,
    kRichTextNameWidth,
    kRichTextNameHeight,
};

// Fills tags; false (and an empty list) when the markup does not balance.
bool ParseRichTextTags(const uint16_t* text, int32_t length, RichTextTags& tags);
int32_t ParseRichTextTagName(const uint16_t* text, int32_t length, int32_t& position, bool& closing);
int32_t ParseRichTextAttributeName(const uint16_t* text, int32_t length, int32_t& position);
EngineString ParseRichTextValue(const uint16_t* text, int32_t length, int32_t& position, bool stopAtSpace);
void ParseQuadAttributes(const uint16_t* text, int32_t length, int32_t& position, RichTextTag& tag);
bool RichTextTagsBalanced(const RichTextTags& tags);

// The format in force at a character.
struct TextFormat
{
    int32_t style = 0; // bit 0 bold, bit 1 italic
    ColorRGBA color = ColorRGBA(255, 255, 255, 255);
    int32_t size = 0; // 0 = the generator's own size
    int32_t material = 0;
};

// The formats the tags open; the bottom entry holds the text's base settings.
class TextFormatStack
{
public:
    TextFormatStack() : m_Entries(kMemDynamicArray) {}
    void Reset(ColorRGBA color, int32_t size, int32_t style);
    void Apply(const RichTextTag& tag);
    const TextFormat& Top() const { return m_Entries.back(); }
    size_t Depth() const { return m_Entries.size(); }

private:
    dynamic_array<TextFormat> m_Entries;
};
