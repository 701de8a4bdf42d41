#pragma once
// The line-based atlas description of the run-time collection builder, read
// apart from any engine object: the texture size and the sprites ended by
// "~" lines, or the first fault with its line (see px2dRuntimeCollectionBuilder).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game
{

// A rectangle of whole pixels, y counted from the top.
struct px2dPixelRect
{
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

struct px2dDescribedSprite
{
    std::string name;
    bool rotated = false;
    px2dPixelRect region;
    px2dPixelRect full;
    bool hasFull = false;
};

class px2dAtlasDescription
{
public:
    // False with the fault set ("line 5 needs four numbers") when the text is
    // not a whole description.
    bool Read(std::string_view text);

    int32_t width = 0;
    int32_t height = 0;
    std::vector<px2dDescribedSprite> sprites;
    std::string fault;

private:
    bool Fault(int line, const std::string& what);
    bool Rest(std::string_view line, int lineNumber);
    bool ReadInteger(std::string_view line, int lineNumber, int32_t& value);
    bool ReadRect(std::string_view line, int lineNumber, px2dPixelRect& rect);
};

} // namespace game
