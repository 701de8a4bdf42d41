/*
 * Checks the lossy mesh compression from the bottom up: first the packed bit vectors alone, then
 * whole meshes, then records built or damaged by hand. Values go through Pack and Unpack, or
 * through CompressMesh and DecompressMesh, and are compared within the error their bit count
 * allows. The hand-made records reach decoder branches that a freshly compressed mesh does not,
 * and the damaged ones must be refused before the target mesh changes. The tests on meshes share a
 * fixture that supplies new meshes and captures the log.
 */
#include <cmath>

#include "runtime/graphics/mesh/CompressedMesh.h"
#include "tests/graphics/mesh/MeshTestSupport.h"

namespace
{
using CompressedMeshTest = MeshTest;

// Packs the values as single floats four bytes apart and unpacks them from the start, with -1 as
// the count for the whole vector. The packed vector stays with the caller so that its bit size and
// start can be examined.
std::vector<float> RoundTrip(const std::vector<float>& values, int bits, bool adjust,
                             PackedBitVectorFloat& packed)
{
    packed.Pack(values.data(), 1, 4, uint32_t(values.size()), bits, adjust);
    std::vector<float> out(values.size());
    packed.Unpack(out.data(), 1, 4, 0, -1);
    return out;
}
} // namespace

TEST(PackedBitVector, FloatBitSizesFollowTheRange)
{
    struct Row
    {
        std::vector<float> values;
        int bits;
        bool adjust;
        int expectedBits;
    };
    // With adjust on, the sizes agree with the requested bits plus the rounded-up base-two
    // logarithm of the range: 0.25 gives 8 - 2 = 6 and 3 gives 8 + 2 = 10. A range of 0.000001
    // would fall below zero and stops at 0. Equal values have no range and need no bits, and a
    // request for 40 is held to 32.
    const Row rows[] = {
        {{2, 2, 2}, 16, false, 0},     {{0, 0.25f}, 8, true, 6},      {{0, 3}, 8, true, 10},
        {{0, 0.000001f}, 16, true, 0}, {{0, 1, 0.5f}, 32, false, 32}, {{-1, 1}, 40, false, 32},
    };
    for (const Row& row : rows)
    {
        PackedBitVectorFloat packed;
        std::vector<float> out = RoundTrip(row.values, row.bits, row.adjust, packed);
        EXPECT_EQ(int(packed.m_BitSize), row.expectedBits);
        EXPECT_TRUE(packed.IsConsistent());
        // The tolerance is wider than one step in each row that stores bits. The coarsest is 0.25
        // over 63 steps, about 0.004.
        for (size_t i = 0; i < out.size(); ++i)
        {
            // Without stored bits each value decodes to the start of the range, so the small value
            // 0.000001 comes back as 0. The comparison is therefore with m_Start and not with the
            // input.
            if (packed.m_BitSize == 0)
            {
                EXPECT_EQ(out[i], packed.m_Start);
            }
            else
                EXPECT_NEAR(out[i], row.values[i], 1e-2f);
        }
    }
    // Thirty-two bits keep the largest quantum.
    PackedBitVectorFloat wide;
    std::vector<float> out = RoundTrip({0, 1}, 32, false, wide);
    EXPECT_EQ(out[1], 1.0f);
    uint32_t top;
    // Each value fills four whole bytes at this width, so the second one begins at byte 4.
    std::memcpy(&top, wide.m_Data.data() + 4, 4);
    // As a float, 4294967295 rounds up to 4294967296, which no longer fits 32 bits. The largest
    // value must still be stored as all ones and not wrap to zero.
    EXPECT_EQ(top, 0xFFFFFFFFu);
}

