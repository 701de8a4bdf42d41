/*
 * Feeds encoded bytes to a decoder and supplies the picture for failed loads. SetMemorySource
 * wraps a memory block in a read callback and goes through SetReader, which calls the codec's
 * ReadHeader at once. Each read then advances the pointer and remaining count kept in the decoder.
 */
#include "runtime/graphics/image/ImageDecoder.h"

#include <algorithm>
#include <cstring>

namespace
{
// W white, R red; row 0 (the bottom) first.
const char* const kErrorPicture[kErrorImageSize] = {
    "WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW", "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW",
};

struct ErrorImage
{
    uint8_t pixels[kErrorImageSize * kErrorImageSize * 3];
    ErrorImage()
    {
        uint8_t* out = pixels;
        for (int row = 0; row < kErrorImageSize; ++row)
            for (int column = 0; column < kErrorImageSize; ++column)
            {
                // Red stays 255 for both colours; green and blue alone tell red from white.
                bool red = kErrorPicture[row][column] == 'R';
                *out++ = 255;
                *out++ = red ? 0 : 255;
                *out++ = red ? 0 : 255;
            }
    }
};
} // namespace

ImageDecoder::~ImageDecoder() = default;

void ImageDecoder::SetReader(void* userData, ReadFunction read)
{
    m_ReadUserData = userData;
    m_Read = read;
    ReadHeader();
}

void ImageDecoder::SetMemorySource(const void* data, size_t size)
{
    if (data == nullptr)
    {
        Fail();
        return;
    }
    // Must be set before SetReader, since the header is read from these fields inside that call.
    m_MemoryData = static_cast<const uint8_t*>(data);
    m_MemoryRemaining = size;
    SetReader(this,
              [](void* userData, void* destination, size_t count) -> size_t
              {
                  ImageDecoder& decoder = *static_cast<ImageDecoder*>(userData);
                  // At the end of the data this gives a short count and then 0, which is how a
                  // codec learns that the input is over.
                  size_t n = std::min(count, decoder.m_MemoryRemaining);
                  if (n != 0)
                      std::memcpy(destination, decoder.m_MemoryData, n);
                  decoder.m_MemoryData += n;
                  decoder.m_MemoryRemaining -= n;
                  return n;
              });
}

void ImageDecoder::Fail()
{
    m_Failed = true;
    m_Width = 0;
    m_Height = 0;
}

const uint8_t* GetErrorImageRGB24()
{
    // Built on the first call and kept for the rest of the run, so callers must not free the
    // pointer.
    static const ErrorImage image;
    return image.pixels;
}
