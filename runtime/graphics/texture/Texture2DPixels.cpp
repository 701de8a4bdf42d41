// Texture2D's CPU pixel access, read-back of the render target, encoding and Apply.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/graphics/image/ImageEncoding.h"
#include "runtime/graphics/image/PixelAccess.h"
#include "runtime/graphics/image/TextureDecompression.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/graphics/texture/TextureUpload.h"

namespace
{
// Each level halves the one before and stops at 1, so a 256x16 texture at mip 6 gives 4x1: 16 >> 6
// is 0 and is raised to 1. Callers check mip first, since a negative shift is undefined.
int LevelSize(int size, int mip)
{
    return std::max(size >> mip, 1);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // vsnprintf cuts the text to 511 characters plus the terminator, so a very long texture name
    // shortens the message and cannot overrun the buffer. The array is copied into the returned
    // string before it goes out of scope.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}
} // namespace

// Does no checking of its own: m_TexData is dereferenced at once, so callers first establish that
// there is data and that image and mip are in range.
uint8_t* Texture2D::LevelData(int image, int mip) const
{
    return m_TexData->GetLevel(image, mip);
}

// The test is whether bytes exist, not whether m_IsReadable is set. A texture marked unreadable
// therefore still passes while its CPU data is present; the flag only chooses which message
// explains missing bytes.
bool Texture2D::CheckPixelAccess() const
{
    if (m_TexData != nullptr && m_TexData->HasBytes() && m_TexData->GetWidth() != 0 &&
        m_TexData->GetHeight() != 0)
        return true;
    std::string message;
    // Zero dimensions are reported ahead of missing bytes, because such a texture may also have
    // none and the size is the more useful cause to name.
    if (m_TexData != nullptr && (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0))
        message = Format("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_TexData->GetWidth(),
                         m_TexData->GetHeight());
    else if (m_IsReadable)
        message = Format("Texture '%s' has no data", GetName());
    else
        message =
            Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                   "can make the texture readable in the Texture Import Settings.",
                   GetName());
    LogMessageOnce(message.c_str(), kLogModeError, GetInstanceID());
    return false;
}

// Samples level 0 only. A refused call yields opaque white, which a caller cannot tell from a
// white texel except by the logged error.
ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckPixelAccess())
        return white;
    if (image < 0 || image >= m_TexData->GetImageCount())
    {
        ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                            "GetPixelBilinear called on an undefined image (valid values are 0 - %d",
                            m_TexData->GetImageCount() - 1);
        return white;
    }
    // Clamp is the one wrap mode told apart here; every other mode is passed on as not clamped.
    return GetImagePixelBilinear(LevelData(image, 0), m_TexData->GetWidth(), m_TexData->GetHeight(),
                                 m_TexData->GetFormat(), m_TextureSettings.m_WrapMode == kTexWrapClamp, u, v);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mip, ColorRGBA* colors, int image) const
{
    // An empty rectangle counts as success before anything else is looked at, so it returns true
    // and logs nothing even when the texture has no data.
    if (width == 0 || height == 0)
        return true;
    if (!CheckPixelAccess())
        return false;
    if (mip < 0 || mip >= m_TexData->GetMipCount())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    if (image < 0 || image >= m_TexData->GetImageCount())
    {
        ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                            "GetPixels called on an undefined image (valid values are 0 - %d",
                            m_TexData->GetImageCount() - 1);
        return false;
    }
    // The level's size is passed along with its pointer because x, y, width and height are in that
    // level's texels: mip 3 of a 256x64 texture is addressed as 32x8.
    return GetImagePixelBlock32(LevelData(image, mip), LevelSize(m_TexData->GetWidth(), mip),
                                LevelSize(m_TexData->GetHeight(), mip), m_TexData->GetFormat(), x, y, width,
                                height, colors);
}

