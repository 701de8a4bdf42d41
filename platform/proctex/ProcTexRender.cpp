/*
 * Evaluates node programs on the CPU into 8-bit, four-channel pixels and builds the mip levels
 * below them. RenderShuffledLevel sets up one ProgramRows per distinct source, runs each a row at
 * a time, and picks, scales and stores one channel from the resulting rows. ProgramRows treats a
 * program as a stack machine whose slots are whole rows of floats, and it trusts the program to
 * have passed ProgramIsValid. MipChainBytes and BuildMipChain share one packed layout, so a buffer
 * sized by the first fits what the second writes for the same arguments.
 */
#include "platform/proctex/ProcTexRender.h"

#include <algorithm>

namespace proctex
{
namespace
{
// Per-column set-up of a noise node, the same for every row.
struct NoiseColumn
{
    uint32_t x0;
    uint32_t x1;
    float s;
};

// Maps 0 to 0 and 1 to 1 with zero slope at both ends, so noise cells join without visible
// creases.
inline float Smooth(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// One program over rows: stack rows of width RGBA floats, and the column
// tables of its noise and checker nodes.
class ProgramRows
{
public:
    // Keeps a reference to inputs, which must outlive this object, and reads inputs.graph without
    // a null test.
    ProgramRows(const ProgramInputs& inputs, uint32_t width, uint32_t height)
        : m_Inputs(inputs), m_Width(width), m_Height(height)
    {
        const std::vector<Node>& nodes = inputs.graph->nodes;
        // One entry per node keeps the index equal to the node's position; entries of nodes other
        // than noise stay empty.
        m_Columns.resize(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const Node& node = nodes[i];
            if (node.op == Op::kNoise)
            {
                m_Columns[i].resize(width);
                for (uint32_t x = 0; x < width; ++x)
                {
                    float f = (float(x) + 0.5f) * float(node.count) / float(width);
                    uint32_t cell = uint32_t(f);
                    // With width 8 and count 4, x = 7 gives f = 3.75, so cell 3 and neighbour 4 %
                    // 4 = 0. This wrap makes the noise tile. Taking x0 modulo count as well keeps
                    // it in range should rounding push f up to count.
                    m_Columns[i][x] = {cell % node.count, (cell + 1) % node.count, Smooth(f - float(cell))};
                }
            }
        }
        // Room for the deepest program ProgramIsValid accepts. Run does no bounds checks of its
        // own.
        m_Stack.resize(size_t(kMaxStackDepth) * width * 4);
    }

    // The row's colours (width x 4 floats).
    const float* Run(uint32_t y)
    {
        const std::vector<Node>& nodes = m_Inputs.graph->nodes;
        size_t stride = size_t(m_Width) * 4;
        uint32_t depth = 0;
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const Node& node = nodes[i];
            // Points at the first free slot. Ops that push write here and raise depth; tint and
            // blend reach back by whole strides to the rows already there.
            float* top = m_Stack.data() + stride * depth;
            switch (node.op)
            {
            case Op::kConstant:
                for (uint32_t x = 0; x < m_Width; ++x)
                    std::copy(node.a, node.a + 4, top + 4 * x);
                ++depth;
                break;
            case Op::kChecker:
            {
                // The product is taken in 64 bits because y * count can exceed 32. With height 8
                // and count 2, rows 0 to 3 give 0 and rows 4 to 7 give 1.
                uint32_t row = uint32_t(uint64_t(y) * node.count / m_Height);
                for (uint32_t x = 0; x < m_Width; ++x)
                {
                    uint32_t column = uint32_t(uint64_t(x) * node.count / m_Width);
                    const float* colour = ((row + column) & 1) == 0 ? node.a : node.b;
                    std::copy(colour, colour + 4, top + 4 * x);
                }
                ++depth;
                break;
            }
            case Op::kGradient:
            {
                // Sampled at pixel centres, so 4 pixels give 0.125, 0.375, 0.625 and 0.875; the
                // end colours themselves are approached but not reached.
                float ty = (float(y) + 0.5f) / float(m_Height);
                for (uint32_t x = 0; x < m_Width; ++x)
                {
                    float t = node.count == 0 ? (float(x) + 0.5f) / float(m_Width) : ty;
                    for (int c = 0; c < 4; ++c)
                        top[4 * x + c] = node.a[c] + (node.b[c] - node.a[c]) * t;
                }
                ++depth;
                break;
            }
            case Op::kNoise:
            {
                float f = (float(y) + 0.5f) * float(node.count) / float(m_Height);
                uint32_t cell = uint32_t(f);
                // Wraps like the column table, so the noise also tiles vertically.
                uint32_t y0 = cell % node.count, y1 = (cell + 1) % node.count;
                float sy = Smooth(f - float(cell));
                uint32_t seed = NoiseSeed(int32_t(m_Inputs.seed), node.uid);
                const NoiseColumn* columns = m_Columns[i].data();
                for (uint32_t x = 0; x < m_Width; ++x)
                {
                    const NoiseColumn& column = columns[x];
                    float v00 = LatticeValue(column.x0, y0, seed), v10 = LatticeValue(column.x1, y0, seed);
                    float v01 = LatticeValue(column.x0, y1, seed), v11 = LatticeValue(column.x1, y1, seed);
                    // Bilinear mix of the four lattice corners, first along x and then along y.
                    // The lattice is seeded per node, so two noise nodes with different salts
                    // differ under the same random seed.
                    float low = v00 + (v10 - v00) * column.s;
                    float high = v01 + (v11 - v01) * column.s;
                    float v = low + (high - low) * sy;
                    float* pixel = top + 4 * x;
                    pixel[0] = v;
                    pixel[1] = v;
                    pixel[2] = v;
                    pixel[3] = 1.0f;
                }
                ++depth;
                break;
            }
            case Op::kTint:
            {
                float* below = top - stride;
                // tints is indexed by node position, not by input uid, so it must reach as far as
                // the last tint node.
                const std::array<float, 4>& tint = m_Inputs.tints[i];
                for (uint32_t x = 0; x < m_Width; ++x)
                    for (int c = 0; c < 4; ++c)
                        below[4 * x + c] *= tint[c];
                break;
            }
            case Op::kImage:
            {
                const proctex_image_desc* image = i < m_Inputs.images.size() ? m_Inputs.images[i] : nullptr;
                if (image == nullptr || image->pixels == nullptr || image->width == 0 || image->height == 0 ||
                    image->format != 0 || image->rowBytes < 4u * image->width)
                {
                    // An image that is absent or cannot be read in this form becomes transparent
                    // black. The row is still pushed, because later nodes count on the depth that
                    // ProgramIsValid worked out.
                    std::fill(top, top + stride, 0.0f);
                }
                else
                {
                    // Nearest sampling: with a 2-row image on 4 target rows, y = 0 and 1 read row
                    // 0, and y = 2 and 3 read row 1. rowBytes is the step between lines, so
                    // padding at their ends is skipped.
                    const uint8_t* line = static_cast<const uint8_t*>(image->pixels) +
                                          size_t(uint64_t(y) * image->height / m_Height) * image->rowBytes;
                    for (uint32_t x = 0; x < m_Width; ++x)
                    {
                        const uint8_t* pixel = line + size_t(uint64_t(x) * image->width / m_Width) * 4;
                        for (int c = 0; c < 4; ++c)
                            top[4 * x + c] = float(pixel[c]) * (1.0f / 255.0f);
                    }
                }
                ++depth;
                break;
            }
            case Op::kBlend:
            {
                float* a = top - 2 * stride;
                const float* b = top - stride;
                // Weight 0 keeps the lower row and weight 1 gives the upper one. The result lands
                // in the lower slot, which becomes the new top.
                for (size_t k = 0; k < stride; ++k)
                    a[k] = a[k] + (b[k] - a[k]) * node.weight;
                --depth;
                break;
            }
            }
        }
        // A valid program ends at depth 1, so its colour is in slot 0. The next Run overwrites it,
        // so callers must use the row before asking for another.
        return m_Stack.data();
    }

private:
    const ProgramInputs& m_Inputs;
    uint32_t m_Width;
    uint32_t m_Height;
    std::vector<std::vector<NoiseColumn>> m_Columns;
    std::vector<float> m_Stack;
};
} // namespace

float LatticeValue(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // Keeps 24 bits, which a float holds exactly, and divides by 2^24, so the result lies in 0 to
    // just below 1.
    return float(h & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

uint32_t NoiseSeed(int32_t randomSeed, uint32_t salt)
{
    // Unsigned arithmetic lets negative seeds and large products wrap in a defined way. With
    // randomSeed 0 the result is the salt alone.
    return uint32_t(randomSeed) * 0x9E3779B9u + salt;
}

// All four sources must be non-null, and pixels must have room for width * height * 4 bytes,
// written without row padding.
void RenderShuffledLevel(const proctex_shuffle_desc& desc, const ProgramInputs* const sources[4],
                         uint32_t width, uint32_t height, uint8_t* pixels)
{
    // Channels that read one program share its rows.
    std::vector<ProgramRows> programs;
    const ProgramInputs* distinct[4] = {};
    int programOfChannel[4] = {};
    int count = 0;
    for (int k = 0; k < 4; ++k)
    {
        int found = -1;
        // Sources are compared by pointer. A, B, A, A gives two programs and the channel map 0, 1,
        // 0, 0, so A runs once per row instead of three times.
        for (int j = 0; j < count; ++j)
            found = distinct[j] == sources[k] ? j : found;
        if (found < 0)
        {
            distinct[count] = sources[k];
            found = count++;
        }
        programOfChannel[k] = found;
    }
    programs.reserve(count);
    for (int j = 0; j < count; ++j)
        programs.emplace_back(*distinct[j], width, height);

    float scale[4], offset[4];
    for (int k = 0; k < 4; ++k)
    {
        const proctex_shuffle_channel& channel = desc.channels[k];
        // Levels map 0 to levelMinimum and 1 to levelMaximum: with 0.25 and 0.75, an input of 0.5
        // stays 0.5. A minimum of 1 and a maximum of 0 invert the channel.
        scale[k] = desc.levelsUsed != 0 ? channel.levelMaximum - channel.levelMinimum : 1.0f;
        offset[k] = desc.levelsUsed != 0 ? channel.levelMinimum : 0.0f;
    }
    const float* rows[4] = {};
    for (uint32_t y = 0; y < height; ++y)
    {
        // Each program has its own stack, so the row pointers of different programs remain valid
        // side by side until the next y.
        for (int j = 0; j < count; ++j)
            rows[j] = programs[j].Run(y);
        uint8_t* out = pixels + size_t(y) * width * 4;
        for (int k = 0; k < 4; ++k)
        {
            const float* row = rows[programOfChannel[k]] + desc.channels[k].sourceChannel;
            float s = scale[k], o = offset[k];
            for (uint32_t x = 0; x < width; ++x)
                out[4 * x + k] = ToByte(o + row[4 * x] * s);
        }
    }
}

// Counts halvings of the longer side down to 1: 256 x 64 gives 9, and 5 goes 5, 2, 1 for 3.
uint32_t FullMipCount(uint32_t width, uint32_t height)
{
    uint32_t count = 1;
    for (uint32_t size = std::max(width, height); size > 1; size /= 2)
        ++count;
    return count;
}

// Sides halve rounding down and stop at 1. For 4 x 2 and 3 levels that is 32 + 8 + 4 = 44 bytes.
size_t MipChainBytes(uint32_t width, uint32_t height, uint32_t count)
{
    size_t bytes = 0;
    for (uint32_t level = 0; level < count; ++level)
    {
        bytes += size_t(width) * height * 4;
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
    return bytes;
}

// Expects level 0 at the start of pixels and room for MipChainBytes with the same arguments. Each
// level is averaged from the one just above it, so the order from large to small matters.
void BuildMipChain(uint8_t* pixels, uint32_t width, uint32_t height, uint32_t count)
{
    uint8_t* source = pixels;
    for (uint32_t level = 1; level < count; ++level)
    {
        uint32_t w = std::max(1u, width / 2), h = std::max(1u, height / 2);
        uint8_t* target = source + size_t(width) * height * 4;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
            {
                // The clamp takes effect when a side is already 1: both samples then hit the same
                // texel, and the average runs along the other side alone.
                uint32_t x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
                uint32_t y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
                for (int c = 0; c < 4; ++c)
                {
                    uint32_t sum = source[(size_t(y0) * width + x0) * 4 + c] +
                                   source[(size_t(y0) * width + x1) * 4 + c] +
                                   source[(size_t(y1) * width + x0) * 4 + c] +
                                   source[(size_t(y1) * width + x1) * 4 + c];
                    // Adding 2 rounds to nearest: 1, 2, 2, 2 sums to 7 and gives 9 / 4 = 2. Four
                    // times 255 gives 1022 / 4 = 255, so the byte cannot overflow.
                    target[(size_t(y) * w + x) * 4 + c] = uint8_t((sum + 2) / 4);
                }
            }
        source = target;
        width = w;
        height = h;
    }
}
} // namespace proctex
