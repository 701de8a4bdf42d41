/*
 * Turns a line-based atlas text into a texture size and a list of sprites. Read splits the text
 * into lines and acts on the first letter of each: size lines count before the first "~", sprite
 * lines after it. The helpers report through Fault, which stores the message and returns false, so
 * Read only has to pass the false on. After a failure the size and sprites can hold part of the
 * text, so they are usable only when Read returned true.
 */
#include "game/toolkit2d/collections/px2dAtlasDescription.h"

#include <cctype>
#include <charconv>

#include "game/toolkit2d/collections/px2dDescriptionFields.h"

namespace game
{

namespace
{
// A whole decimal integer after any white space, as the class library's
// integer parse takes it (sign allowed, white space around it allowed).
bool ParseInteger(std::string_view text, int32_t& value)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    // from_chars accepts a minus sign but no plus, so the plus is stepped over here.
    if (begin < end && text[begin] == '+')
        ++begin;
    if (begin == end)
        return false;
    auto [stop, error] = std::from_chars(text.data() + begin, text.data() + end, value);
    // The whole text must be used up: "12a" stops at the letter and fails, and a number too large
    // for 32 bits comes back as an error.
    return error == std::errc() && stop == text.data() + end;
}
} // namespace

bool px2dAtlasDescription::Read(std::string_view text)
{
    width = 0;
    height = 0;
    sprites.clear();
    fault.clear();
    bool inSprites = false;
    px2dDescribedSprite current;
    size_t start = 0;
    int lineNumber = 0;
    while (start <= text.size())
    {
        size_t stop = text.find('\n', start);
        std::string_view line =
            text.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start);
        // One past the end marks the last line as done; the loop's <= still lets a final empty
        // line through.
        start = stop == std::string_view::npos ? text.size() + 1 : stop + 1;
        // Counted before empty lines are skipped, so a fault names the line as an editor shows it.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        char kind = line[0];
        if (kind == '~')
        {
            // The first "~" starts the sprites; every later one ends one.
            if (inSprites)
                sprites.push_back(current);
            inSprites = true;
            // A fresh record keeps the name, rotation and full rectangle of one sprite from
            // leaking into the next.
            current = px2dDescribedSprite();
            continue;
        }
        if (!inSprites)
        {
            if ((kind == 'w' || kind == 'h') && !ReadInteger(line, lineNumber, kind == 'w' ? width : height))
                return false;
            continue;
        }
        int32_t number = 0;
        switch (kind)
        {
        case 'n':
            if (!Rest(line, lineNumber))
                return false;
            // Skips the letter and one separator and keeps the rest, inner spaces included: "n big
            // tree" gives "big tree". Rest has made sure that position 2 is within the line.
            current.name = std::string(line.substr(2));
            break;
        case 'r':
            if (!ReadInteger(line, lineNumber, number))
                return false;
            current.rotated = number == 1;
            break;
        case 's':
            if (!ReadRect(line, lineNumber, current.region))
                return false;
            break;
        case 'o':
            if (!ReadRect(line, lineNumber, current.full))
                return false;
            current.hasFull = true;
            break;
        default:
            break;
        }
    }
    // Without a size the texture coordinates would not be finite.
    if (width <= 0 || height <= 0)
        return Fault(0, "needs a texture width (\"w\") and height (\"h\") above 0");
    return true;
}

bool px2dAtlasDescription::Fault(int line, const std::string& what)
{
    fault = line > 0 ? "line " + std::to_string(line) + " " + what : what;
    return false;
}

bool px2dAtlasDescription::Rest(std::string_view line, int lineNumber)
{
    return line.size() >= 2 || Fault(lineNumber, "has nothing after its letter");
}

bool px2dAtlasDescription::ReadInteger(std::string_view line, int lineNumber, int32_t& value)
{
    if (!Rest(line, lineNumber))
        return false;
    return ParseInteger(line.substr(2), value) || Fault(lineNumber, "holds no whole number");
}

bool px2dAtlasDescription::ReadRect(std::string_view line, int lineNumber, px2dPixelRect& rect)
{
    std::vector<std::string_view> fields = DescriptionFields(line);
    // The letter is the first field, so four numbers make five: "s 0 0 32 48". Further fields are
    // ignored.
    if (fields.size() < 5)
        return Fault(lineNumber, "needs four numbers");
    // Read into a local array first, so a bad number leaves rect as it was.
    int32_t values[4];
    for (size_t i = 0; i < 4; ++i)
        if (!ParseInteger(fields[i + 1], values[i]))
            return Fault(lineNumber, "holds a number that does not read");
    rect = px2dPixelRect{static_cast<float>(values[0]), static_cast<float>(values[1]),
                         static_cast<float>(values[2]), static_cast<float>(values[3])};
    return true;
}

} // namespace game