TEST(PackedBitVector, IntegersTakeTheBitLengthOfTheLargest)
{
    // 65536 is 2 to the 16th and needs 17 bits, one more than 65535 would. Five values then take
    // 85 bits, which round up to 11 bytes.
    const uint32_t values[5] = {0, 1, 65536, 3, 17};
    PackedBitVectorInt packed;
    packed.Pack(values, 5);
    EXPECT_EQ(packed.m_BitSize, 17);
    EXPECT_EQ(packed.m_Data.size(), (5u * 17 + 7) / 8);
    uint32_t out[5];
    packed.Unpack(out);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 5), std::vector<uint32_t>(values, values + 5));
    const uint32_t zeros[3] = {};
    // Packing into a vector already in use replaces its contents: the 11 bytes from before are
    // gone, and three zeros need no bits at all.
    packed.Pack(zeros, 3);
    EXPECT_EQ(packed.m_BitSize, 0);
    EXPECT_TRUE(packed.m_Data.empty());
}

TEST_F(CompressedMeshTest, AMeshSurvivesEveryLevelWithinItsBits)
{
    for (int level = 1; level <= 3; ++level)
    {
        Mesh* mesh = NewMesh();
        FillTestMesh(*mesh, 9);
        float tangents[36];
        // The fourth component alternates, -1 on even vertices and 1 on odd ones, so that a lost
        // or shifted sign shows up below.
        for (int i = 0; i < 9; ++i)
            tangents[i * 4] = 1, tangents[i * 4 + 1] = 0, tangents[i * 4 + 2] = 0,
                         tangents[i * 4 + 3] = i % 2 ? 1 : -1;
        mesh->SetTangents(tangents, 9);
        CompressedMesh compressed;
        CompressMesh(compressed, *mesh, GetMeshCompressionBits(level));
        // Each set takes four bits, and the values match a flag of 4 plus the dimension less one:
        // 4 + 1 = 5 for the 2-D set in the low half, 4 + 2 = 6 for the 3-D set above it.
        EXPECT_EQ(compressed.m_UVInfo, 0x65u) << level; // set 0: 2-D, set 1: 3-D
        Mesh* decoded = NewMesh();
        ASSERT_TRUE(DecompressMesh(compressed, *decoded)) << level;
        ASSERT_EQ(decoded->GetVertexCount(), 9u);
        EXPECT_EQ(decoded->GetChannelMask(), mesh->GetChannelMask());
        std::vector<Vector3f> a(9), b(9);
        mesh->ExtractVertices(a.data());
        decoded->ExtractVertices(b.data());
        // One quantization step over a span of 24 at this level's position bits. Rounding to the
        // nearest step errs by at most half a step on an axis, and the diagonal of three such
        // errors is still below one step.
        float tolerance = 24.0f / float((1 << GetMeshCompressionBits(level).position) - 1);
        for (int i = 0; i < 9; ++i)
            EXPECT_LE(Magnitude(a[i] - b[i]), tolerance) << level << " " << i;
        StrideIterator<Vector3f> normals =
            decoded->GetChannelStrideIterator<Vector3f>(kVertexChannelNormal, kChannelFormatFloat, 3);
        EXPECT_NEAR(normals[1].y, 1.0f, 0.05f);
        EXPECT_NEAR(normals[2].y, -1.0f, 0.05f);
        StrideIterator<float> decodedTangents =
            decoded->GetChannelStrideIterator<float>(kVertexChannelTangent, kChannelFormatFloat, 4);
        // The iterator advances by whole vertices, so the fourth float of a tangent is reached
        // from the address of its first.
        EXPECT_EQ((&decodedTangents[1])[3], 1.0f);
        EXPECT_EQ((&decodedTangents[2])[3], -1.0f);
        dynamic_array<uint32_t> before(kMemTempAlloc), after(kMemTempAlloc);
        mesh->GetIndices(before, 0);
        // GetIndices reads through a submesh, so the decoded mesh is given the source's submesh
        // table before the two index lists are compared.
        decoded->GetSharedDataForWriting().subMeshes = mesh->GetSharedData().subMeshes;
        decoded->GetIndices(after, 0);
        EXPECT_EQ(ToVector(before), ToVector(after));
        ColorRGBA colors[9];
        decoded->GetColors32(colors);
        // Vertex 3 has green 255 - 3 = 252. The tolerance is one step of the colour bits, plus one
        // for rounding to a byte.
        EXPECT_NEAR(colors[3].g, 252, 255 / ((1 << GetMeshCompressionBits(level).color) - 1) + 1);
    }
}

