#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/graphics/image/TextureFormat.h"

// CPU pixel rectangles. Row 0 is the bottom row of the picture.

enum BlitMode : int32_t
{
    kBlitCopy = 0,
    kBlitNearestScale = 1,
    kBlitBilinearScale = 2,
    kBlitResample = 3,
};

// Bits of ClearImage's channel mask.
enum ImageChannelMask : int32_t
{
    kImageChannelColor = 1,
    kImageChannelAlpha = 2,
};

// A non-owning view of pixel rows in memory (24 bytes). It holds pixels only
// for a positive size in a pixel format; otherwise data is null and every
// operation on it does nothing.
class ImageReference
{
public:
    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data);

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    // First byte of row y (no range check).
    uint8_t* GetRowPtr(int y) const { return m_Image + int64_t(y) * m_RowBytes; }

    // The part of this view inside (x, y, width, height); see Image.cpp.
    ImageReference ClipImage(int x, int y, int width, int height) const;

    // This view is the destination of the blits.
    void BlitImage(const ImageReference& source, BlitMode mode = kBlitCopy);
    // Copies source with its bottom-left corner at (x, y) of this view.
    void BlitImageAt(const ImageReference& source, int x, int y);
    // channelMask: kImageChannelColor and/or kImageChannelAlpha.
    void ClearImage(const ColorRGBA& color, int channelMask = kImageChannelColor | kImageChannelAlpha);
    void FlipImageY();

protected:
    TextureFormat m_Format = kTexFormatNone;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};

// An ImageReference that owns its buffer: rowBytes x height + 16 bytes under
// the NewDelete label, 16-byte aligned (the spare bytes let kernels load one
// widest pixel past the end). rowBytes is always width x bytes per pixel.
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int width, int height, TextureFormat format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Re-dimensions, keeping the buffer when the new size equals the old one or,
    // without exactSize, when it is not larger.
    void SetImage(int width, int height, TextureFormat format, bool exactSize);
    void AssignFrom(const ImageReference& other, bool exactSize = false);
    // New dimensions and format; the old pixels are blitted into them with mode.
    void ReformatImage(int width, int height, TextureFormat format, BlitMode mode = kBlitCopy);

private:
    void FreeBuffer();
};

// Byte sizes (0 for a non-positive width or height).
int64_t CalculateImageSize(int width, int height, TextureFormat format);
int CalculateMipMapCount(int width, int height, int depth = 1);
int64_t CalculateMipMapsSize(int width, int height, TextureFormat format, int count);
// The stored form sizes ETC and EAC levels by the table above, which gives a
// level whose sides are not multiples of 4 fewer bytes than the whole 4 x 4
// blocks a device takes (10 x 6 ETC2: 30 bytes, not 48). The first of `count`
// levels that cannot hold its blocks, or -1 when every level can.
int FirstLevelShortOfWholeBlocks(int width, int height, TextureFormat format, int count);
int64_t CalculateMipChainSize(int width, int height, TextureFormat format);

// data holds a whole mip chain (level 0 first, each level's depth slices one
// after another); fills levels 1.. from level 0.
void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format);

// Copies a block-compressed image into a larger block image; with zeroPadding
// the rest of the destination is cleared.
void PadCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                        uint8_t* destination, int destinationWidth, int destinationHeight, bool zeroPadding);
// Fills the part of an image outside (0, 0, usedWidth, usedHeight) by repeating its edge.
void PadImageEdges(ImageReference& image, int usedWidth, int usedHeight);
