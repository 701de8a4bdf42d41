/*
 * Converts rows between integer pixel formats and scales rows by nearest or bilinear sampling. A
 * general converter unpacks a pixel to four 8-bit channels and packs it again by layout, while
 * reorderings among 32-bit formats work on whole words in vectors whose width is picked for the
 * processor at start-up. Direct converters are entered in a matrix indexed by position in one
 * format list, and the bilinear kernels follow the same order. GetImageSpanConverter is the way
 * in: it turns formats and a kind into a function or null. The bilinear kernel for floats is
 * exposed on its own.
 */
#include <algorithm>

#include "runtime/graphics/image/ImageBlitterInternal.h"

using namespace ImageBlitterDetail;

namespace
{
// ---------------------------------------------------------------------------
// Integer formats: every converter expands to 8-bit channels and packs again,
// which is what each of the direct rules works out to.

struct Channels8
{
    uint8_t a, r, g, b;
};

// A pixel of a stored integer format, read and written by its layout (the
// pixel as a little-endian word of its size).
template <int F> struct IntegerPixel
{
    static constexpr TextureFormatLayout kLayout = *FindTextureFormatLayout(TextureFormat(F));
    static_assert(kLayout.IsInteger(), "an integer layout");
    static constexpr int kBytes = kLayout.bytesPerPixel;

    static uint8_t Get(uint32_t word, TextureFormatChannel channel, uint8_t absent)
    {
        if (channel.bits == 0)
            return absent;
        // The mask isolates the field: for 5 bits at shift 11 it is 31, so the word 0xF800 yields
        // 31 before widening.
        return WidenChannelTo8Bits((word >> channel.shift) & ((1u << channel.bits) - 1u), channel.bits);
    }
    static uint32_t Put(uint8_t value, TextureFormatChannel channel)
    {
        // Keeps the top bits without rounding: in a 5-bit field 135 becomes 135 >> 3 = 16, and so
        // does 128.
        return channel.bits == 0 ? 0u : uint32_t(value >> (8 - channel.bits)) << channel.shift;
    }
    static Channels8 Unpack(const uint8_t* p)
    {
        uint32_t word = 0;
        // Built byte by byte, so the result does not depend on the machine's byte order or on
        // alignment, and a 3-byte pixel never touches the byte after it.
        for (int i = 0; i < kBytes; ++i)
            word |= uint32_t(p[i]) << (8 * i);
        // Missing alpha reads as opaque and missing colour as 0, so an alpha-only pixel expands to
        // black with its alpha kept.
        return {Get(word, kLayout.alpha, 255), Get(word, kLayout.red, 0), Get(word, kLayout.green, 0),
                Get(word, kLayout.blue, 0)};
    }
    static void Pack(uint8_t* p, Channels8 c)
    {
        uint32_t word = Put(c.a, kLayout.alpha) | Put(c.r, kLayout.red) | Put(c.g, kLayout.green) |
                        Put(c.b, kLayout.blue);
        for (int i = 0; i < kBytes; ++i)
            p[i] = uint8_t(word >> (8 * i));
    }
};

// The blitter's own 8-bit luminance, which no stored format has.
template <> struct IntegerPixel<kTexFormatLuminance8>
{
    static constexpr int kBytes = 1;
    // Grey is spread to all three colours and made opaque; on the way back Pack ignores alpha.
    static Channels8 Unpack(const uint8_t* p) { return {255, p[0], p[0], p[0]}; }
    static void Pack(uint8_t* p, Channels8 c) { p[0] = Grey(c.r, c.g, c.b); }
};

// Source and destination advance by their own pixel sizes: 10 pixels from RGB24 to ARGB32 read 30
// bytes and write 40.
template <int S, int D> void ConvertInteger(const PixelSpanJob& job)
{
    const uint8_t* src = job.source;
    uint8_t* dst = job.destination;
    for (int i = 0; i < job.count; ++i)
    {
        IntegerPixel<D>::Pack(dst, IntegerPixel<S>::Unpack(src));
        src += IntegerPixel<S>::kBytes;
        dst += IntegerPixel<D>::kBytes;
    }
}

// BGRA32 and RGBA32 convert only to and from ARGB32 and ABGR32: byte
// reorderings of whole words, written once for any width of word vector
// (shifts and masks, which every vector unit has), so that a large image
// reorders a whole vector of pixels a step. In place, not by value: a wide
// vector passed by value would change the calling convention between the
// kernels built for different processors.
#define TAVRO_REORDER_INLINE __attribute__((always_inline)) static void
// ARGB32 to RGBA32: the bytes A, R, G, B load as the word 0xBBGGRRAA, and the rotation gives
// 0xAABBGGRR, stored as R, G, B, A.
struct RotateRight8
{
    template <class W> TAVRO_REORDER_INLINE Apply(W& v) { v = (v >> 8) | (v << 24); }
};
// Undoes RotateRight8, taking R, G, B, A back to A, R, G, B; the same move turns B, G, R, A into
// A, B, G, R.
struct RotateLeft8
{
    template <class W> TAVRO_REORDER_INLINE Apply(W& v) { v = (v << 8) | (v >> 24); }
};
// Its own inverse, so one type serves ARGB32 to BGRA32 and back.
struct ReverseBytes
{
    template <class W> TAVRO_REORDER_INLINE Apply(W& v)
    {
        // The terms move bytes 0, 1, 2 and 3 to places 3, 2, 1 and 0 in turn. The lanes are
        // unsigned, so the right shifts bring in zeros.
        v = (v << 24) | ((v & 0x0000FF00u) << 8) | ((v >> 8) & 0x0000FF00u) | (v >> 24);
    }
};
struct ExchangeBytes1And3
{
    template <class W> TAVRO_REORDER_INLINE Apply(W& v)
    {
        // Bytes 0 and 2 (alpha and green in ARGB32) stay while red and blue trade places, so
        // applying it twice restores the word.
        v = (v & 0x00FF00FFu) | ((v & 0x0000FF00u) << 16) | ((v & 0xFF000000u) >> 16);
    }
};
#undef TAVRO_REORDER_INLINE

// Forced inline so that the body is compiled for the processor target of the kernel that calls it;
// as a separate function it would keep the baseline target.
template <class Reorder, int Bytes>
__attribute__((always_inline)) inline void ReorderWords(const PixelSpanJob& job)
{
    typedef uint32_t Words __attribute__((vector_size(Bytes)));
    constexpr int kPerVector = Bytes / 4;
    // __restrict promises that the two rows do not overlap, so these kernels must not be run in
    // place.
    const uint8_t* __restrict src = job.source;
    uint8_t* __restrict dst = job.destination;
    // Read once: the stores may alias the job as far as the compiler knows,
    // and a count read again after every store held the loop to a third of
    // the speed of the memory it walks.
    const int count = job.count;
    int i = 0;
    // Two vectors a step, then one, then single words: with 16-byte vectors a count of 15 is
    // handled as 8 + 4 + 3. A count of zero falls through all three loops.
    for (; i + 2 * kPerVector <= count; i += 2 * kPerVector)
    {
        Words low, high;
        // memcpy lets a row start at any address, where dereferencing a vector pointer would
        // demand alignment.
        std::memcpy(&low, src + 4 * i, sizeof low);
        std::memcpy(&high, src + 4 * i + sizeof low, sizeof high);
        Reorder::Apply(low);
        Reorder::Apply(high);
        std::memcpy(dst + 4 * i, &low, sizeof low);
        std::memcpy(dst + 4 * i + sizeof low, &high, sizeof high);
    }
    for (; i + kPerVector <= count; i += kPerVector)
    {
        Words words;
        std::memcpy(&words, src + 4 * i, sizeof words);
        Reorder::Apply(words);
        std::memcpy(dst + 4 * i, &words, sizeof words);
    }
    // Finishes the pixels that do not fill a vector, so nothing is read or written past count.
    for (; i < count; ++i)
    {
        uint32_t word = Load32(src + 4 * i);
        Reorder::Apply(word);
        Store32(dst + 4 * i, word);
    }
}

template <class Reorder> void ConvertWords(const PixelSpanJob& job)
{
    ReorderWords<Reorder, 16>(job);
}

// The baseline's 16-byte vectors take three operations for every four
// pixels, and a row held in the caches is reordered at the speed of those
// operations, not of the memory: processors with wider vectors get kernels
// of their own, picked once, with the same bytes out.
#if defined(__x86_64__) || defined(__i386__)
template <class Reorder> __attribute__((target("avx2"))) void ConvertWordsAvx2(const PixelSpanJob& job)
{
    ReorderWords<Reorder, 32>(job);
}
// The foundation subset is enough because the reorderings use 32-bit shifts and masks; byte
// shuffles at this width would need a further extension.
template <class Reorder> __attribute__((target("avx512f"))) void ConvertWordsAvx512(const PixelSpanJob& job)
{
    ReorderWords<Reorder, 64>(job);
}
#endif

template <class Reorder> PixelSpanFunc WordConverter()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init(); // the matrix is built before main, maybe before the library's own set-up
    // Tested widest first: a processor with AVX-512F also reports AVX2 and would otherwise get the
    // narrower kernel.
    if (__builtin_cpu_supports("avx512f"))
        return &ConvertWordsAvx512<Reorder>;
    if (__builtin_cpu_supports("avx2"))
        return &ConvertWordsAvx2<Reorder>;
#endif
    return &ConvertWords<Reorder>;
}

