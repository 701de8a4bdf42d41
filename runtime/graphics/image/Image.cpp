/*
 * Sizes, allocates, clips and blits CPU pixel buffers, and works out the byte sizes of images and
 * mip chains in pixel and block-compressed formats. An owning image gets its dimensions, format
 * and buffer together through SetImage or ReformatImage, while a plain view borrows memory from
 * whoever made it. BlitImage is the gate for pixel transfer: resampling goes through BlitResample,
 * which may build temporary images, and the other modes go to the blitter. AssignFrom,
 * ReformatImage and mip generation are built on that gate. A null data pointer marks a view
 * without pixels, and BlitImage tests both sides for it.
 */
#include "runtime/graphics/image/Image.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/image/ImageBlitter.h"
#include "runtime/graphics/image/ImageResample.h"

namespace
{
// The sum is taken in 64 bits, so a value near INT32_MAX does not overflow when divisor - 1 is
// added. CeilDiv(10, 4) is 13 / 4 = 3.
int64_t CeilDiv(int value, int divisor)
{
    return (int64_t(value) + divisor - 1) / divisor;
}

// rowBytes x height + 16, or 0 when the view cannot hold pixels.
int64_t ImageBufferSize(int width, int height, TextureFormat format)
{
    if (width < 1 || height < 1 || !IsPixelTextureFormat(format))
        return 0;
    return int64_t(width) * GetBytesPerPixel(format) * height + GetMaxBytesPerPixel();
}

// Row bytes must fit the view's 32-bit field.
bool RowBytesFit(int width, TextureFormat format)
{
    return int64_t(width) * GetBytesPerPixel(format) <= INT32_MAX;
}
} // namespace

ImageReference::ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    // Size and format are stored even when the pointer is refused, so a caller has to test
    // GetImageData, not the width, to learn whether there are pixels.
    if (width > 0 && height > 0 && IsPixelTextureFormat(format))
        m_Image = static_cast<uint8_t*>(data);
}

// The result shares this view's memory and row stride, so it must not outlive the buffer, and its
// rows are usually not packed.
ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (m_Image == nullptr)
        return ImageReference(0, 0, 0, m_Format, nullptr);
    int clippedX = x < 0 ? 0 : std::min(x, m_Width);
    int clippedY = y < 0 ? 0 : std::min(y, m_Height);
    // Widened to 64 bits so that a large width cannot overflow the sum. On a view 100 wide, x = 90
    // and width = 20 give right = 100 and a clipped width of 10.
    int64_t right = std::min<int64_t>(int64_t(clippedX) + width, m_Width);
    int64_t top = std::min<int64_t>(int64_t(clippedY) + height, m_Height);
    // A start at or past the far edge comes out as 0 here, and the constructor then drops the
    // pointer and yields a view without pixels.
    int clippedWidth = int(std::max<int64_t>(right - clippedX, 0));
    int clippedHeight = int(std::max<int64_t>(top - clippedY, 0));
    uint8_t* data = m_Image + int64_t(clippedY) * m_RowBytes + int64_t(clippedX) * GetBytesPerPixel(m_Format);
    return ImageReference(clippedWidth, clippedHeight, m_RowBytes, m_Format, data);
}

Image::Image(int width, int height, TextureFormat format)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    // m_Image is still null, so there is no buffer to keep: SetImage allocates one, or leaves the
    // image empty when the size or format cannot hold pixels.
    SetImage(width, height, format, true);
}

Image::~Image()
{
    FreeBuffer();
}

void Image::FreeBuffer()
{
    if (m_Image != nullptr)
        TAVRO_FREE(kMemNewDelete, m_Image);
    // Without this the destructor would free the same buffer again after SetImage ends up with no
    // allocation. The dimensions are left alone, so they are the caller's business.
    m_Image = nullptr;
}

