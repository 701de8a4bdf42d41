/*
 * Packs a mesh's channels, indices and skin weights into bit streams of chosen widths and rebuilds
 * the mesh from them. CompressMesh extracts each channel as floats, which PackedBitVectorFloat
 * maps onto integers between the channel's minimum and maximum; integer lists use the width of
 * their largest value. DecompressMesh first puts the record through IsDecodable, then sizes the
 * vertex data, then unpacks straight into the channels. Unit vectors keep only x, y and signs, and
 * skin weights are 31sts with the last one implied. Both directions must walk UV sets and weights
 * in the same order, since the streams hold no separators.
 */
#include "runtime/graphics/mesh/CompressedMesh.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/graphics/mesh/Mesh.h"

namespace
{
// Keeps every vertex index within 16 bits, the size DecompressMesh writes into the index buffer.
constexpr uint32_t kMaxCompressedVertices = 65535;
constexpr uint32_t kMaxCompressedIndices = 1u << 24;

// One row per compression level, in the field order of MeshCompressionBits. The -1 entries of row
// 0 are no usable widths: PackedBitVectorFloat::Pack clamps a negative width to 0 bits, which
// would flatten positions, normals or colours to their minimum.
const MeshCompressionBits kCompressionBits[4] = {
    {-1, -1, -1, -1},
    {20, 8, 16, 8},
    {16, 8, 10, 6},
    {10, 6, 8, 4},
};

// Rounds up to whole bytes: 3 items of 5 bits are 15 bits and take 2 bytes. The 64-bit item count
// keeps the product from wrapping for large vectors.
uint64_t PackedBytes(uint64_t items, uint32_t bits)
{
    return (items * bits + 7) / 8;
}

// Ors the low bits of value into the stream at bit position, at most 8 bits
// per step.
void WriteBits(uint8_t* data, uint64_t position, uint32_t value, int bits)
{
    // Fills from the lowest bit of each byte upwards. Writing 22 (binary 10110) in 5 bits at
    // position 6 puts the low bits 10 at the top of byte 0 and the remaining 101 at the bottom of
    // byte 1. Because bits are only ored in, the stream must be zeroed beforehand.
    while (bits > 0)
    {
        uint64_t byte = position / 8;
        int shift = int(position % 8);
        int take = 8 - shift < bits ? 8 - shift : bits;
        uint32_t part = value & ((1u << take) - 1);
        data[byte] = uint8_t(data[byte] | (part << shift));
        value = take == 32 ? 0 : value >> take;
        position += uint64_t(take);
        bits -= take;
    }
}

// The mirror of WriteBits: each part taken from a byte lands above the bits already gathered. In
// the example of 22 at position 6, byte 0 gives 2, byte 1 gives 5, and 2 | 5 << 2 is 22 again. The
// caller must make sure the stream covers position + bits.
uint32_t ReadBits(const uint8_t* data, uint64_t position, int bits)
{
    uint32_t value = 0;
    int done = 0;
    while (done < bits)
    {
        uint64_t byte = position / 8;
        int shift = int(position % 8);
        int take = 8 - shift < bits - done ? 8 - shift : bits - done;
        uint32_t part = (uint32_t(data[byte]) >> shift) & ((1u << take) - 1);
        value |= part << done;
        position += uint64_t(take);
        done += take;
    }
    return value;
}

// The number of bits needed to hold the value: 9 needs 4, and 0 needs none, which is what gives an
// all-zero list its width of 0.
int BitLength(uint32_t value)
{
    int bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// Chooses the narrowest width that holds the largest value, so nothing is lost. The values 3, 9, 4
// take 4 bits each, 12 bits in all, stored in 2 bytes.
template <class T> void PackIntegers(PackedBitVectorInt& vector, const T* values, uint32_t count)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = values[i] > largest ? uint32_t(values[i]) : largest;
    vector.m_NumItems = count;
    vector.m_BitSize = uint8_t(BitLength(largest));
    vector.m_Data.clear();
    vector.m_Data.resize_initialized(PackedBytes(count, vector.m_BitSize), 0);
    // Only zeros, or no values at all: the item count alone describes the list, and UnpackIntegers
    // writes the zeros back.
    if (vector.m_BitSize == 0)
        return;
    for (uint32_t i = 0; i < count; ++i)
        WriteBits(vector.m_Data.data(), uint64_t(i) * vector.m_BitSize, uint32_t(values[i]),
                  vector.m_BitSize);
}

// The output must have room for m_NumItems values. A narrower T drops the high bits of a stored
// value, so 16-bit callers have to know beforehand that the values fit.
template <class T> void UnpackIntegers(const PackedBitVectorInt& vector, T* output)
{
    // Zero-width vectors and streams too short for their count both come out as zeros, so the
    // output is fully written either way.
    if (vector.m_BitSize == 0 || vector.m_Data.size() < PackedBytes(vector.m_NumItems, vector.m_BitSize))
    {
        if (vector.m_NumItems != 0)
            std::memset(output, 0, sizeof(T) * vector.m_NumItems);
        return;
    }
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        output[i] = T(ReadBits(vector.m_Data.data(), uint64_t(i) * vector.m_BitSize, vector.m_BitSize));
}

// The walk over the stored weights both coder directions agree on: stored
// weights of one vertex sum to 31 unless a fourth is implied after three.
// Answers whether the weights and bone indices describe exactly vertexCount
// vertices' worth of records without running past either list.
bool SkinListsAgree(const dynamic_array<uint32_t>& weights, uint32_t boneIndexCount, uint32_t vertexCount)
{
    uint32_t vertex = 0, slot = 0, total = 0, bones = 0;
    for (uint32_t stored : weights)
    {
        // These checks come before the counters move, so the decoder, which makes the same walk,
        // can index its vertices and bones without checking again.
        if (vertex >= vertexCount || stored > 31 || bones >= boneIndexCount)
            return false;
        ++bones;
        total += stored;
        if (total >= 31)
        {
            ++vertex, slot = 0, total = 0;
        }
        else if (slot == 2)
        {
            // Three weights that stay below 31 leave the rest to a fourth influence. It has a bone
            // index but no stored weight, so the bone list runs one ahead here: weights 12, 9, 6
            // use four bone indices and imply a weight of 4.
            if (bones >= boneIndexCount)
                return false;
            ++bones;
            ++vertex, slot = 0, total = 0;
        }
        else
        {
            ++slot;
        }
    }
    return bones <= boneIndexCount;
}
} // namespace

