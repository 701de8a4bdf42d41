#pragma once
// The line-based description of a bitmap font drawn into an atlas (what the
// art generator writes beside the atlas), read apart from any engine object:
// the atlas size ("w", "h"), the line advance ("line") and the rows above
// the baseline ("base") in pixels, then a "g code x y width height advance"
// line per glyph (pixels, y from the atlas's top); or the first fault with
// its line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game
{

struct px2dDescribedGlyph
{
    int32_t code = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t advance = 0;
};

class px2dFontDescription
{
public:
    // Codes run from 0 to this; glyphs lie inside the atlas.
    static constexpr int32_t kLargestCode = 0xFFFF;
    static constexpr int32_t kLargestSide = 4096;

    // False with the fault set ("line 5 ...") when the text is not a whole
    // description: a size, a line advance and a base, and glyphs inside the
    // atlas of codes given once, code 0 among them.
    bool Read(std::string_view text);

    int32_t width = 0;
    int32_t height = 0;
    int32_t lineAdvance = 0;
    int32_t base = 0;
    std::vector<px2dDescribedGlyph> glyphs;
    std::string fault;

private:
    bool Fault(int line, const std::string& what);
};

} // namespace game
