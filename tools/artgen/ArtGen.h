#pragma once
// The sample game's art generator: sprites described as shapes and colours
// (content/game/sprites/*.sprites) drawn into one PNG atlas per file, with
// the atlas description the 2-D toolkit's run-time collection builder reads.
//
// A sprites file, one statement a line ("#" starts a comment):
//
//   sprite hero 32 32        a sprite of that name, its full size in pixels
//   trim                     its transparent margins are cut from the atlas
//   rect 4 4 24 24 #3080ffff x, y (from the top-left), width, height, colour
//   ellipse 16 16 10 8 #ffd040   centre x, y, radii x, y, colour
//   triangle 16 2 30 30 2 30 #c02020  three corners, colour
//   ring 16 16 12 3 #ffffff  centre, outer radius, thickness, colour
//   line 2 2 30 20 3 #000000 a stroke from one end to the other, its width,
//                            round at both ends, colour
//   mirror                   every shape after it also paints mirrored
//                            across the sprite's middle (left to right);
//   mirror off               ends that
//   outline #201008          every transparent pixel beside a drawn one (left,
//                            right, above, below) takes the colour, once all
//                            shapes are painted
//
// Shapes paint over each other in order; colours are #rrggbb or #rrggbbaa. A
// shape of alpha 0 clears what it covers (a hole through what is under it).
#include <cstdint>
#include <string>
#include <vector>

namespace artgen
{

struct Colour
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Colour&) const = default;
};

struct Shape
{
    enum Kind
    {
        kRect,
        kEllipse,
        kTriangle,
        kRing,
        kLine
    };
    Kind kind = kRect;
    float values[6] = {};
    Colour colour;
};

struct SpriteDef
{
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    bool trim = false;
    std::vector<Shape> shapes;
    // The outline's colour; alpha 0 for none.
    Colour outline;
    // Its edge pixels repeat into the atlas's padding around it (a font's
    // glyphs keep clear padding: their ink must not grow).
    bool extrude = true;
    int line = 0;
};

// The colour a pixel of the sprite's shapes gets (its centre at x + 0.5,
// y + 0.5): the last shape that covers it, transparent where none does.
Colour ColourAt(const SpriteDef& sprite, int32_t x, int32_t y);

// Every pixel of the sprite, rows from the top: its shapes' colours with the
// outline around them.
std::vector<Colour> DrawSprite(const SpriteDef& sprite);

// Reads a sprites file's text; false with "file:line: what" in error.
bool ParseSprites(const std::string& text, const std::string& fileName, std::vector<SpriteDef>& sprites,
                  std::string& error);

struct PackedSprite
{
    const SpriteDef* sprite;
    // The drawn (trimmed) part within the full sprite, and where it lies in
    // the atlas.
    int32_t left, top, width, height;
    int32_t atlasX, atlasY;
};

struct Atlas
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba; // rows from the top
    std::vector<PackedSprite> placed;
};

// Draws and packs the sprites into the smallest square power-of-two atlas
// (up to 4096) that holds them with two pixels between regions, the inner
// one of each region's side its edge repeated; false with the reason when
// they do not fit.
bool BuildAtlas(const std::vector<SpriteDef>& sprites, Atlas& atlas, std::string& error);

// The atlas description: "w", "h", then per sprite "n", "s", "o" between "~".
std::string DescribeAtlas(const Atlas& atlas);

bool WritePng(const Atlas& atlas, const std::string& path, std::string& error);

// Every step for one sprites file: <output>/<stem>.png and <stem>.txt.
bool GenerateAtlas(const std::string& inputPath, const std::string& outputFolder, std::string& error);

} // namespace artgen
