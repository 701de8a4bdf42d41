/*
 * Reads the description line by line into the public fields and stops at the first fault. The
 * atlas size must come before the glyphs, which are checked against it as they are read; the line
 * advance and base may come anywhere, since they are checked at the end. After a false result the
 * fields hold only what was read before the fault.
 */
#include "game/toolkit2d/text/px2dFontDescription.h"

#include <cctype>
#include <charconv>
#include <set>

#include "game/toolkit2d/collections/px2dDescriptionFields.h"

namespace game
{

namespace
{
// The whole field must be a number: "12px" leaves characters over, 3000000000 overflows, and "-3"
// parses but is negative, so all three are refused. The value counts only when the result is true.
bool ParseCount(std::string_view text, int32_t& value)
{
    auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && stop == text.data() + text.size() && value >= 0;
}
} // namespace

bool px2dFontDescription::Read(std::string_view text)
{
    // Clears the results of an earlier call, so one reader can be used again.
    width = height = lineAdvance = base = 0;
    // A base of 0 is valid, so its presence needs a flag of its own.
    bool hasBase = false;
    glyphs.clear();
    fault.clear();
    std::set<int32_t> codes;
    size_t start = 0;
    int lineNumber = 0;
    while (start <= text.size())
    {
        size_t stop = text.find('\n', start);
        std::string_view line =
            text.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start);
        // Moving past the end is what stops the loop: "w 8\nh 8" has size 7, so start goes from 0
        // to 4 and then to 8.
        start = stop == std::string_view::npos ? text.size() + 1 : stop + 1;
        // Counted before blank lines are skipped, so fault numbers match the text as an editor
        // shows it.
        ++lineNumber;
        std::vector<std::string_view> fields = DescriptionFields(line);
        if (fields.empty())
            continue;
        std::string_view kind = fields[0];
        if (kind == "w" || kind == "h" || kind == "line" || kind == "base")
        {
            int32_t value = 0;
            if (fields.size() != 2 || !ParseCount(fields[1], value))
                return Fault(lineNumber, "needs one whole number of 0 or more");
            if (value > kLargestSide)
                return Fault(lineNumber, "is larger than 4096 pixels");
            if (kind == "w")
                width = value;
            else if (kind == "h")
                height = value;
            else if (kind == "line")
                lineAdvance = value;
            else
            {
                base = value;
                hasBase = true;
            }
            continue;
        }
        if (kind != "g")
            return Fault(lineNumber, "is neither a size, a line, a base nor a glyph");
        px2dDescribedGlyph glyph;
        int32_t* values[] = {&glyph.code, &glyph.x, &glyph.y, &glyph.width, &glyph.height, &glyph.advance};
        if (fields.size() != 7)
            return Fault(lineNumber, "needs a code, four numbers of its place and an advance");
        for (size_t i = 0; i < 6; ++i)
            if (!ParseCount(fields[i + 1], *values[i]))
                return Fault(lineNumber, "holds a number that does not read as a whole number of 0 or more");
        if (glyph.code > kLargestCode)
            return Fault(lineNumber, "names a code past 65535");
        if (width <= 0 || height <= 0)
            return Fault(lineNumber, "comes before the atlas size");
        // Subtracts instead of adding x and width, whose sum could overflow. The first two tests
        // keep the differences from going negative.
        if (glyph.x > width || glyph.y > height || glyph.width > width - glyph.x ||
            glyph.height > height - glyph.y)
            return Fault(lineNumber, "lies outside the atlas");
        // insert reports false in second when the code is already in the set.
        if (!codes.insert(glyph.code).second)
            return Fault(lineNumber, "gives a code a second glyph");
        glyphs.push_back(glyph);
    }
    if (width <= 0 || height <= 0)
        return Fault(0, "needs an atlas width (\"w\") and height (\"h\") above 0");
    if (lineAdvance <= 0 || !hasBase)
        return Fault(0, "needs a line advance (\"line\") above 0 and a base (\"base\")");
    // Every character the font lacks draws as code 0.
    if (codes.count(0) == 0)
        return Fault(0, "needs a glyph of code 0, drawn for the characters the font lacks");
    return true;
}

bool px2dFontDescription::Fault(int line, const std::string& what)
{
    fault = line > 0 ? "line " + std::to_string(line) + " " + what : what;
    return false;
}

} // namespace game