// Pixels are neither converted nor cleared: a kept buffer still holds its old bytes and a new one
// is uninitialised.
void Image::SetImage(int width, int height, TextureFormat format, bool exactSize)
{
    // Has to be computed before the fields below are overwritten.
    int64_t oldSize = int64_t(m_RowBytes) * m_Height + GetBytesPerPixel(m_Format);
    // A row too long for the 32-bit field becomes width 0, which makes ImageBufferSize return 0
    // and leaves the image without a buffer.
    if (!RowBytesFit(width, format))
        width = 0;
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = GetRowBytesFromWidthAndFormat(width, format);
    int64_t newSize = int64_t(m_RowBytes) * height + GetBytesPerPixel(format);
    // Going from 8 x 8 to 4 x 4 in RGBA32 compares 68 with 260, so the buffer stays unless
    // exactSize is set. The old size follows the last dimensions, not the allocation: growing back
    // to 8 x 8 afterwards allocates again.
    bool keep = m_Image != nullptr && (newSize == oldSize || (!exactSize && newSize <= oldSize));
    // The size test alone would let an empty or non-pixel image hold on to its old buffer, and a
    // non-null pointer would then promise pixels.
    if (keep && ImageBufferSize(width, height, format) != 0)
        return;
    FreeBuffer();
    int64_t bytes = ImageBufferSize(width, height, format);
    if (bytes != 0)
        m_Image = static_cast<uint8_t*>(TAVRO_MALLOC_ALIGNED(kMemNewDelete, uint64_t(bytes), 16));
}

int64_t CalculateImageSize(int width, int height, TextureFormat format)
{
    if (width <= 0 || height <= 0)
        return 0;
    int64_t w = width;
    int64_t h = height;
    int64_t blocks = CeilDiv(width, 4) * CeilDiv(height, 4);
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4:
        // A 10 x 6 DXT1 image takes 3 x 2 = 6 blocks, so 48 bytes.
        return blocks * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8:
        return blocks * 16;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        // The second factor is the bits in a row, at 2 per pixel and for at least 16 columns. With
        // the height raised to 8, a 4 x 4 level takes 8 * 32 / 8 = 32 bytes; the + 7 rounds a part
        // byte up.
        return (std::max<int64_t>(h, 8) * (w < 16 ? 32 : 2 * w) + 7) / 8;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return (std::max<int64_t>(h, 8) * (w < 8 ? 32 : 4 * w) + 7) / 8;
    case kTexFormatETC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_Signed:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        // Sides below 4 are raised to 4, but larger ones are not rounded up to whole blocks: 6 x 4
        // takes (4 * 24 + 7) / 8 = 12 bytes.
        return (std::max<int64_t>(h, 4) * (w < 4 ? 16 : 4 * w) + 7) / 8;
    case kTexFormatEAC_RG:
    case kTexFormatEAC_RG_Signed:
    case kTexFormatETC2_RGBA8:
        return (std::max<int64_t>(h, 4) * (w < 4 ? 32 : 8 * w) + 7) / 8;
    case kTexFormatPackedTwoByte:
        return w * h * 2;
    default:
        break;
    }
    // An edge of 0 sends the format on to the plain pixel formula. ASTC blocks take 16 bytes
    // whatever their edge, so 10 x 10 with an edge of 6 is 2 x 2 blocks, 64 bytes.
    if (int edge = GetASTCBlockEdge(format); edge != 0)
        return CeilDiv(width, edge) * CeilDiv(height, edge) * 16;
    return h * w * GetBytesPerPixel(format);
}

// A 12 x 8 ETC2_RGB image passes level 0 with 48 bytes for 6 blocks. Level 1 is 6 x 4 and gets 12
// bytes where its two blocks need 16, so the result is 1.
int FirstLevelShortOfWholeBlocks(int width, int height, TextureFormat format, int count)
{
    if (GetTextureFormatBlockSize(format) != 4)
        return -1;
    // A 4 x 4 image is exactly one block, so its size serves as the bytes per block.
    const int64_t blockBytes = CalculateImageSize(4, 4, format);
    for (int level = 0; level < count; ++level)
    {
        const int w = std::max(1, width >> level);
        const int h = std::max(1, height >> level);
        if (CalculateImageSize(w, h, format) < CeilDiv(w, 4) * CeilDiv(h, 4) * blockBytes)
            return level;
    }
    return -1;
}