MeshCompressionBits GetMeshCompressionBits(int level)
{
    // Levels outside 0 to 3 are treated as level 0.
    return kCompressionBits[level >= 0 && level <= 3 ? level : 0];
}

// ---- float vectors

void PackedBitVectorFloat::Pack(const float* values, int itemsPerElement, size_t stride,
                                uint32_t elementCount, int bitSize, bool adjustToRange)
{
    // One minimum and maximum are shared by all components, so the widest component sets the step
    // size for the others too.
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    const uint8_t* base = reinterpret_cast<const uint8_t*>(values);
    for (uint32_t e = 0; e < elementCount; ++e)
    {
        const float* element = reinterpret_cast<const float*>(base + e * stride);
        for (int i = 0; i < itemsPerElement; ++i)
        {
            minimum = element[i] < minimum ? element[i] : minimum;
            maximum = element[i] > maximum ? element[i] : maximum;
        }
    }
    m_NumItems = uint32_t(itemsPerElement) * elementCount;
    m_Data.clear();
    // Leaves before the untouched infinities could reach m_Start and m_Range.
    if (m_NumItems == 0)
    {
        m_Range = 0.0f, m_Start = 0.0f, m_BitSize = 0;
        return;
    }
    m_Range = maximum - minimum;
    // Treats bitSize as the precision for a range of 1 and adjusts it so the step stays about the
    // same. With 10 bits, a range of 6 adds ceil(log2 6) = 3 and gives 13 bits, while a range of
    // 0.25 takes off 2 and gives 8.
    if (adjustToRange && m_Range > 0.0f)
        bitSize += int(std::ceil(std::log2(m_Range)));
    m_Start = minimum;
    // Equal values need no bits, as Unpack returns m_Start for each of them.
    m_BitSize = uint8_t(minimum == maximum ? 0 : bitSize < 0 ? 0 : bitSize > 32 ? 32 : bitSize);
    m_Data.resize_initialized(PackedBytes(m_NumItems, m_BitSize), 0);
    if (m_BitSize == 0)
        return;
    float scale = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    float largest = m_BitSize == 32 ? 4294967295.0f : float((1u << m_BitSize) - 1);
    uint64_t position = 0;
    for (uint32_t e = 0; e < elementCount; ++e)
    {
        const float* element = reinterpret_cast<const float*>(base + e * stride);
        for (int i = 0; i < itemsPerElement; ++i)
        {
            // Maps the value to 0..1, then to the nearest step. With a minimum of 0, a range of 10
            // and 8 bits, 2.5 becomes 0.25, then 64.25 after the added half, and is stored as 64;
            // Unpack gives back 64 * 10 / 255, about 2.51.
            float x = scale * (element[i] - m_Start);
            x = x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x;
            float scaled = largest * x + 0.5f;
            // At 32 bits the scaled value can reach 2^32, which a uint32_t can't hold, so it is
            // capped before the conversion.
            uint32_t q = scaled >= 4294967295.0f ? 0xFFFFFFFFu : uint32_t(scaled);
            WriteBits(m_Data.data(), position, q, m_BitSize);
            position += m_BitSize;
        }
    }
}

