/*
 * Turns a level's board text into a small picture held in memory. Paint checks the board's size,
 * fills the whole picture with black and then colours one pixel for each character through
 * CellColour. What no character covers stays black: the frame, null rows and the ends of short
 * rows.
 */
#include "game/board/FieldPicture.h"

#include <algorithm>

#include "game/data/LevelLayout.h"

namespace game
{

namespace
{
// Cell codes by colour, tested in this order (the level format's codes).
constexpr char16_t kFloor = u'0';
constexpr char16_t kEntrances[4] = {u'a', u'b', u'c', u'd'};
constexpr char16_t kExits[4] = {u'3', u'7', u'8', u'9'};
constexpr char16_t kWall = u'1';
constexpr char16_t kAbyss = u'2';
constexpr char16_t kDirections[4] = {u'>', u'^', u'<', u'v'};

bool In(const char16_t (&codes)[4], char16_t code)
{
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}
} // namespace

// A code found in none of the lists gets the dark brown at the end, so unknown codes are still
// drawn.
FieldPicture::Colour FieldPicture::CellColour(char16_t code)
{
    if (code == kFloor)
        return {0.8f, 0.7f, 0.5f, 1.0f};
    if (In(kEntrances, code))
        return {1.0f, 1.0f, 0.0f, 1.0f};
    if (In(kExits, code))
        return {1.0f, 0.0f, 0.0f, 1.0f};
    if (code == kWall)
        return {0.5f, 0.5f, 0.5f, 1.0f};
    if (code == kAbyss)
        return {0.1f, 0.1f, 0.1f, 1.0f};
    if (In(kDirections, code))
        return {0.6f, 0.5f, 0.3f, 1.0f};
    return {0.35f, 0.2f, 0.05f, 1.0f};
}

// The first row sets the width for the whole board. A refused board leaves the picture as it was.
bool FieldPicture::Paint(LevelLayout* level, FieldPicture& picture, std::string& fault)
{
    auto* field = level != nullptr ? level->field : nullptr;
    if (field == nullptr || field->get_Count() == 0 || field->get_Item(0) == nullptr ||
        field->get_Item(0)->get_Length() == 0)
    {
        fault = "the level has no board rows";
        return false;
    }
    const int32_t w = field->get_Item(0)->get_Length();
    const int32_t h = field->get_Count();
    if (w > kLargestSide || h > kLargestSide)
    {
        fault = "a board of " + std::to_string(w) + " x " + std::to_string(h) +
                " cells is not drawn (at most " + std::to_string(kLargestSide) + " a side)";
        return false;
    }
    picture.columns = w;
    picture.rows = h;
    picture.width = w + 2;
    picture.height = h + 2;
    picture.clipped = false;
    picture.pixels.assign(size_t(picture.width) * size_t(picture.height), Colour{0.0f, 0.0f, 0.0f, 1.0f});
    for (int32_t y = 1; y <= h; ++y)
    {
        // Turns the order of the rows round: with 2 rows, y = 1 reads row 1 and y = 2 reads row 0.
        System::String* row = field->get_Item(h - y);
        if (row == nullptr)
            continue;
        const int32_t length = row->get_Length();
        picture.clipped = picture.clipped || length > w;
        // The added 1 skips the left frame: on a board 3 wide, the first cell of y = 1 is pixel 1
        // * 5 + 1 = 6.
        for (int32_t i = 0; i < std::min(length, w); ++i)
            picture.pixels[size_t(y) * size_t(picture.width) + size_t(i) + 1] = CellColour(row->get_Chars(i));
    }
    return true;
}

} // namespace game
