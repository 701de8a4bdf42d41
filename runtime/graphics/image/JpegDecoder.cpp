/*
 * Decodes JPEG data pulled through the decoder's read callback into caller memory. ReadHeader
 * creates the library state, fills the first buffer and publishes the size; DecodeImage then
 * writes the rows and releases that state, so one header serves one decode. The source callbacks
 * refill a fixed buffer and end short input with an end-of-image marker. Library errors jump back
 * to whichever of the two methods is running, which destroys the state and marks the decoder
 * failed.
 */
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/image/ImageDecoder.h"

// Every function that sets a jump point keeps no object with a destructor
// alive across it: the library's errors return there with longjmp.

namespace
{
constexpr size_t kInputBufferSize = 65536;
const JOCTET kEndOfImage[2] = {0xFF, 0xD9};
} // namespace

// One zeroed heap block per decoder. The library's callbacks receive the address of decompress,
// and ContextOf steps back from it to the rest.
struct JpegDecoder::Context
{
    jpeg_decompress_struct decompress;
    jpeg_error_mgr errorManager;
    jmp_buf jump;
    jpeg_source_mgr source;
    JOCTET* buffer;
    ImageDecoder::ReadFunction read;
    void* userData;
};

namespace
{
JpegDecoder::Context* ContextOf(j_common_ptr info)
{
    return reinterpret_cast<JpegDecoder::Context*>(reinterpret_cast<uint8_t*>(info) -
                                                   offsetof(JpegDecoder::Context, decompress));
}

void ExitWithMessage(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    ErrorString(message);
    longjmp(ContextOf(info)->jump, 1);
}

// jpeg_read_header calls this after ReadHeader has already filled the buffer; resetting the source
// here would lose those bytes.
void InitSource(j_decompress_ptr) {}

void TermSource(j_decompress_ptr) {}

// Refills the buffer; answers how many bytes came from the reader.
size_t Refill(JpegDecoder::Context& context)
{
    size_t count = context.read(context.userData, context.buffer, kInputBufferSize);
    size_t total = count;
    // A read of exactly 65536 bytes adds no marker; the next refill then gets 0 bytes and supplies
    // the marker alone.
    if (count < kInputBufferSize)
    {
        // A short read ends the image: the library then finishes with what it has.
        std::memcpy(context.buffer + count, kEndOfImage, 2);
        total += 2;
    }
    context.source.next_input_byte = context.buffer;
    context.source.bytes_in_buffer = total;
    return count;
}

boolean FillInputBuffer(j_decompress_ptr info)
{
    Refill(*ContextOf(reinterpret_cast<j_common_ptr>(info)));
    // TRUE even at the end of the input, since Refill leaves at least the two marker bytes. FALSE
    // would suspend the decoder.
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    JpegDecoder::Context& context = *ContextOf(reinterpret_cast<j_common_ptr>(info));
    jpeg_source_mgr& source = context.source;
    // Skips may span several buffers: 70000 bytes with 1000 buffered leave 69000, one refill takes
    // that to 3464, and the next buffer is entered at offset 3464.
    while (size_t(count) > source.bytes_in_buffer)
    {
        count -= long(source.bytes_in_buffer);
        // Past the end of the data only the end-of-image marker remains.
        if (Refill(context) == 0)
            return;
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= size_t(count);
}
} // namespace

JpegDecoder::~JpegDecoder()
{
    Destroy();
}

void JpegDecoder::Destroy()
{
    // Called from error paths, after a decode and from the destructor; the null pointer makes
    // repeated calls harmless.
    if (m_Context == nullptr)
        return;
    jpeg_destroy_decompress(&m_Context->decompress);
    TAVRO_FREE(kMemNewDelete, m_Context);
    m_Context = nullptr;
}

void JpegDecoder::ReadHeader()
{
    if (m_Failed)
        return;
    m_Context = static_cast<Context*>(TAVRO_MALLOC_NULL(kMemNewDelete, sizeof(Context)));
    if (m_Context == nullptr)
    {
        Fail();
        return;
    }
    // If jpeg_create_decompress fails early, Destroy still hands this structure to the library,
    // which must then see a null memory manager.
    std::memset(m_Context, 0, sizeof(Context));
    Context& context = *m_Context;
    context.read = m_Read;
    context.userData = m_ReadUserData;
    context.decompress.err = jpeg_std_error(&context.errorManager);
    context.errorManager.error_exit = ExitWithMessage;
    // Valid only while ReadHeader runs, which is why DecodeImage sets the jump point again before
    // its first library call.
    if (setjmp(context.jump) != 0)
    {
        Destroy();
        Fail();
        return;
    }
    jpeg_create_decompress(&context.decompress);
    // Comes from the library's permanent pool, so jpeg_destroy_decompress frees it. The two extra
    // bytes hold the marker that Refill may append after a read of up to 65535 bytes.
    context.buffer = static_cast<JOCTET*>((*context.decompress.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&context.decompress), JPOOL_PERMANENT, kInputBufferSize + 2));
    context.source.init_source = InitSource;
    context.source.fill_input_buffer = FillInputBuffer;
    context.source.skip_input_data = SkipInputData;
    context.source.resync_to_restart = jpeg_resync_to_restart;
    context.source.term_source = TermSource;
    context.decompress.src = &context.source;
    FillInputBuffer(&context.decompress);
    if (jpeg_read_header(&context.decompress, TRUE) != JPEG_HEADER_OK || context.decompress.image_height == 0)
    {
        Destroy();
        Fail();
        return;
    }
    m_Width = int32_t(context.decompress.image_width);
    m_Height = int32_t(context.decompress.image_height);
}

