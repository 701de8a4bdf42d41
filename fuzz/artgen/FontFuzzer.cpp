// Reads arbitrary bytes as a font file, as the art generator reads one: it is
// read or refused with its file and line, never more. What reads is drawn
// into its atlas, and the font description is read back as the run-time font
// builder reads it: the same size, line advance and base, a glyph for every
// character the file draws or copies, and code 0 among them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "game/toolkit2d/text/px2dFontDescription.h"
#include "tools/artgen/FontGen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    artgen::FontDef font;
    std::string error;
    if (!artgen::ParseFont(text, "fuzz.font", font, error))
    {
        if (error.rfind("fuzz.font:", 0) != 0)
            std::abort();
        return 0;
    }
    artgen::Atlas atlas;
    std::string written;
    if (!artgen::BuildFontAtlas(font, atlas, written, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    game::px2dFontDescription description;
    if (!description.Read(written) || description.width != atlas.width ||
        description.height != atlas.height || description.lineAdvance != font.lineAdvance ||
        description.base != font.base)
        std::abort();
    std::set<int32_t> codes{0};
    for (const artgen::GlyphDef& glyph : font.glyphs)
        codes.insert(int32_t(glyph.code));
    for (const auto& [code, from] : font.copies)
        codes.insert(int32_t(code));
    std::set<int32_t> read;
    for (const game::px2dDescribedGlyph& glyph : description.glyphs)
        read.insert(glyph.code);
    if (read != codes)
        std::abort();
    return 0;
}
