/*
 * Checks the PNG and JPEG codecs by sending small in-memory images through an encoder and back
 * through a decoder. The encoders hand their bytes to Append, which collects them in a vector, and
 * Decode wraps a decoder so that a failed decode comes back as an empty vector. Pixel memory holds
 * the bottom row first while the files hold the top row first, so the round trips pass flip as
 * true. Several tests edit the encoded bytes at offsets fixed by the file format and decode them
 * again.
 */
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageDecoder.h"
#include "runtime/graphics/image/ImageEncoding.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

// The PNG and JPEG codecs: channel orders, bottom-up rows, the libraries'
// pixel conversions, damaged data and the encoders' failures.
namespace
{
// An encoder may deliver its output in pieces, so each call adds to the end of the vector behind
// userData. That vector has to outlive the encode call.
void Append(void* userData, const void* bytes, size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(userData);
    const uint8_t* first = static_cast<const uint8_t*>(bytes);
    out->insert(out->end(), first, first + count);
}

// A PNG written by libpng itself, for the colour types the engine's encoder does not write.
std::vector<uint8_t> LibraryPng(int width, int height, int colorType, int bitDepth,
                                const std::vector<uint8_t>& rows, const std::vector<png_color>& palette = {},
                                const std::vector<uint8_t>& alphas = {})
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so setjmp stands before the calls
    // that write. After a jump both structs are freed and the empty result makes the caller's
    // pixel comparison fail.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // The lambda captures nothing, so it converts to the plain function pointer libpng takes; the
    // vector reaches it through the io pointer.
    png_set_write_fn(
        png, &out, [](png_structp p, png_bytep b, png_size_t n) { Append(png_get_io_ptr(p), b, n); },
        nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!alphas.empty())
        png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    png_write_info(png, info);
    // Rows must be packed without padding, since their length is the data size divided by the
    // height: the 16-bit grey image passes 4 bytes for one row of 2 pixels.
    const size_t rowBytes = rows.size() / height;
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows.data() + rowBytes * y);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// SetMemorySource comes first because the buffer is sized from the dimensions it makes known. They
// are read before IsFailed is asked, so a failed decoder must still answer them. The stride is
// exactly width times bytes per pixel.
template <class Decoder>
std::vector<uint8_t> Decode(const std::vector<uint8_t>& bytes, TextureFormat format, bool flip,
                            bool* ok = nullptr)
{
    Decoder decoder;
    decoder.SetMemorySource(bytes.data(), bytes.size());
    std::vector<uint8_t> pixels(size_t(decoder.GetWidth()) * decoder.GetHeight() * GetBytesPerPixel(format));
    bool decoded =
        !decoder.IsFailed() &&
        decoder.DecodeImage(pixels.data(), decoder.GetWidth() * GetBytesPerPixel(format), flip, format);
    if (ok != nullptr)
        *ok = decoded;
    return decoded ? pixels : std::vector<uint8_t>();
}

// A 3 x 2 RGBA32 image whose every byte differs.
std::vector<uint8_t> SampleRGBA()
{
    std::vector<uint8_t> pixels(3 * 2 * 4);
    // The values run from 10 to 10 + 23 * 9 = 217, so none wraps and a swapped channel or row
    // shows up.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(10 + i * 9);
    return pixels;
}

