// PVRTC 2 and 4 bits per pixel. Blocks are two little-endian words
// (modulation, colour) in twiddled order; each pixel blends the two colours of
// the four blocks whose centres surround it by its block's modulation.
#include <algorithm>
#include <cstring>

#include "runtime/graphics/image/TextureDecompression.h"

namespace
{
struct Words
{
    uint32_t modulation;
    uint32_t colour;
};

// Colours A and B of one block: R, G, B in 5 bits, alpha in 4.
struct BlockColours
{
    int a[4];
    int b[4];
};

bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// Rounds down: 8 gives 3 and so does 12. It needs v to be at least 1, which the minimum of two
// blocks per axis guarantees.
int Log2(int v)
{
    int bits = 0;
    while ((1 << (bits + 1)) <= v)
        ++bits;
    return bits;
}

// One compressed level, read from memory that the caller owns. Decode walks the pixels, blending
// colours from UnpackColours with the factor from Weight; ReadBlock fetches the words for both.
class PVRTCLevel
{
public:
    // Takes at least two blocks per axis, so a 4 x 4 level at 4 bpp is still read as 2 x 2 blocks.
    PVRTCLevel(bool twoBpp, int width, int height, const uint8_t* source, int64_t sourceSize)
        : m_TwoBpp(twoBpp), m_Width(width), m_Height(height), m_BlockWidth(twoBpp ? 8 : 4),
          m_BlocksX(std::max(width / m_BlockWidth, 2)), m_BlocksY(std::max(height / 4, 2)), m_Source(source),
          m_SourceSize(sourceSize)
    {
        m_MinLog = Log2(std::min(m_BlocksX, m_BlocksY));
    }

    void Decode(int dstWidth, int dstHeight, uint8_t* destination) const;

private:
    // Interleaves the low bits, y in the even positions and x in the odd ones, then puts the
    // longer axis's remaining bits on top. With 8 x 4 blocks, (5, 2) interleaves to 6 and adds 1
    // << 4, giving block 22.
    uint32_t Address(int bx, int by) const
    {
        uint32_t address = 0;
        for (int bit = 0; bit < m_MinLog; ++bit)
        {
            address |= uint32_t((by >> bit) & 1) << (2 * bit);
            address |= uint32_t((bx >> bit) & 1) << (2 * bit + 1);
        }
        uint32_t high = uint32_t(m_BlocksX > m_BlocksY ? bx : by) >> m_MinLog;
        return address | (high << (2 * m_MinLog));
    }

    Words ReadBlock(int bx, int by) const
    {
        int64_t offset = int64_t(Address(bx, by)) * 8;
        uint8_t bytes[8] = {};
        // Data that ends early reads as zeros: with 20 bytes, block 2 gets four real bytes and
        // four zeros.
        if (offset < m_SourceSize)
            std::memcpy(bytes, m_Source + offset, size_t(std::min<int64_t>(8, m_SourceSize - offset)));
        Words words;
        words.modulation = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                           uint32_t(bytes[3]) << 24;
        words.colour = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 |
                       uint32_t(bytes[7]) << 24;
        return words;
    }

    static BlockColours UnpackColours(uint32_t colour);
    int Weight(int x, int y, bool* punchThrough) const;
    int StoredWeight(const Words& words, int i, int j) const;

