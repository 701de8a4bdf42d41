/*
 * Compresses pixel rows to PNG or JPEG and passes the bytes to a write callback. The Convert
 * functions first bring the image to a layout the encoder takes, then collect the output in an
 * array through AppendBytes; SaveImageToPNGFile writes that array to disk. Library errors jump
 * back into the encoder, which frees its structures and returns false. By then the callback may
 * already have received part of the output, so the Convert functions cut the array back to its old
 * length.
 */
#include "runtime/graphics/image/ImageEncoding.h"
#include "runtime/graphics/image/PngLibrary.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/persistence/files/FileUtilities.h"

// Every function that sets a jump point keeps no object with a destructor
// alive across it: the libraries' errors return there with longjmp.

namespace
{
constexpr size_t kJpegBufferSize = 65535;

struct PngSink
{
    void* userData;
    ImageWriteFunction write;
};

void WritePngBytes(png_structp png, png_bytep bytes, png_size_t count)
{
    PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->write(sink->userData, bytes, count);
}

// libpng's default flush treats the I/O pointer as a FILE*. Here it is a PngSink, so a function
// that does nothing has to take its place.
void FlushPng(png_structp) {}

void AppendBytes(void* userData, const void* bytes, size_t count)
{
    dynamic_array<uint8_t>& array = *static_cast<dynamic_array<uint8_t>*>(userData);
    const uint64_t needed = array.size() + count;
    // Grows by at least half to keep many small writes cheap: with capacity 4096 and size 4000,
    // 200 more bytes reserve 6144 rather than 4200.
    if (needed > array.capacity())
        array.reserve(std::max<uint64_t>(needed, array.capacity() + array.capacity() / 2));
    const uint8_t* first = static_cast<const uint8_t*>(bytes);
    array.insert(array.end(), first, first + count);
}

// All state of one JPEG encode in a single heap block. The library hands its callbacks the address
// of compress, from which EncoderOf steps back to the whole block.
struct JpegEncoder
{
    jpeg_compress_struct compress;
    jpeg_error_mgr errorManager;
    jmp_buf jump;
    jpeg_destination_mgr destination;
    JOCTET* buffer;
    void* userData;
    ImageWriteFunction write;
    size_t lastBufferBytes;
};

JpegEncoder* EncoderOf(j_common_ptr info)
{
    return reinterpret_cast<JpegEncoder*>(reinterpret_cast<uint8_t*>(info) - offsetof(JpegEncoder, compress));
}

// The standard error manager would end the process; the encoder answers false instead.
void JpegEncodeError(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    ErrorString(message);
    // libjpeg requires that error_exit does not return; the jump lands at the setjmp in EncodeJPG.
    longjmp(EncoderOf(info)->jump, 1);
}

void InitDestination(j_compress_ptr info)
{
    JpegEncoder* encoder = EncoderOf(reinterpret_cast<j_common_ptr>(info));
    encoder->destination.next_output_byte = encoder->buffer;
    encoder->destination.free_in_buffer = kJpegBufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr info)
{
    JpegEncoder* encoder = EncoderOf(reinterpret_cast<j_common_ptr>(info));
    // Sends the full buffer size without looking at free_in_buffer, because the library's contract
    // for this callback is that the whole buffer is full and its current counters are to be
    // ignored.
    encoder->write(encoder->userData, encoder->buffer, kJpegBufferSize);
    encoder->destination.next_output_byte = encoder->buffer;
    encoder->destination.free_in_buffer = kJpegBufferSize;
    // TRUE says that the buffer is free again; FALSE would suspend the compressor.
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    JpegEncoder* encoder = EncoderOf(reinterpret_cast<j_common_ptr>(info));
    // Records how much of the last buffer is filled and leaves the writing to EncodeJPG: with
    // 60000 bytes still free, 5535 are left to send.
    encoder->lastBufferBytes = kJpegBufferSize - encoder->destination.free_in_buffer;
}

// Gives image in format, converting into scratch when it is in another one.
const ImageReference* InFormat(const ImageReference& image, TextureFormat format, Image& scratch)
{
    // No copy is made in this case. Otherwise the result points at scratch, so scratch must live
    // as long as the result is used.
    if (image.GetFormat() == format)
        return &image;
    scratch.SetImage(image.GetWidth(), image.GetHeight(), format, true);
    scratch.BlitImage(image, kBlitCopy);
    return &scratch;
}
} // namespace

