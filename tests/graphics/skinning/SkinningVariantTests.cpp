/*
 * Checks DeformSkinnedMesh against a plain reference computation for one, two and four bones per
 * vertex, with and without normals and tangents. SkinCase holds the vertices, influences and
 * matrices; Layout spreads the vertices over a byte buffer, FillRecord points a job record at the
 * data, and the output is compared with SkinCase::Blended. The record keeps pointers to the
 * buffers and influences, so these must outlive the run. Further tests cover weights that do not
 * sum to one, an unsupported bone count, records without bones and the record's memory layout.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/math/SkinVertices.h"
#include "runtime/graphics/skinning/SkinningJob.h"

namespace SkinningVariantTests
{
namespace
{
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 3) = x, m.Get(1, 3) = y, m.Get(2, 3) = z;
    return m;
}

// The scale touches only the diagonal and leaves the last column alone, so a point p becomes s * p
// + (x, y, z).
Matrix4x4f ScaleTranslate(float s, float x, float y, float z)
{
    Matrix4x4f m = Translation(x, y, z);
    m.Get(0, 0) = s, m.Get(1, 1) = s, m.Get(2, 2) = s;
    return m;
}

// A vertex of the packed skin stream with every attribute.
struct PackedVertex
{
    float position[3];
    float normal[3];
    float tangent[4];
};
// Layout copies raw bytes out of this struct and FillRecord uses the offsets 12 and 24, so padding
// between the members would break both: 12 + 12 + 16 = 40.
static_assert(sizeof(PackedVertex) == 40, "packed skin vertex");

// A record over caller-owned buffers, destroyed by the test.
struct Record
{
    // Allocate leaves the bone count at zero and destroyAfterRun set. Clearing the flag makes the
    // destructor the one place that releases the record, so a test can run it more than once.
    explicit Record(int bones, int shapes = 0) : info(SkinningJobInfo::Allocate(bones, shapes))
    {
        info->boneCount = bones;
        info->blendShapeCount = shapes;
        info->destroyAfterRun = false;
    }
    ~Record() { SkinningJobInfo::Destroy(info); }
    SkinningJobInfo* info;
};

struct Variant
{
    // Selects the influence array: 1 and 2 have their own, and any other value falls through to
    // the four-bone one.
    int bones;
    bool normals;
    bool tangents;
};

// Three vertices on bones 0 (translated by (2, 0, 0)) and 1 (by (0, 2, 0))
// and 2 (scaled by 3); influences in the record shape of each bone count.
struct SkinCase
{
    explicit SkinCase(const Variant& v) : variant(v)
    {
        for (int i = 0; i < 3; ++i)
            vertices[i] = {{1.0f + float(i), 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f, -1.0f}};
        // Plain bone indices without weights; a single bone counts fully.
        one = {0, 1, 2};
        two = {{{0.5f, 0.5f}, {0, 1}}, {{0.25f, 0.75f}, {2, 0}}, {{1.0f, 0.0f}, {1, 0}}};
        // The rows cover different edge cases: zero weights in the first, a sum of 0.8 on one
        // repeated bone in the second, and bone 1 named twice in the third, where both shares must
        // add up.
        four = {{{0.5f, 0.5f, 0.0f, 0.0f}, {0, 1, 2, 0}},
                {{0.2f, 0.2f, 0.2f, 0.2f}, {2, 2, 2, 2}},
                {{0.1f, 0.2f, 0.3f, 0.4f}, {0, 1, 2, 1}}};
        matrices[0] = Translation(2, 0, 0);
        matrices[1] = Translation(0, 2, 0);
        matrices[2] = ScaleTranslate(3, 0, 0, 0);
    }
    // The pointer leads into this object's own vectors, so the case has to stay alive and
    // unchanged while a record uses it.
    const void* Influences() const
    {
        return variant.bones == 1   ? static_cast<const void*>(one.data())
               : variant.bones == 2 ? static_cast<const void*>(two.data())
                                    : static_cast<const void*>(four.data());
    }
    // The blended matrix of a vertex, by the definition.
    Matrix4x4f Blended(int v) const
    {
        // Adds up the matrices element by element, each times its weight, and does not divide by
        // the total. For vertex 0 with two bones, half of (2, 0, 0) and half of (0, 2, 0) give a
        // translation of (1, 1, 0).
        float out[16] = {};
        auto add = [&](int bone, float w)
        {
            for (int i = 0; i < 16; ++i)
                out[i] += matrices[bone].GetPtr()[i] * w;
        };
        if (variant.bones == 1)
            add(one[size_t(v)], 1.0f);
        else if (variant.bones == 2)
            for (int k = 0; k < 2; ++k)
                add(two[size_t(v)].boneIndex[k], two[size_t(v)].weight[k]);
        else
            for (int k = 0; k < 4; ++k)
                add(four[size_t(v)].boneIndex[k], four[size_t(v)].weight[k]);
        return Matrix4x4f(out);
    }

    Variant variant;
    PackedVertex vertices[3];
    std::vector<int32_t> one;
    std::vector<BoneInfluence2> two;
    std::vector<BoneInfluence4> four;
    Matrix4x4f matrices[3];
};

void FillRecord(SkinningJobInfo& info, const SkinCase& c, const void* source, void* destination, int stride)
{
    info.bonesPerVertex = c.variant.bones;
    info.boneInfluences = c.Influences();
    memcpy(info.boneMatrices, c.matrices, sizeof(c.matrices));
    info.source = source;
    info.destination = destination;
    info.sourceStride = info.destinationStride = stride;
    // The offsets stay the same for each stride, so the flags must match what fits: at a stride of
    // 12 only the position is present, and both flags have to be off.
    info.normalOffset = 12;
    info.tangentOffset = 24;
    info.skinNormals = c.variant.normals;
    info.skinTangents = c.variant.tangents;
    info.vertexCount = 3;
}

void ExpectVector(const float* actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual[0], expected.x, 1e-5f);
    EXPECT_NEAR(actual[1], expected.y, 1e-5f);
    EXPECT_NEAR(actual[2], expected.z, 1e-5f);
}

class SkinningVariantTest : public ::testing::TestWithParam<Variant>
{
};

std::vector<uint8_t> Layout(const SkinCase& c, int stride, int bytesPerVertex)
{
    // Sixteen spare bytes follow the third vertex, so reading four floats from the last position
    // stays inside the buffer even at a stride of 12.
    std::vector<uint8_t> bytes(size_t(stride) * 3 + 16, 0);
    for (int v = 0; v < 3; ++v)
        memcpy(bytes.data() + v * stride, &c.vertices[v], size_t(bytesPerVertex));
    return bytes;
}
} // namespace

// Every variant matches the definition, on the packed skin stream (the 4-wide
// kernels) and on a padded stride (the per-vertex variants); bytes past the
// deformed attributes keep what the destination held.
TEST_P(SkinningVariantTest, DeformsByTheBlendedMatrix)
{
    const Variant variant = GetParam();
    const SkinCase c(variant);
    // Bytes in use per vertex: position 12, with normal 24, with tangent 40. The stride of 48
    // therefore leaves a gap of at least 8 bytes in each case.
    const int packed = variant.tangents ? 40 : variant.normals ? 24 : 12;
    for (const int stride : {packed, 48})
    {
        SCOPED_TRACE(stride);
        std::vector<uint8_t> source = Layout(c, stride, packed);
        // The source gap holds zeros and the destination 0xEE, so a kernel that copied whole
        // strides would show up in the padding check.
        std::vector<uint8_t> destination(size_t(stride) * 3, 0xEE);
        Record record(3);
        FillRecord(*record.info, c, source.data(), destination.data(), stride);
        DeformSkinnedMesh(*record.info);
        for (int v = 0; v < 3; ++v)
        {
            SCOPED_TRACE(v);
            const float* vertex = reinterpret_cast<const float*>(destination.data() + v * stride);
            const Matrix4x4f m = c.Blended(v);
            const PackedVertex& in = c.vertices[v];
            ExpectVector(vertex, m.MultiplyPoint3(Vector3f(in.position[0], in.position[1], in.position[2])));
            if (variant.normals)
                ExpectVector(vertex + 3,
                             m.MultiplyVector3(Vector3f(in.normal[0], in.normal[1], in.normal[2])));
            if (variant.tangents)
            {
                ExpectVector(vertex + 6,
                             m.MultiplyVector3(Vector3f(in.tangent[0], in.tangent[1], in.tangent[2])));
                EXPECT_EQ(vertex[9], -1.0f) << "tangent w is copied";
            }
            if (stride == 48)
            {
                EXPECT_EQ(destination[size_t(v * stride + 47)], 0xEE);
            }
        }
    }
}

// Tangents without normals are left out here because they behave differently and have their own
// test. The generator builds suffixes such as 2NT or 4, which must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    NineVariants, SkinningVariantTest,
    ::testing::Values(Variant{1, false, false}, Variant{1, true, false}, Variant{1, true, true},
                      Variant{2, false, false}, Variant{2, true, false}, Variant{2, true, true},
                      Variant{4, false, false}, Variant{4, true, false}, Variant{4, true, true}),
    [](const ::testing::TestParamInfo<Variant>& info)
    {
        const Variant& v = info.param;
        return std::to_string(v.bones) + (v.normals ? "N" : "") + (v.tangents ? "T" : "");
    });

TEST(SkinningJobTest, EvenWeightsOnTwoTranslatedBonesMoveHalfWayToEach)
{
    const SkinCase c(Variant{2, true, false});
    std::vector<uint8_t> source = Layout(c, 24, 24), destination(72);
    Record record(3);
    FillRecord(*record.info, c, source.data(), destination.data(), 24);
    DeformSkinnedMesh(*record.info);
    const float* vertex = reinterpret_cast<const float*>(destination.data());
    ExpectVector(vertex, Vector3f(2, 1, 0)); // (1, 0, 0) moved by (1, 1, 0)
    // Translations do not act on directions, so the normal keeps its value although the position
    // moves.
    ExpectVector(vertex + 3, Vector3f(0, 1, 0));
}

TEST(SkinningJobTest, WeightsAreNotRenormalised)
{
    // Not const, since the matrices are replaced by identities. Each output is then the position
    // times the sum of its weights: 2 * 0.8 = 1.6, where renormalising would give 2.
    SkinCase c(Variant{4, false, false});
    for (Matrix4x4f& m : c.matrices)
        m.SetIdentity();
    std::vector<uint8_t> source = Layout(c, 12, 12), destination(36);
    Record record(3);
    FillRecord(*record.info, c, source.data(), destination.data(), 12);
    DeformSkinnedMesh(*record.info);
    // Vertex 1 (2, 0, 0) has four weights of 0.2.
    ExpectVector(reinterpret_cast<const float*>(destination.data() + 12), Vector3f(1.6f, 0, 0));
}

TEST(SkinningJobTest, TangentsWithoutNormalsMoveOnlyPositions)
{
    const SkinCase c(Variant{2, false, true});
    std::vector<uint8_t> source = Layout(c, 40, 40);
    // Starts as a copy of the source without its spare bytes, so attributes that are not written
    // compare equal to the input.
    std::vector<uint8_t> destination(source.begin(), source.begin() + 120);
    Record record(3);
    FillRecord(*record.info, c, source.data(), destination.data(), 40);
    EXPECT_FALSE(SkinVerticesVectorized(*record.info));
    DeformSkinnedMesh(*record.info);
    for (int v = 0; v < 3; ++v)
    {
        const Matrix4x4f m = c.Blended(v);
        const PackedVertex& in = c.vertices[v];
        const float* vertex = reinterpret_cast<const float*>(destination.data() + v * 40);
        ExpectVector(vertex, m.MultiplyPoint3(Vector3f(in.position[0], in.position[1], in.position[2])));
        // The 28 bytes are the normal's 12 and the tangent's 16, which lie next to each other.
        EXPECT_EQ(memcmp(vertex + 3, in.normal, 28), 0) << "normal and tangent as they were";
    }
}

TEST(SkinningJobTest, OtherBoneCountsDeformNothing)
{
    const SkinCase c(Variant{2, false, false});
    std::vector<uint8_t> source = Layout(c, 12, 12), destination(36, 0xEE);
    Record record(3);
    FillRecord(*record.info, c, source.data(), destination.data(), 12);
    // Must come after FillRecord, which sets this field from the variant.
    record.info->bonesPerVertex = 3;
    DeformSkinnedMesh(*record.info);
    EXPECT_EQ(std::vector<uint8_t>(36, 0xEE), destination);
}

TEST(SkinningJobTest, WithoutBonesOrShapesTheSourceIsCopiedOrTransformedByItsMatrix)
{
    const SkinCase c(Variant{1, true, false});
    std::vector<uint8_t> source = Layout(c, 24, 24);
    Record record(0);
    // Without shapes there is no weight array, yet a record with neither bones nor shapes still
    // has a matrix for the whole-mesh transform. With shapes alone the matrix pointer is null, as
    // the layout test shows.
    EXPECT_EQ(record.info->blendShapeWeights, nullptr);
    ASSERT_NE(record.info->boneMatrices, nullptr);
    std::vector<uint8_t> copied(72);
    FillRecord(*record.info, c, source.data(), copied.data(), 24);
    record.info->boneCount = 0;
    record.info->boneMatrices[0].SetIdentity();
    DeformSkinnedMesh(*record.info);
    EXPECT_EQ(memcmp(copied.data(), source.data(), 72), 0);

    // Only the 3x3 part applies: the translation does not.
    std::vector<uint8_t> transformed(72);
    // Only the destination and the matrix change; the rest of the record is reused. Vertex 1 at
    // (2, 0, 0) doubles to (4, 0, 0), and the offset of 5 would show if it were applied.
    record.info->destination = transformed.data();
    record.info->boneMatrices[0] = ScaleTranslate(2, 5, 5, 5);
    DeformSkinnedMesh(*record.info);
    ExpectVector(reinterpret_cast<const float*>(transformed.data() + 24), Vector3f(4, 0, 0));
    EXPECT_EQ(memcmp(transformed.data() + 12, source.data() + 12, 12), 0) << "normals copied";
}

TEST(SkinningJobTest, RecordIsOneAlignedBlockWithMatricesThenWeights)
{
    SkinningJobInfo* info = SkinningJobInfo::Allocate(3, 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(info) % 64, 0u);
    EXPECT_TRUE(info->destroyAfterRun);
    EXPECT_EQ(info->boneCount, 0) << "the header starts zeroed";
    EXPECT_EQ(info->outputOverride, nullptr);
    // The matrices may start after some padding behind the header, but the weights must follow the
    // third matrix directly.
    EXPECT_GE(reinterpret_cast<uint8_t*>(info->boneMatrices), reinterpret_cast<uint8_t*>(info + 1));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(info->blendShapeWeights),
              reinterpret_cast<uint8_t*>(info->boneMatrices + 3));
    EXPECT_EQ(info->blendShapeWeights[1], 0.0f);
    SkinningJobInfo::Destroy(info);
    // Destroying null is allowed and does nothing that the test has to undo.
    SkinningJobInfo::Destroy(nullptr);
    SkinningJobInfo* shapesOnly = SkinningJobInfo::Allocate(0, 1);
    EXPECT_EQ(shapesOnly->boneMatrices, nullptr);
    EXPECT_NE(shapesOnly->blendShapeWeights, nullptr);
    SkinningJobInfo::Destroy(shapesOnly);
}
} // namespace SkinningVariantTests
