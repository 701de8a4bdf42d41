/*
 * Sends texture pixels to GL either unchanged or first rewritten into a scratch buffer, by the
 * blitter or by a software decoder. GetUploadFormatGLES picks the format GL receives, and both
 * upload functions compare it with the source format to choose the path. Reading positions are
 * counted in the source format, and sizes are checked against dataSize before pixels are read. The
 * scratch buffer is one global block without a lock, so its pixels last only until the next
 * conversion and uploads must not overlap.
 */
#include "runtime/gfxdevice/gles/TextureUploadsGLES.h"

#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/TextureFormatSupport.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/TextureDecompression.h"

namespace
{
// How the pixels of an upload reach GL.
enum UploadMode
{
    kUploadAsIs = 0,
    kUploadDecompress = 1,
    kUploadConvert = 2,
};

bool IsSRGB(ColorSpace colorSpace)
{
    return colorSpace == ColorSpace::kLinear;
}

// Decoded DXT3 and DXT5 pixels come out in the opposite byte order of what GL
// takes for them.
void ReversePixelBytes(uint8_t* pixels, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
    {
        uint8_t* p = pixels + i * 4;
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}

// Scratch memory for converted or decoded mips: sized for mip 0 and kept from
// one upload to the next, so that uploads do not touch fresh pages each time.
struct UploadScratch
{
    uint8_t* data = nullptr;
    int64_t capacity = 0;
};
UploadScratch g_Scratch;

// The block only grows: after a request for 4096 bytes, one for 1024 returns the same block with
// its old contents. A larger request frees the block before allocating, so earlier pointers become
// invalid and no pixels carry over.
uint8_t* AcquireUploadScratch(int64_t size)
{
    if (size > g_Scratch.capacity)
    {
        ReleaseTextureUploadScratchGLES();
        g_Scratch.data = static_cast<uint8_t*>(TAVRO_MALLOC_ALIGNED(kMemTempAlloc, uint64_t(size), 16));
        g_Scratch.capacity = size;
    }
    return g_Scratch.data;
}
} // namespace

TextureFormat GetUploadFormatGLES(TextureFormat format)
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    // Tested before the switch, so a format that needs software decoding becomes RGBA32 whatever
    // its own case would say.
    if (IsTextureFormatDecompressed(format))
        return kTexFormatRGBA32;
    switch (format)
    {
    case kTexFormatAlpha8:
        // Alpha8 is widened only on desktop GL without swizzle support 2; with that support the
        // upload sets a texture swizzle and the single channel can go as it is.
        return !caps.gles.isES && caps.gles.textureSwizzleSupport != 2 ? kTexFormatRGBA32 : format;
    case kTexFormatARGB4444:
        return kTexFormatRGBA4444;
    case kTexFormatARGB32:
        return kTexFormatRGBA32;
    case kTexFormatARGBFloat:
        // The fallbacks run in order: the format itself, then RGBA float, then RGBA32, which is
        // not checked for support.
        if (caps.supportsTextureFormat[kTexFormatARGBFloat] != 0)
            return format;
        return caps.supportsTextureFormat[kTexFormatRGBAFloat] != 0 ? kTexFormatRGBAFloat : kTexFormatRGBA32;
    case kTexFormatBGR24:
        return kTexFormatRGB24;
    case kTexFormatBGRA32:
        return caps.supportsTextureFormat[kTexFormatBGRA32] != 0 ? format : kTexFormatRGBA32;
    default:
        return format;
    }
}

void ConvertTextureImagesGLES(TextureFormat source, TextureFormat destination, int width, int height,
                              int count, const uint8_t* sourceData, uint8_t* destinationData)
{
    // Images lie back to back on both sides, but the two pointers advance by different amounts:
    // for 4 x 4 images going from 2-byte to 4-byte pixels, 32 bytes in the source and 64 in the
    // destination.
    const int64_t sourceStep = CalculateImageSize(width, height, source);
    const int64_t destinationStep = CalculateImageSize(width, height, destination);
    for (int i = 0; i < count; ++i)
    {
        // The cast only satisfies the ImageReference constructor; the source serves as the input
        // of the blit.
        ImageReference from(width, height, GetRowBytesFromWidthAndFormat(width, source), source,
                            const_cast<uint8_t*>(sourceData));
        ImageReference to(width, height, GetRowBytesFromWidthAndFormat(width, destination), destination,
                          destinationData);
        to.BlitImage(from, kBlitCopy);
        sourceData += sourceStep;
        destinationData += destinationStep;
    }
}