int CalculateMipMapCount(int width, int height, int depth)
{
    // The longest side decides, since the shorter ones stay at 1 while it keeps halving. 10 x 6
    // runs through 10, 5, 2 and 1, which makes four levels.
    int largest = std::max(width, std::max(height, depth));
    if (largest <= 0)
        return 0;
    int count = 0;
    for (unsigned v = unsigned(largest); v != 0; v >>= 1)
        ++count;
    return count;
}

int64_t CalculateMipMapsSize(int width, int height, TextureFormat format, int count)
{
    if (width == 0 || height == 0 || count <= 0)
        return 0;
    // Past level 31 every level is 1 x 1 (and a wider shift is undefined).
    int shifted = std::min(count, 32);
    int64_t total = 0;
    // Each side stops at 1 on its own: 4 x 2 in RGBA32 with three levels adds 32 + 8 + 4 = 44
    // bytes.
    for (int level = 0; level < shifted; ++level)
        total += CalculateImageSize(std::max(width >> level, 1), std::max(height >> level, 1), format);
    return total + int64_t(count - shifted) * CalculateImageSize(1, 1, format);
}

int64_t CalculateMipChainSize(int width, int height, TextureFormat format)
{
    return CalculateMipMapsSize(width, height, format, CalculateMipMapCount(width, height, 1));
}

// ---------------------------------------------------------------------------
// Blits and the operations built on them

namespace
{
// The resampler's working format for a pair of formats; 0 when there is none.
TextureFormat ResampleWorkingFormat(TextureFormat source, TextureFormat destination)
{
    static constexpr TextureFormat kPreferred[] = {
        kTexFormatAlpha8, kTexFormatRGB24,    kTexFormatBGR24,     kTexFormatRGBA32,   kTexFormatBGRA32,
        kTexFormatARGB32, kTexFormatRGBFloat, kTexFormatARGBFloat, kTexFormatRGBAFloat};
    // The first entry that matches either side wins, so table order decides between two listed
    // formats. RGB565 with RGBA32 works in RGBA32, while Alpha8 with RGBA32 works in Alpha8.
    for (TextureFormat candidate : kPreferred)
        if (candidate == source || candidate == destination)
            return candidate;
    if (source == kTexFormatARGB4444 || destination == kTexFormatARGB4444)
        return kTexFormatARGB32;
    if (source == kTexFormatRGBA4444 || destination == kTexFormatRGBA4444)
        return kTexFormatRGBA32;
    if (source == kTexFormatRGB565 || destination == kTexFormatRGB565)
        return kTexFormatRGB24;
    return kTexFormatNone;
}

// ResampleImage gets two images of the same format in each branch, and conversion is left to plain
// copies around it. Those copies run between images of equal size, so the resampler alone changes
// the size.
void BlitResample(const ImageReference& source, ImageReference& destination)
{
    TextureFormat working = ResampleWorkingFormat(source.GetFormat(), destination.GetFormat());
    bool sourceWorks = source.GetFormat() == working;
    bool destinationWorks = destination.GetFormat() == working;
    if (sourceWorks && destinationWorks)
    {
        ResampleImage(source, destination);
        return;
    }
    if (sourceWorks)
    {
        Image resampled(destination.GetWidth(), destination.GetHeight(), working);
        ResampleImage(source, resampled);
        destination.BlitImage(resampled, kBlitCopy);
        return;
    }
    Image converted(source.GetWidth(), source.GetHeight(), working);
    converted.BlitImage(source, kBlitCopy);
    if (destinationWorks)
    {
        ResampleImage(converted, destination);
        return;
    }
    Image resampled(destination.GetWidth(), destination.GetHeight(), working);
    ResampleImage(converted, resampled);
    destination.BlitImage(resampled, kBlitCopy);
}
} // namespace