TEST(ImageCodecs, PngRoundTripsInEveryOutputOrder)
{
    const std::vector<uint8_t> rgba = SampleRGBA();
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePNG(rgba.data(), 3, 2, 12, kTexFormatRGBA32, &png, Append));
    EXPECT_EQ(Decode<PngDecoder>(png, kTexFormatRGBA32, true), rgba);
    std::vector<uint8_t> argb = Decode<PngDecoder>(png, kTexFormatARGB32, true);
    std::vector<uint8_t> bgra = Decode<PngDecoder>(png, kTexFormatBGRA32, true);
    ASSERT_EQ(argb.size(), rgba.size());
    ASSERT_EQ(bgra.size(), rgba.size());
    for (size_t p = 0; p < rgba.size(); p += 4)
    {
        // The first pixel is 10, 19, 28, 37 in RGBA, so ARGB32 must give 37, 10, 19, 28 and BGRA32
        // must give 28, 19, 10, 37.
        EXPECT_EQ((std::vector<uint8_t>{argb[p], argb[p + 1], argb[p + 2], argb[p + 3]}),
                  (std::vector<uint8_t>{rgba[p + 3], rgba[p], rgba[p + 1], rgba[p + 2]}));
        EXPECT_EQ((std::vector<uint8_t>{bgra[p], bgra[p + 1], bgra[p + 2], bgra[p + 3]}),
                  (std::vector<uint8_t>{rgba[p + 2], rgba[p + 1], rgba[p], rgba[p + 3]}));
    }
    // Starting from true proves that Decode itself stored the refusal of RGB24 output for this
    // PNG.
    bool ok = true;
    Decode<PngDecoder>(png, kTexFormatRGB24, true, &ok);
    EXPECT_FALSE(ok);
}

TEST(ImageCodecs, TheFirstRowWrittenIsTheTopRow)
{
    const std::vector<uint8_t> rgba = SampleRGBA();
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePNG(rgba.data(), 3, 2, 12, kTexFormatRGBA32, &png, Append));
    std::vector<uint8_t> unflipped = Decode<PngDecoder>(png, kTexFormatRGBA32, false);
    ASSERT_EQ(unflipped.size(), rgba.size());
    // A row is 3 * 4 = 12 bytes. Without the flip the file's top row comes first, and that is the
    // second row of the source memory.
    EXPECT_TRUE(std::equal(unflipped.begin(), unflipped.begin() + 12, rgba.begin() + 12));
}

TEST(ImageCodecs, PngConversionsOfPaletteGreyAndRGB)
{
    // Palette with transparency into ARGB32: alpha comes from the chunk.
    std::vector<png_color> palette = {{200, 10, 20}, {5, 6, 7}};
    // The two pixels are palette indices 0 and 1, and the last list gives one alpha per palette
    // entry.
    std::vector<uint8_t> paletted = LibraryPng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, palette, {128, 255});
    EXPECT_EQ(Decode<PngDecoder>(paletted, kTexFormatARGB32, true),
              (std::vector<uint8_t>{128, 200, 10, 20, 255, 5, 6, 7}));
    // 16-bit grey: 8-bit RGB with alpha 255.
    std::vector<uint8_t> grey = LibraryPng(2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x80, 0x01, 0xFF, 0xFF});
    // PNG stores 16-bit samples high byte first, so the first sample is 0x8001 and comes out as
    // 128.
    EXPECT_EQ(Decode<PngDecoder>(grey, kTexFormatRGBA32, true),
              (std::vector<uint8_t>{128, 128, 128, 255, 255, 255, 255, 255}));
    // RGB into ARGB32: alpha 255 in front.
    std::vector<uint8_t> rgb = LibraryPng(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3});
    EXPECT_EQ(Decode<PngDecoder>(rgb, kTexFormatARGB32, true), (std::vector<uint8_t>{255, 1, 2, 3}));
}

TEST(ImageCodecs, PngChunksWithWrongChecksumsAreUsedAsStored)
{
    const std::vector<uint8_t> rgba = SampleRGBA();
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePNG(rgba.data(), 3, 2, 12, kTexFormatRGBA32, &png, Append));
    // The IDAT chunk's CRC follows its data.
    size_t idat = 0;
    // The search starts after the 8-byte PNG signature. It has no break, so the last match wins,
    // and idat is the index of the chunk's type field, not of its length.
    for (size_t i = 8; i + 8 < png.size(); ++i)
        if (std::memcmp(&png[i], "IDAT", 4) == 0)
            idat = i;
    ASSERT_NE(idat, 0u);
    // A chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC. The length
    // therefore sits just before the type, and the CRC starts at idat + 4 + length.
    uint32_t length =
        (uint32_t(png[idat - 4]) << 24) | (png[idat - 3] << 16) | (png[idat - 2] << 8) | png[idat - 1];
    // Changing one CRC byte leaves the compressed data intact, so the pixels must still match
    // exactly.
    png[idat + 4 + length] ^= 0x55;
    EXPECT_EQ(Decode<PngDecoder>(png, kTexFormatRGBA32, true), rgba);
}

