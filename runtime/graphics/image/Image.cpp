#include "runtime/graphics/image/Image.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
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
    if (width > 0 && height > 0 && IsPixelTextureFormat(format))
        m_Image = static_cast<uint8_t*>(data);
}

ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (m_Image == nullptr)
        return ImageReference(0, 0, 0, m_Format, nullptr);
    int clippedX = x < 0 ? 0 : std::min(x, m_Width);
    int clippedY = y < 0 ? 0 : std::min(y, m_Height);
    int64_t right = std::min<int64_t>(int64_t(clippedX) + width, m_Width);
    int64_t top = std::min<int64_t>(int64_t(clippedY) + height, m_Height);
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
    m_Image = nullptr;
}

void Image::SetImage(int width, int height, TextureFormat format, bool exactSize)
{
    int64_t oldSize = int64_t(m_RowBytes) * m_Height + GetBytesPerPixel(m_Format);
    if (!RowBytesFit(width, format))
        width = 0;
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = GetRowBytesFromWidthAndFormat(width, format);
    int64_t newSize = int64_t(m_RowBytes) * height + GetBytesPerPixel(format);
    bool keep = m_Image != nullptr && (newSize == oldSize || (!exactSize && newSize <= oldSize));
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
        return blocks * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8:
        return blocks * 16;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        return (std::max<int64_t>(h, 8) * (w < 16 ? 32 : 2 * w) + 7) / 8;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return (std::max<int64_t>(h, 8) * (w < 8 ? 32 : 4 * w) + 7) / 8;
    case kTexFormatETC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_Signed:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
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
    if (int edge = GetASTCBlockEdge(format); edge != 0)
        return CeilDiv(width, edge) * CeilDiv(height, edge) * 16;
    return h * w * GetBytesPerPixel(format);
}

int CalculateMipMapCount(int width, int height, int depth)
{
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
    for (int level = 0; level < shifted; ++level)
        total += CalculateImageSize(std::max(width >> level, 1), std::max(height >> level, 1), format);
    return total + int64_t(count - shifted) * CalculateImageSize(1, 1, format);
}

int64_t CalculateMipChainSize(int width, int height, TextureFormat format)
{
    return CalculateMipMapsSize(width, height, format, CalculateMipMapCount(width, height, 1));
}
