#include "runtime/graphics/image/ImageBlitter.h"

#include <algorithm>
#include <cfenv>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/image/Image.h"

namespace
{
// ---------------------------------------------------------------------------
// Tables

// Half -> float for every half bit pattern, and the float -> half base by the
// float's sign and exponent; built by the unit's start-up initialiser.
struct BlitterHalfTables
{
    float halfToFloat[65536];
    uint16_t halfBase[512];

    BlitterHalfTables() { BuildBlitterHalfTables(); }
    void BuildBlitterHalfTables();
};

void BlitterHalfTables::BuildBlitterHalfTables()
{
    for (uint32_t h = 0; h < 65536; ++h)
    {
        uint32_t sign = (h & 0x8000) << 16;
        uint32_t exponent = (h >> 10) & 0x1F;
        uint32_t mantissa = h & 0x3FF;
        uint32_t bits;
        if (exponent == 31)
            bits = sign | 0x7F800000 | (mantissa << 13);
        else if (exponent != 0)
            bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
        else if (mantissa != 0)
        {
            // Subnormal: normalise the mantissa.
            uint32_t e = 113;
            while ((mantissa & 0x400) == 0)
            {
                mantissa <<= 1;
                --e;
            }
            bits = sign | (e << 23) | ((mantissa & 0x3FF) << 13);
        }
        else
            bits = sign;
        std::memcpy(&halfToFloat[h], &bits, 4);
    }
    for (uint32_t i = 0; i < 512; ++i)
    {
        uint32_t exponent = i & 0xFF;
        uint16_t base = 0;
        if (exponent >= 113 && exponent <= 141)
            base = uint16_t((exponent - 112) << 10);
        if (base != 0 && (i & 0x100) != 0)
            base |= 0x8000;
        halfBase[i] = base;
    }
}

const BlitterHalfTables g_HalfTables;

// Luminance weights {i * 0.299, i * 0.587, i * 0.114} truncated.
struct GreyscaleTable
{
    uint8_t weights[256][4];
    GreyscaleTable()
    {
        for (int i = 0; i < 256; ++i)
        {
            weights[i][0] = uint8_t(int(i * 0.299));
            weights[i][1] = uint8_t(int(i * 0.587));
            weights[i][2] = uint8_t(int(i * 0.114));
            weights[i][3] = 0;
        }
    }
};

// Built on the first blit.
const GreyscaleTable& Greyscale()
{
    static const GreyscaleTable table;
    return table;
}

inline uint8_t Grey(uint8_t r, uint8_t g, uint8_t b)
{
    const GreyscaleTable& t = Greyscale();
    return uint8_t(t.weights[r][0] + t.weights[g][1] + t.weights[b][2]);
}

inline uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}
inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

// ---------------------------------------------------------------------------
// Integer formats: every converter expands to 8-bit channels and packs again,
// which is what each of the direct rules works out to.

struct Channels8
{
    uint8_t a, r, g, b;
};

inline uint8_t Expand4(uint32_t v)
{
    return uint8_t(v * 17);
}
inline uint8_t Expand5(uint32_t v)
{
    return uint8_t((v << 3) | (v >> 2));
}
inline uint8_t Expand6(uint32_t v)
{
    return uint8_t((v * 65) >> 4);
}

template <int F> struct IntegerPixel;