// Positions in the integer format list (13 = none).
constexpr int32_t kIntegerFormats[13] = {-1,
                                         kTexFormatLuminance8,
                                         kTexFormatAlpha8,
                                         kTexFormatRGB565,
                                         kTexFormatRGB24,
                                         -1,
                                         kTexFormatARGB4444,
                                         kTexFormatARGB32,
                                         kTexFormatBGR24,
                                         kTexFormatABGR32,
                                         kTexFormatRGBA4444,
                                         kTexFormatBGRA32,
                                         kTexFormatRGBA32};

// 13 is one past the last matrix index, so the result has to be tested before it indexes anything.
int IntegerIndex(TextureFormat format)
{
    for (int i = 0; i < 13; ++i)
        if (kIntegerFormats[i] == format)
            return i;
    return 13;
}

// A pair without a row here has no direct converter: RGB24 to BGR24, for one, is looked up as
// null.
struct DirectConverter
{
    int32_t source;
    int32_t destination;
    PixelSpanFunc function;
};

// Writes a pair once for both the row and the template arguments, so the two cannot drift apart.
#define TAVRO_CONVERT(s, d)                                                                                  \
    {                                                                                                        \
        s, d, &ConvertInteger<s, d>                                                                          \
    }
// clang-format off
const DirectConverter kDirectConverters[] = {
    TAVRO_CONVERT(kTexFormatLuminance8, kTexFormatRGB565),
    TAVRO_CONVERT(kTexFormatLuminance8, kTexFormatRGB24),
    TAVRO_CONVERT(kTexFormatLuminance8, kTexFormatARGB4444),
    TAVRO_CONVERT(kTexFormatLuminance8, kTexFormatARGB32),
    TAVRO_CONVERT(kTexFormatAlpha8, kTexFormatARGB32),
    TAVRO_CONVERT(kTexFormatRGB565, kTexFormatLuminance8),
    TAVRO_CONVERT(kTexFormatRGB565, kTexFormatRGB24),
    TAVRO_CONVERT(kTexFormatRGB565, kTexFormatBGR24),
    TAVRO_CONVERT(kTexFormatRGB565, kTexFormatARGB32),
    TAVRO_CONVERT(kTexFormatRGB565, kTexFormatARGB4444),
    TAVRO_CONVERT(kTexFormatRGB24, kTexFormatLuminance8),
    TAVRO_CONVERT(kTexFormatRGB24, kTexFormatRGB565),
    TAVRO_CONVERT(kTexFormatRGB24, kTexFormatARGB4444),
    TAVRO_CONVERT(kTexFormatRGB24, kTexFormatARGB32),
    TAVRO_CONVERT(kTexFormatARGB4444, kTexFormatLuminance8),
    TAVRO_CONVERT(kTexFormatARGB4444, kTexFormatRGB565),
    TAVRO_CONVERT(kTexFormatARGB4444, kTexFormatRGB24),
    TAVRO_CONVERT(kTexFormatARGB4444, kTexFormatARGB32),
    TAVRO_CONVERT(kTexFormatARGB4444, kTexFormatABGR32),
    TAVRO_CONVERT(kTexFormatARGB32, kTexFormatLuminance8),
    TAVRO_CONVERT(kTexFormatARGB32, kTexFormatAlpha8),
    TAVRO_CONVERT(kTexFormatARGB32, kTexFormatRGB565),
    TAVRO_CONVERT(kTexFormatARGB32, kTexFormatRGB24),
    TAVRO_CONVERT(kTexFormatARGB32, kTexFormatARGB4444),
    TAVRO_CONVERT(kTexFormatARGB32, kTexFormatBGR24),
    {kTexFormatARGB32, kTexFormatABGR32, WordConverter<ExchangeBytes1And3>()},
    TAVRO_CONVERT(kTexFormatARGB32, kTexFormatRGBA4444),
    {kTexFormatARGB32, kTexFormatBGRA32, WordConverter<ReverseBytes>()},
    {kTexFormatARGB32, kTexFormatRGBA32, WordConverter<RotateRight8>()},
    TAVRO_CONVERT(kTexFormatBGR24, kTexFormatARGB32),
    {kTexFormatABGR32, kTexFormatARGB32, WordConverter<ExchangeBytes1And3>()},
    TAVRO_CONVERT(kTexFormatRGBA4444, kTexFormatARGB32),
    TAVRO_CONVERT(kTexFormatRGBA4444, kTexFormatABGR32),
    {kTexFormatBGRA32, kTexFormatARGB32, WordConverter<ReverseBytes>()},
    {kTexFormatBGRA32, kTexFormatABGR32, WordConverter<RotateLeft8>()},
    {kTexFormatRGBA32, kTexFormatARGB32, WordConverter<RotateLeft8>()},
    {kTexFormatRGBA32, kTexFormatABGR32, WordConverter<ReverseBytes>()},
};
// clang-format on
#undef TAVRO_CONVERT

