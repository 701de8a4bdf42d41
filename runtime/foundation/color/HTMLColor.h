#pragma once

#include <cstdint>

// Parses "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or one of the colour names
// (ASCII case-insensitive) into a ColorRGBA word. The output is opaque white
// first and stays so on failure.
bool ParseHTMLColor(const char* text, uint32_t& value);

// Byte i from characters 2i and 2i+1, high nibble first; no validation.
void HexStringToBytes(const char* text, int byteCount, uint8_t* bytes);

struct NamedHTMLColor
{
    const char* name;
    uint8_t r, g, b;
};
extern const NamedHTMLColor kNamedHTMLColors[];
extern const int kNamedHTMLColorCount;