template <> struct IntegerPixel<kTexFormatLuminance8>
{
    static constexpr int kBytes = 1;
    static Channels8 Unpack(const uint8_t* p) { return {255, p[0], p[0], p[0]}; }
    static void Pack(uint8_t* p, Channels8 c) { p[0] = Grey(c.r, c.g, c.b); }
};
template <> struct IntegerPixel<kTexFormatAlpha8>
{
    static constexpr int kBytes = 1;
    static Channels8 Unpack(const uint8_t* p) { return {p[0], 0, 0, 0}; }
    static void Pack(uint8_t* p, Channels8 c) { p[0] = c.a; }
};
template <> struct IntegerPixel<kTexFormatRGB565>
{
    static constexpr int kBytes = 2;
    static Channels8 Unpack(const uint8_t* p)
    {
        uint32_t w = Load16(p);
        return {255, Expand5(w >> 11), Expand6((w >> 5) & 63), Expand5(w & 31)};
    }
    static void Pack(uint8_t* p, Channels8 c)
    {
        Store16(p, uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)));
    }
};
template <> struct IntegerPixel<kTexFormatRGB24>
{
    static constexpr int kBytes = 3;
    static Channels8 Unpack(const uint8_t* p) { return {255, p[0], p[1], p[2]}; }
    static void Pack(uint8_t* p, Channels8 c)
    {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
};
template <> struct IntegerPixel<kTexFormatARGB4444>
{
    static constexpr int kBytes = 2;
    static Channels8 Unpack(const uint8_t* p)
    {
        uint32_t w = Load16(p);
        return {Expand4(w >> 12), Expand4((w >> 8) & 15), Expand4((w >> 4) & 15), Expand4(w & 15)};
    }
    static void Pack(uint8_t* p, Channels8 c)
    {
        Store16(p, uint16_t(((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4)));
    }
};
template <> struct IntegerPixel<kTexFormatARGB32>
{
    static constexpr int kBytes = 4;
    static Channels8 Unpack(const uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }
    static void Pack(uint8_t* p, Channels8 c)
    {
        p[0] = c.a;
        p[1] = c.r;
        p[2] = c.g;
        p[3] = c.b;
    }
};
template <> struct IntegerPixel<kTexFormatBGR24>
{
    static constexpr int kBytes = 3;
    static Channels8 Unpack(const uint8_t* p) { return {255, p[2], p[1], p[0]}; }
    static void Pack(uint8_t* p, Channels8 c)
    {
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
    }
};
template <> struct IntegerPixel<kTexFormatABGR32>
{
    static constexpr int kBytes = 4;
    static Channels8 Unpack(const uint8_t* p) { return {p[0], p[3], p[2], p[1]}; }
    static void Pack(uint8_t* p, Channels8 c)
    {
        p[0] = c.a;
        p[1] = c.b;
        p[2] = c.g;
        p[3] = c.r;
    }
};
template <> struct IntegerPixel<kTexFormatRGBA4444>
{
    static constexpr int kBytes = 2;
    static Channels8 Unpack(const uint8_t* p)
    {
        uint32_t w = Load16(p);
        return {Expand4(w & 15), Expand4(w >> 12), Expand4((w >> 8) & 15), Expand4((w >> 4) & 15)};
    }
    static void Pack(uint8_t* p, Channels8 c)
    {
        Store16(p, uint16_t(((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4)));
    }
};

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
// reorderings, one word at a time.
inline uint32_t RotateRight8(uint32_t v)
{
    return (v >> 8) | (v << 24);
}
inline uint32_t RotateLeft8(uint32_t v)
{
    return (v << 8) | (v >> 24);
}
inline uint32_t ReverseBytes(uint32_t v)
{
    return __builtin_bswap32(v);
}
inline uint32_t ExchangeBytes1And3(uint32_t v)
{
    return (v & 0x00FF00FFu) | ((v & 0x0000FF00u) << 16) | ((v & 0xFF000000u) >> 16);
}

template <uint32_t (*Reorder)(uint32_t)> void ConvertWords(const PixelSpanJob& job)
{
    const uint8_t* __restrict src = job.source;
    uint8_t* __restrict dst = job.destination;
    for (int i = 0; i < job.count; ++i)
        Store32(dst + 4 * i, Reorder(Load32(src + 4 * i)));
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

int IntegerIndex(TextureFormat format)
{
    for (int i = 0; i < 13; ++i)
        if (kIntegerFormats[i] == format)
            return i;
    return 13;
}

struct DirectConverter
{
    int32_t source;
    int32_t destination;
    PixelSpanFunc function;
};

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
    {kTexFormatARGB32, kTexFormatABGR32, &ConvertWords<ExchangeBytes1And3>},
    TAVRO_CONVERT(kTexFormatARGB32, kTexFormatRGBA4444),
    {kTexFormatARGB32, kTexFormatBGRA32, &ConvertWords<ReverseBytes>},
    {kTexFormatARGB32, kTexFormatRGBA32, &ConvertWords<RotateRight8>},
    TAVRO_CONVERT(kTexFormatBGR24, kTexFormatARGB32),
    {kTexFormatABGR32, kTexFormatARGB32, &ConvertWords<ExchangeBytes1And3>},
    TAVRO_CONVERT(kTexFormatRGBA4444, kTexFormatARGB32),
    TAVRO_CONVERT(kTexFormatRGBA4444, kTexFormatABGR32),
    {kTexFormatBGRA32, kTexFormatARGB32, &ConvertWords<ReverseBytes>},
    {kTexFormatBGRA32, kTexFormatABGR32, &ConvertWords<RotateLeft8>},
    {kTexFormatRGBA32, kTexFormatARGB32, &ConvertWords<RotateLeft8>},
    {kTexFormatRGBA32, kTexFormatABGR32, &ConvertWords<ReverseBytes>},
};
// clang-format on
#undef TAVRO_CONVERT

// The 13 x 13 matrix (row source index, column destination index).
struct IntegerMatrix
{
    PixelSpanFunc entries[13][13] = {};
    IntegerMatrix()
    {
        for (const DirectConverter& c : kDirectConverters)
            entries[IntegerIndex(TextureFormat(c.source))][IntegerIndex(TextureFormat(c.destination))] =
                c.function;
    }
};
const IntegerMatrix g_IntegerMatrix;

// ---------------------------------------------------------------------------
// Scaling kernels

template <int N> void NearestKernel(const PixelSpanJob& job)
{
    uint32_t x = job.xStart;
    uint8_t* dst = job.destination;
    for (int k = 0; k < job.count; ++k, x += job.xStep)
        std::memcpy(dst + k * N, job.source + (x >> 16) * N, N);
}

inline int NextColumn(uint32_t X, int width)
{
    return int(std::min<uint32_t>(X + 1, uint32_t(width - 1)));
}

// Bilinear over 8-bit channels with 8-bit weights.
template <int N> void BilinearBytesKernel(const PixelSpanJob& job)
{
    uint32_t x = job.xStart;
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
            uint32_t h0 = (p[X * N + c] * (256 - fx) + p[X1 * N + c] * fx) >> 8;
            uint32_t h1 = (q[X * N + c] * (256 - fx) + q[X1 * N + c] * fx) >> 8;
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
                uint32_t h0 = (a * (kOne - fx) + b * fx) >> WeightBits;
                uint32_t h1 = (c * (kOne - fx) + d * fx) >> WeightBits;
                out |= (((h0 * (kOne - fy) + h1 * fy) >> WeightBits) & f.mask) << f.shift;
            }
            Store16(dst + k * 2, uint16_t(out));
        }
    }
};

