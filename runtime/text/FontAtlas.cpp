// The dynamic font's atlas: glyphs a text asks for are rasterised on demand
// and packed into the font's own Alpha8 texture. Packing fills square tiles
// one after another, choosing free corners in order of their distance from the
// tile's origin; a glyph that fits nowhere rebuilds the atlas with only the
// glyphs this frame still uses, growing it first when those fill most of it.

#include <algorithm>
#include <cstring>

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/text/Font.h"
#include "runtime/text/RichText.h"

using TextRenderingPrivate::Font;

namespace
{
// Rebuilds started inside a refresh of the text users notify managed code
// only from the outermost request.
int32_t g_RebuildNesting = 0;

// The atlas side never passes this, nor the device's own texture limit where that is lower;
// ResetAtlas checks both.
constexpr uint32_t kMaxAtlasSize = 4096;

// The smallest power of two not below v; 0 for 0.
uint32_t NextPowerOfTwo(uint32_t v)
{
    if (v == 0)
        return 0;
    // Stepping down first keeps exact powers unchanged: 128 becomes 127, the shifts fill it to
    // 127, and the result is 128; 129 gives 256.
    --v;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

ColorSpace UploadColorSpace(const Texture2D& texture)
{
    return GetActiveColorSpace() == ActiveColorSpace::kLinear ? ColorSpace(texture.GetStoredColorSpace())
                                                              : ColorSpace(0);
}

// The byte count is width * height and no pitch is passed, so the rows must be tightly packed.
// Without a device the pixels are dropped silently.
void UploadAlpha8(Texture2D& texture, const uint8_t* pixels, int32_t x, int32_t y, int32_t width,
                  int32_t height)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    device->UploadTextureSubData2D(texture.GetTextureID(), pixels, width * height, 0, x, y, width, height,
                                   kTexFormatAlpha8, UploadColorSpace(texture));
}

// A multiple of a font size as a tile side; negative sizes count as 0.
uint32_t SizeTimes(int64_t factor, int32_t size)
{
    // The product is taken in 64 bits and capped at 2^31, the largest power of two NextPowerOfTwo
    // can return without wrapping to 0.
    int64_t value = factor * int64_t(size);
    return value <= 0 ? 0u : uint32_t(std::min<int64_t>(value, int64_t(1) << 31));
}

bool AlwaysRecreates(GfxDeviceRenderer renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererMetal || renderer == kGfxRendererOpenGLCore;
}
} // namespace

Texture2D* Font::GetAtlasTexture() const
{
    // m_Texture may refer to another kind of texture, so the class is checked before the cast.
    Object* object = InstanceIDToObject(m_Texture.GetInstanceID());
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), Texture2D::kClassID))
        return nullptr;
    return static_cast<Texture2D*>(object);
}

