/*
 * Moves pixels between two image views, changing format, size or both, and also clears and flips
 * views. BlitImagePixels picks the path: equal formats without scaling are copied by rows, pairs
 * with a half or float side go to BlitFloat, and other pairs are converted by spans or scaled by
 * BlitScaledInteger. Conversions run through a PixelSpanConverter, which must be built before it
 * is used. Scaling walks the source in 16.16 fixed point: for rows, the high half selects one and
 * the low half is passed to the kernel as the fraction. BlitImageAtPosition clips first and then
 * joins the same path.
 */
#include "runtime/graphics/image/ImageBlitter.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageBlitterInternal.h"

using namespace ImageBlitterDetail;

namespace
{
// ---------------------------------------------------------------------------
// Converters

// One or two span functions; a two-step converter goes through a row buffer of
// the intermediate format, which lives as long as the converter.
class PixelSpanConverter
{
public:
    PixelSpanConverter() = default;
    ~PixelSpanConverter()
    {
        if (m_Buffer != nullptr)
            TAVRO_FREE(kMemTempAlloc, m_Buffer);
    }
    // Copying is barred because two converters holding the same m_Buffer would both free it.
    PixelSpanConverter(const PixelSpanConverter&) = delete;
    PixelSpanConverter& operator=(const PixelSpanConverter&) = delete;

    void SetOneStep(PixelSpanFunc function)
    {
        m_First = function;
        m_Second = nullptr;
    }
    // intermediateBytes is the size of one intermediate pixel. Set the steps before the first
    // Convert: the buffer is sized with the value of that moment, and a later change does not
    // resize it.
    void SetTwoStep(PixelSpanFunc first, PixelSpanFunc second, int intermediateBytes)
    {
        m_First = first;
        m_Second = second;
        m_IntermediateBytes = intermediateBytes;
    }
    bool IsValid() const { return m_First != nullptr; }
    // Also true before a function has been set, so the answer means something only once a Build
    // function has succeeded.
    bool IsOneStep() const { return m_Second == nullptr; }

