/*
 * Converts rows of pixels between the eight half and float formats, and between those formats and
 * ARGB32. Pixels pass through four floats in R, G, B, A order, placed by the positions that the
 * format's layout gives, except on the way to ARGB32, where the channels go straight to bytes. The
 * instantiated functions sit in tables filled by a constructor, and the lookups at the end turn a
 * format into its table index and return an entry or null.
 */
#include "runtime/graphics/image/ImageBlitterInternal.h"

using namespace ImageBlitterDetail;

namespace
{
// ---------------------------------------------------------------------------
// Half and float formats

constexpr int32_t kFloatFormats[8] = {kTexFormatRFloat,    kTexFormatRGFloat,   kTexFormatRGBFloat,
                                      kTexFormatRGBAFloat, kTexFormatARGBFloat, kTexFormatRHalf,
                                      kTexFormatRGHalf,    kTexFormatRGBAHalf};

// The position in kFloatFormats doubles as the table index; -1 tells the lookups that the format
// is not in the list.
int FloatIndex(TextureFormat format)
{
    for (int i = 0; i < 8; ++i)
        if (kFloatFormats[i] == format)
            return i;
    return -1;
}

// Component positions (R, G, B, A) of a float or half layout; -1 = absent.
template <int F> struct FloatPixel
{
    // The dereference happens in a constant expression, so a null lookup result stops the build.
    static constexpr TextureFormatLayout kLayout = *FindTextureFormatLayout(TextureFormat(F));
    static_assert(kLayout.IsFloat() || kLayout.IsHalf(), "a float or half layout");
    static constexpr bool kHalf = kLayout.IsHalf();
    static constexpr int kCount = kLayout.bytesPerPixel / (kHalf ? 2 : 4);
    static constexpr int Place(TextureFormatChannel channel)
    {
        // In these layouts the shift counts components, not bits: readers and writers multiply it
        // by 2 or 4 to get a byte offset.
        return channel.bits != 0 ? channel.shift : -1;
    }
    static constexpr int kPlace[4] = {Place(kLayout.red), Place(kLayout.green), Place(kLayout.blue),
                                      Place(kLayout.alpha)};
};

template <int F> constexpr int kFloatPixelBytes = FloatPixel<F>::kCount*(FloatPixel<F>::kHalf ? 2 : 4);

// (r, g, b, a) of a pixel; absent components are 1.
template <int F> inline void ReadFloatPixel(const uint8_t* p, float (&rgba)[4])
{
    for (int c = 0; c < 4; ++c)
    {
        int place = FloatPixel<F>::kPlace[c];
        if (place < 0)
            rgba[c] = 1.0f;
        else if constexpr (FloatPixel<F>::kHalf)
            rgba[c] = g_HalfTables.halfToFloat[Load16(p + 2 * place)];
        else
            std::memcpy(&rgba[c], p + 4 * place, 4);
    }
}

template <int F> inline void WriteFloatPixel(uint8_t* p, const float (&rgba)[4])
{
    for (int c = 0; c < 4; ++c)
    {
        int place = FloatPixel<F>::kPlace[c];
        // A component the destination lacks is dropped, so going from RGBA to R loses three of the
        // four values.
        if (place < 0)
            continue;
        if constexpr (FloatPixel<F>::kHalf)
        {
            uint32_t bits;
            // FloatToHalf takes raw bits, and memcpy gets them without an aliasing cast.
            std::memcpy(&bits, &rgba[c], 4);
            Store16(p + 2 * place, Blitter::FloatToHalf(bits));
        }
        else
            std::memcpy(p + 4 * place, &rgba[c], 4);
    }
}

// Nothing is clamped to 0..1 on the way, so negative values and values above 1 survive.
template <int S, int D> void ConvertFloat(const PixelSpanJob& job)
{
    const uint8_t* src = job.source;
    uint8_t* dst = job.destination;
    for (int i = 0; i < job.count; ++i)
    {
        float rgba[4];
        ReadFloatPixel<S>(src, rgba);
        WriteFloatPixel<D>(dst, rgba);
        src += kFloatPixelBytes<S>;
        dst += kFloatPixelBytes<D>;
    }
}

template <int D> void ConvertARGB32ToFloat(const PixelSpanJob& job)
{
    const uint8_t* src = job.source;
    uint8_t* dst = job.destination;
    for (int i = 0; i < job.count; ++i)
    {
        uint32_t v = Load32(src);
        // The loaded word has A in its low byte, then R, G and B. The factor is 1/255, so byte 51
        // becomes about 0.2.
        float rgba[4] = {float((v >> 8) & 0xFF) * 0.003921569f, float((v >> 16) & 0xFF) * 0.003921569f,
                         float((v >> 24) & 0xFF) * 0.003921569f, float(v & 0xFF) * 0.003921569f};
        WriteFloatPixel<D>(dst, rgba);
        src += 4;
        dst += kFloatPixelBytes<D>;
    }
}

// NaN counts as 0.
inline uint8_t FloatToByte(float x)
{
    // The negated test is what catches NaN, since comparing with NaN is false; written as x <= 0
    // it would let NaN through to the integer conversion.
    x = !(x > 0.0f) ? 0.0f : (x > 1.0f ? 1.0f : x);
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to 255.
    return uint8_t(unsigned(x * 255.0f + 0.5f));
}

template <int S> void ConvertFloatToARGB32(const PixelSpanJob& job)
{
    const uint8_t* src = job.source;
    uint8_t* dst = job.destination;
    for (int i = 0; i < job.count; ++i)
    {
        uint8_t bytes[4]; // r, g, b, a
        for (int c = 0; c < 4; ++c)
        {
            int place = FloatPixel<S>::kPlace[c];
            // 255 is the byte form of the 1 that ReadFloatPixel gives, so a red-only pixel comes
            // out with full green, blue and alpha.
            if (place < 0)
                bytes[c] = 255;
            else
            {
                float value;
                if constexpr (FloatPixel<S>::kHalf)
                    value = g_HalfTables.halfToFloat[Load16(src + 2 * place)];
                else
                    std::memcpy(&value, src + 4 * place, 4);
                bytes[c] = FloatToByte(value);
            }
        }
        dst[0] = bytes[3];
        dst[1] = bytes[0];
        dst[2] = bytes[1];
        dst[3] = bytes[2];
        src += kFloatPixelBytes<S>;
        dst += 4;
    }
}

struct FloatTables
{
    PixelSpanFunc matrix[8][8] = {};
    PixelSpanFunc fromARGB32[8] = {};
    PixelSpanFunc toARGB32[8] = {};