TEST(ImageCodecs, JpegDecodesInEveryOutputOrder)
{
    std::vector<uint8_t> rgb(16 * 16 * 3);
    // One flat colour keeps JPEG loss small and makes the first pixel stand for the whole image,
    // whichever way the rows run.
    for (size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = 200, rgb[i + 1] = 100, rgb[i + 2] = 50;
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(EncodeJPG(rgb.data(), 16, 16, 48, 95, &jpeg, Append));
    // A JPEG stream starts with the marker bytes 0xFF 0xD8.
    EXPECT_EQ(jpeg[0], 0xFF);
    struct Case
    {
        TextureFormat format;
        int r, g, b, a; // byte positions, -1 none
    };
    const Case cases[] = {{kTexFormatRGB24, 0, 1, 2, -1},
                          {kTexFormatRGBA32, 0, 1, 2, 3},
                          {kTexFormatARGB32, 1, 2, 3, 0},
                          {kTexFormatBGR24, 2, 1, 0, -1},
                          {kTexFormatBGRA32, 2, 1, 0, 3}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> pixels = Decode<JpegDecoder>(jpeg, c.format, true);
        // A refused decode returns an empty vector, so this has to stop the test before pixels is
        // indexed.
        ASSERT_EQ(pixels.size(), size_t(16 * 16 * GetBytesPerPixel(c.format))) << int(c.format);
        EXPECT_NEAR(pixels[c.r], 200, 3) << int(c.format);
        EXPECT_NEAR(pixels[c.g], 100, 3) << int(c.format);
        EXPECT_NEAR(pixels[c.b], 50, 3) << int(c.format);
        if (c.a >= 0)
        {
            // The source has no alpha, so the decoder must fill in exactly 255, without the
            // tolerance the lossy colours need.
            EXPECT_EQ(pixels[c.a], 255);
        }
    }
    bool ok = true;
    Decode<JpegDecoder>(jpeg, kTexFormatRGB565, true, &ok);
    EXPECT_FALSE(ok);
}

TEST(ImageCodecs, AJpegOfZeroHeightFailsItsHeader)
{
    std::vector<uint8_t> rgb(8 * 8 * 3, 90);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(EncodeJPG(rgb.data(), 8, 8, 24, 50, &jpeg, Append));
    // 0xFF 0xC0 starts the baseline frame header. After the marker come a 2-byte length and a
    // 1-byte precision, which puts the 2-byte height at i + 5 and i + 6.
    for (size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
        {
            jpeg[i + 5] = 0;
            jpeg[i + 6] = 0;
            break;
        }
    ReportCapture reports;
    JpegDecoder decoder;
    decoder.SetMemorySource(jpeg.data(), jpeg.size());
    // DecodeImage is not called: the header is already judged when the source is set.
    EXPECT_TRUE(decoder.IsFailed());
    EXPECT_EQ(decoder.GetHeight(), 0);
}

TEST(ImageCodecs, JpegEncoderErrorsAnswerFalseInsteadOfEndingTheProcess)
{
    ReportCapture reports;
    // JPEG stores the width in 16 bits, at most 65535, so 70000 cannot be written. The buffer does
    // hold the full row, which leaves the width as the reason for the failure.
    std::vector<uint8_t> row(70000 * 3, 1);
    std::vector<uint8_t> jpeg;
    EXPECT_FALSE(EncodeJPG(row.data(), 70000, 1, 70000 * 3, 80, &jpeg, Append));
    EXPECT_GE(reports.Count(), 1u);
}

TEST(ImageCodecs, ConversionChoosesRGBAOnlyForFormatsWithAlpha)
{
    struct Case
    {
        TextureFormat format;
        uint8_t colorType;
    };
    const Case cases[] = {{kTexFormatBGRA32, PNG_COLOR_TYPE_RGBA},
                          {kTexFormatRGB565, PNG_COLOR_TYPE_RGB},
                          {kTexFormatAlpha8, PNG_COLOR_TYPE_RGBA},
                          {kTexFormatRGB24, PNG_COLOR_TYPE_RGB}};
    for (const Case& c : cases)
    {
        // The pixels are left unset because the checks below look at header bytes alone.
        Image image(4, 4, c.format);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(ConvertImageToPNG(image, bytes));
        // Byte 25 is the colour type in IHDR: 8 signature bytes, 4 of length, 4 of type, 4 of
        // width, 4 of height and 1 of bit depth come before it.
        EXPECT_EQ(bytes[25], c.colorType) << int(c.format);
    }
    Image image(4, 4, kTexFormatARGB32);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToJPG(image, bytes, 60));
    EXPECT_EQ(bytes[0], 0xFF);
}

TEST(ImageCodecs, SavesAPngFile)
{
    TemporaryFolder folder;
    Image image(2, 2, kTexFormatRGB24);
    std::string path = folder.Path() + "/shot.png";
    ASSERT_TRUE(SaveImageToPNGFile(image, path.c_str()));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    uint8_t signature[4] = {};
    EXPECT_EQ(std::fread(signature, 1, 4, file), 4u);
    std::fclose(file);
    // The PNG signature is 0x89 followed by the letters PNG, so the P is at index 1.
    EXPECT_EQ(signature[1], 'P');
}

TEST(ImageCodecs, TheErrorPictureIsARedQuestionMarkOnWhite)
{
    // The rows are listed bottom first, as image memory holds them, so the dot of the question
    // mark comes before its hook.
    const char* rows[8] = {"...##...", "...##...", "........", "...##...",
                           "....##..", ".##..##.", ".##..##.", "..####.."};
    const uint8_t* pixels = GetErrorImageRGB24();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Rows are 8 * 3 = 24 bytes without padding; x = 3, y = 0 is at offset 9 and must be
            // 255, 0, 0.
            const uint8_t* p = pixels + (y * 8 + x) * 3;
            bool red = rows[y][x] == '#';
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}),
                      (std::vector<int>{255, red ? 0 : 255, red ? 0 : 255}))
                << x << "," << y;
        }
}

