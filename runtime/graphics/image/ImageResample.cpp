/*
 * Resizes an image with the stb resampler, compiled privately into this unit with its allocations
 * redirected to the temporary allocator. ResampleImage finds the source format in a table that
 * gives component type, channel count and alpha position, picks a filter for each axis and makes
 * one library call.
 */
#include "runtime/graphics/image/ImageResample.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/image/Image.h"

// The resizer is compiled here so that its scratch memory is labelled.
namespace
{
void* ResampleAllocate(size_t size)
{
    return TAVRO_MALLOC_ALIGNED(kMemTempAlloc, size, 16);
}
void ResampleFree(void* ptr)
{
    if (ptr != nullptr)
        TAVRO_FREE(kMemTempAlloc, ptr);
}
} // namespace

// Both macros must be defined before the header is included, or it falls back to malloc and free.
// The context is evaluated merely to avoid an unused warning.
#define STBIR_MALLOC(size, context) ((void)(context), ResampleAllocate(size))
#define STBIR_FREE(ptr, context) ((void)(context), ResampleFree(ptr))
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace
{
struct ResampleLayout
{
    int32_t format;
    stbir_datatype type;
    int channels;
    int alpha;
};

// The last column is the index of the alpha channel within a pixel: 0 for ARGB orders, 3 for RGBA
// and BGRA. Colour order does not matter otherwise, so RGB24 and BGR24 share a layout.
const ResampleLayout kResampleLayouts[] = {
    {kTexFormatAlpha8, STBIR_TYPE_UINT8, 1, 0},
    {kTexFormatRGB24, STBIR_TYPE_UINT8, 3, STBIR_ALPHA_CHANNEL_NONE},
    {kTexFormatBGR24, STBIR_TYPE_UINT8, 3, STBIR_ALPHA_CHANNEL_NONE},
    {kTexFormatRGBA32, STBIR_TYPE_UINT8, 4, 3},
    {kTexFormatBGRA32, STBIR_TYPE_UINT8, 4, 3},
    {kTexFormatARGB32, STBIR_TYPE_UINT8, 4, 0},
    {kTexFormatARGBFloat, STBIR_TYPE_FLOAT, 4, 0},
    {kTexFormatRGBAFloat, STBIR_TYPE_FLOAT, 4, 3},
    {kTexFormatRGBFloat, STBIR_TYPE_FLOAT, 3, STBIR_ALPHA_CHANNEL_NONE},
};
} // namespace

bool ResampleImage(const ImageReference& source, const ImageReference& destination)
{
    if (source.GetImageData() == nullptr || destination.GetImageData() == nullptr)
        return false;
    for (const ResampleLayout& layout : kResampleLayouts)
    {
        // Only the source's format is looked up; the destination is written with the same layout,
        // so the caller must pass matching formats.
        if (layout.format != source.GetFormat())
            continue;
        // Each axis is judged alone: going from 256 x 64 to 128 x 64 uses Mitchell across and the
        // cubic B-spline down, since an equal size counts as not shrinking.
        stbir_filter horizontal =
            destination.GetWidth() < source.GetWidth() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
        stbir_filter vertical =
            destination.GetHeight() < source.GetHeight() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
        // Flags of 0 mean that alpha is not premultiplied, so the library weights colours by
        // alpha. Linear colour space means no sRGB conversion.
        return stbir_resize(source.GetImageData(), source.GetWidth(), source.GetHeight(),
                            source.GetRowBytes(), destination.GetImageData(), destination.GetWidth(),
                            destination.GetHeight(), destination.GetRowBytes(), layout.type, layout.channels,
                            layout.alpha, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, horizontal, vertical,
                            STBIR_COLORSPACE_LINEAR, nullptr) != 0;
    }
    return false;
}