TEST_F(CompressedMeshTest, SkinWeightsAreQuantizedToThirtyFirsts)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 3);
    BoneInfluence weights[3];
    weights[0].weight[0] = 0.5f, weights[0].weight[1] = 0.5f, weights[0].boneIndex[1] = 4;
    // Scaled by 31 these are 12.4, 9.3, 6.2 and 3.1, of which the first three are stored as 12, 9
    // and 6.
    weights[1].weight[0] = 0.4f, weights[1].weight[1] = 0.3f, weights[1].weight[2] = 0.2f,
    weights[1].weight[3] = 0.1f;
    weights[1].boneIndex[0] = 1, weights[1].boneIndex[1] = 2, weights[1].boneIndex[2] = 3,
    weights[1].boneIndex[3] = 9;
    weights[2].weight[0] = 1.0f, weights[2].boneIndex[0] = 7;
    mesh->SetBoneWeights(weights, 3);
    CompressedMesh compressed;
    CompressMesh(compressed, *mesh, GetMeshCompressionBits(2));
    std::vector<uint32_t> stored(compressed.m_Weights.m_NumItems);
    compressed.m_Weights.Unpack(stored.data());
    // 15 + 16 (the remainder goes to the last stored weight), then 12 9 6 with
    // the fourth implied, then 31.
    EXPECT_EQ(stored, (std::vector<uint32_t>{15, 16, 12, 9, 6, 31}));
    Mesh* decoded = NewMesh();
    ASSERT_TRUE(DecompressMesh(compressed, *decoded));
    const BoneInfluence* skin = decoded->GetSharedData().skin.data();
    EXPECT_FLOAT_EQ(skin[0].weight[0], 15.0f / 31.0f);
    EXPECT_FLOAT_EQ(skin[0].weight[1], 16.0f / 31.0f);
    EXPECT_EQ(skin[0].boneIndex[1], 4);
    // The fourth weight is what remains, 31 - 12 - 9 - 6 = 4, not the 3 that rounding 0.1 would
    // give. Its bone index cannot be derived in that way and has to come from the record.
    EXPECT_FLOAT_EQ(skin[1].weight[3], 4.0f / 31.0f);
    EXPECT_EQ(skin[1].boneIndex[3], 9);
    EXPECT_EQ(skin[2].boneIndex[0], 7);
    EXPECT_EQ(skin[2].weight[1], 0.0f);
}

TEST_F(CompressedMeshTest, NormalsOutsideTheUnitCircleLieInThePlane)
{
    CompressedMesh compressed;
    const float position[3] = {0, 0, 0};
    // One packed position makes this a mesh of one vertex, which the single normal and the single
    // sign below have to match.
    compressed.m_Vertices.Pack(position, 3, 12, 1, 16, false);
    // The squared length is 25, so the usual third component would be the root of 1 - 25. The
    // decoder has to scale the pair to unit length, 3/5 and 4/5, and set the third to zero.
    const float xy[2] = {3, 4};
    compressed.m_Normals.Pack(xy, 2, 8, 1, 8, false);
    const uint32_t sign = 0;
    compressed.m_NormalSigns.Pack(&sign, 1);
    Mesh* mesh = NewMesh();
    ASSERT_TRUE(DecompressMesh(compressed, *mesh));
    StrideIterator<Vector3f> normals =
        mesh->GetChannelStrideIterator<Vector3f>(kVertexChannelNormal, kChannelFormatFloat, 3);
    EXPECT_NEAR(normals[0].x, 0.6f, 1e-5f);
    EXPECT_NEAR(normals[0].y, 0.8f, 1e-5f);
    EXPECT_EQ(normals[0].z, 0.0f);
}

