/*
 * Finds markup tags in UTF-16 text, checks that they nest, and replays them as a stack of text
 * formats. ParseRichTextTags drives the scan: one position is handed by reference through the
 * name, attribute and value parsers, each leaving it on the first unit it did not consume. The
 * resulting records carry start, length, flags and values. TextFormatStack then takes the records
 * one at a time, and needs Reset before the first Apply.
 */
#include "runtime/text/RichText.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/foundation/color/HTMLColor.h"

namespace
{
constexpr uint16_t kLess = 0x3C, kGreater = 0x3E, kSlash = 0x2F, kEquals = 0x3D, kSpace = 0x20;
constexpr uint16_t kApostrophe = 0x27, kQuote = 0x22;

// An index into this list is the name code the parsers return, so the order must match both
// kTagKinds and the kRichTextName constants. Names are in lower case because Spells lowers only
// the text.
const char* const kNames[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
constexpr int32_t kNameCount = int32_t(sizeof(kNames) / sizeof(kNames[0]));

// Flags a tag name gives (its kind bit); names only usable as attributes give none.
const int32_t kTagKinds[] = {kRichTextBold,
                             kRichTextItalic,
                             kRichTextColor,
                             kRichTextSize,
                             kRichTextMaterial,
                             kRichTextQuad,
                             0,
                             0,
                             0,
                             0};

// Whether the text at position spells the name, ASCII letters without regard to case.
bool Spells(const uint16_t* text, int32_t length, int32_t position, const char* name)
{
    // This is a prefix test: "b" also matches the start of "bold", so callers check the unit that
    // follows.
    for (int32_t i = 0; name[i] != '\0'; ++i)
    {
        if (position + i >= length)
            return false;
        uint16_t unit = text[position + i];
        if (unit >= 'A' && unit <= 'Z')
            unit = uint16_t(unit + 32);
        if (unit != uint16_t(name[i]))
            return false;
    }
    return true;
}

ColorRGBA ColorFromValue(const EngineString& value)
{
    uint32_t word = 0xFFFFFFFFu;
    ParseHTMLColor(value.c_str(), word);
    return ColorRGBA::FromUInt32(word);
}

void ReadFloat(const EngineString& value, float& field)
{
    float parsed = 0.0f;
    // A value that does not start with a number leaves the field as it was.
    if (std::sscanf(value.c_str(), "%f", &parsed) == 1)
        field = parsed;
}
} // namespace

// On success position moves to the unit right after the name; otherwise it stays where it was. For
// "<size=20>" at 0 it ends on the equals sign at 5.
int32_t ParseRichTextTagName(const uint16_t* text, int32_t length, int32_t& position, bool& closing)
{
    closing = false;
    if (position < 0 || position + 1 >= length || text[position] != kLess)
        return kRichTextNameNone;
    int32_t start = position + 1;
    if (text[start] == kSlash)
    {
        closing = true;
        ++start;
    }
    for (int32_t index = 0; index < kNameCount; ++index)
    {
        const char* name = kNames[index];
        if (!Spells(text, length, start, name))
            continue;
        int32_t after = start + int32_t(__builtin_strlen(name));
        if (after >= length)
            continue;
        uint16_t next = text[after];
        // The name must end here, which is what rejects "<bold>" after "b" has matched. An equals
        // sign counts only in an opening tag, and a space only after "quad", whose attributes
        // follow it.
        bool ends = next == kGreater || (!closing && next == kEquals) ||
                    (index == kRichTextNameQuad && next == kSpace);
        if (!ends)
            continue;
        position = after;
        return index;
    }
    return kRichTextNameNone;
}

int32_t ParseRichTextAttributeName(const uint16_t* text, int32_t length, int32_t& position)
{
    for (int32_t index = 0; index < kNameCount; ++index)
    {
        const char* name = kNames[index];
        if (!Spells(text, length, position, name))
            continue;
        int32_t after = position + int32_t(__builtin_strlen(name));
        if (after < length && text[after] == kEquals)
        {
            position = after;
            return index;
        }
    }
    return kRichTextNameNone;
}

// Reads the value after an equals sign and leaves position on the unit that ended it; without that
// sign the value is empty and position does not move.
EngineString ParseRichTextValue(const uint16_t* text, int32_t length, int32_t& position, bool stopAtSpace)
{
    EngineString value;
    if (position >= length || text[position] != kEquals)
        return value;
    ++position;
    while (position < length && text[position] != kGreater && !(stopAtSpace && text[position] == kSpace))
        value.push_back(char(uint8_t(text[position++])));
    // One pair of matching quotes is taken off, so 'red' becomes red. The size test leaves a value
    // of two characters or fewer alone.
    if (value.size() > 2 && value.front() == value.back() &&
        (value.front() == char(kApostrophe) || value.front() == char(kQuote)))
        value = value.substr(1, value.size() - 2);
    return value;
}

void ParseQuadAttributes(const uint16_t* text, int32_t length, int32_t& position, RichTextTag& tag)
{
    // Every pass moves position forward, which is what ends the loop. In " size=20 width=2>" the
    // space matches no name and is stepped over, "size" is matched up to its equals sign, the
    // value 20 stops at the next space, and "width" follows likewise until the bracket.
    while (position < length && text[position] != kGreater)
    {
        int32_t name = ParseRichTextAttributeName(text, length, position);
        switch (name)
        {
        case kRichTextNameColor:
            tag.flags |= kRichTextColor;
            tag.color = ColorFromValue(ParseRichTextValue(text, length, position, true));
            break;
        case kRichTextNameSize:
            tag.flags |= kRichTextSize;
            tag.size = int32_t(std::atol(ParseRichTextValue(text, length, position, true).c_str()));
            break;
        case kRichTextNameMaterial:
            tag.flags |= kRichTextMaterial;
            tag.material = int32_t(std::atol(ParseRichTextValue(text, length, position, true).c_str()));
            break;
        case kRichTextNameX:
            ReadFloat(ParseRichTextValue(text, length, position, true), tag.x);
            break;
        case kRichTextNameY:
            ReadFloat(ParseRichTextValue(text, length, position, true), tag.y);
            break;
        case kRichTextNameWidth:
            ReadFloat(ParseRichTextValue(text, length, position, true), tag.width);
            break;
        case kRichTextNameHeight:
            ReadFloat(ParseRichTextValue(text, length, position, true), tag.height);
            break;
        case kRichTextNameNone:
            ++position;
            break;
        default:
            // "b", "i" and "quad" stay on their equals sign, which the next pass steps over.
            break;
        }
    }
}

bool ParseRichTextTags(const uint16_t* text, int32_t length, RichTextTags& tags)
{
    tags.clear();
    int32_t position = 0;
    while (position < length)
    {
        int32_t start = position;
        bool closing = false;
        int32_t name = ParseRichTextTagName(text, length, position, closing);
        if (name == kRichTextNameNone)
        {
            // Anything that is not a known tag stays ordinary text, and the scan goes on with the
            // next unit.
            ++position;
            continue;
        }
        RichTextTag tag;
        tag.start = start;
        tag.flags = kTagKinds[name] | (closing ? kRichTextClosing : 0);
        if (tag.flags == 0)
            tag.flags = kRichTextClosing; // a closing tag of no kind: never balances
        if (!closing)
        {
            switch (name)
            {
            case kRichTextNameColor:
                tag.color = ColorFromValue(ParseRichTextValue(text, length, position, false));
                break;
            case kRichTextNameSize:
                tag.size = int32_t(std::atol(ParseRichTextValue(text, length, position, false).c_str()));
                break;
            case kRichTextNameMaterial:
                tag.material = int32_t(std::atol(ParseRichTextValue(text, length, position, false).c_str()));
                break;
            case kRichTextNameQuad:
                ParseQuadAttributes(text, length, position, tag);
                break;
            default:
                break;
            }
        }
        // Without a closing bracket the tag ends with the text.
        int32_t end = position < length ? position : length - 1;
        // Both ends count: "<size=20>" at 0 ends at 8 and has length 9.
        tag.length = end - start + 1;
        tags.push_back(tag);
        if (name == kRichTextNameQuad && !closing)
        {
            // A quad has no closing tag in the text, so an empty closing record is added at the
            // same start. It keeps all the quad's flags, because the balance check compares them
            // whole, and it makes the format stack drop the quad's settings again.
            RichTextTag closingRecord = tag;
            closingRecord.flags |= kRichTextClosing;
            closingRecord.length = 0;
            tags.push_back(closingRecord);
        }
        position = end + 1;
    }
    // One tag out of place discards all of them: "<b>x</i>" yields an empty list and false.
    if (!RichTextTagsBalanced(tags))
    {
        tags.clear();
        return false;
    }
    return true;
}

bool RichTextTagsBalanced(const RichTextTags& tags)
{
    // Holds the flags of the tags still open, innermost last. A closing tag must match the last
    // one exactly, so "<b><i></b></i>" fails at "</b>", where italic is on top. Tags left open at
    // the end fail too.
    dynamic_array<int32_t> open(kMemTempAlloc);
    for (const RichTextTag& tag : tags)
    {
        if ((tag.flags & kRichTextClosing) == 0)
        {
            open.push_back(tag.flags);
            continue;
        }
        if (open.empty() || open.back() != (tag.flags & ~kRichTextClosing))
            return false;
        open.pop_back();
    }
    return open.empty();
}

void TextFormatStack::Reset(ColorRGBA color, int32_t size, int32_t style)
{
    // Leaves exactly one entry, which Apply relies on when it reads the top of the stack.
    m_Entries.clear();
    TextFormat base;
    base.style = style;
    base.color = color;
    base.size = size;
    base.material = 0;
    m_Entries.push_back(base);
}

void TextFormatStack::Apply(const RichTextTag& tag)
{
    if ((tag.flags & kRichTextClosing) != 0)
    {
        // The bottom entry holds the base settings and never goes.
        if (m_Entries.size() > 1)
            m_Entries.pop_back();
        return;
    }
    // An opening tag copies the current format and changes only what it names, so nested tags add
    // up and closing one restores the format before it. With a base size of 14, "<size=20>" pushes
    // 20 and its closing tag uncovers 14 again.
    TextFormat format = m_Entries.back();
    if ((tag.flags & kRichTextBold) != 0)
        format.style |= 1;
    if ((tag.flags & kRichTextItalic) != 0)
        format.style |= 2;
    if ((tag.flags & kRichTextColor) != 0)
        format.color = tag.color;
    if ((tag.flags & kRichTextSize) != 0)
        format.size = tag.size;
    if ((tag.flags & kRichTextMaterial) != 0)
        format.material = tag.material;
    m_Entries.push_back(format);
}
