/*
 * Turns a font drawn as rows of "X" and "." into a PNG atlas and a text of glyph positions and
 * advances. GenerateFont reads the file, ParseFont checks it and fills a FontDef, and
 * BuildFontAtlas makes each glyph a sprite named by its character code, so that BuildAtlas can
 * draw and pack it. The codes are then read back from those names to write the description.
 * ParseFont's checks must come first, since the later steps count on rows of equal width and on
 * copies whose source has a glyph.
 */
#include "tools/artgen/FontGen.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace artgen
{

namespace
{
constexpr int32_t kMaxGlyphSide = 256;
constexpr uint32_t kMaxCode = 0xFFFF;

bool ReadCount(const std::string& word, int32_t& value)
{
    auto [stop, problem] = std::from_chars(word.data(), word.data() + word.size(), value);
    return problem == std::errc() && stop == word.data() + word.size();
}

// One character (up to the font's highest code) as UTF-8, for messages.
std::string EncodeCharacter(uint32_t code)
{
    std::string text;
    if (code < 0x80)
        text += static_cast<char>(code);
    else if (code < 0x800)
    {
        // U+00E9 becomes C3 A9: the top bits 3 go into the lead byte and the low six bits, 29,
        // into the second.
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

// The characters of UTF-8 text (up to the font's highest code); false for
// anything else: a stray continuation byte, a sequence cut short, an
// overlong form, a code past the font's range, a surrogate or a control
// character.
bool DecodeCharacters(const std::string& text, std::vector<uint32_t>& codes)
{
    for (size_t at = 0; at < text.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : 3;
        // Four-byte forms lie past the font's range; a stray continuation
        // byte reads as one of them.
        if (extra == 3 || text.size() - at <= extra)
            return false;
        uint32_t code = extra == 0 ? lead : extra == 1 ? (lead & 0x1Fu) : (lead & 0x0Fu);
        for (size_t i = 1; i <= extra; ++i)
        {
            const unsigned char next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // The smallest code that needs this many bytes. C1 81 decodes to 0x41, which fits in one
        // byte, so it is refused as overlong.
        const uint32_t smallest = extra == 0 ? 0 : extra == 1 ? 0x80 : 0x800;
        const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        if (code < smallest || code > kMaxCode || control || surrogate)
            return false;
        codes.push_back(code);
        at += extra + 1;
    }
    return true;
}

// One printable character (UTF-8), or U+ and one to four hexadecimal digits.
bool ReadCode(const std::string& word, uint32_t& code)
{
    std::vector<uint32_t> codes;
    // A word that starts with "U+" is read only as hexadecimal, while "U" or "+" alone is an
    // ordinary character. The hexadecimal form is also the way to reach codes the decoder refuses,
    // such as U+0 for the box of missing characters.
    if (word.compare(0, 2, "U+") != 0 && DecodeCharacters(word, codes) && codes.size() == 1 &&
        codes[0] != ' ')
    {
        code = codes[0];
        return true;
    }
    if (word.size() < 3 || word.size() > 6 || word[0] != 'U' || word[1] != '+')
        return false;
    auto [stop, problem] = std::from_chars(word.data() + 2, word.data() + word.size(), code, 16);
    return problem == std::errc() && stop == word.data() + word.size() && code <= kMaxCode;
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

// A comment's "#" starts the line or stands alone before white space.
void CutComment(std::string& line)
{
    for (size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1))
        if (at == 0 || std::isspace(static_cast<unsigned char>(line[at - 1])))
            if (at + 1 == line.size() || std::isspace(static_cast<unsigned char>(line[at + 1])))
            {
                line.resize(at);
                return;
            }
}

// A glyph as a sprite of one-pixel squares, so that the atlas packer draws it.
SpriteDef GlyphSprite(const std::vector<std::string>& rows, uint32_t code)
{
    SpriteDef sprite;
    // BuildFontAtlas turns this decimal name back into the code after packing, so it must stay a
    // plain number.
    sprite.name = std::to_string(code);
    sprite.extrude = false;
    sprite.height = static_cast<int32_t>(rows.size());
    // Takes the first row's width for all, which holds because ParseFont refuses rows of another
    // width. The sprite is not trimmed, so a glyph of only "." keeps its full size and with it its
    // advance.
    sprite.width = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == 'X')
            {
                // An "X" in column 3 of row 2 becomes the rectangle 3, 2, 1, 1, which holds just
                // the one pixel centre 3.5, 2.5.
                Shape pixel;
                pixel.kind = Shape::kRect;
                pixel.values[0] = static_cast<float>(x);
                pixel.values[1] = static_cast<float>(y);
                pixel.values[2] = 1;
                pixel.values[3] = 1;
                pixel.colour = Colour{255, 255, 255, 255};
                sprite.shapes.push_back(pixel);
            }
    return sprite;
}

// The box drawn for characters a font lacks: its outline, as tall as the
// glyphs and a little over half as wide.
std::vector<std::string> MissingBox(int32_t height)
{
    // A height of 10 gives a width of 6; a height of 4 would give 2, so the minimum of 3 keeps a
    // gap between the two sides.
    int32_t width = std::max(3, height * 3 / 5);
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (y == 0 || y == height - 1 || x == 0 || x == width - 1)
                rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = 'X';
    return rows;
}
} // namespace

bool ParseFont(const std::string& text, const std::string& fileName, FontDef& font, std::string& error)
{
    std::istringstream stream(text);
    std::string line;
    int number = 0;
    int glyphLine = 0; // the line of the glyph whose rows are being read
    std::map<uint32_t, int> defined;
    std::map<uint32_t, int> copied;
    auto fail = [&](int at, const std::string& what)
    {
        error = fileName + ":" + std::to_string(at) + ": " + what;
        return false;
    };
    // Checks the row count of the glyph being read, if there is one, and ends it. It runs before
    // every statement that is not a row and once more after the last line, because only then is it
    // known that no more rows follow. The fault is reported at the glyph's own line, not where the
    // reading stopped.
    auto closeGlyph = [&]()
    {
        if (glyphLine == 0)
            return true;
        const GlyphDef& glyph = font.glyphs.back();
        if (static_cast<int32_t>(glyph.rows.size()) != font.height)
            return fail(glyph.line, "the glyph has " + std::to_string(glyph.rows.size()) + " rows, not the " +
                                        std::to_string(font.height) + " of the font's height");
        glyphLine = 0;
        return true;
    };
    while (std::getline(stream, line))
    {
        ++number;
        CutComment(line);
        std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        const std::string& verb = words[0];
        // A row of pixels.
        if (verb.find_first_not_of("X.") == std::string::npos)
        {
            // The glyph is closed by any other statement, so rows that follow a "copy" are refused
            // here as well. Blank lines and comments between rows do not close it.
            if (glyphLine == 0)
                return fail(number, "a row of pixels comes before any glyph");
            if (words.size() != 1)
                return fail(number, "a row of pixels is one word of \"X\" and \".\"");
            GlyphDef& glyph = font.glyphs.back();
            if (!glyph.rows.empty() && verb.size() != glyph.rows[0].size())
                return fail(number, "the row is " + std::to_string(verb.size()) + " pixels wide, not " +
                                        std::to_string(glyph.rows[0].size()) + " as the glyph's first");
            if (verb.size() > static_cast<size_t>(kMaxGlyphSide))
                return fail(number, "a glyph is at most 256 pixels wide");
            if (static_cast<int32_t>(glyph.rows.size()) == font.height)
                return fail(number, "the glyph has more rows than the font's height");
            glyph.rows.push_back(verb);
            continue;
        }
        if (!closeGlyph())
            return false;
        if (verb == "height" || verb == "base" || verb == "line" || verb == "gap")
        {
            int32_t value = 0;
            if (words.size() != 2 || !ReadCount(words[1], value))
                return fail(number, "\"" + verb + "\" takes one whole number");
            // The glyphs already read were checked against these values, so they may not change
            // afterwards.
            if (!font.glyphs.empty())
                return fail(number, "\"" + verb + "\" comes after the first glyph");
            bool inRange = verb == "gap" ? value >= 0 && value <= kMaxGlyphSide
                                         : value >= (verb == "base" ? 0 : 1) && value <= kMaxGlyphSide;
            if (!inRange)
                return fail(number, "\"" + verb + "\" lies outside 0 to 256 (1 to 256 for a height or line)");
            if (verb == "height")
                font.height = value;
            else if (verb == "base")
                font.base = value;
            else if (verb == "line")
                font.lineAdvance = value;
            else
                font.gap = value;
            continue;
        }
        if (verb == "glyph")
        {
            GlyphDef glyph;
            if (words.size() != 2 || !ReadCode(words[1], glyph.code))
                return fail(number, "\"glyph\" takes one character or U+ and its hexadecimal code");
            // A height or line that was stated is at least 1, so 0 means that it has not been
            // given yet.
            if (font.height == 0 || font.lineAdvance == 0)
                return fail(number, "the font's height and line come before its glyphs");
            // The base may equal the height. Since neither can change after the first glyph, the
            // check holds for the rest of the file.
            if (font.base > font.height)
                return fail(number, "the base lies below the glyphs' height");
            if (!defined.emplace(glyph.code, number).second)
                return fail(number, "the character " + words[1] + " has a glyph already (line " +
                                        std::to_string(defined[glyph.code]) + ")");
            glyph.line = number;
            font.glyphs.push_back(glyph);
            glyphLine = number;
            continue;
        }
        if (verb == "copy")
        {
            std::vector<uint32_t> to, from;
            // The words are matched character by character, not byte by byte: the first of the
            // left word is drawn as the first of the right one, and so on. A source may appear
            // several times, a target only once in the whole file.
            if (words.size() != 3 || !DecodeCharacters(words[1], to) || !DecodeCharacters(words[2], from) ||
                to.size() != from.size())
                return fail(number, "\"copy\" takes two words of as many characters");
            for (size_t i = 0; i < to.size(); ++i)
            {
                // A character drawn as two others would have two glyphs in
                // the description, which the font builder refuses.
                if (!copied.emplace(to[i], number).second)
                    return fail(number, "the character " + EncodeCharacter(to[i]) +
                                            " is copied already (line " + std::to_string(copied[to[i]]) +
                                            ")");
                font.copies.emplace_back(to[i], from[i]);
            }
            continue;
        }
        return fail(number, "\"" + verb + "\" is not a statement of a font file");
    }
    // The last glyph has no statement after it that would check its rows.
    if (!closeGlyph())
        return false;
    if (font.glyphs.empty())
        return fail(0, "holds no glyph");
    // Waits until the whole file is read, so a copy may stand before the glyph it uses. The source
    // needs a glyph of its own: a character that is itself only a copy does not count.
    for (const auto& [code, from] : font.copies)
        if (defined.count(from) == 0)
            return fail(0, "a copy draws as a character without a glyph (code " + std::to_string(from) + ")");
    return true;
}

bool BuildFontAtlas(const FontDef& font, Atlas& atlas, std::string& description, std::string& error)
{
    std::vector<SpriteDef> sprites;
    for (const GlyphDef& glyph : font.glyphs)
        sprites.push_back(GlyphSprite(glyph.rows, glyph.code));
    // Code 0 is the box for missing characters. A font can draw its own with "glyph U+0";
    // otherwise one is made here in the font's height.
    bool hasMissing = std::any_of(font.glyphs.begin(), font.glyphs.end(),
                                  [](const GlyphDef& glyph) { return glyph.code == 0; });
    if (!hasMissing)
        sprites.push_back(GlyphSprite(MissingBox(font.height), 0));
    if (!BuildAtlas(sprites, atlas, error))
        return false;
    // The map puts the glyphs in order of their codes, whatever their order in the file. It points
    // into atlas.placed, which must not change while the lines are written.
    std::map<uint32_t, const PackedSprite*> placed;
    for (const PackedSprite& part : atlas.placed)
        placed[static_cast<uint32_t>(std::stoul(part.sprite->name))] = &part;
    auto line = [&](uint32_t code, const PackedSprite& part)
    {
        // The last number is the advance, the width plus the font's gap: a glyph 5 wide with a gap
        // of 1 moves the pen by 6.
        return "g " + std::to_string(code) + " " + std::to_string(part.atlasX) + " " +
               std::to_string(part.atlasY) + " " + std::to_string(part.width) + " " +
               std::to_string(part.height) + " " + std::to_string(part.width + font.gap) + "\n";
    };
    description = "w " + std::to_string(atlas.width) + "\nh " + std::to_string(atlas.height) + "\nline " +
                  std::to_string(font.lineAdvance) + "\nbase " + std::to_string(font.base) + "\n";
    for (const auto& [code, part] : placed)
        description += line(code, *part);
    // Copies take no room in the atlas: their lines repeat the source's region under another code.
    // A character with a glyph of its own keeps it and its copy is passed over, so no code is
    // described twice. The lookup of the source cannot fail after ParseFont's check.
    for (const auto& [code, from] : font.copies)
        if (placed.count(code) == 0)
            description += line(code, *placed.at(from));
    return true;
}

bool GenerateFont(const std::string& inputPath, const std::string& outputFolder, std::string& error)
{
    std::ifstream input(inputPath, std::ios::binary);
    if (!input)
    {
        error = inputPath + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    std::stringstream text;
    text << input.rdbuf();
    FontDef font;
    if (!ParseFont(text.str(), inputPath, font, error))
        return false;
    Atlas atlas;
    std::string description;
    if (!BuildFontAtlas(font, atlas, description, error))
    {
        // Only the packing can fail here, and its message names no file.
        error = inputPath + ": " + error;
        return false;
    }
    std::string stem = inputPath.substr(inputPath.find_last_of('/') + 1);
    stem = stem.substr(0, stem.find_last_of('.'));
    // The picture is written before the description, so a failure at the description leaves the
    // new PNG in the folder.
    if (!WritePng(atlas, outputFolder + "/" + stem + ".png", error))
        return false;
    std::string descriptionPath = outputFolder + "/" + stem + ".txt";
    std::ofstream out(descriptionPath, std::ios::binary);
    out << description;
    // A stream that could not be opened stays failed through the output above, so this test covers
    // the opening too.
    if (!out)
    {
        error = descriptionPath + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace artgen