    // Converts count neighbouring pixels. The scaling fields of the job are neutral here: no
    // second row, and zero start, step and fraction.
    void Convert(uint8_t* destination, const uint8_t* source, int count)
    {
        PixelSpanJob job{destination, source, nullptr, count, 0, 0, 0, count};
        if (m_Second == nullptr)
        {
            m_First(job);
            return;
        }
        // The buffer grows on demand and is reused by later calls, so rows of equal width cost one
        // allocation per converter. Old contents need not survive, which is why it is freed before
        // the new one is requested.
        if (m_Capacity < count + 1)
        {
            if (m_Buffer != nullptr)
                TAVRO_FREE(kMemTempAlloc, m_Buffer);
            // One pixel more than the span is reserved, so the intermediate row has spare room
            // behind its last pixel.
            m_Capacity = count + 1;
            m_Buffer = static_cast<uint8_t*>(
                TAVRO_MALLOC_ALIGNED(kMemTempAlloc, uint64_t(m_Capacity) * m_IntermediateBytes, 16));
        }
        // The same job runs twice, first from the source into the buffer and then from the buffer
        // into the destination, so the source pointer may be replaced only after the first step.
        job.destination = m_Buffer;
        m_First(job);
        job.source = m_Buffer;
        job.destination = destination;
        m_Second(job);
    }

private:
    PixelSpanFunc m_First = nullptr;
    PixelSpanFunc m_Second = nullptr;
    uint8_t* m_Buffer = nullptr;
    // Counted in pixels, including the spare one, not in bytes.
    int m_Capacity = 0;
    int m_IntermediateBytes = 0;
};

// Integer source -> integer destination: direct, else through ARGB32.
bool BuildIntegerConverter(PixelSpanConverter& converter, TextureFormat source, TextureFormat destination)
{
    if (PixelSpanFunc direct = GetImageSpanConverter(source, destination, kPixelSpanConvert))
    {
        converter.SetOneStep(direct);
        return true;
    }
    PixelSpanFunc first = GetImageSpanConverter(source, kTexFormatARGB32, kPixelSpanConvert);
    PixelSpanFunc second = GetImageSpanConverter(kTexFormatARGB32, destination, kPixelSpanConvert);
    if (first == nullptr || second == nullptr)
        return false;
    // The 4 is the size of an ARGB32 pixel, the format between the steps.
    converter.SetTwoStep(first, second, 4);
    return true;
}

// Any pair where at least one side is a half or float format.
bool BuildFloatConverter(PixelSpanConverter& converter, TextureFormat source, TextureFormat destination)
{
    bool floatSource = IsHalfOrFloat(source);
    bool floatDestination = IsHalfOrFloat(destination);
    if (floatSource && floatDestination)
    {
        // A direct function saves the intermediate buffer and also lets ConvertRows treat a packed
        // image as one span.
        if (PixelSpanFunc direct = GetFloatSpanConverter(source, destination))
        {
            converter.SetOneStep(direct);
            return true;
        }
        PixelSpanFunc first = GetFloatSpanConverter(source, kTexFormatRGBAFloat);
        PixelSpanFunc second = GetFloatSpanConverter(kTexFormatRGBAFloat, destination);
        if (first == nullptr || second == nullptr)
            return false;
        // An RGBAFloat pixel is four 4-byte floats, hence 16.
        converter.SetTwoStep(first, second, 16);
        return true;
    }
    if (floatSource)
    {
        PixelSpanFunc toBytes = GetFloatToARGB32Converter(source);
        // ARGB32 is itself the meeting format, so the second step would have nothing to do. The
        // mirrored case below drops the first step for the same reason.
        if (destination == kTexFormatARGB32)
        {
            converter.SetOneStep(toBytes);
            return true;
        }
        PixelSpanFunc second = GetImageSpanConverter(kTexFormatARGB32, destination, kPixelSpanConvert);
        if (second == nullptr)
            return false;
        converter.SetTwoStep(toBytes, second, 4);
        return true;
    }
    PixelSpanFunc fromBytes = GetARGB32ToFloatConverter(destination);
    if (source == kTexFormatARGB32)
    {
        converter.SetOneStep(fromBytes);
        return true;
    }
    PixelSpanFunc first = GetImageSpanConverter(source, kTexFormatARGB32, kPixelSpanConvert);
    if (first == nullptr)
        return false;
    converter.SetTwoStep(first, fromBytes, 4);
    return true;
}

// Converts min(heights) rows of min(widths) pixels.
// Whole rows of width pixels with nothing between them.
bool RowsArePacked(const ImageReference& image, int width)
{
    // A clipped view fails the second test: 50 columns cut from a 100-pixel RGBA32 image keep row
    // bytes of 400, not 200, and a single span would run over the neighbouring columns.
    return image.GetWidth() == width &&
           int64_t(image.GetRowBytes()) == int64_t(width) * GetUncompressedBytesPerPixel(image.GetFormat());
}

void ConvertRows(PixelSpanConverter& converter, const ImageReference& source,
                 const ImageReference& destination)
{
    // Differing sizes are not an error. The overlap starting at row 0 and column 0 is converted,
    // and the rest of the destination keeps its bytes.
    int width = std::min(source.GetWidth(), destination.GetWidth());
    int height = std::min(source.GetHeight(), destination.GetHeight());
    // Packed rows on both sides, apart in memory, are one span: converted row
    // by row, a texture-sized image paid a call and a vector tail every row.
    // A two-step converter keeps to rows, the size of its buffer.
    if (converter.IsOneStep() && width > 0 && height > 1 && RowsArePacked(source, width) &&
        RowsArePacked(destination, width) && int64_t(width) * height <= INT32_MAX)
    {
        const uint8_t* sourceStart = source.GetRowPtr(0);
        const uint8_t* sourceEnd = sourceStart + int64_t(source.GetRowBytes()) * height;
        uint8_t* destinationStart = destination.GetRowPtr(0);
        const uint8_t* destinationEnd = destinationStart + int64_t(destination.GetRowBytes()) * height;
        // Ranges that share memory fall through to the row loop, so one long span never reads
        // pixels it has already overwritten further back.
        if (destinationEnd <= sourceStart || sourceEnd <= destinationStart)
        {
            // The product fits an int because of the INT32_MAX test above. A packed 1024 x 1024
            // pair becomes one call for 1048576 pixels.
            converter.Convert(destinationStart, sourceStart, width * height);
            return;
        }
    }
    for (int y = 0; y < height; ++y)
        converter.Convert(destination.GetRowPtr(y), source.GetRowPtr(y), width);
}

// Start position and step per destination pixel, in source pixels as 16.16 fixed point: 0x18000 is
// one and a half.
struct AxisSteps
{
    uint32_t xStart, xStep, yStart, yStep;
};

uint32_t BilinearStep(int s, int d, uint32_t& start)
{
    // Shrinking samples at pixel centres. From 4 to 2 the step is 2.0 and the start 1.0 - 0.5 =
    // 0.5, so each result lies midway between two source pixels. The step is at least 1.0 here, so
    // the unsigned subtraction cannot wrap.
    if (d < s)
    {
        uint32_t step = uint32_t(int64_t(s) * 65536 / d);
        start = (step >> 1) - 0x8000;
        return step;
    }
    start = 0;
    // Enlarging pins the first and last pixels to each other. From 4 to 7 the step is 3 / 6 = 0.5,
    // and the seventh pixel lands exactly on source pixel 3. The inner test avoids a division by
    // zero when d is 1.
    return uint32_t(((int64_t(s) << 16) - 0x10000) / (d - 1 > 0 ? d - 1 : 1));
}

// Half a step of offset picks the middle of each covered stretch: 4 to 2 reads pixels 1 and 3, and
// 2 to 4 reads 0, 0, 1, 1. The last position stays below s, so no clamp is needed. Here d must not
// be 0.
uint32_t NearestStep(int s, int d, uint32_t& start)
{
    uint32_t step = uint32_t((int64_t(s) << 16) / d);
    start = step >> 1;
    return step;
}

// Width and height are handled apart, so a blit may shrink along one axis and enlarge along the
// other.
AxisSteps ComputeSteps(int mode, const ImageReference& source, const ImageReference& destination)
{
    AxisSteps steps{};
    if (mode == kBlitNearestScale)
    {
        steps.xStep = NearestStep(source.GetWidth(), destination.GetWidth(), steps.xStart);
        steps.yStep = NearestStep(source.GetHeight(), destination.GetHeight(), steps.yStart);
    }
    else
    {
        steps.xStep = BilinearStep(source.GetWidth(), destination.GetWidth(), steps.xStart);
        steps.yStep = BilinearStep(source.GetHeight(), destination.GetHeight(), steps.yStart);
    }
    return steps;
}

// Bilinear float scaling of one 16-byte-per-pixel format into the same format.
void ScaleFloatImage(const ImageReference& source, const ImageReference& destination)
{
    AxisSteps steps = ComputeSteps(kBlitBilinearScale, source, destination);
    uint32_t y = steps.yStart;
    for (int i = 0; i < destination.GetHeight(); ++i, y += steps.yStep)
    {
        int r0 = int(y >> 16);
        // The last row has no successor and is blended with itself, which keeps the kernel from
        // reading past the image.
        int r1 = r0 + 1 < source.GetHeight() ? r0 + 1 : r0;
        // For y = 0x18000 the job takes rows 1 and 2 with a fraction of 0x8000, an equal mix.
        PixelSpanJob job{destination.GetRowPtr(i),
                         source.GetRowPtr(r0),
                         source.GetRowPtr(r1),
                         destination.GetWidth(),
                         steps.xStart,
                         steps.xStep,
                         y & 0xFFFF,
                         source.GetWidth()};
        BilinearFloatKernel(job);
    }
}

// Scaling between two float images: only the same four-float format.
bool ScaleFloatChecked(const ImageReference& source, const ImageReference& destination)
{
    TextureFormat format = source.GetFormat();
    if (format != destination.GetFormat() ||
        IsHalfTextureFormat(format) != IsHalfTextureFormat(destination.GetFormat()))
    {
        ErrorString("Bilinear floating-point blitter is not supported for different pixel formats");
        return false;
    }
    if (IsHalfTextureFormat(format) || GetBytesPerPixel(format) != 16)
    {
        ErrorString("Bilinear floating-point blitter is only supported for RGBA float formats");
        return false;
    }
    ScaleFloatImage(source, destination);
    return true;
}

// Expects at least one half or float side, as BlitImagePixels arranges. Without scaling, every
// pair that BuildFloatConverter can serve is handled; scaling also needs the float side to be a
// format with 16-byte pixels that is not half.
void BlitFloat(const ImageReference& source, const ImageReference& destination, bool scale)
{
    TextureFormat srcFormat = source.GetFormat();
    TextureFormat dstFormat = destination.GetFormat();
    if (!scale)
    {
        PixelSpanConverter converter;
        if (BuildFloatConverter(converter, srcFormat, dstFormat))
            ConvertRows(converter, source, destination);
        return;
    }
    bool floatSource = IsHalfOrFloat(srcFormat);
    bool floatDestination = IsHalfOrFloat(dstFormat);
    if (floatSource && floatDestination)
    {
        // Two different float formats are refused with an error rather than converted first, and
        // the destination stays unchanged.
        if (srcFormat != dstFormat)
        {
            ErrorString("Bilinear floating-point blitter is not supported for different pixel formats");
            return;
        }
        ScaleFloatChecked(source, destination);
        return;
    }
    // Exactly one side is float from here on. The converter is built before the temporary image,
    // so an unsupported pair costs no allocation.
    PixelSpanConverter converter;
    if (!BuildFloatConverter(converter, srcFormat, dstFormat))
        return;
    if (floatSource)
    {
        // Scale in the source's format, then convert.
        Image scaled(destination.GetWidth(), destination.GetHeight(), srcFormat);
        // The temporary has no buffer when its row bytes exceed the 32-bit field. Converting after
        // a refused scale would write uninitialised pixels.
        if (scaled.GetImageData() != nullptr && ScaleFloatChecked(source, scaled))
            ConvertRows(converter, scaled, destination);
        return;
    }
    // Convert into the destination's format, then scale.
    Image converted(source.GetWidth(), source.GetHeight(), dstFormat);
    if (converted.GetImageData() == nullptr)
        return;
    // Both images have the source's size, so this changes the format alone and the call below
    // changes the size alone.
    ConvertRows(converter, source, converted);
    ScaleFloatChecked(converted, destination);
}

// Order is priority: the first entry that equals either side becomes the bilinear working format.
// RGB565 to RGB24 therefore works in RGB24, and RGB24 to ARGB32 in ARGB32.
constexpr int32_t kBilinearPreference[11] = {kTexFormatARGB32, kTexFormatABGR32,    kTexFormatBGRA32,
                                             kTexFormatRGBA32, kTexFormatRGB24,     kTexFormatBGR24,
                                             kTexFormatRGB565, kTexFormatARGB4444,  kTexFormatRGBA4444,
                                             kTexFormatAlpha8, kTexFormatLuminance8};

TextureFormat ChooseWorkingFormat(int mode, const ImageReference& source, const ImageReference& destination)
{
    TextureFormat srcFormat = source.GetFormat();
    TextureFormat dstFormat = destination.GetFormat();
    if (srcFormat == dstFormat)
        return srcFormat;
    // Nearest scaling does not mix pixels, so either format serves and the cheaper order is taken.
    // From 64 to 16 columns the conversion follows the scaling and handles 16 pixels a row; from
    // 16 to 64 it goes first. Only the widths are compared.
    if (mode == kBlitNearestScale)
        return destination.GetWidth() < source.GetWidth() ? srcFormat : dstFormat;
    for (int32_t candidate : kBilinearPreference)
        if (candidate == srcFormat || candidate == dstFormat)
            return TextureFormat(candidate);
    return kTexFormatARGB32;
}

// Works one destination row at a time: fetch or convert the source rows it needs, run the kernel
// in the working format, then convert the result if the destination differs. Memory use therefore
// depends on the row length, not on the image height.
void BlitScaledInteger(const ImageReference& source, const ImageReference& destination, int mode)
{
    PixelSpanKind kind = mode == kBlitNearestScale ? kPixelSpanNearest : kPixelSpanBilinear;
    TextureFormat working = ChooseWorkingFormat(mode, source, destination);
    PixelSpanFunc kernel = GetImageSpanConverter(working, working, kind);
    // A format without a scaling kernel of its own is handled in ARGB32. The conversion flags are
    // computed after this, because both sides may now need converting even if their formats are
    // equal.
    if (kernel == nullptr)
    {
        working = kTexFormatARGB32;
        kernel = GetImageSpanConverter(working, working, kind);
    }
    bool convertSource = source.GetFormat() != working;
    bool convertDestination = working != destination.GetFormat();
    PixelSpanConverter sourceConverter, destinationConverter;
    // Both converters are settled before the row buffers are allocated, so these early returns
    // have nothing to free.
    if (convertSource && !BuildIntegerConverter(sourceConverter, source.GetFormat(), working))
        return;
    if (convertDestination && !BuildIntegerConverter(destinationConverter, working, destination.GetFormat()))
        return;

    // One allocation for the working rows: the destination row, then one or
    // two converted source rows.
    int bytes = GetBytesPerPixel(working);
    // All working rows share one length, so it must fit a source row before scaling and a
    // destination row after it, plus a spare pixel. RGB565 at 100 wide to ARGB32 at 200 wide needs
    // two rows of 201 * 4 = 804 bytes.
    int64_t rowPixels = std::max(convertSource ? source.GetWidth() : 0, destination.GetWidth()) + 1;
    int64_t rowBytes = rowPixels * bytes;
    int sourceRows = convertSource ? (mode == kBlitNearestScale ? 1 : 2) : 0;
    int rowCount = (convertDestination ? 1 : 0) + sourceRows;
    uint8_t* buffers = nullptr;
    if (rowCount > 0)
        buffers =
            static_cast<uint8_t*>(TAVRO_MALLOC_ALIGNED(kMemTempAlloc, uint64_t(rowBytes * rowCount), 16));
    uint8_t* destinationRow = convertDestination ? buffers : nullptr;
    uint8_t* rowA = convertSource ? buffers + (convertDestination ? rowBytes : 0) : nullptr;
    // Nearest mode needs one source row, so both names point to the same memory there.
    uint8_t* rowB = sourceRows == 2 ? rowA + rowBytes : rowA;
    // Source row numbers held in rowA and rowB. -1 matches no row, so the first pass converts.
    int cachedA = -1, cachedB = -1;

    AxisSteps steps = ComputeSteps(mode, source, destination);
    uint32_t y = steps.yStart;
    for (int i = 0; i < destination.GetHeight(); ++i, y += steps.yStep)
    {
        int r0 = int(y >> 16);
        int r1 = r0 + 1 < source.GetHeight() ? r0 + 1 : r0;
        const uint8_t* p = source.GetRowPtr(r0);
        const uint8_t* q = source.GetRowPtr(r1);
        if (convertSource)
        {
            if (cachedA != r0)
            {
                // Stepping up by one source row turns the former upper row into the lower one.
                // Moving from rows 0 and 1 to rows 1 and 2 swaps the buffers and converts only row
                // 2. In nearest mode cachedB stays -1, so this branch is not taken.
                if (cachedB == r0)
                {
                    std::swap(rowA, rowB);
                    std::swap(cachedA, cachedB);
                }
                else
                {
                    sourceConverter.Convert(rowA, source.GetRowPtr(r0), source.GetWidth());
                    cachedA = r0;
                }
            }
            // Runs after rowA is settled, because the swap may just have moved an outdated row
            // into rowB.
            if (mode == kBlitBilinearScale && cachedB != r1)
            {
                sourceConverter.Convert(rowB, source.GetRowPtr(r1), source.GetWidth());
                cachedB = r1;
            }
            // The unconverted pointers are replaced here, since the kernel understands the working
            // format alone.
            p = rowA;
            q = mode == kBlitBilinearScale ? rowB : rowA;
        }
        // When no final conversion is needed the kernel writes straight into the destination and
        // the scratch row is not used.
        uint8_t* out = convertDestination ? destinationRow : destination.GetRowPtr(i);
        PixelSpanJob job{out,          p,           q,          destination.GetWidth(),
                         steps.xStart, steps.xStep, y & 0xFFFF, source.GetWidth()};
        kernel(job);
        if (convertDestination)
            destinationConverter.Convert(destination.GetRowPtr(i), destinationRow, destination.GetWidth());
    }
    if (buffers != nullptr)
        TAVRO_FREE(kMemTempAlloc, buffers);
}

// Positions and steps are 32-bit 16.16 values.
constexpr int kMaxScaledSide = 32767;

// 32767 in 16.16 is 0x7FFF0000, the largest whole side whose position still fits 31 bits.
bool FitsScaling(const ImageReference& image)
{
    return image.GetWidth() <= kMaxScaledSide && image.GetHeight() <= kMaxScaledSide;
}
} // namespace

