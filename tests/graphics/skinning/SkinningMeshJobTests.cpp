#include <cstring>
#include <vector>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/graphics/skinning/SkinningJob.h"
#include "tests/graphics/mesh/MeshTestSupport.h"

namespace
{
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 3) = x, m.Get(1, 3) = y, m.Get(2, 3) = z;
    return m;
}

BoneInfluence OnBones(int first, int second, float firstWeight)
{
    BoneInfluence influence;
    influence.weight[0] = firstWeight, influence.weight[1] = 1.0f - firstWeight;
    influence.boneIndex[0] = first, influence.boneIndex[1] = second;
    return influence;
}

// A mesh from the meshes' own fixture: vertex i at (i, 2i, 3i) with a normal,
// vertex i on bones i % 2 and 2 with even weights.
class SkinningMeshTest : public MeshTest
{
protected:
    Mesh* SkinnedMesh(uint32_t n)
    {
        Mesh* mesh = NewMesh("skinned");
        FillTestMesh(*mesh, n);
        std::vector<BoneInfluence> weights;
        for (uint32_t i = 0; i < n; ++i)
            weights.push_back(OnBones(int(i % 2), 2, 0.5f));
        EXPECT_TRUE(mesh->SetBoneWeights(weights.data(), n));
        return mesh;
    }
    static SkinningJobInfo* Job(Mesh& mesh, int boneCount, std::vector<float>& out, int shapes = 0)
    {
        SkinningJobInfo* info = SkinningJobInfo::Allocate(boneCount, shapes);
        info->boneCount = boneCount;
        info->blendShapeCount = shapes;
        EXPECT_TRUE(FillSkinningJobFromMesh(*info, mesh, 2));
        out.assign(size_t(info->vertexCount) * size_t(info->sourceStride) / 4, -7.0f);
        info->destination = out.data();
        info->destinationStride = info->sourceStride;
        for (int b = 0; b < boneCount; ++b)
            info->boneMatrices[b] = Translation(float(2 * b), 0.0f, 0.0f);
        return info;
    }
    // Vertex i moved by the mean of its two bones' translations.
    static void ExpectSkinned(const std::vector<float>& out, uint32_t n, float dz = 0.0f)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            SCOPED_TRACE(i);
            const float* vertex = &out[i * 6];
            EXPECT_FLOAT_EQ(vertex[0], float(i) + float(i % 2 * 2 + 4) / 2.0f);
            EXPECT_FLOAT_EQ(vertex[1], float(2 * i));
            EXPECT_FLOAT_EQ(vertex[2], float(3 * i) + dz);
            EXPECT_FLOAT_EQ(vertex[4], i % 2 ? 1.0f : -1.0f);
        }
    }

    struct Poses
    {
        SkinningJobInfo* job;
        float shift;
    };
    // Stands for the animation job that computes the bone matrices.
    static void ComputePoses(void* data)
    {
        Poses* poses = static_cast<Poses*>(data);
        for (int b = 0; b < poses->job->boneCount; ++b)
            poses->job->boneMatrices[b] = Translation(float(2 * b), 0.0f, poses->shift);
    }
};
} // namespace

TEST_F(SkinningMeshTest, MeshIsSkinnedByJobsAfterThePoseJob)
{
    Mesh* mesh = SkinnedMesh(7);
    ASSERT_EQ(mesh->GetVertexData().GetStream(0).stride, 24);
    std::vector<float> first, second;
    SkinningJobInfo* a = Job(*mesh, 3, first);
    SkinningJobInfo* b = Job(*mesh, 3, second);
    EXPECT_EQ(mesh->GetSharedData().GetRefCount(), 3) << "each pending job holds the mesh data";

    Poses poses{b, 1.0f};
    JobHandle poseJob, jobA, jobB;
    SubmitJob(poseJob, &ComputePoses, &poses);
    b->dependency = poseJob;
    SubmitJob(jobA, &DeformSkinnedMeshQueueJob, a);
    SubmitJobAfter(jobB, &DeformSkinnedMeshQueueJob, b, poseJob);
    WaitForJob(jobA);
    WaitForJob(jobB);
    ExpectSkinned(first, 7);
    ExpectSkinned(second, 7, 1.0f);
    EXPECT_EQ(mesh->GetSharedData().GetRefCount(), 1) << "the jobs destroyed their records";
}

