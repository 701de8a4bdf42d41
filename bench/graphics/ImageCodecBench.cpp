// Loading PNG and JPEG bytes into a texture against the libraries decoding
// the same bytes alone, and the PNG encoding of a texture against libpng
// writing the same rows at the same compression level.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "bench/graphics/PeerRatio.h"
#include "bench/support/BenchMain.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/image/ImageEncoding.h"
#include "runtime/graphics/texture/ImageLoading.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/graphics/texture/TextureLibrary.h"

namespace
{
// Both sides of every pair are tied to this size: the peer decoders index their rows by kSize
// instead of by the header's width and height, so the encoded picture has to be kSize square.
constexpr int kSize = 1024;

// A smooth picture with some detail, as photos and artwork have.
Image& Picture()
{
    // The lambda runs once, on the first call, and the image is kept until the process ends. Each
    // benchmark calls Picture before its timed loop, so the drawing is never timed.
    static Image* image = []
    {
        Image* picture = new Image(kSize, kSize, kTexFormatRGBA32);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                uint8_t* p = picture->GetRowPtr(y) + x * 4;
                // The divisors keep each channel within a byte without wrapping: at x = y = 1023,
                // red and green are 1023 / 4 = 255 and blue is 1046529 >> 12 = 255.
                p[0] = uint8_t(x / 4);
                p[1] = uint8_t(y / 4);
                p[2] = uint8_t((x * y) >> 12);
                p[3] = 255;
            }
        return picture;
    }();
    return *image;
}

// Write callback target for libpng: userData is the std::vector given to png_set_write_fn, and
// each chunk goes at its end, so the caller empties the vector before a new encoding.
void Append(void* userData, const void* bytes, size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(userData);
    out->insert(out->end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
}

// Read cursor over bytes it does not own; the vector behind it has to outlive the decode.
struct MemoryReader
{
    const uint8_t* data;
    size_t remaining;
};

// libpng alone: the same bytes into RGBA rows.
void LibraryDecodePng(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pixels)
{
    // With null error handlers libpng uses its default ones, and a decoding error then jumps back
    // to the setjmp below.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng keeps only the address of reader, and rows holds the pointers it writes through. Both
    // are declared before setjmp, so a jump back skips neither destructor.
    MemoryReader reader{bytes.data(), bytes.size()};
    std::vector<png_bytep> rows(kSize);
    // setjmp returns 0 on the first pass. After an error it returns non-zero, the block is skipped
    // and control goes straight to the destroy call, which frees both structs either way.
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_set_read_fn(png, &reader,
                        [](png_structp p, png_bytep out, png_size_t n)
                        {
                            MemoryReader* r = static_cast<MemoryReader*>(png_get_io_ptr(p));
                            std::memcpy(out, r->data, n);
                            r->data += n;
                            r->remaining -= n;
                        });
        png_read_info(png, info);
        // Transformations have to be requested after the header is read and before
        // png_read_update_info, which works them into the row layout.
        png_set_swap_alpha(png);
        png_read_update_info(png, info);
        // The row table turns the picture over: PNG stores the top row first, and file row 0 goes
        // to memory row 1023, at byte 1023 * 4096 = 4190208. File row 1023 lands at byte 0.
        for (int i = 0; i < kSize; ++i)
            rows[i] = pixels.data() + size_t(kSize - 1 - i) * kSize * 4;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
}

// libjpeg-turbo alone: the same bytes into RGB rows.
void LibraryDecodeJpeg(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pixels)
{
    jpeg_decompress_struct decompress;
    jpeg_error_mgr errors;
    // The standard error manager ends the process on a fatal error, so this decoder has no setjmp.
    // It has to be set before jpeg_create_decompress, which may already report through it.
    decompress.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompress);
    jpeg_mem_src(&decompress, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&decompress, TRUE);
    // jpeg_read_header fills in a default output colour space, so the choice comes after it and
    // before jpeg_start_decompress, which fixes the output format. RGB gives the 3 bytes per pixel
    // that the row offset counts on.
    decompress.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decompress);
    while (decompress.output_scanline < decompress.output_height)
    {
        // Rows go bottom up as in the PNG peer: scanline 0 is written at byte 1023 * 1024 * 3 =
        // 3142656. jpeg_read_scanlines advances output_scanline, which moves the row and ends the
        // loop.
        JSAMPROW row = pixels.data() + size_t(kSize - 1 - decompress.output_scanline) * kSize * 3;
        jpeg_read_scanlines(&decompress, &row, 1);
    }
    jpeg_finish_decompress(&decompress);
    jpeg_destroy_decompress(&decompress);
}