void Texture2D::SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors,
                          int mip, int image)
{
    if (width == 0 || height == 0 || !CheckPixelAccess())
        return;
    if (mip < 0 || mip >= m_TexData->GetMipCount())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    if (image < 0 || image >= m_TexData->GetImageCount())
    {
        ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                            "SetPixels called on an undefined image (valid values are 0 - %d",
                            m_TexData->GetImageCount() - 1);
        return;
    }
    // Unsharing comes after the argument checks, so a refused call never pays for a copy. It may
    // replace m_TexData, which is why the data is tested again and LevelData is called only
    // afterwards; a pointer taken earlier could still lead to the shared bytes.
    UnshareTextureData();
    if (m_TexData == nullptr || !m_TexData->HasBytes())
        return;
    // Only the CPU data changes here. Apply is the step that uploads it.
    SetImagePixelBlock(LevelData(image, mip), LevelSize(m_TexData->GetWidth(), mip),
                       LevelSize(m_TexData->GetHeight(), mip), m_TexData->GetFormat(), x, y, width, height,
                       colorCount, colors);
}

// Reads image 0 through one of two routes: pixel formats are converted by a blit, compressed ones
// are decoded. A format that is neither returns false, as do missing data and a bad mip, all
// without a message.
bool Texture2D::GetPixels32(int mip, ColorRGBA* colors, int colorCount) const
{
    if (m_TexData == nullptr || !m_TexData->HasBytes())
        return false;
    const int width = m_TexData->GetWidth(), height = m_TexData->GetHeight();
    if (width == 0 || height == 0)
    {
        ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                            "GetPixels32 called on a degenerate image (dimensions %dx%d)", width, height);
        return false;
    }
    if (mip < 0 || mip >= m_TexData->GetMipCount())
        return false;
    const TextureFormat format = m_TexData->GetFormat();
    if (IsPixelTextureFormat(format))
    {
        ImageReference level;
        m_TexData->GetImageReference(level, 0, mip);
        // A buffer larger than the level is accepted here, whereas SetPixels32 wants the exact
        // count. The product is formed in 64 bits so that it cannot overflow before the
        // comparison.
        if (int64_t(colorCount) < int64_t(level.GetWidth()) * level.GetHeight())
        {
            ReportMessageFormat(
                kLogModeError, 0, __LINE__,
                "GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                colorCount, level.GetWidth(), level.GetHeight());
            return false;
        }
        // Wraps the caller's buffer as a tightly packed RGBA32 image, 4 bytes a pixel and no row
        // padding, so the blit converts straight into it.
        ImageReference destination(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4,
                                   kTexFormatRGBA32, colors);
        destination.BlitImage(level, kBlitCopy);
        return true;
    }
    if (!IsCompressedTextureFormat(format))
        return false;
    // Small compressed levels are handed out no smaller than the format's minimum dimension. With
    // a minimum of 4, mip 3 of a 16x16 texture is 2x2 but is returned as 4x4, so the caller needs
    // room for 16 colours and not 4.
    const int minimum = GetMinimumTextureDimension(format);
    const int levelWidth = std::max(width >> mip, minimum);
    const int levelHeight = std::max(height >> mip, minimum);
    if (int64_t(colorCount) < int64_t(levelWidth) * levelHeight)
    {
        ReportMessageFormat(
            kLogModeError, 0, __LINE__,
            "GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d", colorCount,
            levelWidth, levelHeight);
        return false;
    }
    const uint8_t* source = LevelData(0, mip);
    // The stored size is worked out from the level's true dimensions, not from the raised ones
    // that describe the output.
    const int64_t sourceSize = CalculateImageSize(LevelSize(width, mip), LevelSize(height, mip), format);
    // When both output sides are multiples of the minimum, the decoder can write directly into the
    // caller's buffer.
    if (levelWidth % minimum == 0 && levelHeight % minimum == 0)
        return DecompressTextureImage(format, LevelSize(width, mip), LevelSize(height, mip), mip, source,
                                      sourceSize, levelWidth, levelHeight,
                                      reinterpret_cast<uint8_t*>(colors));
    // Otherwise the sides are rounded up to whole multiples: with a minimum of 4, a width of 10
    // becomes (10 + 3) / 4 * 4 = 12. Decoding at that size into the caller's 10-wide buffer would
    // overrun it, hence the temporary image.
    const int roundedWidth = (levelWidth + minimum - 1) / minimum * minimum;
    const int roundedHeight = (levelHeight + minimum - 1) / minimum * minimum;
    Image decoded(roundedWidth, roundedHeight, kTexFormatRGBA32);
    if (decoded.GetImageData() == nullptr)
        return false;
    if (!DecompressTextureImage(format, LevelSize(width, mip), LevelSize(height, mip), mip, source,
                                sourceSize, roundedWidth, roundedHeight, decoded.GetImageData()))
        return false;
    ImageReference destination(levelWidth, levelHeight, levelWidth * 4, kTexFormatRGBA32, colors);
    // Copies the part that belongs to the level and leaves the padding columns and rows behind.
    destination.BlitImage(decoded.ClipImage(0, 0, levelWidth, levelHeight), kBlitCopy);
    return true;
}