void Bilinear565Kernel(const PixelSpanJob& job)
{
    static constexpr Field kFields[3] = {{11, 31}, {5, 63}, {0, 31}};
    PackedBilinear<5, 3>::Run(job, kFields);
}

void Bilinear4444Kernel(const PixelSpanJob& job)
{
    static constexpr Field kFields[4] = {{12, 15}, {8, 15}, {4, 15}, {0, 15}};
    PackedBilinear<4, 4>::Run(job, kFields);
}

// Four floats per pixel.
void BilinearFloatKernel(const PixelSpanJob& job)
{
    uint32_t x = job.xStart;
    float wy = float(job.yFraction & 0xFFFF) / 65536.0f;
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
            float top = p[X * 4 + c] * (1.0f - wx) + p[X1 * 4 + c] * wx;
            float bottom = q[X * 4 + c] * (1.0f - wx) + q[X1 * 4 + c] * wx;
            dst[k * 4 + c] = top * (1.0f - wy) + bottom * wy;
        }
    }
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

// ---------------------------------------------------------------------------
// Half and float formats

constexpr int32_t kFloatFormats[8] = {kTexFormatRFloat,    kTexFormatRGFloat,   kTexFormatRGBFloat,
                                      kTexFormatRGBAFloat, kTexFormatARGBFloat, kTexFormatRHalf,
                                      kTexFormatRGHalf,    kTexFormatRGBAHalf};