// The 13 x 13 matrix (row source index, column destination index).
struct IntegerMatrix
{
    PixelSpanFunc entries[13][13] = {};
    IntegerMatrix()
    {
        // The indices are not checked, so each format used in kDirectConverters must also be in
        // kIntegerFormats; one left out would give 13 and write outside its row or the matrix. If
        // a pair were listed twice, the later row would win.
        for (const DirectConverter& c : kDirectConverters)
            entries[IntegerIndex(TextureFormat(c.source))][IntegerIndex(TextureFormat(c.destination))] =
                c.function;
    }
};
// Has to stay below kDirectConverters: dynamic initialisation within a source file follows the
// order of definition, and the word converters in that table are chosen at run time.
const IntegerMatrix g_IntegerMatrix;

// ---------------------------------------------------------------------------
// Scaling kernels

template <int N> void NearestKernel(const PixelSpanJob& job)
{
    // The integer part of x is the column: from 0 with a step of 0x18000 (1.5) the columns are 0,
    // 1, 3, 4. Nothing is clamped, so start and step must keep x >> 16 inside the source row.
    uint32_t x = job.xStart;
    uint8_t* dst = job.destination;
    for (int k = 0; k < job.count; ++k, x += job.xStep)
        std::memcpy(dst + k * N, job.source + (x >> 16) * N, N);
}

