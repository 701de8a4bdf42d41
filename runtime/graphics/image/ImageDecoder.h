#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/graphics/image/TextureFormat.h"

// Decoders of PNG and JPEG bytes into engine images. A decoder lives on the
// caller's stack for one load: SetMemorySource (or SetReader) reads the
// header, DecodeImage writes the pixels, destruction frees what is left.
// Library errors unwind to the decoder through jump buffers; after any
// failure the decoder is failed, its sizes are 0 and every call does nothing.
class ImageDecoder
{
public:
    // Delivers up to count bytes into destination; returns how many.
    using ReadFunction = size_t (*)(void* userData, void* destination, size_t count);

    ImageDecoder() = default;
    virtual ~ImageDecoder();
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // Stores the reader and reads the header.
    virtual void SetReader(void* userData, ReadFunction read);
    virtual void ReadHeader() = 0;
    // rowBytes apart; with flipVertically the picture's first row goes last
    // (engine row 0 is the bottom row). False for a format the codec cannot
    // produce or on a library error.
    virtual bool DecodeImage(uint8_t* data, int rowBytes, bool flipVertically, TextureFormat format) = 0;

    // Reads from memory (kept by the caller); a null pointer fails the decoder.
    void SetMemorySource(const void* data, size_t size);

    bool IsFailed() const { return m_Failed; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

protected:
    size_t Read(void* destination, size_t count) { return m_Read(m_ReadUserData, destination, count); }
    void Fail();

    bool m_Failed = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    ReadFunction m_Read = nullptr;
    void* m_ReadUserData = nullptr;
    const uint8_t* m_MemoryData = nullptr;
    size_t m_MemoryRemaining = 0;
};

// PNG through libpng. Accepts output formats 4 (RGBA32), 5 (ARGB32) and 14
// (BGRA32); keeps the library's structures until it is destroyed.
class PngDecoder : public ImageDecoder
{
public:
    ~PngDecoder() override;
    void ReadHeader() override;
    bool DecodeImage(uint8_t* data, int rowBytes, bool flipVertically, TextureFormat format) override;

private:
    void Destroy();

    void* m_Png = nullptr;  // png_structp
    void* m_Info = nullptr; // png_infop
    uint8_t** m_Rows = nullptr;
};

// JPEG through libjpeg-turbo. Accepts output formats 3 (RGB24), 4, 5, 8
// (BGR24) and 14; frees the library's structures after DecodeImage.
class JpegDecoder : public ImageDecoder
{
public:
    ~JpegDecoder() override;
    void ReadHeader() override;
    bool DecodeImage(uint8_t* data, int rowBytes, bool flipVertically, TextureFormat format) override;

    struct Context; // the library's structures and the jump buffer

private:
    void Destroy();

    Context* m_Context = nullptr;
};

// The picture a failed load shows: an 8 x 8 RGB24 red question mark on white,
// row 0 at the bottom (192 bytes).
constexpr int kErrorImageSize = 8;
const uint8_t* GetErrorImageRGB24();
