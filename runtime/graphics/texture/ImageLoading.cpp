/*
 * Decodes PNG or JPEG bytes into a texture. LoadImage picks the decoder and the format, and
 * PrepareTextureForImage sizes the texture and decides where the pixels land: straight in level 0,
 * or in an RGBA32 staging buffer that is afterwards compressed into the texture. Input that cannot
 * be decoded ends as the error picture. The two public functions share this path and differ in
 * whether the result is uploaded.
 */
#include "runtime/graphics/texture/ImageLoading.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageDecoder.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/graphics/texture/TextureCompression.h"

namespace
{
bool IsDXTFormat(TextureFormat format)
{
    return format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
}

// Makes the texture ready for a decoded image and gives the view the decoder
// writes into: the texture's own level 0, or with compress an RGBA32 staging
// chain in staging.
bool PrepareTextureForImage(Texture2D& texture, TextureFormat format, int width, int height, bool compress,
                            ImageReference& view, dynamic_array<uint8_t>& staging)
{
    // Read before InitTexture, which rebuilds the texture, so that the new storage keeps the old
    // mipmap choice.
    const bool mipmaps = texture.HasMipMap();
    SharedTextureData* data = texture.GetTextureData();
    // Storage that already has the right size and format is reused. With compress the format
    // compared is the DXT one, since the staging buffer holds the RGBA32 pixels apart from the
    // texture.
    if (data == nullptr || !data->HasBytes() || data->GetWidth() != width || data->GetHeight() != height ||
        data->GetFormat() != format)
    {
        uint32_t flags = (mipmaps ? uint32_t(kTextureCreateMipMaps) : 0u) | kTextureCreateUninitialized;
        if (!texture.InitTexture(width, height, format, flags, 1, -1, 0))
            return false;
        data = texture.GetTextureData();
        if (data == nullptr || !data->HasBytes())
            return false;
    }
    if (compress)
    {
        // Keeps the pixel count within 32 bits: 65536 x 65536 is 2^32, one more than UINT32_MAX,
        // and is refused.
        if (uint64_t(width) > 0xFFFFFFFCull || uint64_t(height) > 0xFFFFFFFCull ||
            uint64_t(width) * uint64_t(height) > UINT32_MAX)
            return false;
        // With mipmaps the buffer has room for the whole chain, because the lower levels are later
        // built in place behind level 0. Without them, 512 x 256 takes 512 * 256 * 4 = 524288
        // bytes.
        const uint64_t size = mipmaps ? uint64_t(CalculateMipChainSize(width, height, kTexFormatRGBA32))
                                      : uint64_t(width) * uint64_t(height) * 4;
        if (mipmaps && size > UINT32_MAX)
            return false;
        staging.resize_uninitialized(size);
        view = ImageReference(width, height, width * 4, kTexFormatRGBA32, staging.data());
        return true;
    }
    return texture.GetWritableImageReference(view, 0, 0);
}

template <class Decoder>
bool LoadWithDecoder(Texture2D& texture, const uint8_t* bytes, size_t size, TextureFormat format,
                     bool compress, dynamic_array<uint8_t>& staging)
{
    // The decoder must have read the header before the texture is prepared, as its width and
    // height size the storage.
    Decoder decoder;
    decoder.SetMemorySource(bytes, size);
    if (decoder.IsFailed())
        return false;
    ImageReference view;
    if (!PrepareTextureForImage(texture, format, decoder.GetWidth(), decoder.GetHeight(), compress, view,
                                staging))
        return false;
    // The decoder writes RGBA32 when the target is the staging buffer, and the texture's own
    // format otherwise. By this point the texture may have been resized, so a failure here does
    // not leave the old picture; the caller puts the error picture in its place.
    if (!decoder.DecodeImage(view.GetImageData(), view.GetRowBytes(), true,
                             compress ? kTexFormatRGBA32 : format))
    {
        staging.clear_dealloc();
        return false;
    }
    return true;
}

// The decoded RGBA32 level 0 in staging becomes the texture's DXT chain: the
// lower levels are built in staging first (it holds the whole chain when the
// texture has mipmaps), then every level is compressed.
bool CompressStagingIntoTexture(Texture2D& texture, dynamic_array<uint8_t>& staging)
{
    SharedTextureData* data = texture.GetTextureData();
    if (data == nullptr || !data->HasBytes() || staging.empty())
        return false;
    const int width = data->GetWidth();
    const int height = data->GetHeight();
    int mipCount = 1;
    if (texture.HasMipMap())
    {
        CreateMipMap(staging.data(), width, height, 1, kTexFormatRGBA32);
        // The smaller count stops the compressor from writing past the levels the texture has.
        mipCount = std::min(data->GetMipCount(), CalculateMipMapCount(width, height));
    }
    const bool compressed =
        CompressMipChainDXT(data->GetFormat(), staging.data(), width, height, mipCount, data->GetData());
    // Staging is released whether or not the compression worked.
    staging.clear_dealloc();
    return compressed;
}

// Three outcomes are needed because the error picture is still uploaded by LoadImageFromMemory,
// while kFailed ends without an upload.
enum class ImageLoadResult
{
    kDecoded,
    kErrorPicture, // the bytes did not decode; the texture shows the error picture
    kFailed,
};

ImageLoadResult LoadImage(Texture2D& texture, const uint8_t* bytes, size_t size, bool keepCompressed,
                          bool makeNoLongerReadable)
{
    // On a device without DXT5 the request to compress is dropped and the image is stored
    // uncompressed.
    const bool compress =
        keepCompressed && GetGraphicsCapabilities().supportsTextureFormat[kTexFormatDXT5] != 0;
    // Done before any pixel is written, so that other holders of the same data do not see the new
    // image.
    texture.UnshareTextureData();
    dynamic_array<uint8_t> staging(kMemTempAlloc);

    bool decoded = false;
    if (bytes != nullptr && size != 0)
    {
        // JPEG has no alpha, so three channels are enough; PNG may have it and gets four.
        if (bytes[0] == 0xFF)
            decoded = LoadWithDecoder<JpegDecoder>(
                texture, bytes, size, compress ? kTexFormatDXT5 : kTexFormatRGB24, compress, staging);
        else if (bytes[0] == 0x89)
            decoded = LoadWithDecoder<PngDecoder>(
                texture, bytes, size, compress ? kTexFormatDXT5 : kTexFormatARGB32, compress, staging);
    }
    // Null or empty input, an unknown first byte and a failed decode all arrive here. The flags
    // are 0, so the error picture has no mipmaps even if the texture had them before.
    if (!decoded)
    {
        if (!texture.InitTexture(kErrorImageSize, kErrorImageSize, kTexFormatRGB24, 0, 1, -1, 0))
            return ImageLoadResult::kFailed;
        ImageReference view;
        if (texture.GetWritableImageReference(view, 0, 0))
            view.BlitImage(ImageReference(kErrorImageSize, kErrorImageSize, kErrorImageSize * 3,
                                          kTexFormatRGB24, const_cast<uint8_t*>(GetErrorImageRGB24())));
    }
    else if (IsDXTFormat(texture.GetTextureFormat()) && !CompressStagingIntoTexture(texture, staging))
    {
        return ImageLoadResult::kFailed;
    }
    // Comes after the compression, which still has to write into the CPU copy.
    if (makeNoLongerReadable)
        texture.MakeNoLongerReadable();
    return decoded ? ImageLoadResult::kDecoded : ImageLoadResult::kErrorPicture;
}
} // namespace

bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t size, bool keepCompressed,
                          bool makeNoLongerReadable)
{
    return LoadImage(texture, bytes, size, keepCompressed, makeNoLongerReadable) == ImageLoadResult::kDecoded;
}

bool LoadImageFromMemory(Texture2D& texture, const uint8_t* bytes, size_t size, bool keepCompressed,
                         bool makeNoLongerReadable)
{
    // The format is asked of the texture afterwards, not taken from keepCompressed: the error
    // picture is RGB24 even when compression was requested, and so takes the uncompressed path.
    // DXT levels were already built from the RGBA32 pixels and are uploaded as they are.
    ImageLoadResult result = LoadImage(texture, bytes, size, keepCompressed, makeNoLongerReadable);
    if (result == ImageLoadResult::kFailed)
        return false;
    // The error picture reaches the device too, though the load failed.
    if (IsDXTFormat(texture.GetTextureFormat()))
        texture.UploadKeepingMips();
    else
        texture.RebuildMipsAndUpload();
    return result == ImageLoadResult::kDecoded;
}