int FloatIndex(TextureFormat format)
{
    for (int i = 0; i < 8; ++i)
        if (kFloatFormats[i] == format)
            return i;
    return -1;
}

bool IsHalfOrFloat(TextureFormat format)
{
    return IsHalfTextureFormat(format) || IsFloatTextureFormat(format);
}

// Component positions (R, G, B, A) of a float or half layout; -1 = absent.
template <int F> struct FloatPixel;
template <> struct FloatPixel<kTexFormatRFloat>
{
    static constexpr bool kHalf = false;
    static constexpr int kCount = 1;
    static constexpr int kPlace[4] = {0, -1, -1, -1};
};
template <> struct FloatPixel<kTexFormatRGFloat>
{
    static constexpr bool kHalf = false;
    static constexpr int kCount = 2;
    static constexpr int kPlace[4] = {0, 1, -1, -1};
};
template <> struct FloatPixel<kTexFormatRGBFloat>
{
    static constexpr bool kHalf = false;
    static constexpr int kCount = 3;
    static constexpr int kPlace[4] = {0, 1, 2, -1};
};
template <> struct FloatPixel<kTexFormatRGBAFloat>
{
    static constexpr bool kHalf = false;
    static constexpr int kCount = 4;
    static constexpr int kPlace[4] = {0, 1, 2, 3};
};
template <> struct FloatPixel<kTexFormatARGBFloat>
{
    static constexpr bool kHalf = false;
    static constexpr int kCount = 4;
    static constexpr int kPlace[4] = {1, 2, 3, 0};
};
template <> struct FloatPixel<kTexFormatRHalf>
{
    static constexpr bool kHalf = true;
    static constexpr int kCount = 1;
    static constexpr int kPlace[4] = {0, -1, -1, -1};
};
template <> struct FloatPixel<kTexFormatRGHalf>
{
    static constexpr bool kHalf = true;
    static constexpr int kCount = 2;
    static constexpr int kPlace[4] = {0, 1, -1, -1};
};
template <> struct FloatPixel<kTexFormatRGBAHalf>
{
    static constexpr bool kHalf = true;
    static constexpr int kCount = 4;
    static constexpr int kPlace[4] = {0, 1, 2, 3};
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
        if (place < 0)
            continue;
        if constexpr (FloatPixel<F>::kHalf)
        {
            uint32_t bits;
            std::memcpy(&bits, &rgba[c], 4);
            Store16(p + 2 * place, Blitter::FloatToHalf(bits));
        }
        else
            std::memcpy(p + 4 * place, &rgba[c], 4);
    }
}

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
    x = !(x > 0.0f) ? 0.0f : (x > 1.0f ? 1.0f : x);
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
    PixelSpanConverter(const PixelSpanConverter&) = delete;
    PixelSpanConverter& operator=(const PixelSpanConverter&) = delete;

    void SetOneStep(PixelSpanFunc function)
    {
        m_First = function;
        m_Second = nullptr;
    }
    void SetTwoStep(PixelSpanFunc first, PixelSpanFunc second, int intermediateBytes)
    {
        m_First = first;
        m_Second = second;
        m_IntermediateBytes = intermediateBytes;
    }
    bool IsValid() const { return m_First != nullptr; }

    void Convert(uint8_t* destination, const uint8_t* source, int count)
    {
        PixelSpanJob job{destination, source, nullptr, count, 0, 0, 0, count};
        if (m_Second == nullptr)
        {
            m_First(job);
            return;
        }
        if (m_Capacity < count + 1)
        {
            if (m_Buffer != nullptr)
                TAVRO_FREE(kMemTempAlloc, m_Buffer);
            m_Capacity = count + 1;
            m_Buffer = static_cast<uint8_t*>(
                TAVRO_MALLOC_ALIGNED(kMemTempAlloc, uint64_t(m_Capacity) * m_IntermediateBytes, 16));
        }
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
        if (PixelSpanFunc direct = GetFloatSpanConverter(source, destination))
        {
            converter.SetOneStep(direct);
            return true;
        }
        PixelSpanFunc first = GetFloatSpanConverter(source, kTexFormatRGBAFloat);
        PixelSpanFunc second = GetFloatSpanConverter(kTexFormatRGBAFloat, destination);
        if (first == nullptr || second == nullptr)
            return false;
        converter.SetTwoStep(first, second, 16);
        return true;
    }
    if (floatSource)
    {
        PixelSpanFunc toBytes = g_FloatTables.toARGB32[FloatIndex(source)];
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
    PixelSpanFunc fromBytes = g_FloatTables.fromARGB32[FloatIndex(destination)];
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
void ConvertRows(PixelSpanConverter& converter, const ImageReference& source,
                 const ImageReference& destination)
{
    int width = std::min(source.GetWidth(), destination.GetWidth());
    int height = std::min(source.GetHeight(), destination.GetHeight());
    for (int y = 0; y < height; ++y)
        converter.Convert(destination.GetRowPtr(y), source.GetRowPtr(y), width);
}

struct AxisSteps
{
    uint32_t xStart, xStep, yStart, yStep;
};

uint32_t BilinearStep(int s, int d, uint32_t& start)
{
    if (d < s)
    {
        uint32_t step = uint32_t(int64_t(s) * 65536 / d);
        start = (step >> 1) - 0x8000;
        return step;
    }
    start = 0;
    return uint32_t(((int64_t(s) << 16) - 0x10000) / (d - 1 > 0 ? d - 1 : 1));
}

uint32_t NearestStep(int s, int d, uint32_t& start)
{
    uint32_t step = uint32_t((int64_t(s) << 16) / d);
    start = step >> 1;
    return step;
}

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
        int r1 = r0 + 1 < source.GetHeight() ? r0 + 1 : r0;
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
        if (srcFormat != dstFormat)
        {
            ErrorString("Bilinear floating-point blitter is not supported for different pixel formats");
            return;
        }
        ScaleFloatChecked(source, destination);
        return;
    }
    PixelSpanConverter converter;
    if (!BuildFloatConverter(converter, srcFormat, dstFormat))
        return;
    if (floatSource)
    {
        // Scale in the source's format, then convert.
        Image scaled(destination.GetWidth(), destination.GetHeight(), srcFormat);
        if (scaled.GetImageData() != nullptr && ScaleFloatChecked(source, scaled))
            ConvertRows(converter, scaled, destination);
        return;
    }
    // Convert into the destination's format, then scale.
    Image converted(source.GetWidth(), source.GetHeight(), dstFormat);
    if (converted.GetImageData() == nullptr)
        return;
    ConvertRows(converter, source, converted);
    ScaleFloatChecked(converted, destination);
}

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
    if (mode == kBlitNearestScale)
        return destination.GetWidth() < source.GetWidth() ? srcFormat : dstFormat;
    for (int32_t candidate : kBilinearPreference)
        if (candidate == srcFormat || candidate == dstFormat)
            return TextureFormat(candidate);
    return kTexFormatARGB32;
}

