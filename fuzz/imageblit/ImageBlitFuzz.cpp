// Blits, clears, flips and re-formats images of arbitrary pixel formats,
// sizes and contents: every operation stays inside its images.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/graphics/image/Image.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}

void Quieter(const char*, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, void*) {}

// The input's first two bytes index this table, so reordering or inserting entries changes which
// formats an existing corpus input selects.
const TextureFormat kFormats[] = {kTexFormatAlpha8,   kTexFormatARGB4444,  kTexFormatRGB24,
                                  kTexFormatRGBA32,   kTexFormatARGB32,    kTexFormatARGBFloat,
                                  kTexFormatRGB565,   kTexFormatBGR24,     kTexFormatTwoBytePixel,
                                  kTexFormatRGBA4444, kTexFormatBGRA32,    kTexFormatRHalf,
                                  kTexFormatRGHalf,   kTexFormatRGBAHalf,  kTexFormatRFloat,
                                  kTexFormatRGFloat,  kTexFormatRGBAFloat, kTexFormatPackedTwoByte,
                                  kTexFormatRGBFloat, kTexFormatABGR32,    kTexFormatETC_RGB4};
constexpr size_t kFormatCount = sizeof(kFormats) / sizeof(kFormats[0]);

// Takes the image's bytes off the front of the input and moves both references on, so the next
// image filled gets what follows. When the input runs short, the remaining pixels are not written
// here.
void FillFrom(Image& image, const uint8_t*& data, size_t& size)
{
    // An image without storage consumes no input.
    if (image.GetImageData() == nullptr)
        return;
    size_t bytes = size_t(image.GetRowBytes()) * size_t(image.GetHeight());
    size_t take = bytes < size ? bytes : size;
    std::memcpy(image.GetImageData(), data, take);
    data += take;
    size -= take;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetConsoleOutputHook(Quiet);
    SetLogMessageCallback(Quieter);
    if (size < 9)
        return 0;
    // The modulo keeps any byte inside the table: with 21 formats, byte 23 picks entry 2,
    // kTexFormatRGB24.
    TextureFormat sourceFormat = kFormats[data[0] % kFormatCount];
    TextureFormat destinationFormat = kFormats[data[1] % kFormatCount];
    // Sides run from 1 to 40, never zero: byte 39 gives 40 and byte 40 gives 1.
    int sourceWidth = 1 + data[2] % 40, sourceHeight = 1 + data[3] % 40;
    int destinationWidth = 1 + data[4] % 40, destinationHeight = 1 + data[5] % 40;
    BlitMode mode = BlitMode(data[6] % 5);
    // Signed offsets from -128 to 127 can put the source partly or wholly outside the destination
    // on either side, which exercises the clipping.
    int x = int(int8_t(data[7])), y = int(int8_t(data[8]));
    data += 9;
    size -= 9;

    Image source(sourceWidth, sourceHeight, sourceFormat);
    FillFrom(source, data, size);
    Image destination(destinationWidth, destinationHeight, destinationFormat);
    FillFrom(destination, data, size);

    destination.BlitImage(source, mode);
    destination.BlitImageAt(source, x, y);
    destination.BlitImage(source.ClipImage(x, y, destinationWidth, destinationHeight), kBlitCopy);
    destination.ClearImage(ColorRGBA(uint8_t(x), uint8_t(y), 7, 9), (x & 3));
    destination.FlipImageY();
    // This may change the source's size and format; the mip chain below relies on the saved locals
    // instead.
    source.ReformatImage(destinationWidth, destinationHeight, destinationFormat, mode);

    // A mip chain of the source's format built in place.
    int64_t chain = CalculateMipChainSize(sourceWidth, sourceHeight, sourceFormat);
    // The second test also keeps the division below from dividing by zero.
    if (chain > 0 && GetBytesPerPixel(sourceFormat) > 0)
    {
        // The extra pixel covers the division's remainder: 20 bytes at 4 a pixel give a row of 6.
        Image chainImage(int(chain / GetBytesPerPixel(sourceFormat)) + 1, 1, sourceFormat);
        if (chainImage.GetImageData() != nullptr)
            CreateMipMap(chainImage.GetImageData(), sourceWidth, sourceHeight, 1, sourceFormat);
    }
    return 0;
}