// Makes the text's glyphs available in the atlas. The first glyph that finds no room triggers a
// rebuild at the same size or larger; each later failure in the same request grows the atlas,
// until the glyphs fit or ResetAtlas refuses the size and the request returns false.
bool Font::RequestCharacters(const uint16_t* codes, int32_t count, int32_t size, int32_t style,
                             const dynamic_array<RichTextTag>* tags, float scale)
{
    if (!IsDynamic())
        return true;
    if (m_Texture.Get() == nullptr && !ResetAtlas())
        return false;

    int32_t maxSize = 0;
    const uint16_t* list = codes;
    int32_t n = count;
    dynamic_array<uint16_t> keptCodes(kMemTempAlloc);
    dynamic_array<int32_t> keptSizes(kMemTempAlloc), keptStyles(kMemTempAlloc);
    bool rebuilt = false;
    size_t tagCount = tags != nullptr ? tags->size() : 0;

    bool restart = true;
    while (restart)
    {
        restart = false;
        TextFormatStack formats;
        formats.Reset(ColorRGBA(255, 255, 255, 255), size, style);
        size_t t = 0;
        for (int32_t e = 0; e < n; ++e)
        {
            // Jumps over markup so that tags are not drawn: a tag with start 0 and length 3 moves
            // e to 3. It loops because another tag may start right there, and the text may end
            // with one, hence the bounds check that follows.
            while (t < tagCount && e >= (*tags)[t].start)
            {
                formats.Apply((*tags)[t]);
                e += (*tags)[t].length;
                ++t;
            }
            if (e >= n)
                break;
            int32_t s = formats.Top().size, st = formats.Top().style;
            // After a rebuild the list still begins with the text itself, so tag positions stay
            // valid. Those entries carry -1 and take their format from the markup; the glyphs kept
            // from other texts bring their own.
            if (rebuilt && keptSizes[size_t(e)] != -1)
            {
                s = keptSizes[size_t(e)];
                st = keptStyles[size_t(e)];
            }
            // The font's own size is keyed as 0, so it does not raise maxSize; ResetAtlas allows
            // for it separately when it chooses the tile side.
            if (s == m_FontSize)
                s = 0;
            if (s > kMaxFontSize)
                s = kMaxFontSize;
            maxSize = std::max(maxSize, s);
            uint32_t code = list[e];
            if (!FontEngine::HasCharacterDynamic(*this, code) || IsCharacterInTexture(code, s, st))
                continue;
            if (PackCharacter(code, s, st, scale))
                continue;
            if (rebuilt)
                GrowAtlas(maxSize);
            else
            {
                // The count and the list of used glyphs must be taken before ResetAtlas empties
                // the records. With 100 glyphs before, 81 entries to keep grow the atlas, while 70
                // are repacked at the present size.
                double glyphsBefore = double(m_CharacterRects.size());
                CollectCharactersUsedThisFrame(codes, count, keptCodes, keptSizes, keptStyles);
                list = keptCodes.data();
                n = int32_t(keptCodes.size());
                rebuilt = true;
                if (double(n) > 0.8 * glyphsBefore)
                    GrowAtlas(maxSize);
            }
            if (!ResetAtlas())
                return false;
            // The reset threw away what this pass had already packed, so the walk starts again
            // from the first character.
            restart = true;
            break;
        }
    }

    if (rebuilt)
    {
        // Refreshing the text users can request characters and rebuild again. The counter keeps
        // those inner requests from notifying; the outermost one does it once, at the end.
        ++g_RebuildNesting;
        RefreshTextUsers();
        --g_RebuildNesting;
        if (g_RebuildNesting == 0)
            NotifyTextureRebuilt();
    }
    return true;
}

void Font::CollectCharactersUsedThisFrame(const uint16_t* codes, int32_t count,
                                          dynamic_array<uint16_t>& outCodes, dynamic_array<int32_t>& outSizes,
                                          dynamic_array<int32_t>& outStyles) const
{
    int32_t frame = CurrentTextFrame();
    outCodes.clear();
    outSizes.clear();
    outStyles.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        // The text's codes go in first and in order, because RequestCharacters matches tags
        // against their positions. The -1 marks a format still to be read from the markup.
        outCodes.push_back(codes[i]);
        outSizes.push_back(-1);
        outStyles.push_back(-1);
    }
    auto keep = [&](const CharacterInfo& info)
    {
        if (info.index == 0xFFFFFFFFu || info.lastUsedFrame != frame)
            return;
        outCodes.push_back(uint16_t(info.index));
        outSizes.push_back(info.size);
        outStyles.push_back(info.style);
    };
    for (const CharacterInfo& info : m_CodeTable)
        keep(info);
    for (const CharacterInfo& info : m_SizedGlyphs)
        keep(info);
}