    bool m_TwoBpp;
    int m_Width, m_Height;
    int m_BlockWidth;
    int m_BlocksX, m_BlocksY;
    int m_MinLog;
    const uint8_t* m_Source;
    int64_t m_SourceSize;
};

BlockColours PVRTCLevel::UnpackColours(uint32_t colour)
{
    BlockColours out;
    uint32_t a = colour & 0xFFFF, b = colour >> 16;
    // Repeats the top bit below so that the full range is reached: 15 becomes 31 and 8 becomes 17.
    auto widen4 = [](uint32_t v) { return int((v << 1) | (v >> 3)); };
    if (a & 0x8000)
    {
        // Colour A has one blue bit fewer than B because bit 0 of the word is the modulation mode
        // flag read by Weight.
        uint32_t blue = (a >> 1) & 15;
        out.a[0] = int((a >> 10) & 31);
        out.a[1] = int((a >> 5) & 31);
        out.a[2] = int((blue << 1) | (blue >> 3));
        out.a[3] = 15;
    }
    else
    {
        uint32_t blue = (a >> 1) & 7;
        out.a[0] = widen4((a >> 8) & 15);
        out.a[1] = widen4((a >> 4) & 15);
        out.a[2] = int((blue << 2) | (blue >> 1));
        // Three alpha bits are doubled, so a translucent colour reaches 14 at most, while the
        // opaque form above uses 15.
        out.a[3] = int(((a >> 12) & 7) << 1);
    }
    if (b & 0x8000)
    {
        out.b[0] = int((b >> 10) & 31);
        out.b[1] = int((b >> 5) & 31);
        out.b[2] = int(b & 31);
        out.b[3] = 15;
    }
    else
    {
        out.b[0] = widen4((b >> 8) & 15);
        out.b[1] = widen4((b >> 4) & 15);
        out.b[2] = widen4(b & 15);
        out.b[3] = int(((b >> 12) & 7) << 1);
    }
    return out;
}

// Share of colour B in eighths; colour A gets the rest.
constexpr int kWeights[4] = {0, 3, 5, 8};

// The weight a 2-bpp block with the mode bit set stores for pixel (i, j),
// (i + j) even, after the interpolation-mode bits have been resolved.
int PVRTCLevel::StoredWeight(const Words& words, int i, int j) const
{
    // Without the mode bit, the 32 modulation bits are one per pixel of the 8 x 4 block, choosing
    // colour A or B outright.
    if (m_TwoBpp && (words.colour & 1) == 0)
        return ((words.modulation >> (j * 8 + i)) & 1) ? 8 : 0;
    uint32_t modulation = words.modulation;
    // Bit 0 says that a single direction is used and bit 20 which one. Both sit inside stored
    // two-bit values, so each is replaced below by the upper bit of its value, leaving 0 or 3
    // there.
    bool vertical = (modulation & 1) != 0 && (modulation & (1u << 20)) != 0;
    if (vertical)
        modulation = (modulation & ~(1u << 20)) | (((modulation >> 21) & 1) << 20);
    modulation = (modulation & ~1u) | ((modulation >> 1) & 1);
    // Stored pixels form a chequerboard, four to a row: pixel (5, 1) has k = 6 and uses bits 12
    // and 13.
    int k = j * 4 + i / 2;
    return kWeights[(modulation >> (2 * k)) & 3];
}

// The modulation weight (0..8) of pixel (x, y).
int PVRTCLevel::Weight(int x, int y, bool* punchThrough) const
{
    int bx = x / m_BlockWidth, by = y / 4;
    int i = x % m_BlockWidth, j = y % 4;
    Words words = ReadBlock(bx % m_BlocksX, by % m_BlocksY);
    bool modeBit = (words.colour & 1) != 0;
    *punchThrough = false;
    if (!m_TwoBpp)
    {
        uint32_t value = (words.modulation >> (2 * (4 * j + i))) & 3;
        // With the mode bit set instead, values 1 and 2 both mean an even blend, and 2 also makes
        // the pixel transparent.
        if (!modeBit)
            return kWeights[value];
        *punchThrough = value == 2;
        static constexpr int kPunchWeights[4] = {0, 4, 4, 8};
        return kPunchWeights[value];
    }
    // Block width and height are even, so the direct neighbours of an odd pixel are stored pixels
    // even across a block border, and one lookup is enough.
    if (!modeBit || ((i + j) & 1) == 0)
        return StoredWeight(words, i, j);

    // An interpolated pixel: its neighbours are stored pixels, possibly in the
    // adjacent blocks (the image wraps).
    auto neighbour = [&](int nx, int ny)
    {
        // Masking wraps only for power-of-two sizes: -1 in a level 16 wide becomes 15.
        nx &= m_Width - 1;
        ny &= m_Height - 1;
        Words other = ReadBlock((nx / m_BlockWidth) % m_BlocksX, (ny / 4) % m_BlocksY);
        return StoredWeight(other, nx % m_BlockWidth, ny % 4);
    };
    // Bit 0 clear averages all four neighbours, rounded: 3, 5, 8 and 8 give 26 / 4 = 6.
    if ((words.modulation & 1) == 0)
        return (neighbour(x, y - 1) + neighbour(x, y + 1) + neighbour(x - 1, y) + neighbour(x + 1, y) + 2) /
               4;
    if ((words.modulation & (1u << 20)) == 0)
        return (neighbour(x - 1, y) + neighbour(x + 1, y) + 1) / 2;
    return (neighbour(x, y - 1) + neighbour(x, y + 1) + 1) / 2;
}

void PVRTCLevel::Decode(int dstWidth, int dstHeight, uint8_t* destination) const
{
    int half = m_BlockWidth / 2;
    // No block has index -1, so the first pixel loads the colours. Afterwards they are unpacked
    // again only when the pixel crosses into another set of four blocks.
    int cached[2] = {-1, -1};
    BlockColours p{}, q{}, r{}, s{};
    int width = std::min(m_Width, dstWidth), height = std::min(m_Height, dstHeight);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Shifting by half a block finds the block whose centre lies left of the pixel. At 4
            // bpp and width 16, x = 1 wraps to 15 and so to block 3, the last one.
            int bx0 = ((x - half) & (m_Width - 1)) / m_BlockWidth;
            int by0 = ((y - 2) & (m_Height - 1)) / 4;
            if (bx0 != cached[0] || by0 != cached[1])
            {
                int bx1 = (bx0 + 1) % m_BlocksX, by1 = (by0 + 1) % m_BlocksY;
                p = UnpackColours(ReadBlock(bx0, by0).colour);
                q = UnpackColours(ReadBlock(bx1, by0).colour);
                r = UnpackColours(ReadBlock(bx0, by1).colour);
                s = UnpackColours(ReadBlock(bx1, by1).colour);
                cached[0] = bx0;
                cached[1] = by0;
            }
            // Distance from that block's centre, 0 up to one less than the block width; x = 1 at 4
            // bpp gives 3.
            int u = (x + half) & (m_BlockWidth - 1);
            int v = (y + 2) & 3;
            int colourA[4], colourB[4];
            for (int c = 0; c < 4; ++c)
            {
                for (int which = 0; which < 2; ++which)
                {
                    int pc = which ? p.b[c] : p.a[c], qc = which ? q.b[c] : q.a[c];
                    int rc = which ? r.b[c] : r.a[c], sc = which ? s.b[c] : s.a[c];
                    // Left unscaled to keep precision: value ends up multiplied by 16 at 4 bpp and
                    // by 32 at 2 bpp.
                    int top = pc * m_BlockWidth + u * (qc - pc);
                    int bottom = rc * m_BlockWidth + u * (sc - rc);
                    int value = 4 * top + v * (bottom - top);
                    int channel;
                    if (c < 3)
                    {
                        // Brings five bits to eight: 31 gives 496 >> 1 = 248 at 4 bpp or 992 >> 2
                        // = 248 at 2 bpp, and adding 248 >> 5 makes 255.
                        channel = m_TwoBpp ? value >> 2 : value >> 1;
                        channel += channel >> 5;
                    }
                    else
                    {
                        channel = m_TwoBpp ? value >> 1 : value;
                        // Alpha starts from four bits, so 15 becomes 240 and adding 240 >> 4 makes
                        // 255.
                        channel += channel >> 4;
                    }
                    (which ? colourB : colourA)[c] = channel;
                }
            }
            bool punchThrough = false;
            int weight = Weight(x, y, &punchThrough);
            // Rows are dstWidth pixels apart even when the level is narrower; pixels outside the
            // level are not written.
            uint8_t* out = destination + (int64_t(y) * dstWidth + x) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t(((colourB[c] - colourA[c]) * weight + colourA[c] * 8) >> 3);
            if (punchThrough)
                out[3] = 0;
        }
    }
}
} // namespace

bool DecompressPVRTC(bool twoBitsPerPixel, int width, int height, const uint8_t* source, int64_t sourceSize,
                     int dstWidth, int dstHeight, uint8_t* destination)
{
    // The wrap masks in Decode and Weight depend on this; on failure nothing has been written.
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
        return false;
    PVRTCLevel level(twoBitsPerPixel, width, height, source, sourceSize);
    level.Decode(dstWidth, dstHeight, destination);
    return true;
}