bool Texture2D::SetPixels32(int mip, const ColorRGBA* colors, int colorCount)
{
    ImageReference level;
    // The null test has to stand before GetMipCount, and the mip range is settled before a
    // writable reference is requested.
    if (mip < 0 || m_TexData == nullptr || mip >= m_TexData->GetMipCount() ||
        !GetWritableImageReference(level, 0, mip))
        return false;
    // The count must match exactly, so a buffer meant for another level is refused and nothing is
    // written.
    if (int64_t(colorCount) != int64_t(level.GetWidth()) * level.GetHeight())
        return false;
    // The const_cast only satisfies ImageReference's constructor; the colours are the source of
    // the blit.
    level.BlitImage(ImageReference(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4,
                                   kTexFormatRGBA32, const_cast<ColorRGBA*>(colors)),
                    kBlitCopy);
    return true;
}

bool Texture2D::InitTextureWithPixels32(int width, int height, TextureFormat format, uint32_t flags,
                                        const ColorRGBA* colors, int colorCount)
{
    // The quick route needs colours that fill the whole first level of an uncompressed format, and
    // flags that ask for neither uninitialised nor absent CPU data. The 64-bit product matters
    // because this runs before InitTexture has seen the size: 65536 x 65536 would wrap to 0 in 32
    // bits and could match a count of 0.
    const bool covers = colors != nullptr && width > 0 && height > 0 &&
                        int64_t(colorCount) == int64_t(width) * height &&
                        !IsCompressedTextureFormat(format) &&
                        (flags & (kTextureCreateNoCPUData | kTextureCreateUninitialized)) == 0;
    if (!covers)
    {
        if (!InitTexture(width, height, format, flags, 1, -1, 0))
            return false;
        // The result is ignored on purpose of the contract: once InitTexture succeeds the call
        // returns true, whether or not the colours were accepted.
        if (colors != nullptr)
            SetPixels32(0, colors, colorCount);
        return true;
    }
    if (!InitTexture(width, height, format, flags | kTextureCreateUninitialized, 1, -1, 0))
        return false;
    // The texture is as made without the bit; only its first fill is spared.
    m_CreationFlags = flags;
    ImageReference level;
    // The texture itself was made, so having no level to fill still counts as success.
    if (m_TexData == nullptr || !m_TexData->GetImageReference(level, 0, 0))
        return true;
    level.BlitImage(
        ImageReference(width, height, width * 4, kTexFormatRGBA32, const_cast<ColorRGBA*>(colors)),
        kBlitCopy);
    // Smaller levels and the spare pixel past the end stay zero, as a zeroed
    // texture's would: they are uploaded and read back like the rest.
    const int64_t covered = int64_t(level.GetRowBytes()) * height;
    // The allocation is taken as the data size plus one spare pixel. For a 4x4 RGBA32 texture with
    // packed rows and a full chain, the data is 64 + 16 + 4 = 84 bytes and the allocation 88; the
    // blit covered 64, so 24 are cleared. This relies on the first level starting at GetData().
    const int64_t allocated = m_TexData->GetDataSize() + GetUncompressedBytesPerPixel(format);
    std::memset(m_TexData->GetData() + covered, 0, size_t(allocated - covered));
    return true;
}