TEST_F(CompressedMeshTest, OlderRecordsAndFloatColours)
{
    CompressedMesh compressed;
    const float positions[6] = {0, 0, 0, 1, 1, 1};
    compressed.m_Vertices.Pack(positions, 3, 12, 2, 16, false);
    // Eight floats for two vertices, with m_UVInfo left as constructed, are read as two 2-D sets
    // stored one after the other. The first four belong to set 0 and the ones to set 1; read
    // vertex by vertex, set 1 would begin with 0.5.
    const float uvs[8] = {0, 0.25f, 0.5f, 0.75f, 1, 1, 1, 1};
    compressed.m_UV.Pack(uvs, 8, 32, 1, 16, true);
    const float colors[8] = {-0.1f, 0, 0, 1, 1, 1, 1, 1};
    compressed.m_FloatColors.Pack(colors, 4, 16, 2, 8, false);
    Mesh* mesh = NewMesh();
    ASSERT_TRUE(DecompressMesh(compressed, *mesh));
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kVertexChannelTexCoord0));
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kVertexChannelTexCoord1));
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kVertexChannelColor).format, kChannelFormatFloat);
    float second[4];
    mesh->GetUVs(1, second, 2);
    EXPECT_NEAR(second[0], 1.0f, 1e-3f);
}

TEST_F(CompressedMeshTest, InconsistentRecordsAreRefusedAndLeaveTheMesh)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 6);
    CompressedMesh good;
    CompressMesh(good, *mesh, GetMeshCompressionBits(1));
    struct Row
    {
        const char* name;
        void (*damage)(CompressedMesh&);
    };
    // Most rows break one agreement between counts, bits and bytes. The zero-bit row is consistent
    // in itself, since a billion indices of no bits need no bytes, so only a limit on the count
    // can stop it. Index 6 is the first one past six vertices, and seven weights of 31 describe
    // seven fully weighted vertices where there are six.
    const Row rows[] = {
        {"positions not in threes", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 7; }},
        {"normals for another count", [](CompressedMesh& c) { c.m_NormalSigns.m_NumItems = 2; }},
        {"too many bits", [](CompressedMesh& c) { c.m_Vertices.m_BitSize = 33; }},
        {"bytes that do not hold the bits", [](CompressedMesh& c) { c.m_Triangles.m_Data.push_back(0); }},
        {"texture coordinates for another count", [](CompressedMesh& c) { c.m_UVInfo = 0x7; }},
        {"an index past the vertices",
         [](CompressedMesh& c)
         {
             const uint32_t far[3] = {0, 1, 6};
             c.m_Triangles.Pack(far, 3);
         }},
        {"a billion zero-bit indices",
         [](CompressedMesh& c)
         {
             c.m_Triangles.m_NumItems = 1u << 30;
             c.m_Triangles.m_BitSize = 0;
             c.m_Triangles.m_Data.clear();
         }},
        {"more weights than vertices",
         [](CompressedMesh& c)
         {
             std::vector<uint32_t> weights(7, 31), bones(7, 0);
             c.m_Weights.Pack(weights.data(), 7);
             c.m_BoneIndices.Pack(bones.data(), 7);
         }},
    };
    for (const Row& row : rows)
    {
        CompressedMesh damaged = good;
        row.damage(damaged);
        Mesh* target = NewMesh();
        // The target has three vertices and the record six, so a decoder that resized the mesh
        // before finding the damage would be noticed by the count.
        FillTestMesh(*target, 3);
        m_Log.Clear();
        EXPECT_FALSE(DecompressMesh(damaged, *target)) << row.name;
        EXPECT_EQ(m_Log.CountContaining("Corrupt compressed mesh"), 1) << row.name;
        EXPECT_EQ(target->GetVertexCount(), 3u) << row.name;
    }
}
