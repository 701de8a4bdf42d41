/*
 * Holds the vertex, sprite, skinning and matrix kernels to plain per-vertex arithmetic, once on
 * the scalar path and once on the SSE path. A test builds its input from a fixed-seed generator,
 * computes the expected bytes with ordinary matrix calls and compares them with memcmp, so the
 * order of float additions matters and not just the value. Output buffers carry marker bytes that
 * reveal a write past the end or a write by a call that should have done nothing. The selecting
 * functions return false for a layout they do not cover, and the tests pin that too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/MatrixMultiply.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/SkinVertices.h"
#include "runtime/foundation/math/VertexTransform.h"

namespace
{
// Filling the output with a fixed byte makes untouched memory recognisable. The 64 bytes behind
// the output are wide enough to catch a kernel that stores whole vectors past its last vertex.
constexpr uint8_t kGuard = 0xCD;
constexpr size_t kGuardBytes = 64;

// Deterministic test data.
struct Lcg
{
    // The fixed seed gives each test the same numbers on every run and on both paths, so a failure
    // can be repeated. The multiplication wraps modulo 2^32, which is defined for unsigned values.
    uint32_t state = 12345;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        // The shift keeps 24 bits, which a float holds exactly. A state of 0 gives -2^23 / 2^21 =
        // -4, and the largest state gives just under 4.
        return float(int32_t(state >> 8) - (1 << 23)) / float(1 << 21); // about [-4, 4)
    }
};

Matrix4x4f SampleMatrix()
{
    // Scale differs by axis and is negative on z, so the matrix stretches and mirrors. A kernel
    // that assumed a pure rotation would fail.
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.5f, -2, 3.25f), Normalize(Quaternionf(0.1f, 0.7f, -0.3f, 0.6f)),
             Vector3f(2, 0.5f, -3));
    return m;
}

// A fully general matrix: every row, including the last, is arbitrary.
Matrix4x4f RandomMatrix(Lcg& random)
{
    Matrix4x4f m;
    for (float& v : m.m_Data)
        v = random.Next();
    return m;
}

// The bytes are really floats, so no NaN or infinity turns up in the vertex data. count must be a
// multiple of 4, or the last copy would run past the end.
std::vector<uint8_t> RandomBytes(size_t count, Lcg& random)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; i += 4)
    {
        float v = random.Next();
        std::memcpy(&bytes[i], &v, 4);
    }
    return bytes;
}

std::vector<uint8_t> GuardedOutput(size_t size)
{
    return std::vector<uint8_t>(size + kGuardBytes, kGuard);
}

// size is the length the kernel was allowed to write; everything behind it must still hold the
// marker.
void ExpectGuardIntact(const std::vector<uint8_t>& out, size_t size)
{
    for (size_t i = size; i < out.size(); ++i)
        ASSERT_EQ(out[i], kGuard) << "byte " << i - size << " past the output was written";
}

// count is in floats, so four bytes are copied for each. The bits go over unchanged, which lets a
// caller append a colour through it as well.
void AppendFloats(std::vector<uint8_t>& out, const float* values, int count)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(values);
    out.insert(out.end(), bytes, bytes + count * 4);
}

// The per-vertex path: what every strided kernel must produce.
std::vector<uint8_t> ReferenceStrided(const Matrix4x4f& m, const uint8_t* src, int count, int stride,
                                      bool normal, bool tangent, int tangentOffset, const uint8_t* extra,
                                      int extraBytes)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i)
    {
        // The output is packed and keeps its own order: position, normal, extra bytes, tangent.
        // The extra bytes come before the tangent, wherever they were in the source.
        const uint8_t* v = src + i * stride;
        Vector3f p, n;
        std::memcpy(&p, v, 12);
        Vector3f tp = m.MultiplyPoint3(p);
        AppendFloats(out, &tp.x, 3);
        if (normal)
        {
            std::memcpy(&n, v + 12, 12);
            // Normals go through the matrix like any direction, without translation, and are not
            // brought back to length 1.
            Vector3f tn = m.MultiplyVector3(n);
            AppendFloats(out, &tn.x, 3);
        }
        // The extra bytes are copied untouched and step through their stream with the same stride
        // as the vertices.
        if (extraBytes > 0)
            out.insert(out.end(), extra + i * stride, extra + i * stride + extraBytes);
        if (tangent)
        {
            float t[4];
            std::memcpy(t, v + tangentOffset, 16);
            Vector3f tt = m.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
            // Only the direction part of a tangent is transformed; w is passed on as it was.
            float result[4] = {tt.x, tt.y, tt.z, t[3]};
            AppendFloats(out, result, 4);
        }
    }
    return out;
}

// The parameter picks the code path, so every TEST_P below runs once for each.
class VertexKernels : public ::testing::TestWithParam<KernelPath>
{
};

std::string PathName(const ::testing::TestParamInfo<KernelPath>& info)
{
    return info.param == KernelPath::kSSE ? "SSE" : "Scalar";
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Paths, VertexKernels, ::testing::Values(KernelPath::kScalar, KernelPath::kSSE),
                         PathName);

TEST_P(VertexKernels, EveryStridedKernelMatchesThePerVertexPathBitForBit)
{
    Lcg random;
    // The three matrices go from trivial to fully general. The random one has a last row other
    // than 0, 0, 0, 1, which shows whether a kernel treats that row as the plain calls do.
    const Matrix4x4f kMatrices[] = {Matrix4x4f::identity, SampleMatrix(), RandomMatrix(random)};
    // Vertex: position, normal, tangent at 24, extra bytes in a second stream.
    const int stride = 48;
    const int tangentOffset = 24;
    // Counts of 1, 2 and 7 cover a single vertex, a pair and an odd run, where a kernel that works
    // ahead has to finish correctly.
    for (int count : {1, 2, 7})
        for (const Matrix4x4f& m : kMatrices)
            for (int set = 0; set < 3; ++set)
                for (int extraBytes = 0; extraBytes < 24; extraBytes += 4)
                {
                    // The sets build on each other: position alone, then with normal, then with
                    // normal and tangent. With six sizes of extra bytes, 0 to 20, that makes 18
                    // layouts.
                    bool normal = set >= 1, tangent = set == 2;
                    std::vector<uint8_t> src = RandomBytes(size_t(count) * stride, random);
                    std::vector<uint8_t> extra = RandomBytes(size_t(count) * stride, random);
                    std::vector<uint8_t> expected =
                        ReferenceStrided(m, src.data(), count, stride, normal, tangent, tangentOffset,
                                         extra.data(), extraBytes);
                    std::vector<uint8_t> out = GuardedOutput(expected.size());
                    // An offset of -1 says the channel is absent. The extra stream is passed with
                    // the vertex stride, as a different one would be refused.
                    ASSERT_TRUE(TransformVerticesStrided(
                        out.data(), m, count, src.data(), normal ? 12 : -1, tangent ? tangentOffset : -1,
                        stride, extraBytes ? extra.data() : nullptr, stride, extraBytes, 0, GetParam()));
                    // Comparing bytes also tells 0 from -0, which a float comparison would let
                    // through.
                    ASSERT_EQ(std::memcmp(out.data(), expected.data(), expected.size()), 0)
                        << "set " << set << " extra " << extraBytes << " count " << count;
                    ExpectGuardIntact(out, expected.size());
                }
}

TEST_P(VertexKernels, StridedKernelsWithIdentityAndScale)
{
    // Position, normal, tangent with w = -1, 8 extra bytes.
    struct Vertex
    {
        float position[3];
        float normal[3];
        float tangent[4];
        uint32_t extra[2];
    };
    Vertex in[2] = {{{1, 2, 3}, {0, 1, 0}, {1, 0, 0, -1}, {0xAABBCCDD, 7}},
                    {{-4, 5, -6}, {0.6f, 0, 0.8f}, {0, 0, 1, -1}, {1, 2}}};
    const uint8_t* src = reinterpret_cast<const uint8_t*>(in);
    // Here the extra bytes sit inside the vertex itself. The kernel only needs their address and
    // the shared stride, so one buffer can serve as both streams.
    const uint8_t* extra = reinterpret_cast<const uint8_t*>(&in[0].extra);

    // The output swaps the last two members of Vertex: extra comes before tangent. Both structs
    // take 12 + 12 + 16 + 8 = 48 bytes, so the sizes would not reveal a mix-up.
    struct Packed
    {
        float position[3];
        float normal[3];
        uint32_t extra[2];
        float tangent[4];
    };
    Packed out[2];
    ASSERT_TRUE(TransformVerticesStrided(reinterpret_cast<uint8_t*>(out), Matrix4x4f::identity, 2, src, 12,
                                         offsetof(Vertex, tangent), sizeof(Vertex), extra, sizeof(Vertex), 8,
                                         0, GetParam()));
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(std::memcmp(out[i].position, in[i].position, 12), 0);
        EXPECT_EQ(std::memcmp(out[i].normal, in[i].normal, 12), 0);
        EXPECT_EQ(std::memcmp(out[i].extra, in[i].extra, 8), 0);
        EXPECT_EQ(std::memcmp(out[i].tangent, in[i].tangent, 16), 0);
    }

    Matrix4x4f twice;
    twice.SetScale(Vector3f(2, 2, 2));
    ASSERT_TRUE(TransformVerticesStrided(reinterpret_cast<uint8_t*>(out), twice, 2, src, 12,
                                         offsetof(Vertex, tangent), sizeof(Vertex), extra, sizeof(Vertex), 8,
                                         0, GetParam()));
    // -6 * 2 = -12. The normal (0.6, 0, 0.8) likewise doubles to (1.2, 0, 1.6).
    EXPECT_EQ(out[1].position[2], -12.0f);
    EXPECT_EQ(out[1].normal[0], 1.2f); // not renormalised
    EXPECT_EQ(out[1].normal[2], 1.6f);
    EXPECT_EQ(out[0].tangent[0], 2.0f);
    // The scale of 2 reaches the tangent's direction but not its w.
    EXPECT_EQ(out[0].tangent[3], -1.0f);

    // A tangent's w stays -1 under a general matrix, too.
    Lcg random;
    ASSERT_TRUE(TransformVerticesStrided(reinterpret_cast<uint8_t*>(out), RandomMatrix(random), 2, src, 12,
                                         offsetof(Vertex, tangent), sizeof(Vertex), extra, sizeof(Vertex), 8,
                                         0, GetParam()));
    EXPECT_EQ(out[0].tangent[3], -1.0f);
    EXPECT_EQ(out[1].tangent[3], -1.0f);
}

TEST_P(VertexKernels, StridedSelectionSendsUncoveredRequestsToThePerVertexPath)
{
    // One vertex of 48 bytes: a position, a normal and six filler floats that serve as the extra
    // bytes from offset 24.
    float src[12] = {1, 2, 3, 0, 1, 0, 9, 9, 9, 9, 9, 9};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(src);
    struct Case
    {
        const char* what;
        int count, normalOffset, tangentOffset, stride;
        const uint8_t* extraSrc;
        int extraStride, extraBytes;
        uint32_t options;
        bool handled;
    };
    // Each refused case changes a single property of a request like the first one, so its label
    // names the reason. 20 extra bytes are the most that is taken and 24 are refused. A covered
    // normal sits at offset 12, directly behind the position.
    const Case kCases[] = {
        {"plain", 1, 12, -1, 48, bytes + 24, 48, 20, 0, true},
        {"24 extra bytes", 1, 12, -1, 48, bytes + 24, 48, 24, 0, false},
        {"extra stride differs", 1, 12, -1, 48, bytes + 24, 44, 8, 0, false},
        {"extra bytes without a source", 1, 12, -1, 48, nullptr, 48, 8, 0, false},
        {"extra bytes not a multiple of 4", 1, 12, -1, 48, bytes + 24, 48, 6, 0, false},
        {"option flags", 1, 12, -1, 48, nullptr, 0, 0, 1, false},
        {"tangent without normal", 1, -1, 24, 48, nullptr, 0, 0, 0, false},
        {"normal elsewhere", 1, 16, -1, 48, nullptr, 0, 0, 0, false},
    };
    for (const Case& c : kCases)
    {
        uint8_t out[128];
        // The marker is renewed for every case, since the handled one writes to the buffer.
        std::memset(out, kGuard, sizeof(out));
        bool handled = TransformVerticesStrided(out, Matrix4x4f::identity, c.count, bytes, c.normalOffset,
                                                c.tangentOffset, c.stride, c.extraSrc, c.extraStride,
                                                c.extraBytes, c.options, GetParam());
        EXPECT_EQ(handled, c.handled) << c.what;
        if (!handled)
        {
            EXPECT_EQ(out[0], kGuard) << c.what << ": nothing may be written";
        }
    }

    // An empty range does nothing.
    uint8_t out[16];
    std::memset(out, kGuard, sizeof(out));
    // With a count of 0 the request counts as handled, so the caller has no need to fall back to
    // another path.
    EXPECT_TRUE(TransformVerticesStrided(out, Matrix4x4f::identity, 0, bytes, 12, -1, 48, nullptr, 48, 0, 0,
                                         GetParam()));
    EXPECT_EQ(out[0], kGuard);
    // The kernels are also called directly, without the check on the count. The same address is
    // passed for all source pointers, so the range is empty and each kernel has to test for its
    // end before the first vertex.
    for (int i = 0; i < kStridedKernelCount; ++i)
        GetTransformVerticesStridedTable(GetParam())[i](bytes, bytes, bytes, Matrix4x4f::identity, out, 48,
                                                        bytes);
    EXPECT_EQ(out[0], kGuard);
}

TEST_P(VertexKernels, SpriteKernels)
{
    struct SpriteVertex
    {
        float position[3];
        float uv[2];
    };
    // The kernels step through the source by this constant, so the struct must have no padding: 12
    // + 8 = 20 bytes.
    static_assert(sizeof(SpriteVertex) == kSpriteInputVertexSize);
    const SpriteVertex in[3] = {{{1, 2, 3}, {0.25f, 0.5f}}, {{-1, 0, 4}, {1, 0}}, {{0, 0, 0}, {0.75f, 1}}};
    const uint8_t* src = reinterpret_cast<const uint8_t*>(in);
    const uint8_t* srcEnd = src + sizeof(in);
    const uint32_t colour = 0x80FF4020;

    // The kernels write this packed order: 12 + 12 + 4 + 8 + 16 = 52 bytes for each vertex when
    // normals and tangents are both wanted.
    struct Out
    {
        float position[3];
        float normal[3];
        uint32_t colour;
        float uv[2];
        float tangent[4];
    };
    std::vector<uint8_t> out = GuardedOutput(3 * sizeof(Out));
    // The end is given as a pointer just past the last vertex and not as a count. The colour is
    // one value for the whole run and is repeated in each vertex.
    SelectSpriteVertexKernel(true, true, GetParam())(src, srcEnd, Matrix4x4f::identity, out.data(), colour);
    ExpectGuardIntact(out, 3 * sizeof(Out));
    const Out* o = reinterpret_cast<const Out*>(out.data());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(std::memcmp(o[i].position, in[i].position, 12), 0);
        // The zeros may come out as -0, since the normal is a negated matrix column; a float
        // comparison accepts both.
        EXPECT_EQ(o[i].normal[0], 0.0f);
        EXPECT_EQ(o[i].normal[1], 0.0f);
        EXPECT_EQ(o[i].normal[2], -1.0f);
        EXPECT_EQ(o[i].colour, colour);
        EXPECT_EQ(std::memcmp(o[i].uv, in[i].uv, 8), 0);
        const float kTangent[4] = {1, 0, 0, -1};
        EXPECT_EQ(std::memcmp(o[i].tangent, kTangent, 16), 0);
    }

    // Each variant against the per-vertex rule, bit for bit.
    Matrix4x4f m = SampleMatrix();
    for (int variant = 0; variant < 3; ++variant)
    {
        // Tangents are asked for only together with normals, which leaves three layouts.
        bool normals = variant >= 1, tangents = variant == 2;
        std::vector<uint8_t> expected;
        for (const SpriteVertex& v : in)
        {
            Vector3f p = m.MultiplyPoint3(Vector3f(v.position));
            AppendFloats(expected, &p.x, 3);
            if (normals)
            {
                // A sprite vertex carries no normal. It is taken from the matrix instead, as the
                // negated third column, so the identity gives (0, 0, -1).
                float n[3] = {-m.m_Data[8], -m.m_Data[9], -m.m_Data[10]};
                AppendFloats(expected, n, 3);
            }
            // The colour is appended by its bits; it is never converted to a float value.
            AppendFloats(expected, reinterpret_cast<const float*>(&colour), 1);
            AppendFloats(expected, v.uv, 2);
            if (tangents)
            {
                // The tangent is the matrix's first column with w fixed at -1.
                float t[4] = {m.m_Data[0], m.m_Data[1], m.m_Data[2], -1.0f};
                AppendFloats(expected, t, 4);
            }
        }
        std::vector<uint8_t> actual = GuardedOutput(expected.size());
        SelectSpriteVertexKernel(normals, tangents, GetParam())(src, srcEnd, m, actual.data(), colour);
        EXPECT_EQ(std::memcmp(actual.data(), expected.data(), expected.size()), 0) << "variant " << variant;
        ExpectGuardIntact(actual, expected.size());
    }
}

TEST_P(VertexKernels, SkinningBlendsBonesInInfluenceOrder)
{
    Matrix4x4f bones[2];
    bones[0].SetTranslate(Vector3f(4, 0, 0));
    bones[1].SetTranslate(Vector3f(0, 4, 0));
    const float origin[3] = {0, 0, 0};
    // The weights come first in the record, then the bone indices they belong to. The vertex sits
    // at the origin, so only the translations count: 0.25 * 4 = 1 in x and 0.75 * 4 = 3 in y.
    BoneInfluence2 influence = {{0.25f, 0.75f}, {0, 1}};
    float out[3 + 16];
    std::memset(out, kGuard, sizeof(out));
    ASSERT_TRUE(SkinVertices(bones, 2, &influence, reinterpret_cast<const uint8_t*>(origin),
                             reinterpret_cast<uint8_t*>(out), 1, false, false, GetParam()));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 3.0f);
    EXPECT_EQ(out[2], 0.0f);
    // The marker right behind the position shows that a position-only kernel stores 12 bytes and
    // not a whole 16-byte vector.
    uint8_t guard[4];
    std::memcpy(guard, &out[3], 4);
    EXPECT_EQ(guard[0], kGuard);
}

TEST_P(VertexKernels, EverySkinningKernelMatchesThePerVertexRuleBitForBit)
{
    Lcg random;
    Matrix4x4f bones[5];
    for (Matrix4x4f& bone : bones)
        bone = RandomMatrix(random);
    const int count = 5;
    for (int bonesPerVertex : {1, 2, 4})
        for (int channels = 0; channels < 3; ++channels)
        {
            bool normals = channels >= 1, tangents = channels == 2;
            // Source and output share this packed vertex: 12 bytes, 24 with a normal, 40 with a
            // tangent too.
            int vertexSize = 12 + (normals ? 12 : 0) + (tangents ? 16 : 0);
            std::vector<uint8_t> src = RandomBytes(size_t(count) * vertexSize, random);
            // 32 bytes hold the largest record, four weights and four indices. The smaller records
            // are packed by their own size and leave the rest of the buffer unused.
            std::vector<uint8_t> influences(size_t(count) * 32);
            std::vector<uint8_t> expected;
            for (int i = 0; i < count; ++i)
            {
                Matrix4x4f blended;
                if (bonesPerVertex == 1)
                {
                    // For the five vertices this gives bones 0, 3, 1, 4 and 2, so each bone is
                    // used once and none at its own vertex number except the first.
                    BoneInfluence1 one = {(i * 3) % 5};
                    std::memcpy(&influences[i * sizeof(one)], &one, sizeof(one));
                    blended = bones[one.boneIndex];
                }
                else
                {
                    BoneInfluence4 record;
                    for (int k = 0; k < 4; ++k)
                    {
                        // The weights lie in about -1 to 1 and do not add up to 1, so a kernel
                        // that rescaled them, or worked out the last from the others, would fail.
                        record.weight[k] = random.Next() * 0.25f;
                        // Vertex 0 uses bones 0, 2, 4 and 1. The four are different for each
                        // vertex, so a weight applied to the wrong bone changes the result.
                        record.boneIndex[k] = (i + k * 2) % 5;
                    }
                    if (bonesPerVertex == 2)
                    {
                        BoneInfluence2 two = {{record.weight[0], record.weight[1]},
                                              {record.boneIndex[0], record.boneIndex[1]}};
                        std::memcpy(&influences[i * sizeof(two)], &two, sizeof(two));
                    }
                    else
                    {
                        std::memcpy(&influences[i * sizeof(record)], &record, sizeof(record));
                    }
                    for (int e = 0; e < 16; ++e)
                    {
                        // Starts with the first product and adds the others from left to right.
                        // Float addition is not associative, so a kernel that added in pairs could
                        // differ in the last bit.
                        float sum = bones[record.boneIndex[0]].m_Data[e] * record.weight[0];
                        for (int k = 1; k < bonesPerVertex; ++k)
                            sum = sum + bones[record.boneIndex[k]].m_Data[e] * record.weight[k];
                        blended.m_Data[e] = sum;
                    }
                }
                // Once the bones are blended into one matrix, skinning is the ordinary vertex
                // transform, so the strided reference serves for a single vertex without extra
                // bytes.
                std::vector<uint8_t> one = ReferenceStrided(blended, &src[i * vertexSize], 1, vertexSize,
                                                            normals, tangents, 24, nullptr, 0);
                expected.insert(expected.end(), one.begin(), one.end());
            }
            std::vector<uint8_t> out = GuardedOutput(expected.size());
            ASSERT_TRUE(SkinVertices(bones, bonesPerVertex, influences.data(), src.data(), out.data(), count,
                                     normals, tangents, GetParam()));
            EXPECT_EQ(std::memcmp(out.data(), expected.data(), expected.size()), 0)
                << bonesPerVertex << " bones, channels " << channels;
            ExpectGuardIntact(out, expected.size());

            // In place gives the same.
            std::vector<uint8_t> inPlace = src;
            ASSERT_TRUE(SkinVertices(bones, bonesPerVertex, influences.data(), inPlace.data(), inPlace.data(),
                                     count, normals, tangents, GetParam()));
            EXPECT_EQ(std::memcmp(inPlace.data(), expected.data(), expected.size()), 0);
        }
}

TEST_P(VertexKernels, SkinningSelectionRefusals)
{
    Matrix4x4f bone = Matrix4x4f::identity;
    BoneInfluence1 influence = {0};
    float vertex[10] = {1, 2, 3, 0, 1, 0, 1, 0, 0, 1};
    float out[10];
    std::memset(out, kGuard, sizeof(out));
    uint8_t* dst = reinterpret_cast<uint8_t*>(out);
    const uint8_t* src = reinterpret_cast<const uint8_t*>(vertex);
    // Tangents without normals are not covered.
    EXPECT_FALSE(SkinVertices(&bone, 1, &influence, src, dst, 1, false, true, GetParam()));
    // Three bones per vertex are not covered either; the kernels exist for 1, 2 and 4.
    EXPECT_FALSE(SkinVertices(&bone, 3, &influence, src, dst, 1, true, true, GetParam()));
    // An empty run succeeds without writing. The marker check that follows covers the two refusals
    // as well.
    EXPECT_TRUE(SkinVertices(&bone, 1, &influence, src, dst, 0, true, true, GetParam()));
    EXPECT_EQ(dst[0], kGuard);
    // The lookup itself answers null for such a bone count, so direct callers must test the result
    // before calling it.
    EXPECT_EQ(GetSkinVerticesKernel(3, kSkinPosition, GetParam()), nullptr);
    ASSERT_TRUE(SkinVertices(&bone, 1, &influence, src, dst, 1, true, true, GetParam()));
    // An identity bone returns the vertex byte for byte, including the tangent's w of 1.
    EXPECT_EQ(std::memcmp(out, vertex, sizeof(vertex)), 0);
}

TEST_P(VertexKernels, MatrixProductsAgreeWithTheScalarFormBitForBit)
{
    Lcg random;
    const MatrixMultiplyKernels& kernels = GetMatrixMultiplyKernels(GetParam());
    const MatrixMultiplyKernels& scalar = GetMatrixMultiplyKernels(KernelPath::kScalar);
    Matrix4x4f a[4], b[4], c[4];
    for (int i = 0; i < 4; ++i)
    {
        a[i] = RandomMatrix(random);
        b[i] = RandomMatrix(random);
        c[i] = RandomMatrix(random);
    }

    Matrix4x4f out, expected;
    kernels.multiply(&a[0], &b[0], &out);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            expected.Get(row, column) =
                a[0].Get(row, 0) * b[0].Get(0, column) + a[0].Get(row, 1) * b[0].Get(1, column) +
                a[0].Get(row, 2) * b[0].Get(2, column) + a[0].Get(row, 3) * b[0].Get(3, column);
    EXPECT_EQ(out, expected);

    Matrix4x4f arrayOut[4], arrayExpected[4];
    kernels.multiplyArray(a, b, arrayOut, 4);
    scalar.multiplyArray(a, b, arrayExpected, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(arrayOut[i], arrayExpected[i]);

    // With a base, in place over b as the skinned-mesh renderer calls it.
    Matrix4x4f base = SampleMatrix();
    // The base is applied to b first and the result to c. Grouping it as base * (b * c) is equal
    // on paper but rounds differently.
    for (int i = 0; i < 4; ++i)
        arrayExpected[i] = (base * b[i]) * c[i];
    Matrix4x4f inPlace[4] = {b[0], b[1], b[2], b[3]};
    // The output is the same array as the second argument, so element i has to be read completely
    // before its product is stored, and no later element may be touched.
    kernels.multiplyArrayWithBase(&base, inPlace, c, inPlace, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(inPlace[i], arrayExpected[i]) << i;
    // A count of 0 touches nothing.
    Matrix4x4f untouched = Matrix4x4f::identity;
    // Only one matrix is passed as output, so a kernel that wrote an element before testing the
    // count would change it.
    kernels.multiplyArrayWithBase(&base, b, c, &untouched, 0);
    kernels.multiplyArray(a, b, &untouched, 0);
    EXPECT_EQ(untouched, Matrix4x4f::identity);
}