// firstItem counts single values, not elements, so a reader can start in the middle of several
// lists packed together. Only itemsPerElement floats are written per stride, which leaves the
// other channels of an interleaved vertex alone.
void PackedBitVectorFloat::Unpack(float* output, int itemsPerElement, size_t stride, uint32_t firstItem,
                                  int64_t elementCount) const
{
    if (itemsPerElement <= 0)
        return;
    // A negative count asks for as many whole elements as the vector holds.
    if (elementCount < 0)
        elementCount = m_NumItems / uint32_t(itemsPerElement);
    // Never past the packed items, whatever the caller asks.
    uint64_t available = firstItem < m_NumItems ? m_NumItems - firstItem : 0;
    // Trims to whole elements: with 12 items, firstItem 9 and 3 items per element, a request for 4
    // elements yields 1. Elements beyond that are not written.
    if (uint64_t(elementCount) * uint64_t(itemsPerElement) > available)
        elementCount = int64_t(available / uint64_t(itemsPerElement));
    bool haveBits = m_BitSize != 0 && m_BitSize <= 32 && m_Data.size() >= PackedBytes(m_NumItems, m_BitSize);
    double largest =
        m_BitSize == 0 ? 1.0 : double(m_BitSize == 32 ? 4294967295.0 : double((1ull << m_BitSize) - 1));
    // Worked out in double because a float can't hold every 32-bit step exactly.
    double scale = m_BitSize == 0 ? double(m_Range) : double(m_Range) / largest;
    uint8_t* base = reinterpret_cast<uint8_t*>(output);
    uint64_t position = uint64_t(firstItem) * m_BitSize;
    for (int64_t e = 0; e < elementCount; ++e)
    {
        float* element = reinterpret_cast<float*>(base + size_t(e) * stride);
        for (int i = 0; i < itemsPerElement; ++i)
        {
            if (!haveBits)
            {
                element[i] = m_Start;
                continue;
            }
            uint32_t q = ReadBits(m_Data.data(), position, m_BitSize);
            position += m_BitSize;
            element[i] = float(scale * double(q) + double(m_Start));
        }
    }
}

// Asks for the exact byte count, which is stricter than Unpack, where a longer stream also passes.
// A vector that passes can be read to its last item without leaving m_Data.
bool PackedBitVectorFloat::IsConsistent() const
{
    return m_BitSize <= 32 && m_Data.size() == PackedBytes(m_NumItems, m_BitSize);
}

// ---- integer vectors

void PackedBitVectorInt::Pack(const uint32_t* values, uint32_t count)
{
    PackIntegers(*this, values, count);
}

void PackedBitVectorInt::Pack(const uint16_t* values, uint32_t count)
{
    PackIntegers(*this, values, count);
}

void PackedBitVectorInt::Unpack(uint32_t* output) const
{
    UnpackIntegers(*this, output);
}

void PackedBitVectorInt::Unpack(uint16_t* output) const
{
    UnpackIntegers(*this, output);
}