int64_t UploadTextureImagesGLES(GfxDeviceGLES& device, uint32_t texture, int dimension, TextureFormat format,
                                const uint8_t* data, int64_t dataSize, int64_t faceStride, int width,
                                int height, int depth, int mipCount, ColorSpace colorSpace)
{
    CallLayerGLES& layer = device.GetCallLayer();
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    device.BindTextureUnit(0, texture, dimension, 4);
    if (caps.gles.textureSwizzleSupport == 2 &&
        (format == kTexFormatAlpha8 || format == kTexFormatTwoBytePixel || format == kTexFormatBGRA32))
    {
        // The swizzle is looked up for the caller's format, not for the upload format chosen
        // below.
        const uint32_t entry = layer.Tables().FormatForTextureFormat(format, IsSRGB(colorSpace));
        layer.SetTextureSwizzle(texture, dimension, layer.Tables().GetFormatDesc(entry).swizzle);
    }
    const bool decompress = IsTextureFormatDecompressed(format);
    const TextureFormat upload = GetUploadFormatGLES(format);
    const uint32_t glFormat = layer.Tables().FormatForTextureFormat(upload, IsSRGB(colorSpace));
    if (decompress)
        WarnTextureFormatDecompressed(format);
    if (dimension == kTexDim3D && decompress)
    {
        // A decoded mip holds one slice: volume textures are not decoded.
        ErrorFormat("Texture format %d cannot be decompressed for a 3D texture", int(format));
        return 0;
    }

    int mips = std::max(mipCount, 1);
    // Immutable storage is allocated for the whole mip chain before any pixels are sent, and the
    // loop below follows the level count that AllocateTexture returns, not the one requested.
    if ((layer.Tables().GetFormatDesc(glFormat).flags & kFormatImmutable) != 0)
        mips = layer.AllocateTexture(texture, dimension, glFormat, mips, width, height, depth);

    // Decompression is tested first because a compressed format also differs from its RGBA32
    // upload format and would otherwise go to the blitter, which cannot read it.
    const UploadMode mode = decompress ? kUploadDecompress : upload != format ? kUploadConvert : kUploadAsIs;
    uint8_t* buffer = nullptr;
    if (mode != kUploadAsIs)
    {
        // One buffer serves every face and mip, so it is sized for the largest, mip 0 with all its
        // slices: a 64 x 32 RGBA32 upload of depth 4 takes 64 * 32 * 4 * 4 = 32768 bytes. Sides
        // below the format's minimum dimension are raised to it.
        const int minimum = GetMinimumTextureDimension(upload);
        buffer = AcquireUploadScratch(
            CalculateImageSize(std::max(minimum, width), std::max(minimum, height), upload) *
            std::max(depth, 1));
    }

    const int faces = dimension == kTexDimCube ? 6 : 1;
    int64_t total = 0;
    for (int face = 0; face < faces; ++face)
    {
        // Each face starts at its own multiple of faceStride, not where the last face's mips
        // ended, so padding between faces is skipped: with a stride of 1000, face 2 starts at byte
        // 2000.
        const int64_t faceOffset = faces == 6 ? int64_t(face) * faceStride : 0;
        int64_t offset = faceOffset;
        for (int mip = 0; mip < mips; ++mip)
        {
            // Each side halves on its own and stops at 1: a 16 x 4 texture is 2 x 1 at mip 3.
            const int w = std::max(1, width >> mip);
            const int h = std::max(1, height >> mip);
            const int d = std::max(1, depth >> mip);
            const int64_t size = CalculateImageSize(w, h, format) * d;
            // An exact fit passes. On failure the mips already sent stay in the texture and their
            // bytes are returned: an 8 x 8 RGBA32 chain with 300 bytes uploads mip 0 (256 bytes),
            // then stops at mip 1, which would end at 320.
            if (offset < 0 || offset + size > dataSize)
            {
                ErrorFormat(
                    "Texture upload: %d bytes of data do not hold mip %d of a %dx%d texture of format %d",
                    int(dataSize), mip, width, height, int(format));
                return total;
            }
            const uint8_t* source = data + offset;
            const uint8_t* pixels = source;
            if (mode == kUploadConvert)
            {
                ConvertTextureImagesGLES(format, upload, w, h, d, source, buffer);
                pixels = buffer;
            }
            else if (mode == kUploadDecompress)
            {
                // A format without a software decoder (EAC) is reported and
                // nothing is sent: the scratch memory holds no pixels of it.
                if (!DecompressTextureImage(format, w, h, mip, source, size, w, h, buffer))
                {
                    ErrorFormat("Texture format %d cannot be decompressed: the texture is not uploaded",
                                int(format));
                    return total;
                }
                if (format == kTexFormatDXT3 || format == kTexFormatDXT5)
                    ReversePixelBytes(buffer, int64_t(w) * h);
                pixels = buffer;
            }
            layer.UploadTexture(texture, dimension, faces == 6 ? face : -1, glFormat, mip, w, h, d,
                                size_t(size), pixels);
            // The offset moves by source bytes while the total counts upload bytes: a 4 x 4 DXT5
            // mip advances the offset by 16 and the total by 64.
            offset += size;
            total += CalculateImageSize(w, h, upload) * d;
        }
    }
    return total;
}