void ImageReference::BlitImage(const ImageReference& source, BlitMode mode)
{
    if (m_Image == nullptr || source.GetImageData() == nullptr)
        return;
    // kBlitResample is split off first because it is not one of the modes passed to the blitter. A
    // value outside the enum leaves the destination unchanged.
    if (mode == kBlitResample)
        BlitResample(source, *this);
    else if (mode >= kBlitCopy && mode <= kBlitBilinearScale)
        BlitImagePixels(source, *this, mode);
}

void ImageReference::BlitImageAt(const ImageReference& source, int x, int y)
{
    if (m_Image == nullptr || source.GetImageData() == nullptr)
        return;
    BlitImageAtPosition(source, *this, x, y);
}

void ImageReference::ClearImage(const ColorRGBA& color, int channelMask)
{
    ClearImagePixels(*this, color, channelMask);
}

void ImageReference::FlipImageY()
{
    FlipImagePixelsY(*this);
}

void Image::AssignFrom(const ImageReference& other, bool exactSize)
{
    // A view into this image's buffer is a different object and passes this test, so callers must
    // not give one: SetImage may free the memory before the blit reads it.
    if (&other == this)
        return;
    SetImage(other.GetWidth(), other.GetHeight(), other.GetFormat(), exactSize);
    BlitImage(other, kBlitCopy);
}

// The blit still reads the old buffer, so the new one is allocated and filled first and both exist
// for a moment. With kBlitCopy a larger target receives just the overlapping part, and the rest of
// it stays uninitialised.
void Image::ReformatImage(int width, int height, TextureFormat format, BlitMode mode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    if (!RowBytesFit(width, format))
        width = 0;
    int rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    int64_t bytes = ImageBufferSize(width, height, format);
    uint8_t* buffer = bytes != 0
                          ? static_cast<uint8_t*>(TAVRO_MALLOC_ALIGNED(kMemNewDelete, uint64_t(bytes), 16))
                          : nullptr;
    // This view borrows the buffer, so its end leaves the memory for m_Image to take over.
    ImageReference target(width, height, rowBytes, format, buffer);
    target.BlitImage(*this, mode);
    FreeBuffer();
    m_Image = buffer;
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = rowBytes;
}

void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format)
{
    // Depth counts too: a 4 x 4 x 16 volume gets five levels, and its width and height wait at 1
    // for the last ones.
    int levels = CalculateMipMapCount(width, height, depth);
    if (levels <= 1 || data == nullptr)
        return;
    int rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    uint8_t* slice = nullptr;
    int w = width, h = height, d = std::max(depth, 1);
    uint8_t* level = data;
    for (int i = 0; i < levels - 1; ++i)
    {
        int64_t sliceBytes = CalculateImageSize(w, h, format);
        int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1), nd = std::max(d / 2, 1);
        uint8_t* next = level + sliceBytes * d;
        int64_t nextSliceBytes = CalculateImageSize(nw, nh, format);
        rowBytes = GetRowBytesFromWidthAndFormat(w, format);
        int nextRowBytes = GetRowBytesFromWidthAndFormat(nw, format);
        // Depth never grows from level to level, so once a level has one slice the rest take this
        // flat path.
        if (d < 2)
        {
            ImageReference source(w, h, rowBytes, format, level);
            ImageReference target(nw, nh, nextRowBytes, format, next);
            target.BlitImage(source, kBlitBilinearScale);
        }
        else
        {
            // Each destination slice averages the scaled slices 2u and 2u + 1.
            if (slice == nullptr)
                slice =
                    static_cast<uint8_t*>(TAVRO_MALLOC_ALIGNED(kMemTempAlloc, uint64_t(nextSliceBytes), 16));
            ImageReference temporary(nw, nh, nextRowBytes, format, slice);
            // With an odd depth the last source slice is not read: 5 slices give 2, made from
            // slices 0 to 3.
            for (int u = 0; u < nd; ++u)
            {
                uint8_t* out = next + nextSliceBytes * u;
                ImageReference target(nw, nh, nextRowBytes, format, out);
                target.BlitImage(ImageReference(w, h, rowBytes, format, level + sliceBytes * (2 * u)),
                                 kBlitBilinearScale);
                temporary.BlitImage(ImageReference(w, h, rowBytes, format, level + sliceBytes * (2 * u + 1)),
                                    kBlitBilinearScale);
                for (int64_t b = 0; b < nextSliceBytes; ++b)
                    out[b] = uint8_t((slice[b] + out[b]) >> 1);
            }
        }
        level = next;
        w = nw;
        h = nh;
        d = nd;
    }
    if (slice != nullptr)
        TAVRO_FREE(kMemTempAlloc, slice);
}