// Pixels are left as they are when either view is empty or no converter exists for the pair.
// Source and destination should not overlap, as the plain copy uses memcpy.
void BlitImagePixels(const ImageReference& source, const ImageReference& destination, int mode)
{
    Greyscale();
    if (source.GetWidth() == 0 || source.GetHeight() == 0 || source.GetImageData() == nullptr ||
        destination.GetWidth() == 0 || destination.GetHeight() == 0 || destination.GetImageData() == nullptr)
        return;
    // A scaling mode between equal sizes is treated as a copy, which spares the kernels. In
    // kBlitCopy mode differing sizes do not scale: the common part at the bottom left is
    // transferred.
    bool scale =
        (mode == kBlitNearestScale || mode == kBlitBilinearScale) &&
        (source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight());
    bool different = source.GetFormat() != destination.GetFormat();
    if (!scale && !different)
    {
        int height = std::min(source.GetHeight(), destination.GetHeight());
        // Counts the shared pixels, not the row stride, so columns outside the overlap and outside
        // a clipped view stay untouched.
        int64_t bytes = int64_t(std::min(source.GetWidth(), destination.GetWidth())) *
                        GetBytesPerPixel(source.GetFormat());
        for (int y = 0; y < height; ++y)
            std::memcpy(destination.GetRowPtr(y), source.GetRowPtr(y), size_t(bytes));
        return;
    }
    // The limit concerns scaling alone; copies and conversions of longer sides carry on. An
    // oversized scale ends here without an error message.
    if (scale && (!FitsScaling(source) || !FitsScaling(destination)))
        return;
    // Tested before the integer paths, which look up their functions in the integer converter set.
    if (IsHalfOrFloat(source.GetFormat()) || IsHalfOrFloat(destination.GetFormat()))
    {
        BlitFloat(source, destination, scale);
        return;
    }
    if (!scale)
    {
        PixelSpanConverter converter;
        if (BuildIntegerConverter(converter, source.GetFormat(), destination.GetFormat()))
            ConvertRows(converter, source, destination);
        return;
    }
    BlitScaledInteger(source, destination, mode);
}

