// Feeds arbitrary bytes to the PNG and JPEG decoders in every output format
// they accept, and to the loading of images into a texture: nothing may be
// written past the rows, and a load leaves the texture with a picture.

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/graphics/image/ImageDecoder.h"
#include "runtime/graphics/texture/ImageLoading.h"
#include "runtime/graphics/texture/Texture2D.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}

// Decodes only pictures of a size a fuzz run can hold.
template <class Decoder> void Decode(const uint8_t* data, size_t size, TextureFormat format, bool flip)
{
    Decoder decoder;
    decoder.SetMemorySource(data, size);
    if (decoder.IsFailed() || int64_t(decoder.GetWidth()) * decoder.GetHeight() > (1 << 22))
        return;
    const int rowBytes = decoder.GetWidth() * GetBytesPerPixel(format);
    std::vector<uint8_t> pixels(size_t(rowBytes) * decoder.GetHeight());
    decoder.DecodeImage(pixels.data(), rowBytes, flip, format);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = []
    {
        SetConsoleOutputHook(&Quiet);
        SetLogMessageCallback(nullptr);
        return true;
    }();
    (void)initialized;
    if (size < 2)
        return 0;
    const uint8_t choice = data[0];
    data += 1;
    size -= 1;
    static const TextureFormat kPngFormats[] = {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatBGRA32};
    static const TextureFormat kJpegFormats[] = {kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32,
                                                 kTexFormatBGR24, kTexFormatBGRA32};
    Decode<PngDecoder>(data, size, kPngFormats[choice % 3], (choice & 8) != 0);
    Decode<JpegDecoder>(data, size, kJpegFormats[choice % 5], (choice & 16) != 0);
    if ((choice & 0xC0) == 0)
    {
        Texture2D texture(kMemBaseObject, kCreateObjectFromNonMainThread);
        LoadImageIntoTexture(texture, data, size, false, (choice & 32) != 0);
    }
    return 0;
}