// Works in rows of blocks. DXT1 from 10 x 6 into 16 x 16 copies 2 block rows of 24 bytes into rows
// of 32; zeroPadding then clears 8 bytes after each, and the 2 remaining rows, 64 bytes.
void PadCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                        uint8_t* destination, int destinationWidth, int destinationHeight, bool zeroPadding)
{
    int blockBytes = 16;
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatETC_RGB4:
    case kTexFormatATC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_Signed:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        blockBytes = 8;
        break;
    default:
        break;
    }
    int edge = GetASTCBlockEdge(format);
    if (edge == 0)
        edge = 4;
    int64_t sourceRow = CeilDiv(sourceWidth, edge) * blockBytes;
    int64_t destinationRow = CeilDiv(destinationWidth, edge) * blockBytes;
    int64_t blockRows = CeilDiv(sourceHeight, edge);
    int64_t destinationBlockRows = CeilDiv(destinationHeight, edge);
    if (sourceRow <= 0 || destinationRow <= 0 || blockRows <= 0)
        return;
    // Taking the smaller extent cuts the copy to what the destination can hold and keeps the
    // memset length below from going negative.
    int64_t copyRow = std::min(sourceRow, destinationRow);
    int64_t copyRows = std::min(blockRows, destinationBlockRows);
    for (int64_t r = 0; r < copyRows; ++r)
    {
        uint8_t* out = destination + r * destinationRow;
        std::memcpy(out, source + r * sourceRow, size_t(copyRow));
        if (zeroPadding)
            std::memset(out + copyRow, 0, size_t(destinationRow - copyRow));
    }
    if (zeroPadding && destinationBlockRows > copyRows)
        std::memset(destination + copyRows * destinationRow, 0,
                    size_t((destinationBlockRows - copyRows) * destinationRow));
}

void PadImageEdges(ImageReference& image, int usedWidth, int usedHeight)
{
    uint8_t* data = image.GetImageData();
    int width = image.GetWidth(), height = image.GetHeight();
    if (data == nullptr || usedWidth < 1 || usedHeight < 1)
        return;
    // Clamping keeps the copies inside the image; a used size that covers it leaves nothing to
    // fill.
    usedWidth = std::min(usedWidth, width);
    usedHeight = std::min(usedHeight, height);
    int bytes = GetBytesPerPixel(image.GetFormat());
    for (int y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        // The last used pixel of the row. With 3 of 5 columns used, pixel 2 is repeated into
        // columns 3 and 4.
        const uint8_t* edge = row + int64_t(usedWidth - 1) * bytes;
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + int64_t(x) * bytes, edge, size_t(bytes));
    }
    const uint8_t* lastRow = image.GetRowPtr(usedHeight - 1);
    const uint8_t* corner = lastRow + int64_t(usedWidth - 1) * bytes;
    // The remaining rows repeat the last used row, and their right part repeats its final pixel,
    // the same bytes the loop above put into that row's own padding.
    for (int y = usedHeight; y < height; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        std::memcpy(row, lastRow, size_t(int64_t(usedWidth) * bytes));
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + int64_t(x) * bytes, corner, size_t(bytes));
    }
}