inline int NextColumn(uint32_t X, int width)
{
    // The last column is its own right neighbour: width 4 and X 3 give 3. The width must be at
    // least 1, because 0 - 1 turns into the largest unsigned value and the clamp would do nothing.
    return int(std::min<uint32_t>(X + 1, uint32_t(width - 1)));
}

// Bilinear over 8-bit channels with 8-bit weights.
template <int N> void BilinearBytesKernel(const PixelSpanJob& job)
{
    uint32_t x = job.xStart;
    // Keeps the top 8 of the 16 fraction bits. yFraction must be below 65536, or 256 - fy could
    // wrap around.
    uint32_t fy = job.yFraction >> 8;
    const uint8_t* p = job.source;
    const uint8_t* q = job.nextSource;
    uint8_t* dst = job.destination;
    for (int k = 0; k < job.count; ++k, x += job.xStep)
    {
        uint32_t X = x >> 16;
        int X1 = NextColumn(X, job.sourceWidth);
        uint32_t fx = (x >> 8) & 255;
        for (int c = 0; c < N; ++c)
        {
            // The weights add up to 256, so the largest result is 255 * 256 >> 8 = 255. Results
            // are cut, not rounded: 10 and 20 at fx 64 give 3200 >> 8 = 12.
            uint32_t h0 = (p[X * N + c] * (256 - fx) + p[X1 * N + c] * fx) >> 8;
            uint32_t h1 = (q[X * N + c] * (256 - fx) + q[X1 * N + c] * fx) >> 8;
            // With fy 0 the result is h0 alone, yet the next row has already been read, so
            // nextSource must point to a readable row even then.
            dst[k * N + c] = uint8_t((h0 * (256 - fy) + h1 * fy) >> 8);
        }
    }
}