// Renders one glyph, finds it a place, uploads it and records it. False means that no room was
// left in the current or later tiles. A glyph that cannot be drawn still gets a record, with no
// pixels and no advance, and counts as success.
bool Font::PackCharacter(uint32_t code, int32_t size, int32_t style, float scale)
{
    RenderedGlyph glyph;
    bool rendered =
        FontEngine::RenderGlyph(*this, code, size, scale, uint32_t(style) | m_DefaultStyle, glyph);
    int32_t w = glyph.width, h = glyph.rows, p = glyph.pitch;
    const uint8_t* source = rendered ? glyph.pixels : nullptr;
    float advance = rendered ? glyph.advance : 0.0f;
    Rectf g = glyph.rect;
    // An empty glyph such as a space has zero area, so it skips this branch and keeps its advance.
    if (source == nullptr && w * h != 0)
    {
        // A glyph that could not be drawn takes no pixels.
        w = h = 0;
        advance = 0.0f;
    }
    if (source == nullptr)
        w = h = 0;

    // Glyphs are stored upright: a wide one is transposed.
    dynamic_array<uint8_t> compact(kMemTempAlloc);
    bool flipped = false;
    if (w > h)
    {
        compact.resize_uninitialized(size_t(w) * size_t(h), false);
        // Swaps the axes and reverses both. In a 3 x 2 glyph, pixel (0, 0) lands in row 2, column
        // 1, at index 5, and pixel (2, 1) lands at index 0.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                compact[size_t(w - 1 - x) * size_t(h) + size_t(h - 1 - y)] =
                    source[size_t(y) * size_t(p) + size_t(x)];
        std::swap(w, h);
        p = w;
        flipped = true;
        source = compact.data();
    }
    else if (source != nullptr && p != w)
    {
        // Rows may be padded, but the upload expects width bytes per row, so the padding is
        // squeezed out.
        compact.resize_uninitialized(size_t(w) * size_t(h), false);
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(compact.data() + size_t(y) * size_t(w), source + size_t(y) * size_t(p), size_t(w));
        p = w;
        source = compact.data();
    }

    int32_t d = m_CharacterPadding;
    // The quad grows by the padding on each side. The height is negative, so subtracting enlarges
    // it: with padding 1, 10 by -12 becomes 12 by -14.
    g.x -= float(d);
    g.y += float(d);
    g.width += float(2 * d);
    g.height -= float(2 * d);
    // The spacing is reserved to the right and below but stays out of the uv rectangle. A width of
    // 10 with spacing 1 and padding 1 reserves 13.
    int32_t needW = w + m_CharacterSpacing + 2 * d, needH = h + m_CharacterSpacing + 2 * d;

    // The first free corner from the cursor at which the rectangle fits; then
    // from the first corner; then in the next tile.
    AtlasCornerSet::iterator used = m_FreeCorners.end();
    for (;;)
    {
        // A walk that began at the first corner has tried them all, so its failure means the tile
        // is full.
        bool fromFirst = m_CornerCursor == m_FreeCorners.begin();
        for (auto corner = m_CornerCursor; corner != m_FreeCorners.end(); ++corner)
            if (RectFitsInTile(corner->first, corner->second, needW, needH))
            {
                used = corner;
                break;
            }
        if (used != m_FreeCorners.end())
            break;
        if (!fromFirst)
        {
            m_CornerCursor = m_FreeCorners.begin();
            continue;
        }
        // A 512 x 512 atlas with 256 tiles has 4 of them, so index 3 is the last. Tiles already
        // left are not revisited until the next reset.
        uint32_t tiles = (m_AtlasHeight / m_TileSize) * (m_AtlasWidth / m_TileSize);
        if (m_TileIndex + 1 >= tiles)
            return false;
        ++m_TileIndex;
        ResetPacker();
    }

    AtlasRect r{used->first, used->second, needW, needH};
    // Slides the rectangle left and then up while it still fits, closing gaps that a corner of an
    // earlier rectangle left open.
    while (r.x - 1 > 0 && RectFitsInTile(r.x - 1, r.y, r.width, r.height))
        --r.x;
    while (r.y - 1 > 0 && RectFitsInTile(r.x, r.y - 1, r.width, r.height))
        --r.y;

    m_PlacedRects.push_back(r);
    // Erasing yields the following corner, which keeps the cursor valid; inserting into a set does
    // not disturb it. A 13 x 15 rectangle at (0, 0) leaves the corners (13, 0) and (0, 15).
    m_CornerCursor = m_FreeCorners.erase(used);
    m_FreeCorners.insert({r.x + r.width, r.y});
    m_FreeCorners.insert({r.x, r.y + r.height});
    // Inserting may put a corner before the cursor; the cursor stays where the
    // walk left off, and a failed walk comes back to the first corner.

    uint32_t tileOrigin = m_TileIndex * m_TileSize;
    // Turns the tile index into a texture position. With width 512 and tile side 256, index 3
    // gives origin 768, hence x 256 and y 256.
    int32_t tx = r.x + int32_t(tileOrigin % m_AtlasWidth);
    int32_t ty = r.y + int32_t(m_TileSize * (tileOrigin / m_AtlasWidth));
    if (source != nullptr)
        if (Texture2D* texture = GetAtlasTexture())
            UploadAlpha8(*texture, source, tx + d, ty + d, w, h);

    float atlasW = float(m_AtlasWidth), atlasH = float(m_AtlasHeight);
    // The uv starts at the lower edge and runs back up. In a 256 atlas, ty 0, h 30 and padding 1
    // give y 0.125 and height -0.125.
    Rectf uv(float(tx) / atlasW, float(ty + h + 2 * d) / atlasH, float(w + 2 * d) / atlasW,
             -float(h + 2 * d) / atlasH);
    AddCharacterInfo(uv, g, code, flipped, size, style, advance);
    return true;
}

