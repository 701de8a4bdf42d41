/*
 * Checks what a mesh derives from four-bone vertex weights: reduced weight tables, device skin
 * buffers, bone boxes and the bone index check. Each test fills a mesh with the shared helper
 * before setting weights, because the weight count must equal the vertex count. Several tests then
 * change the weights, bind poses or positions and ask again, since derived data must not outlive
 * the input it was made from.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "tests/graphics/mesh/MeshTestSupport.h"

namespace
{
using MeshSkinTest = MeshTest;

// The default bone indices count as much as the ones passed in, because the index check looks at
// all four slots. Influence(1, 0, 0, 0, 5) names bones 5, 1, 2 and 3, so it needs at least six
// bones even though three slots weigh nothing.
BoneInfluence Influence(float w0, float w1, float w2, float w3, int b0 = 0, int b1 = 1, int b2 = 2,
                        int b3 = 3)
{
    BoneInfluence influence;
    influence.weight[0] = w0, influence.weight[1] = w1, influence.weight[2] = w2, influence.weight[3] = w3;
    influence.boneIndex[0] = b0, influence.boneIndex[1] = b1, influence.boneIndex[2] = b2,
    influence.boneIndex[3] = b3;
    return influence;
}
} // namespace

TEST_F(MeshSkinTest, WeightsMustMatchTheVertexCount)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 3);
    BoneInfluence weights[3] = {Influence(1, 0, 0, 0), Influence(1, 0, 0, 0), Influence(1, 0, 0, 0)};
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 3));
    // Two weights for three vertices are refused, and the size check below shows that the refused
    // call leaves the earlier three in place.
    EXPECT_FALSE(mesh->SetBoneWeights(weights, 2));
    EXPECT_TRUE(m_Log.Contains("Mesh.boneWeights is out of bounds."));
    EXPECT_EQ(mesh->GetSharedData().skin.size(), 3u);
    // Weighted meshes lay position, normal and tangent apart from the rest.
    EXPECT_EQ(mesh->GetVertexData().GetStream(0).channelMask, kChannelMaskPosition | kChannelMaskNormal);
}

TEST_F(MeshSkinTest, ReducedWeightsForTwoAndOneBones)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 2);
    // Vertex 0 keeps 0.5 and 0.25 when reduced to two bones. Their sum is 0.75, so they are
    // rescaled to 2/3 and 1/3, and the third weight is dropped.
    BoneInfluence weights[2] = {Influence(0.5f, 0.25f, 0.25f, 0, 4, 5), Influence(0, 0, 0, 0, 6, 7)};
    mesh->SetBoneWeights(weights, 2);
    // The table comes back untyped, so the cast has to match the bone count asked for:
    // BoneInfluence2 for two bones, a bare int32_t index for one.
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetSkinForBoneCount(2));
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two[0].weight[0], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 1.0f / 3.0f);
    EXPECT_EQ(two[0].boneIndex[1], 5);
    // An unweighted vertex follows its first bone instead of dividing by zero.
    EXPECT_EQ(two[1].weight[0], 1.0f);
    EXPECT_EQ(two[1].weight[1], 0.0f);
    const int32_t* one = static_cast<const int32_t*>(mesh->GetSkinForBoneCount(1));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[1], 6);
    // There is no three-bone form, so asking for one gives null. Four bones give the stored array
    // itself, not a copy.
    EXPECT_EQ(mesh->GetSkinForBoneCount(3), nullptr);
    EXPECT_EQ(mesh->GetSkinForBoneCount(4), mesh->GetSharedData().skin.data());
}

TEST_F(MeshSkinTest, BoneBoundsCheckTheBoneIndices)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 3);
    // Vertex 0 follows bone 5 and the other two follow bone 0. With four bind poses index 5 is out
    // of range, so no boxes are made at all; with six it fits.
    BoneInfluence weights[3] = {Influence(1, 0, 0, 0, 5), Influence(1, 0, 0, 0, 0), Influence(1, 0, 0, 0, 0)};
    mesh->SetBoneWeights(weights, 3);
    std::vector<Matrix4x4f> poses(4);
    for (Matrix4x4f& pose : poses)
        pose.SetIdentity();
    mesh->SetBindposes(poses.data(), 4);
    EXPECT_TRUE(mesh->GetBoneBounds().empty());
    EXPECT_TRUE(m_Log.Contains("Bone influences index is not within the number of bones."));

    poses.resize(6);
    for (Matrix4x4f& pose : poses)
        pose.SetIdentity();
    mesh->SetBindposes(poses.data(), 6);
    mesh->SetBoneWeights(weights, 3);
    const dynamic_array<MinMaxAABB>& boxes = mesh->GetBoneBounds();
    ASSERT_EQ(boxes.size(), 6u);
    // Bone 5 holds only vertex 0 at the origin, so its box is a single point. Bone 0 holds (1, 2,
    // 3) and (2, 4, 6). Slots of zero weight do not widen a box: every vertex names bone 3, yet
    // that box stays empty.
    EXPECT_EQ(boxes[5].m_Min, Vector3f(0, 0, 0));
    EXPECT_EQ(boxes[0].m_Max, Vector3f(2, 4, 6));
    // A bone no vertex follows keeps the empty box.
    EXPECT_EQ(boxes[3].m_Min.x, std::numeric_limits<float>::infinity());
}

TEST_F(MeshSkinTest, ANegativeBoneIndexFailsEveryCheckUntilTheWeightsChange)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 1, false);
    BoneInfluence bad = Influence(1, 0, 0, 0, -1);
    mesh->SetBoneWeights(&bad, 1);
    EXPECT_FALSE(mesh->CheckBoneIndices(10));
    // Asking twice makes sure that an answer kept from the first call is still a failure.
    EXPECT_FALSE(mesh->CheckBoneIndices(10));
    BoneInfluence good = Influence(1, 0, 0, 0, 2);
    mesh->SetBoneWeights(&good, 1);
    // Every one of the four bone indices counts, weighted or not.
    EXPECT_TRUE(mesh->CheckBoneIndices(4));
    // The indices are 2, 1, 2 and 3. The highest is 3, so three bones are too few although the
    // only weighted bone is 2.
    EXPECT_FALSE(mesh->CheckBoneIndices(3));
}

TEST_F(MeshSkinTest, ChannelsTheDeviceCannotReadBecomeFloats)
{
    m_Caps->hasHalfFloatVertex = false;
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 2);
    mesh->SetChannelFormat(kVertexChannelTexCoord0, kChannelFormatFloat16, 2);
    const uint16_t half = 0x3800; // 0.5
    // Only the first component of vertex 1 is written, which is why uv[2] alone is checked further
    // down.
    std::memcpy(mesh->GetSharedDataForWriting().vertexData.GetChannelDataPtr(kVertexChannelTexCoord0, 1),
                &half, 2);
    BoneInfluence weights[2] = {Influence(1, 0, 0, 0), Influence(1, 0, 0, 0)};
    mesh->SetBoneWeights(weights, 2);
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kVertexChannelTexCoord0).format, kChannelFormatFloat);
    float uv[4];
    mesh->GetUVs(0, uv, 2);
    // With two floats per vertex, uv[2] is the u of vertex 1. Reading 0.5 shows that the value was
    // converted and its bits were not merely copied.
    EXPECT_EQ(uv[2], 0.5f);
}

TEST_F(MeshSkinTest, SkinBuffersHoldTheWeightsOnTheDevice)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 3);
    BoneInfluence weights[3] = {Influence(0.5f, 0.5f, 0, 0), Influence(1, 0, 0, 0), Influence(1, 0, 0, 0)};
    mesh->SetBoneWeights(weights, 3);
    VertexBuffer* buffer = mesh->GetSkinBuffer(2);
    ASSERT_NE(buffer, nullptr);
    // The buffer is made once and handed out again while the weights stay the same.
    EXPECT_EQ(mesh->GetSkinBuffer(2), buffer);
    EXPECT_EQ(RecordingGfxDevice::Memory(buffer).bytes.size(), 3 * sizeof(BoneInfluence2));
    // New positions drop the device copies with the other derived data.
    std::vector<Vector3f> positions(3);
    mesh->SetVertices(positions.data(), 3);
    mesh->UploadToDevice();
    // The count covers the new positions and the upload together, so it does not tell which of the
    // two deletes the buffer.
    EXPECT_NE(m_Device.CountCalls("DeleteBuffer"), 0);
}

// Bone boxes made before a write of the positions never outlive it, however
// the positions are written: where they lie (given or scaled) or anew.
TEST_F(MeshSkinTest, BoneBoundsFollowEveryWriteOfThePositions)
{
    struct Row
    {
        const char* what;
        std::function<void(Mesh&, const std::vector<Vector3f>&)> write;
        Vector3f max;
    };
    // These bounds reach from -10 to 10, far beyond the positions written, so a bone box taken
    // from them instead of the vertices would show.
    const AABB bounds(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    const Row rows[] = {
        {"given in place",
         [&](Mesh& m, const std::vector<Vector3f>& p)
         { m.SetVerticesAndBounds(p.data(), uint32_t(p.size()), bounds); },
         Vector3f(1, 1, 1)},
        {"scaled in place",
         [&](Mesh& m, const std::vector<Vector3f>& p) {
             // The upper corner (1, 1, 1) times the scale gives (2, 3, 4). A failing ASSERT leaves
             // only this lambda, not the test.
             ASSERT_TRUE(
                 m.SetScaledVerticesAndBounds(p.data(), uint32_t(p.size()), Vector3f(2, 3, 4), bounds));
         },
         Vector3f(2, 3, 4)},
        {"set anew",
         [](Mesh& m, const std::vector<Vector3f>& p) { m.SetVertices(p.data(), uint32_t(p.size())); },
         Vector3f(1, 1, 1)},
    };
    for (const Row& row : rows)
        for (bool askedBefore : {true, false})
        {
            SCOPED_TRACE(testing::Message() << row.what << (askedBefore ? ", boxes made before" : ""));
            Mesh* mesh = NewMesh();
            FillTestMesh(*mesh, 3);
            // All four indices are 0, so a single bind pose is enough. The helper's defaults would
            // need four bones.
            const BoneInfluence one = Influence(1, 0, 0, 0, 0, 0, 0, 0);
            BoneInfluence weights[3] = {one, one, one};
            mesh->SetBoneWeights(weights, 3);
            Matrix4x4f pose;
            pose.SetIdentity();
            mesh->SetBindposes(&pose, 1);
            if (askedBefore)
            {
                // Asking here makes the boxes from the old positions, which reach (2, 4, 6). Any
                // box left over after the write would still show that corner.
                ASSERT_EQ(mesh->GetBoneBounds().size(), 1u);
                EXPECT_EQ(mesh->GetBoneBounds()[0].m_Max, Vector3f(2, 4, 6));
            }
            row.write(*mesh, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 1)});
            const dynamic_array<MinMaxAABB>& boxes = mesh->GetBoneBounds();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].m_Min, Vector3f(0, 0, 0));
            EXPECT_EQ(boxes[0].m_Max, row.max);
        }
}