bool PackedBitVectorInt::IsConsistent() const
{
    return m_BitSize <= 32 && m_Data.size() == PackedBytes(m_NumItems, m_BitSize);
}

// ---- the record

bool CompressedMesh::IsValid() const
{
    // The vertex count isn't stored; it is a third of the position values, and the other channels
    // are measured against it. An empty channel means the mesh doesn't have it.
    if (m_Vertices.m_NumItems % 3 != 0)
        return false;
    uint64_t n = m_Vertices.m_NumItems / 3;
    // A normal is two values and one sign. A tangent, below, is two values and two signs, for z
    // and w.
    if (m_Normals.m_NumItems != 0 && (m_Normals.m_NumItems != 2 * n || m_NormalSigns.m_NumItems != n))
        return false;
    if (m_Tangents.m_NumItems != 0 && (m_Tangents.m_NumItems != 2 * n || m_TangentSigns.m_NumItems != 2 * n))
        return false;
    if (m_FloatColors.m_NumItems != 0 && m_FloatColors.m_NumItems != 4 * n)
        return false;
    return true;
}

namespace
{
// The checks a stored record passes beyond IsValid before it is decoded: every
// vector's bits agree with its bytes, the counts of the fields IsValid leaves
// alone agree with the vertex count, and no index or bone cursor can leave its
// array.
bool IsDecodable(const CompressedMesh& compressed)
{
    // Comes first because the vertex count taken below relies on the position values being a
    // multiple of 3.
    if (!compressed.IsValid())
        return false;
    const PackedBitVectorFloat* floats[] = {&compressed.m_Vertices, &compressed.m_UV, &compressed.m_Normals,
                                            &compressed.m_Tangents, &compressed.m_FloatColors};
    for (const PackedBitVectorFloat* vector : floats)
        if (!vector->IsConsistent())
            return false;
    const PackedBitVectorInt* ints[] = {&compressed.m_Weights, &compressed.m_NormalSigns,
                                        &compressed.m_TangentSigns, &compressed.m_BoneIndices,
                                        &compressed.m_Triangles};
    for (const PackedBitVectorInt* vector : ints)
        if (!vector->IsConsistent())
            return false;
    uint32_t n = compressed.m_Vertices.m_NumItems / 3;
    if (n > kMaxCompressedVertices)
        return false;
    uint64_t uvItems = 0;
    if (compressed.m_UVInfo != 0)
    {
        for (int set = 0; set < 4; ++set)
        {
            // Each UV set has four bits: bit 2 says the set is present, the low two hold its
            // dimension less one. For m_UVInfo 0x65, set 0 (5) has 2 components and set 1 (6) has
            // 3, so 100 vertices need 500 items.
            uint32_t nibble = (compressed.m_UVInfo >> (4 * set)) & 0xF;
            if ((nibble & 4) != 0)
                uvItems += uint64_t(n) * ((nibble & 3) + 1);
        }
        if (compressed.m_UV.m_NumItems != uvItems)
            return false;
    }
    else if (compressed.m_UV.m_NumItems != 0 && compressed.m_UV.m_NumItems != 2ull * n &&
             compressed.m_UV.m_NumItems != 4ull * n)
    {
        // Without m_UVInfo the item count alone tells the sets apart: DecompressMesh takes 2
        // values per vertex as one set and 4 as two, so no other count can be laid out.
        return false;
    }
    // Vectors of zero-bit values cost no stream bytes whatever their count, so
    // the counts are bounded before anything is sized by them: at most four
    // weights and bone indices per vertex, and an index buffer of at most 2^24
    // indices.
    if (compressed.m_Weights.m_NumItems > 4ull * n || compressed.m_BoneIndices.m_NumItems > 4ull * n ||
        compressed.m_Triangles.m_NumItems > kMaxCompressedIndices)
        return false;
    if (compressed.m_Triangles.m_NumItems != 0)
    {
        // Unpacked at 32 bits so that large indices show up. In 16 bits 65537 would turn into 1
        // and pass.
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        indices.resize_uninitialized(compressed.m_Triangles.m_NumItems);
        compressed.m_Triangles.Unpack(indices.data());
        for (uint32_t index : indices)
            if (index >= n)
                return false;
    }
    if (compressed.m_Weights.m_NumItems != 0)
    {
        dynamic_array<uint32_t> weights(kMemTempAlloc);
        weights.resize_uninitialized(compressed.m_Weights.m_NumItems);
        compressed.m_Weights.Unpack(weights.data());
        if (!SkinListsAgree(weights, compressed.m_BoneIndices.m_NumItems, n))
            return false;
    }
    return true;
}
} // namespace