// Bilinear over the fields of a 16-bit word, with weights of the field width.
struct Field
{
    int shift;
    uint32_t mask;
};

template <int WeightBits, int FieldCount> struct PackedBilinear
{
    static void Run(const PixelSpanJob& job, const Field (&fields)[FieldCount])
    {
        constexpr uint32_t kOne = 1u << WeightBits;
        uint32_t x = job.xStart;
        // With 5 weight bits a fraction of 0x8000 becomes 16, half of kOne.
        uint32_t fy = job.yFraction >> (16 - WeightBits);
        uint8_t* dst = job.destination;
        for (int k = 0; k < job.count; ++k, x += job.xStep)
        {
            uint32_t X = x >> 16;
            int X1 = NextColumn(X, job.sourceWidth);
            uint32_t fx = (x >> (16 - WeightBits)) & (kOne - 1);
            uint32_t p0 = Load16(job.source + X * 2), p1 = Load16(job.source + X1 * 2);
            uint32_t q0 = Load16(job.nextSource + X * 2), q1 = Load16(job.nextSource + X1 * 2);
            uint32_t out = 0;
            for (const Field& f : fields)
            {
                uint32_t a = (p0 >> f.shift) & f.mask, b = (p1 >> f.shift) & f.mask;
                uint32_t c = (q0 >> f.shift) & f.mask, d = (q1 >> f.shift) & f.mask;
                // Halfway between 10 and 21 with 5-bit weights: (10 * 16 + 21 * 16) >> 5 = 15.
                uint32_t h0 = (a * (kOne - fx) + b * fx) >> WeightBits;
                uint32_t h1 = (c * (kOne - fx) + d * fx) >> WeightBits;
                // A blend cannot exceed the larger of its inputs, so the shifted result never
                // spills into the next field.
                out |= (((h0 * (kOne - fy) + h1 * fy) >> WeightBits) & f.mask) << f.shift;
            }
            Store16(dst + k * 2, uint16_t(out));
        }
    }
};

void Bilinear565Kernel(const PixelSpanJob& job)
{
    // The three fields share 5-bit weights, so the 6-bit green also blends in steps of 1/32.
    static constexpr Field kFields[3] = {{11, 31}, {5, 63}, {0, 31}};
    PackedBilinear<5, 3>::Run(job, kFields);
}