void UploadTextureSubImageGLES(GfxDeviceGLES& device, uint32_t texture, TextureFormat format,
                               const uint8_t* data, int64_t dataSize, int mip, int x, int y, int width,
                               int height, ColorSpace colorSpace)
{
    CallLayerGLES& layer = device.GetCallLayer();
    const TextureFormat upload = GetUploadFormatGLES(format);
    device.BindTextureUnit(0, texture, kTexDim2D, 4);
    if (IsCompressedTextureFormat(format))
    {
        // The blitter cannot convert compressed pixels and GL needs a byte size.
        ErrorFormat("Texture format %d cannot be updated in part", int(format));
        return;
    }
    // Checked in the source format, since that is what either path below reads from data.
    if (CalculateImageSize(width, height, format) > dataSize)
    {
        ErrorFormat("Texture upload: %d bytes of data do not hold a %dx%d rectangle", int(dataSize), width,
                    height);
        return;
    }
    if (upload == format)
    {
        layer.UploadTextureSubImage(texture, kTexDim2D,
                                    layer.Tables().FormatForTextureFormat(format, IsSRGB(colorSpace)), mip, x,
                                    y, 0, width, height, 1, 0, data);
        return;
    }
    const int minimum = GetMinimumTextureDimension(format);
    const int64_t size = CalculateImageSize(std::max(minimum, width), std::max(minimum, height), upload);
    uint8_t* buffer = AcquireUploadScratch(size);
    // Row bytes are derived from the rectangle's width, so data must hold the rectangle's rows
    // back to back, not rows of the full texture.
    ConvertTextureImagesGLES(format, upload, width, height, 1, data, buffer);
    layer.UploadTextureSubImage(texture, kTexDim2D,
                                layer.Tables().FormatForTextureFormat(upload, IsSRGB(colorSpace)), mip, x, y,
                                0, width, height, 1, size_t(size), buffer);
}

void ReleaseTextureUploadScratchGLES()
{
    if (g_Scratch.data != nullptr)
        TAVRO_FREE(kMemTempAlloc, g_Scratch.data);
    // Pointer and capacity are reset together: a capacity left behind would make
    // AcquireUploadScratch hand out the freed block. It also makes a second call harmless.
    g_Scratch = UploadScratch();
}
