/*
 * Turns the text of a sprites file into a PNG atlas and a text that tells where each sprite lies
 * in it. GenerateAtlas runs the steps in order and stops at the first that fails: ParseSprites
 * builds the sprite definitions, BuildAtlas has DrawSprite colour them and packs the results, then
 * WritePng and DescribeAtlas put out the same Atlas. A failed step returns false and leaves its
 * message in the error string. The packed parts point back at the sprite definitions, so that
 * vector must stay alive and unmoved until the description is made.
 */
#include "tools/artgen/ArtGen.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace artgen
{

namespace
{
// Bounds both a sprite's full size and the atlas's side. A region also needs its padding on both
// sides, so the largest that can be packed is 4092 pixels wide or high (2 + 4092 + 2 = 4096).
constexpr int32_t kMaxSide = 4096;
// Two pixels between regions: each region's own edge pixels repeated
// around it, so that a sprite drawn at a scale that samples a little past
// its edge (a tiled door, a stretched panel) meets its own colour there, not
// its neighbour's or none.
constexpr int32_t kPadding = 2;

bool ReadNumber(const std::string& word, float& value)
{
    const char* begin = word.data();
    const char* end = begin + word.size();
    auto [stop, problem] = std::from_chars(begin, end, value);
    // The whole word must be used up, so "4px" is refused, and so are "inf" and "nan", which
    // from_chars itself would accept.
    return problem == std::errc() && stop == end && std::isfinite(value);
}

bool ReadInteger(const std::string& word, int32_t& value)
{
    const char* begin = word.data();
    const char* end = begin + word.size();
    auto [stop, problem] = std::from_chars(begin, end, value);
    // "32.5" stops at the point and is refused; a number too large for 32 bits comes back as a
    // problem.
    return problem == std::errc() && stop == end;
}

bool ReadColour(const std::string& word, Colour& colour)
{
    if ((word.size() != 7 && word.size() != 9) || word[0] != '#')
        return false;
    // Alpha starts at 255 and is replaced only by a fourth pair of digits: "#3080ff" gives 48,
    // 128, 255, 255. The colour passed in changes only once every pair has been read.
    uint8_t parts[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < word.size(); i += 2)
    {
        unsigned value = 0;
        auto [stop, problem] = std::from_chars(word.data() + i + 1, word.data() + i + 3, value, 16);
        if (problem != std::errc() || stop != word.data() + i + 3)
            return false;
        parts[i / 2] = static_cast<uint8_t>(value);
    }
    colour = Colour{parts[0], parts[1], parts[2], parts[3]};
    return true;
}

bool Covers(const Shape& shape, float x, float y)
{
    const float* v = shape.values;
    switch (shape.kind)
    {
    case Shape::kRect:
        // The right and bottom edges are left out, so rectangles that touch never both claim a
        // pixel. Seen from pixel centres, "rect 4 4 24 24" takes columns 4 to 27. A width or
        // height of 0 or less covers nothing.
        return x >= v[0] && x < v[0] + v[2] && y >= v[1] && y < v[1] + v[3];
    case Shape::kEllipse:
    {
        // Divides by the radii, which ParseSprites has made sure are above 0.
        float dx = (x - v[0]) / v[2];
        float dy = (y - v[1]) / v[3];
        return dx * dx + dy * dy <= 1.0f;
    }
    case Shape::kRing:
    {
        float distance = std::hypot(x - v[0], y - v[1]);
        // The thickness is measured inwards: radius 12 and thickness 3 cover distances from 9 to
        // 12. A thickness beyond the radius fills the disc.
        return distance <= v[2] && distance >= v[2] - v[3];
    }
    case Shape::kLine:
    {
        // Within half the width of the nearest point of the segment.
        const float ax = v[0], ay = v[1], dx = v[2] - v[0], dy = v[3] - v[1];
        // This is the squared length, which is what the projection below divides by. For a line
        // whose ends coincide it is 0, and t = 0 then makes the stroke a round dot.
        const float length = dx * dx + dy * dy;
        float t = length > 0 ? ((x - ax) * dx + (y - ay) * dy) / length : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) <= v[4] * 0.5f;
    }
    case Shape::kTriangle:
    {
        // The sign tells on which side of the edge from a to b the point lies. A point inside has
        // no two edges of opposite sign, whichever way round the corners are listed, and a point
        // exactly on an edge gives 0 and still counts as covered.
        auto side = [&](float ax, float ay, float bx, float by)
        { return (bx - ax) * (y - ay) - (by - ay) * (x - ax); };
        float d0 = side(v[0], v[1], v[2], v[3]);
        float d1 = side(v[2], v[3], v[4], v[5]);
        float d2 = side(v[4], v[5], v[0], v[1]);
        bool negative = d0 < 0 || d1 < 0 || d2 < 0;
        bool positive = d0 > 0 || d1 > 0 || d2 > 0;
        return !(negative && positive);
    }
    }
    return false;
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

// The shape as painted across the vertical line through the sprite's middle.
Shape Mirrored(const Shape& shape, int32_t width)
{
    Shape mirrored = shape;
    const float w = static_cast<float>(width);
    float* v = mirrored.values;
    switch (shape.kind)
    {
    case Shape::kRect:
        // A rectangle is stored by its left edge, so its width has to come off as well: in a
        // sprite 32 wide, x 4 and width 10 give 32 - 4 - 10 = 18.
        v[0] = w - v[0] - v[2];
        break;
    case Shape::kEllipse:
    case Shape::kRing:
        v[0] = w - v[0];
        break;
    case Shape::kLine:
        v[0] = w - v[0];
        v[2] = w - v[2];
        break;
    case Shape::kTriangle:
        // Mirroring turns the order of the corners round, which Covers accepts.
        v[0] = w - v[0];
        v[2] = w - v[2];
        v[4] = w - v[4];
        break;
    }
    return mirrored;
}
} // namespace

Colour ColourAt(const SpriteDef& sprite, int32_t x, int32_t y)
{
    Colour colour;
    float px = static_cast<float>(x) + 0.5f;
    float py = static_cast<float>(y) + 0.5f;
    // Later shapes replace earlier ones outright, alpha included: nothing is blended, so a
    // half-transparent shape hides what it covers in the atlas too.
    for (const Shape& shape : sprite.shapes)
        if (Covers(shape, px, py))
            colour = shape.colour;
    return colour;
}

std::vector<Colour> DrawSprite(const SpriteDef& sprite)
{
    const size_t width = static_cast<size_t>(sprite.width), height = static_cast<size_t>(sprite.height);
    std::vector<Colour> pixels(width * height);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            pixels[y * width + x] = ColourAt(sprite, static_cast<int32_t>(x), static_cast<int32_t>(y));
    if (sprite.outline.a == 0)
        return pixels;
    // The neighbours are looked up in the unoutlined pixels and the result goes into a copy. With
    // a single buffer, a fresh outline pixel would count as drawn for the next one and the outline
    // would spread. It never leaves the sprite's rectangle, so a shape that touches the border has
    // no outline on that side.
    std::vector<Colour> outlined = pixels;
    auto drawn = [&](size_t x, size_t y) { return pixels[y * width + x].a != 0; };
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            if (!drawn(x, y) && ((x > 0 && drawn(x - 1, y)) || (x + 1 < width && drawn(x + 1, y)) ||
                                 (y > 0 && drawn(x, y - 1)) || (y + 1 < height && drawn(x, y + 1))))
                outlined[y * width + x] = sprite.outline;
    return outlined;
}

// Each statement works on the last sprite in the vector, which should come in empty: the check for
// a statement before any sprite relies on that, and only names from this text are compared. On
// failure the vector keeps what was read up to the fault.
bool ParseSprites(const std::string& text, const std::string& fileName, std::vector<SpriteDef>& sprites,
                  std::string& error)
{
    std::istringstream stream(text);
    std::string line;
    int number = 0;
    std::set<std::string> names;
    bool mirror = false;
    auto fail = [&](const std::string& what)
    {
        error = fileName + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(stream, line))
    {
        ++number;
        // A comment's "#" starts the line or stands alone before white
        // space; a colour's is followed by its digits.
        for (size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1))
        {
            if (at == 0 || at + 1 == line.size() || std::isspace(static_cast<unsigned char>(line[at + 1])))
            {
                line.resize(at);
                break;
            }
        }
        std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        const std::string& verb = words[0];
        if (verb == "sprite")
        {
            SpriteDef sprite;
            sprite.line = number;
            if (words.size() != 4 || !ReadInteger(words[2], sprite.width) ||
                !ReadInteger(words[3], sprite.height))
                return fail("a sprite needs a name, a width and a height");
            if (sprite.width <= 0 || sprite.height <= 0 || sprite.width > kMaxSide ||
                sprite.height > kMaxSide)
                return fail("a sprite's size must lie between 1 and 4096 pixels");
            sprite.name = words[1];
            if (!names.insert(sprite.name).second)
                return fail("the sprite \"" + sprite.name + "\" is named twice");
            sprites.push_back(sprite);
            // Mirroring does not carry over into the next sprite.
            mirror = false;
            continue;
        }
        if (sprites.empty())
            return fail("\"" + verb + "\" comes before any sprite");
        SpriteDef& sprite = sprites.back();
        if (verb == "trim")
        {
            if (words.size() != 1)
                return fail("\"trim\" takes nothing after it");
            sprite.trim = true;
            continue;
        }
        if (verb == "mirror")
        {
            if (words.size() > 2 || (words.size() == 2 && words[1] != "off"))
                return fail("\"mirror\" takes nothing after it, or \"off\"");
            mirror = words.size() == 1;
            continue;
        }
        if (verb == "outline")
        {
            if (words.size() != 2 || !ReadColour(words[1], sprite.outline))
                return fail("\"outline\" takes one colour (#rrggbb or #rrggbbaa)");
            continue;
        }
        Shape shape;
        size_t count = 0;
        if (verb == "rect")
        {
            shape.kind = Shape::kRect;
            count = 4;
        }
        else if (verb == "ellipse")
        {
            shape.kind = Shape::kEllipse;
            count = 4;
        }
        else if (verb == "ring")
        {
            shape.kind = Shape::kRing;
            count = 4;
        }
        else if (verb == "line")
        {
            shape.kind = Shape::kLine;
            count = 5;
        }
        else if (verb == "triangle")
        {
            shape.kind = Shape::kTriangle;
            count = 6;
        }
        else
        {
            return fail("\"" + verb + "\" is not a statement of a sprites file");
        }
        // The verb and the colour are the two words beside the numbers.
        if (words.size() != count + 2)
            return fail("\"" + verb + "\" takes " + std::to_string(count) + " numbers and a colour");
        for (size_t i = 0; i < count; ++i)
            if (!ReadNumber(words[i + 1], shape.values[i]))
                return fail("\"" + words[i + 1] + "\" is not a number");
        if (!ReadColour(words[count + 1], shape.colour))
            return fail("\"" + words[count + 1] + "\" is not a colour (#rrggbb or #rrggbbaa)");
        if ((shape.kind == Shape::kEllipse && (shape.values[2] <= 0 || shape.values[3] <= 0)) ||
            (shape.kind == Shape::kRing && (shape.values[2] <= 0 || shape.values[3] <= 0)))
            return fail("\"" + verb + "\" needs radii above 0");
        if (shape.kind == Shape::kLine && shape.values[4] <= 0)
            return fail("\"line\" needs a width above 0");
        sprite.shapes.push_back(shape);
        // The mirrored copy directly follows its original, so where the two overlap the copy wins,
        // and shapes from later lines paint over both.
        if (mirror)
            sprite.shapes.push_back(Mirrored(shape, sprite.width));
    }
    if (sprites.empty())
    {
        number = 0;
        return fail("holds no sprite");
    }
    return true;
}