void Texture2D::ReadPixels(int image, int x, int y, int width, int height, int destX, int destY,
                           uint32_t flags)
{
    // Only the destination corner must lie inside the texture; a rectangle reaching past the far
    // edges is trimmed further down.
    if (destX < 0 || destY < 0 || destX >= m_DataWidth || destY >= m_DataHeight)
    {
        ErrorStringObject("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    GfxDevice* device = GetTextureDevice();
    if (device == nullptr)
        return;
    RenderSurface* active = device->GetActiveRenderColorSurface(0);
    // This reports the error but does not return, so the read-back is still attempted.
    if (!device->IsInsideFrame() && active != nullptr && active->backBuffer)
        ErrorStringObject(
            "ReadPixels was called to read pixels from system frame buffer, while not inside drawing "
            "frame.",
            GetInstanceID());
    const int imageCount = GetImageCount();
    if (image < 0 || image >= imageCount)
    {
        ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                            "ReadPixels called on undefined image %d (valid values are 0 - %d", image,
                            imageCount - 1);
        return;
    }
    const TextureFormat format = GetTextureFormat();
    const GfxDeviceRenderer renderer = device->GetRenderer();
    const bool alphaAccepted = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
                               renderer == kGfxRendererMetal;
    // Alpha8 is accepted only on the OpenGL ES and Metal renderers listed above; the other formats
    // are accepted on every renderer.
    if (format != kTexFormatRGB24 && format != kTexFormatARGB32 && format != kTexFormatARGBFloat &&
        format != kTexFormatRGBAHalf && format != kTexFormatRGBAFloat &&
        !(format == kTexFormatAlpha8 && alphaAccepted))
    {
        ErrorStringObject(
            "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or "
            "RGBAHalf",
            GetInstanceID());
        return;
    }
    ImageReference target;
    if (!GetWritableImageReference(target, image, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    // A start left of the source is cut off: x = -10 with width 100 becomes x = 0 with width 90.
    // destX is not moved. The same goes for y.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // Trims to the room right of and beyond the destination corner: with a data width of 256 and
    // destX 200, a width of 100 becomes 56. The outer max catches a size the step above made
    // negative, such as x = -50 with width 30, and turns it into 0.
    width = std::max(std::min(width, m_DataWidth - destX), 0);
    height = std::max(std::min(height, m_DataHeight - destY), 0);
    device->ReadbackImage(target, x, y, width, height, destX, destY);
    if ((flags & 0xFF) != 0)
    {
        // The flip is confined to the rectangle just written, so texels around it keep their rows.
        // It precedes the mipmap rebuild so that the smaller levels are made from the final rows.
        ImageReference rectangle = target.ClipImage(destX, destY, width, height);
        rectangle.FlipImageY();
    }
    if ((flags & 0x100) != 0 && HasMipMap())
        RebuildMipMap();
}

// Encodes the first level of image 0. Any kind other than 0 is treated as JPG, and quality is used
// only there.
bool Texture2D::EncodeTo(dynamic_array<uint8_t>& output, int kind, int quality)
{
    if (IsCompressedTextureFormat(GetTextureFormat()))
    {
        ErrorStringObject(
            "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float "
            "formats",
            GetInstanceID());
        return false;
    }
    ImageReference image;
    if (!GetWritableImageReference(image, 0, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return false;
    }
    const bool encoded =
        kind == 0 ? ConvertImageToPNG(image, output) : ConvertImageToJPG(image, output, quality);
    if (!encoded)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__, "Failed to encode to %s", kind == 0 ? "PNG" : "JPG");
        return false;
    }
    return true;
}

// Sets flags and frees nothing, so the pixels stay accessible until an upload acts on them.
void Texture2D::MakeNoLongerReadable()
{
    m_IsReadable = false;
    m_CPUCopyDropped = true;
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // The flags must be set before the upload below, since it is the upload that releases the CPU
    // data; set afterwards, they would wait for the next one.
    if (makeNoLongerReadable)
        MakeNoLongerReadable();
    // Compressed textures keep the levels they have even when updateMipmaps is true.
    if (IsCompressedTextureFormat(GetTextureFormat()) || !updateMipmaps)
        UploadKeepingMips();
    else
        RebuildMipsAndUpload();
}

int Texture2D::CountDataMipmaps() const
{
    // The count is derived from the size fields and not read from m_TexData's own mip count.
    return HasMipMap() ? CalculateMipMapCount(m_DataWidth, m_DataHeight, 1) : 1;
}
