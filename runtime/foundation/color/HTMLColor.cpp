/*
 * Turns colour text into a packed colour word. ParseHTMLColor treats text without a leading # as a
 * name and scans the table for it; otherwise it checks the digits, expands the short forms to two
 * digits per channel and has HexStringToBytes decode them.
 */
#include "runtime/foundation/color/HTMLColor.h"

#include <cstring>

#include "runtime/foundation/color/ColorRGBA.h"

// In lookup order: the left column of the table first, then the right.
const NamedHTMLColor kNamedHTMLColors[] = {
    {"red", 255, 0, 0},       {"cyan", 0, 255, 255},        {"blue", 0, 0, 255},
    {"darkblue", 0, 0, 160},  {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128},
    {"yellow", 255, 255, 0},  {"lime", 0, 255, 0},          {"fuchsia", 255, 0, 255},
    {"white", 255, 255, 255}, {"silver", 192, 192, 192},    {"grey", 128, 128, 128},
    {"black", 0, 0, 0},       {"orange", 255, 165, 0},      {"brown", 165, 42, 42},
    {"maroon", 128, 0, 0},    {"green", 0, 128, 0},         {"olive", 128, 128, 0},
    {"navy", 0, 0, 128},      {"teal", 0, 128, 128},        {"aqua", 0, 255, 255},
    {"magenta", 255, 0, 255},
};
// The header declares the table without a bound, so code that includes it needs this count to walk
// it.
const int kNamedHTMLColorCount = int(sizeof(kNamedHTMLColors) / sizeof(kNamedHTMLColors[0]));

namespace
{
bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b)
    {
        char x = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
        char y = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
        if (x != y)
            return false;
    }
    // Equal only if both strings ended together; "red" against "reddish" compares the terminator
    // with 'd' and fails.
    return *a == *b;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Expects a checked hex digit. ':' follows '9' in ASCII, and both 'A' - 55 and 'a' - 87 give 10.
uint8_t Nibble(char c)
{
    if (c < ':')
        return uint8_t(c - '0');
    if (c <= 'Z')
        return uint8_t(c - 55);
    return uint8_t(c - 87);
}
} // namespace

void HexStringToBytes(const char* text, int byteCount, uint8_t* bytes)
{
    for (int i = 0; i < byteCount; ++i)
        bytes[i] = uint8_t((Nibble(text[2 * i]) << 4) | Nibble(text[2 * i + 1]));
}

bool ParseHTMLColor(const char* text, uint32_t& value)
{
    value = 0xFFFFFFFFu;
    if (text == nullptr)
        return false;
    if (text[0] != '#')
    {
        for (const NamedHTMLColor& named : kNamedHTMLColors)
            if (EqualsIgnoringCase(text, named.name))
            {
                value = ColorRGBA(named.r, named.g, named.b, 255).ToUInt32();
                return true;
            }
        return false;
    }
    size_t length = std::strlen(text);
    // Caps the text at eight digits, which is what the digits buffer holds beside its terminator.
    if (length > 9)
        return false;
    for (size_t i = 1; i < length; ++i)
        if (!IsHexDigit(text[i]))
            return false;
    char digits[9] = {};
    size_t digitCount = 0;
    if (length == 4 || length == 5)
    {
        // Each digit is doubled, so "#F80" becomes "FF8800" and F still means full intensity.
        for (size_t i = 1; i < length; ++i)
        {
            digits[digitCount++] = text[i];
            digits[digitCount++] = text[i];
        }
    }
    else if (length == 7 || length == 9)
    {
        std::memcpy(digits, text + 1, length - 1);
        digitCount = length - 1;
    }
    else
    {
        return false;
    }
    // Six digits fill only three bytes, so the preset 255 makes the colour opaque.
    uint8_t bytes[4] = {255, 255, 255, 255};
    HexStringToBytes(digits, int(digitCount / 2), bytes);
    value = ColorRGBA(bytes[0], bytes[1], bytes[2], bytes[3]).ToUInt32();
    return true;
}