// Lossy for all but the indices. A mesh without vertex data yields a record with only its
// triangles, and a channel the mesh lacks stays empty, which is how DecompressMesh knows to leave
// it out.
void CompressMesh(CompressedMesh& compressed, Mesh& mesh, const MeshCompressionBits& bits)
{
    // Clears what an earlier use left behind; the absent channels are never written below, and
    // m_UVInfo is only ored into.
    compressed = CompressedMesh();
    const VertexData& vertexData = mesh.GetVertexData();
    uint32_t n = vertexData.GetDataPtr() != nullptr ? mesh.GetVertexCount() : 0;
    dynamic_array<float> scratch(kMemTempAlloc);

    if (n != 0 && vertexData.HasChannel(kVertexChannelPosition))
    {
        scratch.resize_uninitialized(size_t(n) * 3);
        mesh.ExtractVertices(reinterpret_cast<Vector3f*>(scratch.data()));
        compressed.m_Vertices.Pack(scratch.data(), 3, 12, n, bits.position, false);
    }
    const SharedMeshData& data = mesh.GetSharedData();
    compressed.m_Triangles.Pack(data.GetIndices(), data.GetIndexCount());

    dynamic_array<float> uvs(kMemTempAlloc);
    for (int set = 0; set < 4 && n != 0; ++set)
    {
        int channel = kVertexChannelTexCoord0 + set;
        if (!vertexData.HasChannel(channel))
            continue;
        int dimension = vertexData.GetChannel(channel).dimension;
        // A two-component set stores 1 | 4 = 5 in its four bits. The presence bit is needed
        // because a one-component set would otherwise store 0 and look absent.
        compressed.m_UVInfo |= uint32_t((dimension - 1) | 4) << (4 * set);
        uint64_t start = uvs.size();
        uvs.resize_uninitialized(start + uint64_t(n) * dimension);
        mesh.GetUVs(set, uvs.data() + start, dimension);
    }
    // All sets go in as a single element, one after another, so they share one range and bit
    // width. The decoder finds each set by its item offset.
    if (!uvs.empty())
        compressed.m_UV.Pack(uvs.data(), int(uvs.size()), uvs.size() * 4, 1, bits.uv, true);

    dynamic_array<uint32_t> signs(kMemTempAlloc);
    if (n != 0 && vertexData.HasChannel(kVertexChannelNormal))
    {
        scratch.resize_uninitialized(size_t(n) * 3);
        ExtractVertexChannel(vertexData, kVertexChannelNormal, kChannelFormatFloat, 3, scratch.data());
        // Takes x and y of each normal; the 12-byte stride steps over z, which survives only as a
        // sign and is recomputed by UnitVectorZ.
        compressed.m_Normals.Pack(scratch.data(), 2, 12, n, bits.normal, false);
        signs.resize_uninitialized(n);
        for (uint32_t v = 0; v < n; ++v)
            signs[v] = scratch[size_t(v) * 3 + 2] > 0.0f ? 1 : 0;
        compressed.m_NormalSigns.Pack(signs.data(), n);
    }
    if (n != 0 && vertexData.HasChannel(kVertexChannelTangent))
    {
        scratch.resize_uninitialized(size_t(n) * 4);
        ExtractVertexChannel(vertexData, kVertexChannelTangent, kChannelFormatFloat, 4, scratch.data());
        compressed.m_Tangents.Pack(scratch.data(), 2, 16, n, bits.normal, false);
        signs.resize_uninitialized(size_t(n) * 2);
        for (uint32_t v = 0; v < n; ++v)
        {
            // Signs come in pairs, z at the even position and w at the odd one. Of w nothing but
            // the sign is kept, so it always decodes to 1 or -1.
            signs[size_t(v) * 2] = scratch[size_t(v) * 4 + 2] > 0.0f ? 1 : 0;
            signs[size_t(v) * 2 + 1] = scratch[size_t(v) * 4 + 3] > 0.0f ? 1 : 0;
        }
        compressed.m_TangentSigns.Pack(signs.data(), n * 2);
    }
    if (n != 0 && vertexData.HasChannel(kVertexChannelColor))
    {
        scratch.resize_uninitialized(size_t(n) * 4);
        mesh.GetColors(reinterpret_cast<ColorRGBAf*>(scratch.data()));
        compressed.m_FloatColors.Pack(scratch.data(), 4, 16, n, bits.color, false);
    }
    // Weights are stored only when there is one influence per vertex, as the stream is matched to
    // vertices by order alone.
    if (!data.skin.empty() && data.skin.size() == n)
    {
        dynamic_array<uint32_t> weights(kMemTempAlloc);
        dynamic_array<uint32_t> bones(kMemTempAlloc);
        for (const BoneInfluence& influence : data.skin)
        {
            // The last slot with a weight, so that zero slots after it cost nothing while a zero
            // between used slots keeps its place.
            int last = influence.weight[3] != 0.0f   ? 3
                       : influence.weight[2] != 0.0f ? 2
                       : influence.weight[1] != 0.0f ? 1
                                                     : 0;
            uint32_t total = 0;
            for (int l = 0; l < 3 && l <= last && total <= 30; ++l)
            {
                // Rounds down, so the stored parts of weights that sum to 1 can't exceed 31; what
                // rounding lost is given back after the loop.
                uint32_t stored = uint32_t(int(influence.weight[l] * 31.0f));
                weights.push_back(stored);
                bones.push_back(uint32_t(influence.boneIndex[l]));
                total += stored;
            }
            // A fourth influence adds only its bone index, its weight being the rest up to 31.
            // With fewer influences the last one takes the rest: 0.5 and 0.5 store 15 and 15, then
            // the second becomes 16. Short of 31, the decoder would take the next vertex's weight
            // for this vertex.
            if (last == 3 && total <= 30)
                bones.push_back(uint32_t(influence.boneIndex[3]));
            else if (total <= 30)
                weights.back() += 31 - total;
        }
        compressed.m_Weights.Pack(weights.data(), uint32_t(weights.size()));
        compressed.m_BoneIndices.Pack(bones.data(), uint32_t(bones.size()));
    }
}

