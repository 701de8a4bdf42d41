/*
 * Wraps the astcenc library for decoding two-dimensional LDR images. DecodeBlocks picks the
 * context for the block size, creates it on first use under that context's lock, and decodes into
 * an Image made by CreateImage. The caller reads the result by rows and releases it with
 * DestroyImage.
 */
#include "runtime/graphics/image/AstcCodecKit.h"

#include <astcenc.h>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/Mutex.h"

namespace
{
// The kit's internal-error line, with the adapter's position.
void ReportKitError(int line)
{
    ConsolePrintf("ASTCenc: Internal error: File=%s Line=%d\n", __FILE_NAME__, line);
}

// One decode context per square footprint; a context decodes one image at a
// time, so each has its own lock.
constexpr int kFootprints[6] = {4, 5, 6, 8, 10, 12};

struct FootprintContext
{
    // Null until the first decode with this block size, then kept for later ones.
    astcenc_context* context = nullptr;
    Mutex mutex;
};

// Parallel to kFootprints: entry i serves blocks of kFootprints[i] texels a side.
FootprintContext g_Contexts[6];

// Null for non-square blocks such as 8 x 6 and for sizes not in the table.
FootprintContext* FindContext(int blockWidth, int blockHeight)
{
    if (blockWidth != blockHeight)
        return nullptr;
    for (int i = 0; i < 6; ++i)
        if (kFootprints[i] == blockWidth)
            return &g_Contexts[i];
    return nullptr;
}

// Under the footprint's lock.
bool EnsureContext(FootprintContext& footprint, int edge)
{
    if (footprint.context != nullptr)
        return true;
    astcenc_config config;
    astcenc_error error = astcenc_config_init(ASTCENC_PRF_LDR, unsigned(edge), unsigned(edge), 1,
                                              ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
    // Allocated for a single thread, which is why decoding holds the lock and passes thread index
    // 0.
    if (error == ASTCENC_SUCCESS)
        error = astcenc_context_alloc(&config, 1, &footprint.context);
    return error == ASTCENC_SUCCESS;
}
} // namespace

namespace AstcCodecKit
{
struct Image
{
    astcenc_image image;
    void* slice;
};

// The kit keeps its tables in each footprint's context, made on the
// footprint's first decode; nothing is shared between footprints.
bool InitializeTables()
{
    return true;
}

Image* CreateImage(int width, int height)
{
    Image* image = TavroNew<Image>(kMemTempAlloc);
    // Widened before multiplying so that large sizes do not overflow int.
    image->slice = TAVRO_MALLOC_ALIGNED(kMemTempAlloc, uint64_t(width) * uint64_t(height) * 4, 16);
    image->image.dim_x = unsigned(width);
    image->image.dim_y = unsigned(height);
    image->image.dim_z = 1;
    image->image.data_type = ASTCENC_TYPE_U8;
    // The library expects an array of slice pointers, and the single slice serves as an array of
    // one. This points into the Image itself, so an Image must not be copied or moved.
    image->image.data = &image->slice;
    return image;
}

void DestroyImage(Image* image)
{
    if (image == nullptr)
        return;
    TAVRO_FREE(kMemTempAlloc, image->slice);
    TavroDelete(image, kMemTempAlloc);
}

const uint8_t* GetImageRow(const Image* image, int y)
{
    // Rows are tightly packed: in an image 10 texels wide, row 3 starts at byte 120.
    return static_cast<const uint8_t*>(image->slice) + uint64_t(y) * image->image.dim_x * 4;
}

bool DecodeBlocks(int blockWidth, int blockHeight, const uint8_t* blocks, int64_t byteCount, Image* image)
{
    FootprintContext* footprint = FindContext(blockWidth, blockHeight);
    if (footprint == nullptr)
    {
        ReportKitError(__LINE__);
        return false;
    }
    static const astcenc_swizzle kIdentity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    // Taken before EnsureContext, so two first decodes cannot both create the context. Different
    // block sizes can still decode in parallel.
    AutoLock lock(footprint->mutex);
    if (!EnsureContext(*footprint, blockWidth))
    {
        ReportKitError(__LINE__);
        return false;
    }
    astcenc_error error =
        astcenc_decompress_image(footprint->context, blocks, size_t(byteCount), &image->image, &kIdentity, 0);
    // Comes before the error check, so a failed decode also leaves the context ready for the next
    // image.
    astcenc_decompress_reset(footprint->context);
    if (error != ASTCENC_SUCCESS)
    {
        ReportKitError(__LINE__);
        return false;
    }
    return true;
}
} // namespace AstcCodecKit