void BlitScaledInteger(const ImageReference& source, const ImageReference& destination, int mode)
{
    PixelSpanKind kind = mode == kBlitNearestScale ? kPixelSpanNearest : kPixelSpanBilinear;
    TextureFormat working = ChooseWorkingFormat(mode, source, destination);
    PixelSpanFunc kernel = GetImageSpanConverter(working, working, kind);
    if (kernel == nullptr)
    {
        working = kTexFormatARGB32;
        kernel = GetImageSpanConverter(working, working, kind);
    }
    bool convertSource = source.GetFormat() != working;
    bool convertDestination = working != destination.GetFormat();
    PixelSpanConverter sourceConverter, destinationConverter;
    if (convertSource && !BuildIntegerConverter(sourceConverter, source.GetFormat(), working))
        return;
    if (convertDestination && !BuildIntegerConverter(destinationConverter, working, destination.GetFormat()))
        return;

    // One allocation for the working rows: the destination row, then one or
    // two converted source rows.
    int bytes = GetBytesPerPixel(working);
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
    uint8_t* rowB = sourceRows == 2 ? rowA + rowBytes : rowA;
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
            if (mode == kBlitBilinearScale && cachedB != r1)
            {
                sourceConverter.Convert(rowB, source.GetRowPtr(r1), source.GetWidth());
                cachedB = r1;
            }
            p = rowA;
            q = mode == kBlitBilinearScale ? rowB : rowA;
        }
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