void LoadPngAgainstLibpng(benchmark::State& state)
{
    dynamic_array<uint8_t> encoded(kMemTempAlloc);
    ConvertImageToPNG(Picture(), encoded);
    // The copy gives both sides one std::vector to read. It, the pixel buffer of 4194304 bytes and
    // the texture are made once, outside the timed lambdas.
    std::vector<uint8_t> bytes(encoded.begin(), encoded.end());
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    RunAgainstPeer(
        state, [&] { LoadImageIntoTexture(*texture, bytes.data(), bytes.size(), false, false); },
        [&] { LibraryDecodePng(bytes, pixels); });
    DeleteObjectLocked(texture);
}
// Manual time makes the library use the seconds RunAgainstPeer sets for each iteration. It also
// adds "/manual_time" to the run's name, which kRatios has to spell the same way.
BENCHMARK(LoadPngAgainstLibpng)->UseManualTime()->Unit(benchmark::kMillisecond);

void LoadJpegAgainstLibjpeg(benchmark::State& state)
{
    dynamic_array<uint8_t> encoded(kMemTempAlloc);
    ConvertImageToJPG(Picture(), encoded, 90);
    std::vector<uint8_t> bytes(encoded.begin(), encoded.end());
    // Three bytes per pixel, 3145728 in all, to match the RGB output of LibraryDecodeJpeg.
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 3);
    Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    RunAgainstPeer(
        state, [&] { LoadImageIntoTexture(*texture, bytes.data(), bytes.size(), false, false); },
        [&] { LibraryDecodeJpeg(bytes, pixels); });
    DeleteObjectLocked(texture);
}
BENCHMARK(LoadJpegAgainstLibjpeg)->UseManualTime()->Unit(benchmark::kMillisecond);

void EncodeToPNGAgainstLibpng(benchmark::State& state)
{
    Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    texture->InitTexture(kSize, kSize, kTexFormatRGBA32, 0, 1, -1, 0);
    // level gives access to the texture's own pixels: the blit fills them and the peer later reads
    // its rows from them. The texture is therefore deleted only after RunAgainstPeer returns.
    ImageReference level;
    texture->GetWritableImageReference(level, 0, 0);
    level.BlitImage(Picture());
    dynamic_array<uint8_t> out(kMemTempAlloc);
    std::vector<uint8_t> peer;
    RunAgainstPeer(
        state,
        [&]
        {
            out.clear();
            texture->EncodeToPNG(out);
        },
        [&]
        {
            // Append only adds, so without this the vector would grow by a whole file per
            // iteration. A cleared std::vector keeps its capacity, so later iterations write into
            // memory already allocated.
            peer.clear();
            png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            png_infop info = png_create_info_struct(png);
            if (setjmp(png_jmpbuf(png)) == 0)
            {
                png_set_write_fn(
                    png, &peer,
                    [](png_structp p, png_bytep b, png_size_t n) { Append(png_get_io_ptr(p), b, n); },
                    nullptr);
                png_set_compression_level(png, 1);
                // The header fields have to be set before png_write_info, which writes them out.
                png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
                png_write_info(png, info);
                // Rows are written from 1023 down to 0, as PNG wants the top row first and the
                // image keeps it last.
                for (int row = kSize - 1; row >= 0; --row)
                    png_write_row(png, level.GetRowPtr(row));
                png_write_end(png, info);
            }
            png_destroy_write_struct(&png, &info);
        });
    DeleteObjectLocked(texture);
}
BENCHMARK(EncodeToPNGAgainstLibpng)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
// PeerRatio divides the counter "subject_ns" by "peer_ns" of the same run, so each entry names a
// single run.
const BenchRatio kRatios[] = {
    PeerRatio("PNG load into a texture vs libpng decoding alone", "LoadPngAgainstLibpng/manual_time", 0),
    PeerRatio("JPEG load into a texture vs libjpeg decoding alone", "LoadJpegAgainstLibjpeg/manual_time", 0),
    PeerRatio("EncodeToPNG vs libpng writing the same rows", "EncodeToPNGAgainstLibpng/manual_time", 0),
};
} // namespace

// The set-up and tear-down are empty because each benchmark makes and deletes its own texture and
// Picture builds itself on first use.
TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp, TextureStartUp())
