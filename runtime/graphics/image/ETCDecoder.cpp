// ETC1, ETC2 and EAC alpha decoding as the Khronos data format defines it.
#include <algorithm>
#include <cstring>

#include "runtime/graphics/image/TextureDecompression.h"

namespace
{
// clang-format off
const int kModifiers[8][2] = {
    {2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183},
};
// Paint distances for T and H blocks, selected by a 3-bit index.
const int kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// The row comes from the block's 4-bit table field and the column from the pixel's 3-bit code;
// columns 0 to 3 lower alpha, 4 to 7 raise or keep it.
const int kAlphaModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14},  {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12},  {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10},  {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},   {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},   {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};
// clang-format on

inline uint8_t Clamp255(int v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline uint32_t Bits(uint64_t word, int low, int count)
{
    // Bit 0 is the lowest bit of the block's last byte, so Bits(word, 56, 8) is its first byte.
    // The count must stay below 64, as a full-width shift is undefined.
    return uint32_t((word >> low) & ((uint64_t(1) << count) - 1));
}

// The Extend functions widen to 8 bits by repeating the top bits at the bottom, so 0 stays 0 and
// the largest value becomes 255. Here 10 becomes 170.
inline int Extend4(uint32_t v)
{
    return int(v * 17);
}
inline int Extend5(uint32_t v)
{
    // 16 becomes 128 | 4 = 132, and 31 becomes 248 | 7 = 255.
    return int((v << 3) | (v >> 2));
}
inline int Extend6(uint32_t v)
{
    return int((v << 2) | (v >> 4));
}
inline int Extend7(uint32_t v)
{
    return int((v << 1) | (v >> 6));
}

// A 3-bit two's-complement delta.
inline int Delta3(uint32_t v)
{
    // 3 stays 3, 4 becomes -4 and 7 becomes -1.
    return v >= 4 ? int(v) - 8 : int(v);
}

// 16 RGBA pixels of one block, column-major (pixel (x, y) at 4x + y).
struct BlockPixels
{
    uint8_t rgba[16][4];
};

// The 2-bit index of pixel i: most significant bit at 16 + i, least at i.
inline uint32_t PixelIndex(uint64_t word, int i)
{
    return (Bits(word, 16 + i, 1) << 1) | Bits(word, i, 1);
}

// Callers pass unclamped sums: 250 + 183 is stored as 255.
void SetPixel(BlockPixels& block, int i, int r, int g, int b, int a)
{
    block.rgba[i][0] = Clamp255(r);
    block.rgba[i][1] = Clamp255(g);
    block.rgba[i][2] = Clamp255(b);
    block.rgba[i][3] = Clamp255(a);
}

// Individual and differential modes: two sub-blocks, each a base colour and a
// modifier row.
void DecodeSubBlocks(uint64_t word, const int (&base)[2][3], bool punchThrough, bool opaque,
                     BlockPixels& block)
{
    bool flip = Bits(word, 32, 1) != 0;
    int tables[2] = {int(Bits(word, 37, 3)), int(Bits(word, 34, 3))};
    for (int i = 0; i < 16; ++i)
    {
        int x = i / 4, y = i % 4;
        // With flip set the halves lie one above the other, otherwise side by side.
        int sub = flip ? (y >= 2) : (x >= 2);
        uint32_t index = PixelIndex(word, i);
        int modifier;
        if (punchThrough && !opaque)
        {
            // In a punch-through block that is not opaque, index 2 is transparent black and the
            // small modifier is unused. With row 0, indices 0, 1 and 3 give 0, +8 and -8.
            if (index == 2)
            {
                SetPixel(block, i, 0, 0, 0, 0);
                continue;
            }
            modifier =
                index == 0 ? 0 : (index == 1 ? kModifiers[tables[sub]][1] : -kModifiers[tables[sub]][1]);
        }
        else
        {
            // The low index bit picks the magnitude and the high bit the sign: row 0 gives +2, +8,
            // -2 and -8 for indices 0 to 3.
            int magnitude = kModifiers[tables[sub]][index & 1];
            modifier = (index & 2) ? -magnitude : magnitude;
        }
        SetPixel(block, i, base[sub][0] + modifier, base[sub][1] + modifier, base[sub][2] + modifier, 255);
    }
}

// T and H modes: four paint colours chosen directly by the pixel index.
void DecodePaint(uint64_t word, const int (&paint)[4][3], bool punchThrough, bool opaque, BlockPixels& block)
{
    for (int i = 0; i < 16; ++i)
    {
        uint32_t index = PixelIndex(word, i);
        if (punchThrough && !opaque && index == 2)
            SetPixel(block, i, 0, 0, 0, 0);
        else
            SetPixel(block, i, paint[index][0], paint[index][1], paint[index][2], 255);
    }
}

void DecodeT(uint64_t word, bool punchThrough, bool opaque, BlockPixels& block)
{
    // Red is split around bit 58. That bit and bits 61 to 63 carry no colour here, leaving them
    // free to push the red sum out of range, which is what selects this mode.
    int c1[3] = {Extend4((Bits(word, 59, 2) << 2) | Bits(word, 56, 2)), Extend4(Bits(word, 52, 4)),
                 Extend4(Bits(word, 48, 4))};
    int c2[3] = {Extend4(Bits(word, 44, 4)), Extend4(Bits(word, 40, 4)), Extend4(Bits(word, 36, 4))};
    // Bit 33 is skipped because it is the differential flag.
    int d = kDistances[(Bits(word, 34, 2) << 1) | Bits(word, 32, 1)];
    int paint[4][3];
    for (int c = 0; c < 3; ++c)
    {
        // The first colour stands alone; the other three lie on a line through the second, d
        // apart.
        paint[0][c] = c1[c];
        paint[1][c] = std::min(255, c2[c] + d);
        paint[2][c] = c2[c];
        paint[3][c] = std::max(0, c2[c] - d);
    }
    DecodePaint(word, paint, punchThrough, opaque, block);
}

void DecodeH(uint64_t word, bool punchThrough, bool opaque, BlockPixels& block)
{
    uint32_t r1 = Bits(word, 59, 4);
    uint32_t g1 = (Bits(word, 56, 3) << 1) | Bits(word, 52, 1);
    uint32_t b1 = (Bits(word, 51, 1) << 3) | Bits(word, 47, 3);
    uint32_t r2 = Bits(word, 43, 4), g2 = Bits(word, 39, 4), b2 = Bits(word, 35, 4);
    // The order of the two colours supplies the lowest bit of the distance index. With bit 34 set
    // and bit 32 clear the distance is 32 if the first is greater or equal, otherwise 23. The
    // comparison must use the 4-bit values in red, green, blue order.
    uint32_t order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2 << 8) | (g2 << 4) | b2) ? 1 : 0;
    int d = kDistances[(Bits(word, 34, 1) << 2) | (Bits(word, 32, 1) << 1) | order];
    int c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
    int c2[3] = {Extend4(r2), Extend4(g2), Extend4(b2)};
    int paint[4][3];
    for (int c = 0; c < 3; ++c)
    {
        paint[0][c] = std::min(255, c1[c] + d);
        paint[1][c] = std::max(0, c1[c] - d);
        paint[2][c] = std::min(255, c2[c] + d);
        paint[3][c] = std::max(0, c2[c] - d);
    }
    DecodePaint(word, paint, punchThrough, opaque, block);
}

