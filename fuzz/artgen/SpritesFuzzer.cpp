// Reads arbitrary bytes as a sprites file, as the art generator reads one: it
// is read or refused with its file and line, never more. What reads is drawn
// into its atlas (when the drawing stays small, see kMostWork), and the
// atlas description is read back as the run-time collection builder reads
// it: the same size, and every sprite under its name with its region in the
// atlas and its place in the full sprite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/toolkit2d/collections/px2dAtlasDescription.h"
#include "tools/artgen/ArtGen.h"

namespace
{
// The generator paints every pixel of a sprite through all of its shapes
// (twice when it trims): a file of a few kilobytes can ask for billions of
// steps, which is its right for the few files of the sample game but no
// fault. Larger drawings are read only.
constexpr uint64_t kMostWork = uint64_t(1) << 24;

bool Same(const game::px2dPixelRect& rect, int32_t x, int32_t y, int32_t width, int32_t height)
{
    return rect.x == float(x) && rect.y == float(y) && rect.width == float(width) &&
           rect.height == float(height);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<artgen::SpriteDef> sprites;
    std::string error;
    if (!artgen::ParseSprites(text, "fuzz.sprites", sprites, error))
    {
        if (error.rfind("fuzz.sprites:", 0) != 0)
            std::abort();
        return 0;
    }
    uint64_t work = 0;
    for (const artgen::SpriteDef& sprite : sprites)
        work += uint64_t(sprite.width) * uint64_t(sprite.height) * (sprite.shapes.size() + 1) *
                (sprite.trim ? 2 : 1);
    if (work > kMostWork)
        return 0;
    artgen::Atlas atlas;
    if (!artgen::BuildAtlas(sprites, atlas, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (atlas.rgba.size() != size_t(atlas.width) * size_t(atlas.height) * 4 ||
        atlas.placed.size() != sprites.size())
        std::abort();
    game::px2dAtlasDescription description;
    if (!description.Read(artgen::DescribeAtlas(atlas)) || description.width != atlas.width ||
        description.height != atlas.height || description.sprites.size() != atlas.placed.size())
        std::abort();
    for (size_t i = 0; i < atlas.placed.size(); ++i)
    {
        const artgen::PackedSprite& part = atlas.placed[i];
        const game::px2dDescribedSprite& read = description.sprites[i];
        if (read.name != part.sprite->name || read.rotated || !read.hasFull ||
            !Same(read.region, part.atlasX, part.atlasY, part.width, part.height) ||
            !Same(read.full, part.left, part.top, part.sprite->width, part.sprite->height))
            std::abort();
        if (part.atlasX < 0 || part.atlasY < 0 || part.atlasX + part.width > atlas.width ||
            part.atlasY + part.height > atlas.height || part.left < 0 || part.top < 0 ||
            part.left + part.width > part.sprite->width || part.top + part.height > part.sprite->height)
            std::abort();
    }
    return 0;
}
