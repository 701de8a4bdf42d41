// Reads arbitrary bytes as a font description, as the run-time font builder
// reads one before it makes anything: a description is read whole or
// refused with a fault, never crashes, and a read one always has an atlas
// size, a line advance, a glyph of code 0 and glyphs inside the atlas.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/toolkit2d/text/px2dFontDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    game::px2dFontDescription description;
    bool read = description.Read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read)
    {
        if (description.fault.empty())
            std::abort();
        return 0;
    }
    if (description.width <= 0 || description.height <= 0 || description.lineAdvance <= 0 ||
        !description.fault.empty())
        std::abort();
    bool hasZero = false;
    for (const game::px2dDescribedGlyph& glyph : description.glyphs)
    {
        hasZero = hasZero || glyph.code == 0;
        if (glyph.x + glyph.width > description.width || glyph.y + glyph.height > description.height)
            std::abort();
    }
    if (!hasZero)
        std::abort();
    return 0;
}
