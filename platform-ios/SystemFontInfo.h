#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"

// One installed system font, as the font engine asks for it by family and
// style. Every text is empty and both flags 0 when nothing matched.
struct SystemFontInfo
{
    EngineString name; // PostScript-style name
    EngineString family;
    EngineString style;
    EngineString path;  // the font file
    uint8_t bold = 0;   // symbolic traits bit 1
    uint8_t italic = 0; // symbolic traits bit 0
};

// The installed font of exactly that family with the traits asked for.
SystemFontInfo FindSystemFont(const char* familyName, bool bold, bool italic);