bool FitsScaling(const ImageReference& image)
{
    return image.GetWidth() <= kMaxScaledSide && image.GetHeight() <= kMaxScaledSide;
}
} // namespace

// ---------------------------------------------------------------------------

namespace Blitter
{
uint16_t FloatToHalfSlow(uint32_t bits)
{
    uint32_t sign = (bits >> 16) & 0x8000;
    int e = int((bits >> 23) & 0xFF);
    int d = e - 112;
    uint32_t m = bits & 0x7FFFFF;
    if (e <= 112)
    {
        if (d < -10)
            return 0;
        m = (m | 0x800000) >> (113 - e);
        if (m & 0x1000)
            m += 0x2000;
        return uint16_t(sign | (m >> 13));
    }
    if (e == 255)
        return uint16_t(sign | 0x7C00 | (m >> 13));
    if (m & 0x1000)
    {
        m += 0x2000;
        if (m & 0x800000)
        {
            m = 0;
            ++d;
        }
    }
    if (d >= 31)
    {
        // Raise the floating-point overflow condition as a float chain would.
        volatile float big = 1e30f;
        big = big * big;
        (void)big;
        return uint16_t(sign | 0x7C00);
    }
    return uint16_t(sign | (uint32_t(d) << 10) | (m >> 13));
}

uint16_t FloatToHalf(uint32_t bits)
{
    if ((bits & 0x7FFFFFFF) == 0)
        return 0;
    uint16_t base = g_HalfTables.halfBase[bits >> 23];
    if (base != 0)
        return uint16_t(base + (((bits & 0x7FFFFF) + 0x1000) >> 13));
    return FloatToHalfSlow(bits);
}

float HalfToFloat(uint16_t half)
{
    return g_HalfTables.halfToFloat[half];
}

uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b)
{
    return Grey(r, g, b);
}
} // namespace Blitter

PixelSpanFunc GetImageSpanConverter(TextureFormat source, TextureFormat destination, PixelSpanKind kind)
{
    switch (kind)
    {
    case kPixelSpanConvert:
    {
        int s = IntegerIndex(source), d = IntegerIndex(destination);
        return s < 13 && d < 13 ? g_IntegerMatrix.entries[s][d] : nullptr;
    }
    case kPixelSpanNearest:
    {
        if (IsHalfOrFloat(source))
            return nullptr;
        int bytes = GetBytesPerPixel(source);
        return bytes >= 1 && bytes <= 4 ? kNearestKernels[bytes - 1] : nullptr;
    }
    case kPixelSpanBilinear:
    {
        int s = IntegerIndex(source);
        return s < 13 ? kBilinearKernels[s] : nullptr;
    }
    }
    return nullptr;
}

PixelSpanFunc GetFloatSpanConverter(TextureFormat source, TextureFormat destination)
{
    int s = FloatIndex(source), d = FloatIndex(destination);
    if (s < 0 || d < 0)
        return nullptr;
    return g_FloatTables.matrix[s][d];
}