// x and y may be negative or past the edge. With x = -3 and a source 10 wide on a destination 100
// wide, left is 0 and right is 7, so 7 columns are written, starting from source column 3.
void BlitImageAtPosition(const ImageReference& source, const ImageReference& destination, int x, int y)
{
    int64_t left = std::max<int64_t>(0, x);
    int64_t top = std::max<int64_t>(0, y);
    // Adding in 64 bits keeps a position near INT32_MAX from wrapping to a negative edge.
    int64_t right = std::min<int64_t>(destination.GetWidth(), int64_t(x) + source.GetWidth());
    int64_t bottom = std::min<int64_t>(destination.GetHeight(), int64_t(y) + source.GetHeight());
    // A source that lies wholly outside gives a negative difference, which becomes 0 and ends the
    // call below.
    int64_t width = std::max<int64_t>(right - left, 0);
    int64_t height = std::max<int64_t>(bottom - top, 0);
    if (width == 0 || height == 0 || source.GetImageData() == nullptr ||
        destination.GetImageData() == nullptr)
        return;
    uint8_t* dst = destination.GetImageData() + left * GetBytesPerPixel(destination.GetFormat()) +
                   top * destination.GetRowBytes();
    // left - x is the number of source columns cut off by a negative x, and is 0 otherwise; rows
    // work the same way.
    uint8_t* src = source.GetImageData() + (left - x) * GetBytesPerPixel(source.GetFormat()) +
                   (top - y) * source.GetRowBytes();
    ImageReference sourceView(int(width), int(height), source.GetRowBytes(), source.GetFormat(), src);
    ImageReference destinationView(int(width), int(height), destination.GetRowBytes(),
                                   destination.GetFormat(), dst);
    // Both views now have equal sizes, so this is a straight copy, or a conversion when the
    // formats differ.
    BlitImagePixels(sourceView, destinationView, kBlitCopy);
}