bool Font::RectFitsInTile(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    int64_t tile = int64_t(m_TileSize);
    if (x < 0 || y < 0 || int64_t(x) + width > tile || int64_t(y) + height > tile)
        return false;
    // Coordinates are relative to the current tile, whose rectangles alone are listed. The
    // comparisons are strict, so rectangles may touch edge to edge.
    for (const AtlasRect& placed : m_PlacedRects)
        if (placed.x + placed.width > x && placed.y + placed.height > y && placed.x < x + width &&
            placed.y < y + height)
            return false;
    return true;
}

void Font::ResetPacker()
{
    // Clearing the set invalidates the cursor, so it has to be set again after the origin corner
    // is inserted.
    m_FreeCorners.clear();
    m_PlacedRects.clear();
    m_FreeCorners.insert({0, 0});
    m_CornerCursor = m_FreeCorners.begin();
}

bool Font::ResetAtlas()
{
    if (!IsDynamic())
        return true;
    // The records go first, since their uv rectangles describe the old contents; they are gone
    // even when the reset then fails.
    m_CharacterRects.clear();
    RebuildCharacterTables();

    uint32_t limit = std::min(uint32_t(GetGraphicsCapabilities().maxTextureSize), kMaxAtlasSize);
    if (m_AtlasWidth > limit || m_AtlasHeight > limit)
    {
        ErrorFormat("Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a "
                    "single texture (max size %i). Try using less text or a smaller font size.",
                    GetName(), int(limit));
        // Pulling the size back to the limit lets a later, smaller request succeed.
        m_AtlasWidth = m_AtlasHeight = limit;
        return false;
    }
    Texture2D* texture = GetAtlasTexture();
    if (texture == nullptr)
        return false;
    texture->MakeNoLongerReadable();

    GfxDevice* device = CurrentGfxDevice();
    bool recreate = uint32_t(texture->GetDataWidth()) != m_AtlasWidth ||
                    uint32_t(texture->GetDataHeight()) != m_AtlasHeight || !texture->IsUploaded() ||
                    (device != nullptr && AlwaysRecreates(device->GetRenderer()));
    if (recreate)
    {
        if (!texture->InitTexture(int(m_AtlasWidth), int(m_AtlasHeight), kTexFormatAlpha8, 0, 1, -1, 0))
            return false;
        texture->UploadKeepingMips();
    }

    // A reused texture still holds old glyphs, so the whole area is overwritten with zeros.
    size_t bytes = size_t(m_AtlasWidth) * size_t(m_AtlasHeight);
    auto* zeros = static_cast<uint8_t*>(TAVRO_MALLOC(kMemTempAlloc, bytes));
    std::memset(zeros, 0, bytes);
    UploadAlpha8(*texture, zeros, 0, 0, int32_t(m_AtlasWidth), int32_t(m_AtlasHeight));
    TAVRO_FREE(kMemTempAlloc, zeros);

    ResetPacker();
    m_TileIndex = 0;
    // Font size 20 asks for 160 and gets a tile side of 256. A larger side from GrowAtlas is kept,
    // but never beyond the atlas width.
    m_TileSize = std::min(m_AtlasWidth, std::max(m_TileSize, NextPowerOfTwo(SizeTimes(8, m_FontSize))));
    return true;
}

// Changes the numbers only; ResetAtlas must follow to resize the texture. Height doubles first, so
// 256 x 256 becomes 256 x 512 and then 512 x 512.
void Font::GrowAtlas(int32_t maxSize)
{
    if (m_AtlasWidth < m_AtlasHeight)
        m_AtlasWidth *= 2;
    else
        m_AtlasHeight *= 2;
    m_TileSize = std::min(m_AtlasWidth, std::max(m_TileSize, NextPowerOfTwo(SizeTimes(4, maxSize))));
}

void RefreshAllDynamicFonts()
{
    dynamic_array<Object*> fonts(kMemTempAlloc);
    FindObjectsOfType(Font::kClassID, fonts, false);
    // The resets all come before the refresh, because glyphs requested during it would be wiped by
    // a later reset. Static fonts return at once.
    for (Object* object : fonts)
        static_cast<Font*>(object)->ResetAtlas();
    Font::RefreshTextUsers();
}