void DecodePlanar(uint64_t word, BlockPixels& block)
{
    // Three colours define a gradient: o at pixel (0, 0), h at x = 4 and v at y = 4, the last two
    // just outside the block. Green has 7 bits, red and blue 6.
    int o[3] = {Extend6(Bits(word, 57, 6)), Extend7((Bits(word, 56, 1) << 6) | Bits(word, 49, 6)),
                Extend6((Bits(word, 48, 1) << 5) | (Bits(word, 43, 2) << 3) | Bits(word, 39, 3))};
    int h[3] = {Extend6((Bits(word, 34, 5) << 1) | Bits(word, 32, 1)), Extend7(Bits(word, 25, 7)),
                Extend6(Bits(word, 19, 6))};
    int v[3] = {Extend6(Bits(word, 13, 6)), Extend7(Bits(word, 6, 7)), Extend6(Bits(word, 0, 6))};
    for (int i = 0; i < 16; ++i)
    {
        int x = i / 4, y = i % 4;
        int c[3];
        // The 2 rounds the division by 4. For o = 100, h = 120 and v = 80, pixel (3, 1) gets (60 -
        // 20 + 400 + 2) >> 2 = 110. Results can leave 0 to 255, and SetPixel clamps them.
        for (int k = 0; k < 3; ++k)
            c[k] = (x * (h[k] - o[k]) + y * (v[k] - o[k]) + 4 * o[k] + 2) >> 2;
        SetPixel(block, i, c[0], c[1], c[2], 255);
    }
}

