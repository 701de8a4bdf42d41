#pragma once
// The sample game's bitmap fonts: pixel glyphs written out in a font file
// (content/game/fonts/*.font) drawn into one PNG atlas per file, with the
// font description the 2-D toolkit's run-time font builder reads.
//
// A font file, one statement a line ("#" starts a comment):
//
//   height 7          rows of every glyph
//   base 6            of them, the rows above the baseline
//   line 9            the line advance, in pixels
//   gap 1             pixels after each glyph (1 when not given)
//   glyph A           a glyph: the character itself (UTF-8), or U+0041; its rows
//   .XXX.             follow, height of them, all of one width ("X" ink,
//   X...X             "." none)
//   copy abc ABC      each character of the first word draws as the one at
//                     its place in the second (UTF-8 words)
//
// Code 0 (what a text shows for a character the font lacks) is a hollow box
// unless the file gives one.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/artgen/ArtGen.h"

namespace artgen
{

struct GlyphDef
{
    uint32_t code = 0;
    std::vector<std::string> rows; // "X" and "."
    int line = 0;
};

struct FontDef
{
    int32_t height = 0;
    int32_t base = 0;
    int32_t lineAdvance = 0;
    int32_t gap = 1;
    std::vector<GlyphDef> glyphs;
    // Pairs of (code, code it draws as).
    std::vector<std::pair<uint32_t, uint32_t>> copies;
};

// Reads a font file's text; false with "file:line: what" in error.
bool ParseFont(const std::string& text, const std::string& fileName, FontDef& font, std::string& error);

// Packs the glyphs (and the box of code 0 when the font has none) into an
// atlas of white ink and writes the font description:
//   "w", "h", "line", "base", then "g code x y width height advance" a glyph
// (pixels, y from the atlas's top).
bool BuildFontAtlas(const FontDef& font, Atlas& atlas, std::string& description, std::string& error);

// Every step for one font file: <output>/<stem>.png and <stem>.txt.
bool GenerateFont(const std::string& inputPath, const std::string& outputFolder, std::string& error);

} // namespace artgen