    template <int I, int J> void Fill()
    {
        // A format paired with itself keeps its null entry, so GetFloatSpanConverter returns null
        // for equal formats too.
        if constexpr (I != J)
            matrix[I][J] = &ConvertFloat<kFloatFormats[I], kFloatFormats[J]>;
        if constexpr (J + 1 < 8)
            Fill<I, J + 1>();
        else if constexpr (I + 1 < 8)
            Fill<I + 1, 0>();
    }
    template <int I> void FillByte()
    {
        fromARGB32[I] = &ConvertARGB32ToFloat<kFloatFormats[I]>;
        toARGB32[I] = &ConvertFloatToARGB32<kFloatFormats[I]>;
        if constexpr (I + 1 < 8)
            FillByte<I + 1>();
    }
    FloatTables()
    {
        Fill<0, 0>();
        FillByte<0>();
    }
};
const FloatTables g_FloatTables;
} // namespace

PixelSpanFunc GetFloatSpanConverter(TextureFormat source, TextureFormat destination)
{
    int s = FloatIndex(source), d = FloatIndex(destination);
    if (s < 0 || d < 0)
        return nullptr;
    return g_FloatTables.matrix[s][d];
}

PixelSpanFunc ImageBlitterDetail::GetFloatToARGB32Converter(TextureFormat source)
{
    int s = FloatIndex(source);
    return s >= 0 ? g_FloatTables.toARGB32[s] : nullptr;
}

PixelSpanFunc ImageBlitterDetail::GetARGB32ToFloatConverter(TextureFormat destination)
{
    int d = FloatIndex(destination);
    return d >= 0 ? g_FloatTables.fromARGB32[d] : nullptr;
}