// Parts, drawings and sprites share one index throughout; only the list of indices is sorted, so
// atlas.placed comes out in the order of the input. The atlas is written only once a size fits,
// and a failure leaves it as it was.
bool BuildAtlas(const std::vector<SpriteDef>& sprites, Atlas& atlas, std::string& error)
{
    // The drawn part of each sprite: its whole rectangle, or the pixels its
    // shapes reach when trimmed (one pixel at least, so that every sprite
    // keeps a region).
    std::vector<PackedSprite> parts;
    std::vector<std::vector<Colour>> drawings;
    for (const SpriteDef& sprite : sprites)
    {
        drawings.push_back(DrawSprite(sprite));
        const std::vector<Colour>& pixels = drawings.back();
        PackedSprite part{&sprite, 0, 0, sprite.width, sprite.height, 0, 0};
        if (sprite.trim)
        {
            // Starts with an inverted box that the first drawn pixel replaces. The outline counts
            // as drawn, so trimming keeps it. If nothing is drawn, right stays at -1 and the
            // top-left pixel becomes the region.
            int32_t left = sprite.width, top = sprite.height, right = -1, bottom = -1;
            for (int32_t y = 0; y < sprite.height; ++y)
                for (int32_t x = 0; x < sprite.width; ++x)
                    if (pixels[static_cast<size_t>(y) * static_cast<size_t>(sprite.width) +
                               static_cast<size_t>(x)]
                            .a != 0)
                    {
                        left = std::min(left, x);
                        top = std::min(top, y);
                        right = std::max(right, x);
                        bottom = std::max(bottom, y);
                    }
            if (right < 0)
            {
                left = top = right = bottom = 0;
            }
            part = PackedSprite{&sprite, left, top, right - left + 1, bottom - top + 1, 0, 0};
        }
        parts.push_back(part);
    }
    // Shelves of the tallest first, in the smallest square that holds them.
    std::vector<size_t> order(parts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // With the tallest first, the part that opens a shelf sets its height. The sort is stable, so
    // parts of equal height keep their input order and the same input gives the same layout.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return parts[a].height > parts[b].height; });
    for (int32_t side = 32; side <= kMaxSide; side *= 2)
    {
        // Every size starts over from the corner and overwrites the positions of the last try. Two
        // parts of 32 x 32 need 2 + 32 + 2 = 36 pixels, too many for side 32. At 64 the second
        // wraps to y = 36 and would end at 70, so side 128 is taken, with the parts at x = 2 and x
        // = 36.
        int32_t x = kPadding, y = kPadding, shelf = 0;
        bool fits = true;
        for (size_t index : order)
        {
            PackedSprite& part = parts[index];
            if (x + part.width + kPadding > side)
            {
                x = kPadding;
                y += shelf + kPadding;
                shelf = 0;
            }
            // Tests the width again after the wrap: a part wider than an empty shelf can only fit
            // a larger atlas.
            if (x + part.width + kPadding > side || y + part.height + kPadding > side)
            {
                fits = false;
                break;
            }
            part.atlasX = x;
            part.atlasY = y;
            x += part.width + kPadding;
            shelf = std::max(shelf, part.height);
        }
        if (!fits)
            continue;
        atlas.width = atlas.height = side;
        atlas.rgba.assign(static_cast<size_t>(side) * side * 4, 0);
        for (size_t index = 0; index < parts.size(); ++index)
        {
            const PackedSprite& part = parts[index];
            const std::vector<Colour>& pixels = drawings[index];
            // The loops run one pixel past the part on each side, and the clamp below repeats its
            // edge there. A part 4 wide at atlasX 2 fills columns 1 to 6 from its columns 0, 0, 1,
            // 2, 3, 3. The next part starts at 8 with its own ring at 7, so two rings meet but
            // never overlap.
            const int32_t ring = part.sprite->extrude ? 1 : 0;
            for (int32_t y = -ring; y < part.height + ring; ++y)
                for (int32_t x = -ring; x < part.width + ring; ++x)
                {
                    const int32_t sx = std::clamp(x, 0, part.width - 1),
                                  sy = std::clamp(y, 0, part.height - 1);
                    const Colour c =
                        pixels[static_cast<size_t>(part.top + sy) * static_cast<size_t>(part.sprite->width) +
                               static_cast<size_t>(part.left + sx)];
                    // x can be -1 here. The unsigned sum wraps back to the right index because
                    // atlasX is at least 2.
                    size_t at = (static_cast<size_t>(part.atlasY + y) * side + part.atlasX + x) * 4;
                    atlas.rgba[at] = c.r;
                    atlas.rgba[at + 1] = c.g;
                    atlas.rgba[at + 2] = c.b;
                    atlas.rgba[at + 3] = c.a;
                }
        }
        atlas.placed = parts;
        return true;
    }
    error = "the sprites do not fit an atlas of 4096 x 4096";
    return false;
}

std::string DescribeAtlas(const Atlas& atlas)
{
    std::string text = "w " + std::to_string(atlas.width) + "\nh " + std::to_string(atlas.height) + "\n~\n";
    for (const PackedSprite& part : atlas.placed)
    {
        // "s" is the region in the atlas, "o" its offset in the full sprite and that sprite's
        // size. A 32 x 32 sprite trimmed to a 24 x 24 square at 4, 4 and packed alone gives "s 2 2
        // 24 24" and "o 4 4 32 32".
        text += "n " + part.sprite->name + "\n";
        text += "s " + std::to_string(part.atlasX) + " " + std::to_string(part.atlasY) + " " +
                std::to_string(part.width) + " " + std::to_string(part.height) + "\n";
        text += "o " + std::to_string(part.left) + " " + std::to_string(part.top) + " " +
                std::to_string(part.sprite->width) + " " + std::to_string(part.sprite->height) + "\n";
        text += "~\n";
    }
    return text;
}

// Plain RGBA rows, with no colour-space chunk: readers take the bytes as they
// stand.
bool WritePng(const Atlas& atlas, const std::string& path, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        error = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    // libpng reports an error by jumping back to this point, where setjmp then returns non-zero
    // and the block is skipped. The jump runs no destructors, so no object that owns memory may be
    // created inside the block. The flag is set after the last libpng call in it and therefore is
    // still false after a jump.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(atlas.width), static_cast<png_uint_32>(atlas.height),
                     8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < atlas.height; ++y)
            png_write_row(png,
                          atlas.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(atlas.width) * 4);
        png_write_end(png, info);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so a failure here counts as a failed
    // write.
    if (std::fclose(file) != 0)
        written = false;
    if (!written)
        error = path + ": the PNG could not be written";
    return written;
}

bool GenerateAtlas(const std::string& inputPath, const std::string& outputFolder, std::string& error)
{
    std::ifstream input(inputPath, std::ios::binary);
    if (!input)
    {
        error = inputPath + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    std::stringstream text;
    text << input.rdbuf();
    std::vector<SpriteDef> sprites;
    if (!ParseSprites(text.str(), inputPath, sprites, error))
        return false;
    Atlas atlas;
    if (!BuildAtlas(sprites, atlas, error))
    {
        // BuildAtlas knows no file name, while the parser's messages already carry one.
        error = inputPath + ": " + error;
        return false;
    }
    // "art/hero.sprites" gives "hero"; a path without a slash works too, since npos + 1 is 0.
    // Inputs with the same stem share their output names, and the later one overwrites the
    // earlier.
    std::string stem = inputPath.substr(inputPath.find_last_of('/') + 1);
    stem = stem.substr(0, stem.find_last_of('.'));
    if (!WritePng(atlas, outputFolder + "/" + stem + ".png", error))
        return false;
    std::string descriptionPath = outputFolder + "/" + stem + ".txt";
    std::ofstream description(descriptionPath, std::ios::binary);
    description << DescribeAtlas(atlas);
    if (!description)
    {
        error = descriptionPath + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace artgen