TEST(ImageCodecs, DamagedBytesNeverDecodePastTheirRows)
{
    const std::vector<uint8_t> rgba = SampleRGBA();
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePNG(rgba.data(), 3, 2, 12, kTexFormatRGBA32, &png, Append));
    std::vector<uint8_t> rgb(16 * 16 * 3, 77);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(EncodeJPG(rgb.data(), 16, 16, 48, 90, &jpeg, Append));
    ReportCapture reports;
    // Every proper prefix must fail, from the empty input to a file short of its last byte.
    for (size_t size = 0; size < png.size(); ++size)
    {
        std::vector<uint8_t> cut(png.begin(), png.begin() + size);
        EXPECT_TRUE(Decode<PngDecoder>(cut, kTexFormatRGBA32, true).empty()) << size;
    }
    // A cut JPEG may still give an image, so no result is asserted; the decoder just has to
    // return.
    for (size_t size = 0; size < jpeg.size(); ++size)
        Decode<JpegDecoder>(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + size), kTexFormatRGB24, true);
    // The fixed seed repeats the same damage on every run. Both files draw from one sequence, so a
    // change in the loops moves the later flips.
    uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round)
    {
        for (std::vector<uint8_t>* bytes : {&png, &jpeg})
        {
            // Damage goes into a fresh copy, so it does not build up over the rounds. A bit drawn
            // twice flips back.
            std::vector<uint8_t> flipped = *bytes;
            for (int i = 0; i < 3; ++i)
            {
                seed = seed * 1103515245u + 12345u;
                // The shift drops the generator's low bits, which repeat with short periods. Bit
                // 13, for example, is byte 1 with mask 1 << 5.
                size_t bit = (seed >> 8) % (flipped.size() * 8);
                flipped[bit / 8] ^= uint8_t(1u << (bit % 8));
            }
            if (bytes == &png)
                Decode<PngDecoder>(flipped, kTexFormatARGB32, true);
            else
                Decode<JpegDecoder>(flipped, kTexFormatRGBA32, true);
        }
    }
}
} // namespace