void Bilinear4444Kernel(const PixelSpanJob& job)
{
    // Four equal fields make the channel order irrelevant, which is why ARGB4444 and RGBA4444
    // share this kernel.
    static constexpr Field kFields[4] = {{12, 15}, {8, 15}, {4, 15}, {0, 15}};
    PackedBilinear<4, 4>::Run(job, kFields);
}

const PixelSpanFunc kNearestKernels[4] = {&NearestKernel<1>, &NearestKernel<2>, &NearestKernel<3>,
                                          &NearestKernel<4>};
// By integer-list index.
const PixelSpanFunc kBilinearKernels[13] = {nullptr,
                                            &BilinearBytesKernel<1>,
                                            &BilinearBytesKernel<1>,
                                            &Bilinear565Kernel,
                                            &BilinearBytesKernel<3>,
                                            nullptr,
                                            &Bilinear4444Kernel,
                                            &BilinearBytesKernel<4>,
                                            &BilinearBytesKernel<3>,
                                            &BilinearBytesKernel<4>,
                                            &Bilinear4444Kernel,
                                            &BilinearBytesKernel<4>,
                                            &BilinearBytesKernel<4>};
} // namespace

// Only the convert kind looks at destination. The scaling kernels write pixels in the source
// format, so a change of format needs a pass of its own.
PixelSpanFunc GetImageSpanConverter(TextureFormat source, TextureFormat destination, PixelSpanKind kind)
{
    switch (kind)
    {
    case kPixelSpanConvert:
    {
        int s = IntegerIndex(source), d = IntegerIndex(destination);
        // Null covers both a format outside the list and a listed pair with no direct converter.
        return s < 13 && d < 13 ? g_IntegerMatrix.entries[s][d] : nullptr;
    }
    case kPixelSpanNearest:
    {
        // Without this test a single half (2 bytes) or a single float (4 bytes) would be given a
        // kernel by its size alone.
        if (IsHalfOrFloat(source))
            return nullptr;
        int bytes = GetBytesPerPixel(source);
        return bytes >= 1 && bytes <= 4 ? kNearestKernels[bytes - 1] : nullptr;
    }
    case kPixelSpanBilinear:
    {
        int s = IntegerIndex(source);
        // The bilinear table must keep the order of kIntegerFormats, since the same index selects
        // from both.
        return s < 13 ? kBilinearKernels[s] : nullptr;
    }
    }
    // Reached when kind holds a value outside the enumerators.
    return nullptr;
}

// Four floats per pixel.
void ImageBlitterDetail::BilinearFloatKernel(const PixelSpanJob& job)
{
    uint32_t x = job.xStart;
    // The weight uses all 16 fraction bits, so 0x8000 becomes exactly 0.5, where the byte kernel
    // keeps 8 bits.
    float wy = float(job.yFraction & 0xFFFF) / 65536.0f;
    // Rows are accessed through float pointers, so both source rows and the destination must be
    // aligned for float.
    const float* p = reinterpret_cast<const float*>(job.source);
    const float* q = reinterpret_cast<const float*>(job.nextSource);
    float* dst = reinterpret_cast<float*>(job.destination);
    for (int k = 0; k < job.count; ++k, x += job.xStep)
    {
        uint32_t X = x >> 16;
        int X1 = NextColumn(X, job.sourceWidth);
        float wx = float(x & 0xFFFF) / 65536.0f;
        for (int c = 0; c < 4; ++c)
        {
            // Nothing is cut to an integer or clamped here, so values above 1 or below 0 blend as
            // they are.
            float top = p[X * 4 + c] * (1.0f - wx) + p[X1 * 4 + c] * wx;
            float bottom = q[X * 4 + c] * (1.0f - wx) + q[X1 * 4 + c] * wx;
            dst[k * 4 + c] = top * (1.0f - wy) + bottom * wy;
        }
    }
}