TEST_F(SkinningMeshTest, DeviceRunsJobsIntoMappedVertexBuffers)
{
    Mesh* mesh = SkinnedMesh(5);
    std::vector<float> unused;
    SkinningJobInfo* jobs[2] = {Job(*mesh, 3, unused), Job(*mesh, 3, unused)};
    VertexBuffer* buffers[2] = {m_Device.CreateVertexBuffer(), m_Device.CreateVertexBuffer()};
    SkinningJobOutput* outputs[2];
    for (int i = 0; i < 2; ++i)
    {
        jobs[i]->destination = nullptr;
        jobs[i]->outputBuffer = buffers[i];
        jobs[i]->outputSize = 5 * 24;
        m_Device.UpdateBuffer(buffers[i], 1, 0, 5 * 24, nullptr);
        outputs[i] = jobs[i];
    }
    m_Device.RunSkinningJobs(&DeformSkinnedMeshDeviceJob, outputs, 2);
    EXPECT_EQ(m_Device.CountCalls("RunSkinningJobs"), 1);
    EXPECT_EQ(m_Device.CountCalls("EndBufferWrite"), 2);
    for (VertexBuffer* buffer : buffers)
    {
        const std::vector<uint8_t>& bytes = RecordingGfxDevice::Memory(buffer).bytes;
        std::vector<float> out(bytes.size() / 4);
        memcpy(out.data(), bytes.data(), bytes.size());
        ExpectSkinned(out, 5);
    }
    EXPECT_EQ(mesh->GetSharedData().GetRefCount(), 1);

    // A buffer that cannot be mapped still lets its job release the record.
    SkinningJobInfo* unmapped = Job(*mesh, 3, unused);
    unmapped->destination = nullptr;
    unmapped->outputBuffer = buffers[0];
    unmapped->outputSize = 5 * 24;
    SkinningJobOutput* output = unmapped;
    m_Device.SetFailBufferMaps(true);
    m_Device.RunSkinningJobs(&DeformSkinnedMeshDeviceJob, &output, 1);
    EXPECT_EQ(m_Device.CountCalls("EndBufferWrite"), 2);
    EXPECT_EQ(mesh->GetSharedData().GetRefCount(), 1);
    for (VertexBuffer* buffer : buffers)
        m_Device.DeleteBuffer(buffer);
}

// Bone indices come from the asset: a record with fewer matrices than the
// largest index needs is copied unskinned, with one report for the run.
TEST_F(SkinningMeshTest, OutOfRangeBoneIndicesCopyTheSourceAndReportOnce)
{
    Mesh* mesh = SkinnedMesh(4);
    for (int run = 0; run < 2; ++run)
    {
        std::vector<float> out;
        SkinningJobInfo* info = Job(*mesh, 2, out); // the influences use bone 2
        EXPECT_GE(info->maxBoneIndex, 2);
        DeformSkinnedMeshJob(info);
        EXPECT_EQ(memcmp(out.data(), mesh->GetVertexData().GetDataPtr(), out.size() * 4), 0);
    }
    EXPECT_EQ(m_Log.CountContaining("more than the 2 bone matrices"), 1);
}

TEST_F(SkinningMeshTest, BlendShapeFramesAreInterpolatedByFullWeight)
{
    Mesh* mesh = SkinnedMesh(3);
    BlendShapeData& shapes = mesh->GetBlendShapes();
    // Channel 0: two frames at full weights 50 and 100 moving vertex 1 by
    // z + 1 and z + 3 (normal by y + 2 in the second); channel 1: one frame at
    // 100 moving vertex 2 by x + 10 (and a vertex outside the mesh).
    BlendShapeVertex v1a, v1b, v2, outside;
    v1a.vertex = Vector3f(0, 0, 1), v1a.index = 1;
    v1b.vertex = Vector3f(0, 0, 3), v1b.normal = Vector3f(0, 2, 0), v1b.index = 1;
    v2.vertex = Vector3f(10, 0, 0), v2.index = 2;
    outside.vertex = Vector3f(1, 1, 1), outside.index = 99;
    for (const BlendShapeVertex& v : {v1a, v1b, v2, outside})
        shapes.vertices.push_back(v);
    shapes.shapes.push_back({0, 1, false, false});
    shapes.shapes.push_back({1, 1, true, false});
    shapes.shapes.push_back({2, 2, false, false});
    // Channels hold a string: built in place, in an array that does not grow.
    shapes.channels.reserve(2);
    MeshBlendShapeChannel& twoFrames = shapes.channels.emplace_back();
    twoFrames.frameIndex = 0, twoFrames.frameCount = 2;
    MeshBlendShapeChannel& oneFrame = shapes.channels.emplace_back();
    oneFrame.frameIndex = 2, oneFrame.frameCount = 1;
    for (float w : {50.0f, 100.0f, 100.0f})
        shapes.fullWeights.push_back(w);

    struct Case
    {
        float w0, w1;
        float z1, ny1, x2;
    };
    const Case cases[] = {
        {25.0f, 0.0f, 0.5f, 0.0f, 0.0f},     // below the first frame: frame 0 at w / 50
        {75.0f, 0.00005f, 2.0f, 1.0f, 0.0f}, // half way between the frames; a weight too small to count
        {150.0f, 50.0f, 3.0f, 2.0f, 5.0f},   // past the last frame: the last frame, fully
        {0.0001f, 0.0001f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.w0);
        std::vector<float> out;
        SkinningJobInfo* info = Job(*mesh, 0, out, 2);
        info->blendShapeWeights[0] = c.w0;
        info->blendShapeWeights[1] = c.w1;
        info->skinNormals = true;
        DeformSkinnedMeshJob(info);
        EXPECT_FLOAT_EQ(out[1 * 6 + 2], 3.0f + c.z1);
        EXPECT_FLOAT_EQ(out[1 * 6 + 4], 1.0f + c.ny1);
        EXPECT_FLOAT_EQ(out[2 * 6 + 0], 2.0f + c.x2);
        EXPECT_FLOAT_EQ(out[0], 0.0f);
    }

    // With bones the blend-shaped vertices are skinned.
    std::vector<float> out;
    SkinningJobInfo* info = Job(*mesh, 3, out, 2);
    info->blendShapeWeights[0] = 100.0f;
    DeformSkinnedMeshJob(info);
    EXPECT_FLOAT_EQ(out[1 * 6 + 0], 1.0f + 3.0f);
    EXPECT_FLOAT_EQ(out[1 * 6 + 2], 6.0f);
}