// ETC2 RGB colour block; with punch-through the differential bit says opaque.
void DecodeColourBlock(uint64_t word, bool punchThrough, BlockPixels& block)
{
    bool differential = Bits(word, 33, 1) != 0;
    if (!differential && !punchThrough)
    {
        // Individual mode: each half has its own 4-bit colour, the first half in the high nibble
        // of each byte.
        int base[2][3] = {
            {Extend4(Bits(word, 60, 4)), Extend4(Bits(word, 52, 4)), Extend4(Bits(word, 44, 4))},
            {Extend4(Bits(word, 56, 4)), Extend4(Bits(word, 48, 4)), Extend4(Bits(word, 40, 4))}};
        DecodeSubBlocks(word, base, false, true, block);
        return;
    }
    // Without punch-through this point is reached only with the bit set, so such blocks are always
    // opaque.
    bool opaque = differential;
    int r = int(Bits(word, 59, 5)), g = int(Bits(word, 51, 5)), b = int(Bits(word, 43, 5));
    int r2 = r + Delta3(Bits(word, 56, 3)), g2 = g + Delta3(Bits(word, 48, 3)),
        b2 = b + Delta3(Bits(word, 40, 3));
    // A sum outside 0 to 31 is no colour but a mode signal, for example red 30 with delta +3. The
    // tests must run in the order red, green, blue, because after a red overflow the other fields
    // hold T data and their sums mean nothing.
    if (r2 < 0 || r2 > 31)
        DecodeT(word, punchThrough, opaque, block);
    else if (g2 < 0 || g2 > 31)
        DecodeH(word, punchThrough, opaque, block);
    else if (b2 < 0 || b2 > 31)
        DecodePlanar(word, block);
    else
    {
        // The delta was added to the 5-bit values, before widening.
        int base[2][3] = {{Extend5(uint32_t(r)), Extend5(uint32_t(g)), Extend5(uint32_t(b))},
                          {Extend5(uint32_t(r2)), Extend5(uint32_t(g2)), Extend5(uint32_t(b2))}};
        DecodeSubBlocks(word, base, punchThrough, opaque, block);
    }
}

// Fills only the alpha bytes. Pixel 0's code sits in bits 45 to 47 and pixel 15's in bits 0 to 2.
// With base 128, multiplier 2 and table row 0, code 3 gives 128 - 30 = 98; a multiplier of 0 gives
// the base for all pixels.
void DecodeAlphaBlock(uint64_t word, BlockPixels& block)
{
    int base = int(Bits(word, 56, 8));
    int multiplier = int(Bits(word, 52, 4));
    const int* modifiers = kAlphaModifiers[Bits(word, 48, 4)];
    for (int i = 0; i < 16; ++i)
        block.rgba[i][3] = Clamp255(base + modifiers[Bits(word, 45 - 3 * i, 3)] * multiplier);
}

// The big-endian word at offset, with the bytes past the level's end as zero.
uint64_t ReadWord(const uint8_t* source, int64_t sourceSize, int64_t offset)
{
    uint8_t bytes[8] = {};
    // For a 12-byte source, offset 8 copies 4 bytes and leaves 4 zero; an offset at or past the
    // end reads nothing.
    if (offset < sourceSize)
        std::memcpy(bytes, source + offset, size_t(std::min<int64_t>(8, sourceSize - offset)));
    uint64_t word = 0;
    for (uint8_t byte : bytes)
        word = (word << 8) | byte;
    return word;
}
} // namespace

void DecompressETC(ETCDecodeKind kind, int width, int height, const uint8_t* source, int64_t sourceSize,
                   int dstWidth, int dstHeight, uint8_t* destination)
{
    // Block counts follow the level's own size, not the destination's, as the source is laid out
    // by them; a width of 5 takes 2 blocks.
    int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    int blockBytes = kind == kETCDecodeRGBA8 ? 16 : 8;
    int64_t pitch = int64_t(dstWidth) * 4;
    int64_t offset = 0;
    for (int by = 0; by < blocksY; ++by)
    {
        int rows = std::min(4, dstHeight - 4 * by);
        // The offset advances in the loop header, so blocks skipped by the continue below are
        // still stepped over in the source.
        for (int bx = 0; bx < blocksX; ++bx, offset += blockBytes)
        {
            int columns = std::min(4, dstWidth - 4 * bx);
            if (rows <= 0 || columns <= 0)
                continue;
            BlockPixels block;
            if (kind == kETCDecodeRGBA8)
            {
                // The colour word is the second half of the block. It must be decoded first,
                // because SetPixel sets alpha to 255 and would overwrite the decoded alpha.
                DecodeColourBlock(ReadWord(source, sourceSize, offset + 8), false, block);
                DecodeAlphaBlock(ReadWord(source, sourceSize, offset), block);
            }
            else
                DecodeColourBlock(ReadWord(source, sourceSize, offset), kind == kETCDecodePunchThrough,
                                  block);
            for (int y = 0; y < rows; ++y)
            {
                uint8_t* out = destination + int64_t(4 * by + y) * pitch + int64_t(4 * bx) * 4;
                // Block pixels are stored by column and the destination by row, so they are copied
                // one at a time.
                for (int x = 0; x < columns; ++x)
                    std::memcpy(out + 4 * x, block.rgba[4 * x + y], 4);
            }
        }
    }
}
