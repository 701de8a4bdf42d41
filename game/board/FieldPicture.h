#pragma once
// FieldPicture: the pixels of a stage's board picture, drawn from a level
// file's board text: one pixel per cell coloured by the cell's code inside
// a one-pixel black frame, the last row on pixel row 1 (rows counted from
// the bottom). A board with no rows, an empty first row or more than
// kLargestSide cells a side is refused; a row longer than the first is cut
// to it. Plain data: no engine object, so that a fuzzer can drive it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game
{

class LevelLayout;

struct FieldPicture
{
    using Colour = std::array<float, 4>;

    static constexpr int32_t kLargestSide = 256;

    // The colour of a cell's code (opaque).
    static Colour CellColour(char16_t code);
    // False with the fault when the board cannot be drawn; `clipped` tells
    // whether a row was cut.
    static bool Paint(LevelLayout* level, FieldPicture& picture, std::string& fault);

    int32_t columns = 0; // the first row's length
    int32_t rows = 0;
    int32_t width = 0; // columns + 2
    int32_t height = 0;
    bool clipped = false;
    std::vector<Colour> pixels; // row by row from the bottom
};

} // namespace game