namespace
{
// The library's output colour space and its components for a texture format; false for formats it cannot
// write.
bool OutputFor(TextureFormat format, J_COLOR_SPACE& space, int& components)
{
    switch (format)
    {
    case kTexFormatRGB24:
        space = JCS_RGB, components = 3;
        return true;
    case kTexFormatRGBA32:
        space = JCS_EXT_RGBA, components = 4;
        return true;
    case kTexFormatARGB32:
        space = JCS_EXT_ARGB, components = 4;
        return true;
    case kTexFormatBGR24:
        space = JCS_EXT_BGR, components = 3;
        return true;
    case kTexFormatBGRA32:
        space = JCS_EXT_BGRA, components = 4;
        return true;
    default:
        return false;
    }
}
} // namespace

bool JpegDecoder::DecodeImage(uint8_t* data, int rowBytes, bool flipVertically, TextureFormat format)
{
    if (m_Failed || m_Context == nullptr || data == nullptr)
        return false;
    J_COLOR_SPACE chosenSpace = JCS_UNKNOWN;
    int chosenComponents = 0;
    // An unsupported format returns false without failing the decoder or dropping its state, so
    // the caller can try again with another format.
    if (!OutputFor(format, chosenSpace, chosenComponents))
        return false;
    // What the rows below read lives across the jump point: volatile, so that
    // a longjmp back finds it in memory, never in a register it overwrote.
    const volatile J_COLOR_SPACE space = chosenSpace;
    const volatile int components = chosenComponents;
    uint8_t* const volatile rows = data;
    const volatile int stride = rowBytes;
    const volatile bool flip = flipVertically;
    Context& context = *m_Context;
    jpeg_decompress_struct& decompress = context.decompress;
    if (setjmp(context.jump) != 0)
    {
        Destroy();
        Fail();
        return false;
    }
    // Has to come after jpeg_read_header, which sets a default output space, and before
    // jpeg_start_decompress, which fixes the conversion.
    decompress.out_color_space = space;
    // The output sizes are known only once the start call has returned, so it stands first. The
    // last test keeps a row from running past its stride: 100 RGBA pixels need at least 400 bytes.
    if (!jpeg_start_decompress(&decompress) || int(decompress.output_width) != m_Width ||
        int(decompress.output_height) != m_Height || decompress.output_components != components ||
        int64_t(m_Width) * components > stride)
    {
        Destroy();
        Fail();
        return false;
    }
    while (decompress.output_scanline < decompress.output_height)
    {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline. When
        // flipped, row 0 of a picture 10 high goes to row 9.
        const int64_t row = decompress.output_scanline;
        JSAMPROW pointer = rows + int64_t(stride) * (flip ? m_Height - 1 - row : row);
        jpeg_read_scanlines(&decompress, &pointer, 1);
    }
    jpeg_finish_decompress(&decompress);
    Destroy();
    return true;
}