// Builds the colour once as a packed pixel, then merges it into each pixel under a mask, so
// channels that were not selected keep their values.
void ClearImagePixels(const ImageReference& image, const ColorRGBA& color, int channels)
{
    TextureFormat format = image.GetFormat();
    if (IsHalfOrFloat(format))
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    if (image.GetImageData() == nullptr)
        return;
    const TextureFormatLayout& layout = GetTextureFormatLayout(format);
    uint32_t writeMask = 0;
    if (channels & kImageChannelColor)
        writeMask |= uint32_t(layout.red.mask | layout.green.mask | layout.blue.mask);
    if (channels & kImageChannelAlpha)
        writeMask |= uint32_t(layout.alpha.mask);
    auto place = [](uint8_t c, const TextureFormatChannel& channel) -> uint32_t
    {
        if (channel.bits == 0)
            return 0;
        // Keeps the top bits of the 8-bit value and moves them into place: for a 5-bit channel,
        // 200 >> 3 gives 25. A channel with no bits returns above and adds nothing.
        return (uint32_t(c) >> (8 - channel.bits)) << channel.shift;
    };
    uint32_t packed = place(color.r, layout.red) | place(color.g, layout.green) |
                      place(color.b, layout.blue) | place(color.a, layout.alpha);
    // Masking the colour here means the OR in the loop cannot disturb an unselected channel.
    uint32_t value = writeMask & packed;
    int bytes = GetBytesPerPixel(format);
    // The pixel is edited inside a 32-bit integer, so wider formats are left unchanged.
    if (bytes < 1 || bytes > 4)
        return;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* p = image.GetRowPtr(y);
        for (int x = 0; x < image.GetWidth(); ++x, p += bytes)
        {
            // Starting from zero gives defined upper bytes when a pixel has fewer than 4. memcpy
            // also avoids unaligned access, as 3-byte pixels do not start on 4-byte borders.
            uint32_t pixel = 0;
            std::memcpy(&pixel, p, size_t(bytes));
            // Clears the selected channel bits and puts in the new ones. With no channel selected,
            // both masks are 0 and the pixel is written back as it was.
            pixel = value | (pixel & ~writeMask);
            std::memcpy(p, &pixel, size_t(bytes));
        }
    }
}

// Swaps rows in place from both ends towards the middle, without a temporary row. Of 5 rows, 0 and
// 4 change places, then 1 and 3, and row 2 stays.
void FlipImagePixelsY(const ImageReference& image)
{
    if (image.GetImageData() == nullptr || image.GetWidth() == 0 || image.GetHeight() == 0)
        return;
    TextureFormat format = image.GetFormat();
    int bytes = GetBytesPerPixel(format);
    if (!IsHalfOrFloat(format) && (bytes < 1 || bytes > 4))
        return;
    // The visible width, not the stride, so flipping a clipped view leaves its parent's other
    // columns alone.
    size_t rowBytes = size_t(image.GetWidth()) * size_t(bytes);
    // top is the first row in memory and bottom the last; the loop ends when the two meet or
    // cross, which covers odd and even heights.
    uint8_t* top = image.GetImageData();
    uint8_t* bottom = image.GetRowPtr(image.GetHeight() - 1);
    while (top < bottom)
    {
        std::swap_ranges(top, top + rowBytes, bottom);
        top += image.GetRowBytes();
        bottom -= image.GetRowBytes();
    }
}