bool EncodePNG(const uint8_t* rows, int width, int height, int rowBytes, TextureFormat format, void* userData,
               ImageWriteFunction write)
{
    if (rows == nullptr || width <= 0 || height <= 0)
        return false;
    png_structp png = png_create_write_struct(kPngLibraryVersion, nullptr, PngError, PngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng keeps this address, so the sink has to stay alive until the write structure is
    // destroyed.
    PngSink sink{userData, write};
    // Set only once png and info both exist and no longer change, so that their values are still
    // defined after a longjmp and both can be destroyed here.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, WritePngBytes, FlushPng);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 format == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The offset is computed in 64 bits: with rows of 65536 bytes, row 32768 already starts at
    // 2^31.
    for (int row = height - 1; row >= 0; --row)
        png_write_row(png, rows + int64_t(rowBytes) * row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool EncodeJPG(const uint8_t* rows, int width, int height, int rowBytes, int quality, void* userData,
               ImageWriteFunction write)
{
    if (rows == nullptr || width <= 0 || height <= 0)
        return false;
    JpegEncoder* encoder = static_cast<JpegEncoder*>(TAVRO_MALLOC_NULL(kMemNewDelete, sizeof(JpegEncoder)));
    if (encoder == nullptr)
        return false;
    // An error inside jpeg_create_compress still leads to jpeg_destroy_compress below, which then
    // finds a null memory manager and has nothing to release.
    std::memset(encoder, 0, sizeof(JpegEncoder));
    encoder->buffer = static_cast<JOCTET*>(TAVRO_MALLOC_NULL(kMemMallocFree, kJpegBufferSize));
    if (encoder->buffer == nullptr)
    {
        TAVRO_FREE(kMemNewDelete, encoder);
        return false;
    }
    encoder->userData = userData;
    encoder->write = write;
    // Must come before jpeg_create_compress, which may already report an error and keeps this
    // pointer when it clears the structure. The destination is attached afterwards because it
    // would be cleared.
    encoder->compress.err = jpeg_std_error(&encoder->errorManager);
    encoder->errorManager.error_exit = JpegEncodeError;
    // Becomes true after the last library call in the branch below, so a longjmp finds it
    // unmodified and false without it being volatile.
    bool written = false;
    if (setjmp(encoder->jump) == 0)
    {
        jpeg_create_compress(&encoder->compress);
        encoder->destination.init_destination = InitDestination;
        encoder->destination.empty_output_buffer = EmptyOutputBuffer;
        encoder->destination.term_destination = TermDestination;
        encoder->compress.dest = &encoder->destination;
        encoder->compress.image_width = JDIMENSION(width);
        encoder->compress.image_height = JDIMENSION(height);
        encoder->compress.input_components = 3;
        encoder->compress.in_color_space = JCS_RGB;
        // Picks its defaults from in_color_space, so the input description has to be filled in
        // first.
        jpeg_set_defaults(&encoder->compress);
        // FALSE lets low qualities use quantisation steps above 255 instead of clamping them to
        // the baseline range.
        jpeg_set_quality(&encoder->compress, quality, FALSE);
        jpeg_start_compress(&encoder->compress, TRUE);
        for (int row = height - 1; row >= 0; --row)
        {
            JSAMPROW pointer = const_cast<JSAMPROW>(rows + int64_t(rowBytes) * row);
            jpeg_write_scanlines(&encoder->compress, &pointer, 1);
        }
        jpeg_finish_compress(&encoder->compress);
        // The remainder goes out here, after jpeg_finish_compress has run TermDestination. A
        // remainder of zero makes no call.
        if (encoder->lastBufferBytes != 0)
            write(userData, encoder->buffer, encoder->lastBufferBytes);
        written = true;
    }
    // Reached after success and after an error alike, so the buffer and the encoder are released
    // in one place.
    jpeg_destroy_compress(&encoder->compress);
    TAVRO_FREE(kMemMallocFree, encoder->buffer);
    TAVRO_FREE(kMemNewDelete, encoder);
    return written;
}

bool ConvertImageToPNG(const ImageReference& image, dynamic_array<uint8_t>& bytes)
{
    const TextureFormat format =
        HasAlphaTextureFormat(image.GetFormat()) ? kTexFormatRGBA32 : kTexFormatRGB24;
    Image scratch;
    const ImageReference* source = InFormat(image, format, scratch);
    // Covers an image without pixels as well as a conversion that left scratch without any.
    if (source->GetImageData() == nullptr)
        return false;
    const uint64_t before = bytes.size();
    bytes.reserve(before + 4096);
    if (!EncodePNG(source->GetImageData(), source->GetWidth(), source->GetHeight(), source->GetRowBytes(),
                   format, &bytes, AppendBytes))
    {
        // Drops what was appended before the error; bytes the caller already had in the array
        // stay.
        bytes.resize_uninitialized(before);
        return false;
    }
    return bytes.size() > before;
}

bool ConvertImageToJPG(const ImageReference& image, dynamic_array<uint8_t>& bytes, int quality)
{
    Image scratch;
    const ImageReference* source = InFormat(image, kTexFormatRGB24, scratch);
    if (source->GetImageData() == nullptr)
        return false;
    const uint64_t before = bytes.size();
    if (!EncodeJPG(source->GetImageData(), source->GetWidth(), source->GetHeight(), source->GetRowBytes(),
                   quality, &bytes, AppendBytes))
    {
        bytes.resize_uninitialized(before);
        return false;
    }
    return bytes.size() > before;
}

bool SaveImageToPNGFile(const ImageReference& image, const char* path)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!ConvertImageToPNG(image, bytes) || bytes.empty())
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}