// The z of a unit vector stored as its x and y (z's sign is stored apart). A
// pair that quantisation left outside the unit circle is scaled back onto it,
// with z 0.
static float UnitVectorZ(float& x, float& y)
{
    // Works on references: x and y may be changed, so callers must read them after the call, not
    // before.
    float s = 1.0f - x * x - y * y;
    if (s >= 0.0f)
        return std::sqrt(s);
    // For x 0.9 and y 0.6, s is -0.17 and the length about 1.08, giving roughly 0.83 and 0.55.
    // Without this step the square root would get a negative number.
    float length = std::sqrt(x * x + y * y + 0.0f);
    x /= length, y /= length;
    return 0.0f;
}

bool DecompressMesh(const CompressedMesh& compressed, Mesh& mesh)
{
    // Runs before the mesh is touched, so a rejected record leaves it as it was. The loops below
    // index without checks of their own on the strength of this test.
    if (!IsDecodable(compressed))
    {
        ErrorStringObject("Corrupt compressed mesh", mesh.GetInstanceID());
        return false;
    }
    SharedMeshData& data = mesh.GetSharedDataForWriting();
    uint32_t indexCount = compressed.m_Triangles.m_NumItems;
    data.indexBuffer.clear();
    // Two bytes per index; IsDecodable has made sure every index is below the vertex count, so
    // none is cut.
    data.indexBuffer.resize_initialized(uint64_t(indexCount) * 2, 0);
    compressed.m_Triangles.Unpack(data.GetIndices());

    uint32_t n = compressed.m_Vertices.m_NumItems / 3;
    ChannelMask mask = 0;
    // Starts from the default formats and replaces only those the record dictates: the dimension
    // of each UV set and, where needed, the colour format.
    ChannelFormatAndDimension formats[kVertexChannelCount];
    for (int c = 0; c < kVertexChannelCount; ++c)
        formats[c] = kDefaultChannelFormats[c];
    if (compressed.m_Vertices.m_NumItems != 0)
        mask |= kChannelMaskPosition;
    if (compressed.m_Normals.m_NumItems != 0)
        mask |= kChannelMaskNormal;
    if (compressed.m_UVInfo != 0)
    {
        for (int set = 0; set < 4; ++set)
        {
            uint32_t nibble = (compressed.m_UVInfo >> (4 * set)) & 0xF;
            if ((nibble & 4) == 0)
                continue;
            mask |= 1u << (kVertexChannelTexCoord0 + set);
            formats[kVertexChannelTexCoord0 + set] =
                ChannelFormatAndDimension{kChannelFormatFloat, uint8_t((nibble & 3) + 1)};
        }
    }
    else
    {
        if (compressed.m_UV.m_NumItems != 0)
            mask |= kChannelMaskTexCoord0;
        if (compressed.m_UV.m_NumItems == 4ull * n && n != 0)
            mask |= kChannelMaskTexCoord1;
    }
    if (compressed.m_Tangents.m_NumItems != 0)
        mask |= kChannelMaskTangent;
    if (compressed.m_FloatColors.m_NumItems != 0)
    {
        mask |= kChannelMaskColor;
        const PackedBitVectorFloat& colors = compressed.m_FloatColors;
        // Colours outside 0..1 would be clipped by a normalised byte format, so they get four
        // floats. The packed minimum and range answer this without unpacking a single colour.
        if (colors.m_Start < 0.0f || colors.m_Start + colors.m_Range > 1.0f)
            formats[kVertexChannelColor] = ChannelFormatAndDimension{kChannelFormatFloat, 4};
    }
    // Has to come before any channel pointer is taken below, since it lays out the vertex data
    // those pointers and strides refer to.
    mesh.ResizeVertexDataWithFormats(n, mask, mask, formats);
    mesh.RestoreStoredColorOrder(false);

    const VertexData& vertexData = mesh.GetVertexData();
    if (uint8_t* positions = vertexData.GetChannelDataPtr(kVertexChannelPosition))
        compressed.m_Vertices.Unpack(reinterpret_cast<float*>(positions), 3,
                                     vertexData.GetChannelStride(kVertexChannelPosition), 0, n);
    // Counts items, not vertices. With 100 vertices and a two-component set 0, the next set
    // present starts at item 200; absent sets take no items and don't move the offset.
    uint32_t uvOffset = 0;
    for (int set = 0; set < 4; ++set)
    {
        int channel = kVertexChannelTexCoord0 + set;
        uint8_t* uvs = vertexData.GetChannelDataPtr(channel);
        if (uvs == nullptr)
            continue;
        int dimension = vertexData.GetChannel(channel).dimension;
        compressed.m_UV.Unpack(reinterpret_cast<float*>(uvs), dimension, vertexData.GetChannelStride(channel),
                               uvOffset, n);
        uvOffset += n * uint32_t(dimension);
    }

    dynamic_array<float> pairs(kMemTempAlloc);
    dynamic_array<uint32_t> signs(kMemTempAlloc);
    uint8_t* normals = vertexData.GetChannelDataPtr(kVertexChannelNormal);
    if (compressed.m_Normals.m_NumItems != 0 && normals != nullptr && n != 0)
    {
        pairs.resize_uninitialized(size_t(n) * 2);
        signs.resize_uninitialized(n);
        compressed.m_Normals.Unpack(pairs.data(), 2, 8, 0, n);
        compressed.m_NormalSigns.Unpack(signs.data());
        uint32_t stride = vertexData.GetChannelStride(kVertexChannelNormal);
        for (uint32_t v = 0; v < n; ++v)
        {
            float x = pairs[size_t(v) * 2], y = pairs[size_t(v) * 2 + 1];
            float z = UnitVectorZ(x, y);
            // The square root gives the positive z; a stored sign of 0 turns it to the other half
            // of the sphere.
            if (signs[v] == 0)
                z = -z;
            float out[3] = {x, y, z};
            std::memcpy(normals + size_t(v) * stride, out, 12);
        }
    }
    uint8_t* tangents = vertexData.GetChannelDataPtr(kVertexChannelTangent);
    if (compressed.m_Tangents.m_NumItems != 0 && tangents != nullptr && n != 0)
    {
        pairs.resize_uninitialized(size_t(n) * 2);
        signs.resize_uninitialized(size_t(n) * 2);
        compressed.m_Tangents.Unpack(pairs.data(), 2, 8, 0, n);
        compressed.m_TangentSigns.Unpack(signs.data());
        uint32_t stride = vertexData.GetChannelStride(kVertexChannelTangent);
        for (uint32_t v = 0; v < n; ++v)
        {
            float x = pairs[size_t(v) * 2], y = pairs[size_t(v) * 2 + 1];
            float z = UnitVectorZ(x, y);
            if (signs[size_t(v) * 2] == 0)
                z = -z;
            float w = signs[size_t(v) * 2 + 1] != 0 ? 1.0f : -1.0f;
            float out[4] = {x, y, z, w};
            std::memcpy(tangents + size_t(v) * stride, out, 16);
        }
    }
    uint8_t* colors = vertexData.GetChannelDataPtr(kVertexChannelColor);
    if (compressed.m_FloatColors.m_NumItems != 0 && colors != nullptr && n != 0)
    {
        dynamic_array<ColorRGBAf> values(kMemTempAlloc);
        values.resize_uninitialized(n);
        compressed.m_FloatColors.Unpack(reinterpret_cast<float*>(values.data()), 4, 16, 0, n);
        uint32_t stride = vertexData.GetChannelStride(kVertexChannelColor);
        // The layout decides the path: a packed colour channel needs each float colour converted
        // to four bytes, any other takes the 16 bytes as they are.
        if (vertexData.GetChannel(kVertexChannelColor).format == kChannelFormatColor)
        {
            for (uint32_t v = 0; v < n; ++v)
            {
                ColorRGBA color(values[v]);
                std::memcpy(colors + size_t(v) * stride, &color, 4);
            }
            mesh.SyncColorOrderWithDevice(true);
        }
        else
        {
            for (uint32_t v = 0; v < n; ++v)
                std::memcpy(colors + size_t(v) * stride, &values[v], 16);
        }
    }
    if (compressed.m_Weights.m_NumItems != 0)
    {
        dynamic_array<uint32_t> weights(kMemTempAlloc);
        dynamic_array<uint32_t> bones(kMemTempAlloc);
        weights.resize_uninitialized(compressed.m_Weights.m_NumItems);
        bones.resize_uninitialized(compressed.m_BoneIndices.m_NumItems);
        compressed.m_Weights.Unpack(weights.data());
        compressed.m_BoneIndices.Unpack(bones.data());
        data.skin.clear();
        data.skin.resize_initialized(n, BoneInfluence());
        // The same walk as SkinListsAgree. The cursor into the bone list is separate from the
        // weights because an implied fourth influence uses up a bone index without a stored
        // weight.
        uint32_t vertex = 0, slot = 0, total = 0, cursor = 0;
        for (uint32_t stored : weights)
        {
            BoneInfluence& influence = data.skin[vertex];
            influence.weight[slot] = float(double(stored) / 31.0);
            influence.boneIndex[slot] = int32_t(bones[cursor++]);
            total += stored;
            // 31 completes the vertex, whatever the slot: the stored pair 15 and 16 ends here
            // after two, with slots 2 and 3 set to weight 0 and bone 0.
            if (total >= 31)
            {
                for (uint32_t k = slot + 1; k < 4; ++k)
                    influence.weight[k] = 0.0f, influence.boneIndex[k] = 0;
                ++vertex, slot = 0, total = 0;
            }
            else if (slot == 2)
            {
                // The implied weight: after 12, 9 and 6 the total is 27, so the fourth is 4 / 31,
                // about 0.129, and the four sum to 1.
                influence.weight[3] = float(double(31 - total) / 31.0);
                influence.boneIndex[3] = int32_t(bones[cursor++]);
                ++vertex, slot = 0, total = 0;
            }
            else
            {
                ++slot;
            }
        }
    }
    return true;
}
