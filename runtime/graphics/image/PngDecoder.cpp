/*
 * Decodes a PNG in two steps that share one libpng read state: ReadHeader creates it and learns
 * the image size, then DecodeImage expands the pixels to four bytes each in the requested channel
 * order. Input is pulled through the caller's read function. A libpng error jumps back into
 * whichever of the two methods is running, which releases everything through Destroy and marks the
 * decoder as failed.
 */
#include <csetjmp>

#include <png.h>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/image/ImageDecoder.h"
#include "runtime/graphics/image/PngLibrary.h"

// Every function that sets a jump point keeps no object with a destructor
// alive across it: libpng's errors return there with longjmp.

namespace
{
// The version the decoder and the encoder ask the library for; any 1.6 library accepts it.

struct ReaderSource
{
    // Allocated by ReadHeader, reached through libpng's io pointer and deleted by Destroy.
    ImageDecoder::ReadFunction read;
    void* userData;
};

void ReadPngBytes(png_structp png, png_bytep destination, png_size_t count)
{
    ReaderSource* source = static_cast<ReaderSource*>(png_get_io_ptr(png));
    // libpng expects the full count, so a short read is turned into an error, which does not
    // return here.
    if (source->read(source->userData, destination, count) < count)
        png_error(png, "Read Error");
}
} // namespace

void PngError(png_structp png, png_const_charp message)
{
    ErrorFormat("libpng error: %s", message);
    // libpng requires that its error handler never returns.
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

PngDecoder::~PngDecoder()
{
    Destroy();
}

void PngDecoder::Destroy()
{
    if (m_Rows != nullptr)
    {
        TAVRO_FREE(kMemTempAlloc, m_Rows);
        m_Rows = nullptr;
    }
    if (m_Png != nullptr)
    {
        png_structp png = static_cast<png_structp>(m_Png);
        png_infop info = static_cast<png_infop>(m_Info);
        // Fetched before the read state that holds it is destroyed. It is null when setup failed
        // before the read function was installed.
        ReaderSource* source = static_cast<ReaderSource*>(png_get_io_ptr(png));
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        if (source != nullptr)
            TavroDelete(source, kMemNewDelete);
        m_Png = nullptr;
        m_Info = nullptr;
    }
}

void PngDecoder::ReadHeader()
{
    if (m_Failed)
        return;
    png_structp png = png_create_read_struct(kPngLibraryVersion, nullptr, PngError, PngWarning);
    if (png == nullptr)
    {
        Fail();
        return;
    }
    // Stored at once so that Destroy can release it if a later step fails.
    m_Png = png;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        Destroy();
        Fail();
        return;
    }
    m_Info = info;
    png_set_read_fn(png, TavroNew<ReaderSource>(kMemNewDelete, ReaderSource{m_Read, m_ReadUserData}),
                    ReadPngBytes);
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        Destroy();
        Fail();
        return;
    }
    png_read_info(png, info);
    m_Width = int32_t(png_get_image_width(png, info));
    m_Height = int32_t(png_get_image_height(png, info));
    if (m_Width <= 0 || m_Height <= 0)
    {
        Destroy();
        Fail();
    }
}

bool PngDecoder::DecodeImage(uint8_t* data, int rowBytes, bool flipVertically, TextureFormat format)
{
    if (m_Failed || m_Png == nullptr || data == nullptr)
        return false;
    png_structp png = static_cast<png_structp>(m_Png);
    png_infop info = static_cast<png_infop>(m_Info);
    // A refused format leaves the decoder intact and not marked as failed.
    if (format != kTexFormatRGBA32 && format != kTexFormatARGB32 && format != kTexFormatBGRA32)
        return false;
    const int height = m_Height;
    // Kept in a member rather than a local so that Destroy can free it after an error jump.
    m_Rows = static_cast<uint8_t**>(LabelledAlloc(kMemTempAlloc, sizeof(uint8_t*) * uint64_t(height),
                                                  kDefaultMemAlignment,
                                                  kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    if (m_Rows == nullptr)
    {
        Destroy();
        Fail();
        return false;
    }
    for (int i = 0; i < height; ++i)
        m_Rows[i] = data + int64_t(rowBytes) * (flipVertically ? height - 1 - i : i);

    // ReadHeader's jump point ended with that call, so a new one is needed. After a failure here,
    // data may already hold some rows.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        Destroy();
        Fail();
        return false;
    }
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (format == kTexFormatRGBA32)
    {
        if (!hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    else if (format == kTexFormatARGB32)
    {
        if (!hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        png_set_swap_alpha(png);
    }
    else
    {
        png_set_bgr(png);
        if (!hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    if (bitDepth == 16)
        png_set_strip_16(png);
    // Packing only spreads small samples to one per byte; the grey expansion below also scales
    // them, so a 1-bit 1 becomes 255.
    if (bitDepth < 8)
        png_set_packing(png);
    // Chunks with a wrong checksum are used without an error or warning.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth <= 7)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double gamma = 0.0;
    // With a display exponent of 2.0, a file gamma of 0.5 multiplies to 1 and leaves the samples
    // unchanged.
    if (png_get_gAMA(png, info, &gamma) != 0)
        png_set_gamma(png, 2.0, gamma);
    png_set_interlace_handling(png);
    // Must follow all the transformations, as it makes the row size checked next describe the
    // converted pixels.
    png_read_update_info(png, info);
    // The rows must hold what the library writes into them.
    if (png_get_rowbytes(png, info) > png_size_t(rowBytes) ||
        png_get_rowbytes(png, info) != png_size_t(m_Width) * 4)
        png_error(png, "Unexpected row size");
    png_read_image(png, m_Rows);
    png_read_end(png, nullptr);
    TAVRO_FREE(kMemTempAlloc, m_Rows);
    m_Rows = nullptr;
    return true;
}
