/*
 * Checks the two halves of merging meshes into one batch: indices are shifted onto the batch's
 * vertices, and vertices are moved by a matrix while being repacked. The tests build small meshes
 * or index lists in memory, run CopyBatchIndices or TransformBatchVertices into a plain buffer,
 * and compare the result with literals or with what the matrix gives for one vertex.
 * GetBatchVertexSize comes first, because its result sets the length of the output buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/foundation/math/Matrix3x3f.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/gfxdevice/BatchVertexTransform.h"

namespace BatchVertexTransformTests
{
namespace
{
// Describes one CopyBatchIndices call. Each index becomes source - firstVertex + batchVertices, so
// 5 with firstVertex 5 and batchVertices 10 turns into 10. `written` holds just what the call
// adds, without the contents of `before`.
struct IndexCase
{
    const char* name;
    std::vector<uint16_t> before; // what the batch already holds
    std::vector<uint16_t> source;
    int firstVertex;
    int batchVertices;
    bool strip;
    std::vector<uint16_t> written;
};

// Mixes scale, shear and translation so that a swapped row or column shows up: (x, y, z) becomes
// (2x + 0.25y + 10, 3y - 4, 0.5z + 1). Vertex 2 of MakeVertices, (2, 4, -2), lands on (15, 8, 0).
Matrix4x4f MakeMatrix()
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = 2.0f, m.Get(1, 1) = 3.0f, m.Get(2, 2) = 0.5f;
    m.Get(0, 1) = 0.25f;
    m.Get(0, 3) = 10.0f, m.Get(1, 3) = -4.0f, m.Get(2, 3) = 1.0f;
    return m;
}

// An interleaved mesh: position, normal, colour, uv0, tangent (52 bytes).
struct Vertex
{
    float position[3];
    float normal[3];
    uint32_t color;
    float uv[2];
    float tangent[4];
};
static_assert(sizeof(Vertex) == 52, "the test vertex is 52 bytes");

// The result borrows the vector's storage through `data`, so the vector must outlive it and must
// not be resized while it is in use.
VertexStreamSource MakeSource(const std::vector<Vertex>& vertices)
{
    VertexStreamSource source;
    source.channels[kVertexChannelPosition] = {0, 0, kChannelFormatFloat, 3};
    source.channels[kVertexChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    source.channels[kVertexChannelColor] = {0, 24, kChannelFormatColor, 4};
    source.channels[kVertexChannelTexCoord0] = {0, 28, kChannelFormatFloat, 2};
    source.channels[kVertexChannelTangent] = {0, 36, kChannelFormatFloat, 4};
    // 0x8F sets bits 0 to 3 and 7, the five channels above, which all come from this one stream.
    source.streams[0] = {0x8F, 0, uint8_t(sizeof(Vertex))};
    source.data = reinterpret_cast<const uint8_t*>(vertices.data());
    source.dataSize = uint32_t(vertices.size() * sizeof(Vertex));
    source.vertexCount = uint32_t(vertices.size());
    return source;
}

// Position, colour and the second uv value depend on the index, so reading the wrong vertex
// changes the result. Normal and tangent are equal for all vertices, which lets the tests
// transform one fixed vector.
std::vector<Vertex> MakeVertices(int count)
{
    std::vector<Vertex> vertices(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        Vertex& v = vertices[size_t(i)];
        v = {{float(i), float(2 * i), -float(i)},
             {0.0f, 1.0f, 0.0f},
             0xFF00FF00u + uint32_t(i),
             {0.5f, float(i)},
             {1.0f, 0.0f, 0.0f, -1.0f}};
    }
    return vertices;
}

// Copies the bytes rather than casting the pointer, since a byte buffer need not be aligned for
// floats.
std::vector<float> Floats(const uint8_t* bytes, size_t count)
{
    std::vector<float> out(count);
    std::memcpy(out.data(), bytes, count * sizeof(float));
    return out;
}
} // namespace

TEST(BatchVertexTransform, IndicesAreRebasedAndStripsStitched)
{
    // Strips end up with an even length, so a strip added later starts at an even position and
    // keeps its winding. In "later odd strip", 2, 3, 4 become 10, 11, 12; the indices 9 and 10
    // join it to the strip before, and a second 12 makes the count even.
    const IndexCase cases[] = {
        {"list rebased onto the batch", {}, {5, 6, 7}, 5, 10, false, {10, 11, 12}},
        {"first strip copied as it is", {}, {0, 1, 2, 3}, 0, 0, true, {0, 1, 2, 3}},
        {"later strip joined by two degenerate indices",
         {0, 1, 2, 3},
         {0, 1, 2, 3},
         0,
         4,
         true,
         {3, 4, 4, 5, 6, 7}},
        {"odd strip repeats its last index", {}, {0, 1, 2}, 0, 0, true, {0, 1, 2, 2}},
        {"later odd strip", {9}, {2, 3, 4}, 2, 10, true, {9, 10, 10, 11, 12, 12}},
        {"empty source writes nothing", {}, {}, 0, 0, true, {}},
        {"long list rebased down in steps and a tail",
         {},
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118},
         100,
         3,
         false,
         {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {"long later strip",
         {7},
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         0,
         8,
         true,
         {7, 8, 8, 9, 10, 11, 12, 13, 14, 15, 16, 16}},
    };
    for (const IndexCase& c : cases)
    {
        std::vector<uint16_t> buffer(c.before);
        // Leaves room for the largest growth, two joining indices and one repeated at the end: in
        // the last case 9 indices become 12.
        buffer.resize(c.before.size() + c.source.size() + 3, 0xEEEE);
        int written = CopyBatchIndices(buffer.data() + c.before.size(), c.source.data(), int(c.source.size()),
                                       c.firstVertex, c.batchVertices, c.strip);
        std::vector<uint16_t> got(buffer.begin() + long(c.before.size()),
                                  buffer.begin() + long(c.before.size()) + written);
        EXPECT_EQ(got, c.written) << c.name;
    }
}

TEST(BatchVertexTransform, TwoStripsOfTenIndicesWriteTwentyTwo)
{
    std::vector<uint16_t> strip(10);
    for (uint16_t i = 0; i < 10; ++i)
        strip[i] = i;
    std::vector<uint16_t> buffer(32);
    int first = CopyBatchIndices(buffer.data(), strip.data(), 10, 0, 0, true);
    int second = CopyBatchIndices(buffer.data() + first, strip.data(), 10, 0, 10, true);
    EXPECT_EQ(first + second, 10 + 2 + 10);
    // Positions 10 and 11 hold the joining indices 9 and 10; position 12 is the second strip's own
    // first index, 0 + 10.
    EXPECT_EQ(buffer[10], 9);
    EXPECT_EQ(buffer[11], 10);
    EXPECT_EQ(buffer[12], 10);
    EXPECT_EQ(buffer[21], 19);
}

// The strided kernels (no flags) and the general loops (with flags) must agree
// with the per-vertex definition, channel by channel.
TEST(BatchVertexTransform, VerticesFollowTheMatrixOnEveryPath)
{
    const Matrix4x4f m = MakeMatrix();
    std::vector<Vertex> vertices = MakeVertices(5);
    VertexStreamSource source = MakeSource(vertices);
    const ChannelMask everything = 0x8F;

    std::vector<uint8_t> out(size_t(GetBatchVertexSize(source, everything, 0)) * 3);
    ASSERT_EQ(GetBatchVertexSize(source, everything, 0), 52);
    // Takes 3 vertices from vertex 2 on, so output slot 0 must hold input vertex 2.
    TransformBatchVertices(out.data(), m, source, 2, 3, everything, 0);
    for (int v = 0; v < 3; ++v)
    {
        const Vertex& in = vertices[size_t(2 + v)];
        const uint8_t* at = out.data() + v * 52;
        Vector3f p = m.MultiplyPoint3(Vector3f(in.position[0], in.position[1], in.position[2]));
        EXPECT_EQ(Floats(at, 3), (std::vector<float>{p.x, p.y, p.z})) << v;
        Vector3f n = m.MultiplyVector3(Vector3f(0, 1, 0));
        EXPECT_EQ(Floats(at + 12, 3), (std::vector<float>{n.x, n.y, n.z})) << v;
        EXPECT_EQ(0, std::memcmp(at + 24, &in.color, 12)) << v; // colour and uv copied as they are
        Vector3f t = m.MultiplyVector3(Vector3f(1, 0, 0));
        EXPECT_EQ(Floats(at + 36, 4), (std::vector<float>{t.x, t.y, t.z, -1.0f})) << v;
    }

    // Non-uniform scale: the same vertices through the flagged loop, normals by
    // the inverse transpose (not renormalised).
    std::vector<uint8_t> scaled(out.size());
    TransformBatchVertices(scaled.data(), m, source, 2, 3, everything, kBatchNonUniformScale);
    // The shear makes the two rules differ: the plain matrix turns the normal (0, 1, 0) into
    // (0.25, 3, 0), the inverse transpose into about (0, 0.333, 0).
    Matrix3x3f normalMatrix(m);
    normalMatrix.InvertTranspose();
    Vector3f n = normalMatrix.MultiplyVector3(Vector3f(0, 1, 0));
    EXPECT_EQ(Floats(scaled.data() + 12, 3), (std::vector<float>{n.x, n.y, n.z}));
    EXPECT_EQ(0, std::memcmp(scaled.data(), out.data(), 12));
    // The flag changes normals alone: these 28 bytes are colour (4), uv (8) and tangent (16).
    EXPECT_EQ(0, std::memcmp(scaled.data() + 24, out.data() + 24, 28));
}

TEST(BatchVertexTransform, MissingChannelsAreFilledWithDefaults)
{
    const Matrix4x4f m = MakeMatrix();
    std::vector<Vertex> vertices = MakeVertices(2);
    VertexStreamSource source = MakeSource(vertices);
    // Position and uv0 from the mesh; colour and tangent filled.
    const ChannelMask set = kChannelMaskPosition | kChannelMaskTexCoord0;
    // The mesh has both channels, but they are not in `set`, so constants replace them: white
    // instead of vertex 1's 0xFF00FF01.
    const uint32_t flags = kBatchFillColor | kBatchFillTangent;
    const int size = GetBatchVertexSize(source, set, flags);
    ASSERT_EQ(size, 12 + 4 + 8 + 16);
    std::vector<uint8_t> out(size_t(size) * 2);
    TransformBatchVertices(out.data(), m, source, 0, 2, set, flags);
    const uint8_t* second = out.data() + size;
    uint32_t color;
    std::memcpy(&color, second + 12, 4);
    EXPECT_EQ(color, 0xFFFFFFFFu);
    EXPECT_EQ(Floats(second + 16, 2), (std::vector<float>{0.5f, 1.0f}));
    // The filled tangent is the x axis taken through the matrix, which is its first column, (2, 0,
    // 0), with 1 as fourth value.
    Vector4f column0 = m.GetColumn(0);
    EXPECT_EQ(Floats(second + 24, 4), (std::vector<float>{column0.x, column0.y, column0.z, 1.0f}));
}
} // namespace BatchVertexTransformTests