void BlitImagePixels(const ImageReference& source, const ImageReference& destination, int mode)
{
    Greyscale();
    if (source.GetWidth() == 0 || source.GetHeight() == 0 || source.GetImageData() == nullptr ||
        destination.GetWidth() == 0 || destination.GetHeight() == 0 || destination.GetImageData() == nullptr)
        return;
    bool scale =
        (mode == kBlitNearestScale || mode == kBlitBilinearScale) &&
        (source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight());
    bool different = source.GetFormat() != destination.GetFormat();
    if (!scale && !different)
    {
        int height = std::min(source.GetHeight(), destination.GetHeight());
        int64_t bytes = int64_t(std::min(source.GetWidth(), destination.GetWidth())) *
                        GetBytesPerPixel(source.GetFormat());
        for (int y = 0; y < height; ++y)
            std::memcpy(destination.GetRowPtr(y), source.GetRowPtr(y), size_t(bytes));
        return;
    }
    if (scale && (!FitsScaling(source) || !FitsScaling(destination)))
        return;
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

void BlitImageAtPosition(const ImageReference& source, const ImageReference& destination, int x, int y)
{
    int64_t left = std::max<int64_t>(0, x);
    int64_t top = std::max<int64_t>(0, y);
    int64_t right = std::min<int64_t>(destination.GetWidth(), int64_t(x) + source.GetWidth());
    int64_t bottom = std::min<int64_t>(destination.GetHeight(), int64_t(y) + source.GetHeight());
    int64_t width = std::max<int64_t>(right - left, 0);
    int64_t height = std::max<int64_t>(bottom - top, 0);
    if (width == 0 || height == 0 || source.GetImageData() == nullptr ||
        destination.GetImageData() == nullptr)
        return;
    uint8_t* dst = destination.GetImageData() + left * GetBytesPerPixel(destination.GetFormat()) +
                   top * destination.GetRowBytes();
    uint8_t* src = source.GetImageData() + (left - x) * GetBytesPerPixel(source.GetFormat()) +
                   (top - y) * source.GetRowBytes();
    ImageReference sourceView(int(width), int(height), source.GetRowBytes(), source.GetFormat(), src);
    ImageReference destinationView(int(width), int(height), destination.GetRowBytes(),
                                   destination.GetFormat(), dst);
    BlitImagePixels(sourceView, destinationView, kBlitCopy);
}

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
        return (uint32_t(c) >> (8 - channel.bits)) << channel.shift;
    };
    uint32_t packed = place(color.r, layout.red) | place(color.g, layout.green) |
                      place(color.b, layout.blue) | place(color.a, layout.alpha);
    uint32_t value = writeMask & packed;
    int bytes = GetBytesPerPixel(format);
    if (bytes < 1 || bytes > 4)
        return;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* p = image.GetRowPtr(y);
        for (int x = 0; x < image.GetWidth(); ++x, p += bytes)
        {
            uint32_t pixel = 0;
            std::memcpy(&pixel, p, size_t(bytes));
            pixel = value | (pixel & ~writeMask);
            std::memcpy(p, &pixel, size_t(bytes));
        }
    }
}

void FlipImagePixelsY(const ImageReference& image)
{
    if (image.GetImageData() == nullptr || image.GetWidth() == 0 || image.GetHeight() == 0)
        return;
    TextureFormat format = image.GetFormat();
    int bytes = GetBytesPerPixel(format);
    if (!IsHalfOrFloat(format) && (bytes < 1 || bytes > 4))
        return;
    size_t rowBytes = size_t(image.GetWidth()) * size_t(bytes);
    uint8_t* top = image.GetImageData();
    uint8_t* bottom = image.GetRowPtr(image.GetHeight() - 1);
    while (top < bottom)
    {
        std::swap_ranges(top, top + rowBytes, bottom);
        top += image.GetRowBytes();
        bottom -= image.GetRowBytes();
    }
}
