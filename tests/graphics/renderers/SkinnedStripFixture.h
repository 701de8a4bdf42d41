#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/SkinnedMeshRenderer.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"

// A strip of two bones for skinning tests: five columns at x = 0, 0.5, 1, 1.5
// and 2, each of two vertices at y = -0.1 and 0.1, facing +z. Bone 0 sits at
// the origin and moves the columns left of x = 1, bone 1 sits at x = 1 and
// moves the columns right of it; the middle column follows both by half.
constexpr int kSkinnedStripColumns = 5;
constexpr int kSkinnedStripVertexCount = 2 * kSkinnedStripColumns;

inline Vector3f SkinnedStripVertex(int i)
{
    return Vector3f(0.5f * float(i / 2), i % 2 == 0 ? -0.1f : 0.1f, 0.0f);
}

inline void BuildSkinnedStrip(Mesh& mesh)
{
    std::vector<Vector3f> positions, normals;
    std::vector<BoneInfluence> weights;
    for (int i = 0; i < kSkinnedStripVertexCount; ++i)
    {
        positions.push_back(SkinnedStripVertex(i));
        normals.push_back(Vector3f(0, 0, 1));
        BoneInfluence influence;
        const float x = positions.back().x;
        influence.boneIndex[0] = 0;
        influence.boneIndex[1] = 1;
        influence.weight[0] = x < 1.0f ? 1.0f : x > 1.0f ? 0.0f : 0.5f;
        influence.weight[1] = 1.0f - influence.weight[0];
        weights.push_back(influence);
    }
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetNormals(normals.data(), uint32_t(normals.size()));
    std::vector<uint32_t> indices;
    for (uint32_t column = 0; column + 1 < kSkinnedStripColumns; ++column)
    {
        const uint32_t a = 2 * column;
        indices.insert(indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    mesh.SetTriangles(indices.data(), uint32_t(indices.size()), 0);
    Matrix4x4f bindPoses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    bindPoses[1].Get(0, 3) = -1.0f;
    mesh.SetBindposes(bindPoses, 2);
    EXPECT_TRUE(mesh.SetBoneWeights(weights.data(), uint32_t(weights.size())));
}

// Where vertex i lands when bone 1 turns 90 degrees about z: (x, y) right of
// the joint goes to (1 - y, x - 1); the middle column is the mean of both.
inline Vector3f BentSkinnedStripVertex(int i)
{
    const Vector3f rest = SkinnedStripVertex(i);
    const Vector3f turned(1.0f - rest.y, rest.x - 1.0f, 0.0f);
    if (rest.x < 1.0f)
        return rest;
    if (rest.x > 1.0f)
        return turned;
    return (rest + turned) * 0.5f;
}

// The skinned stream: position then normal, six floats a vertex.
inline void ExpectBentStrip(const std::vector<float>& vertices, float tolerance)
{
    ASSERT_EQ(vertices.size(), size_t(kSkinnedStripVertexCount) * 6);
    for (int i = 0; i < kSkinnedStripVertexCount; ++i)
    {
        SCOPED_TRACE(i);
        const Vector3f expected = BentSkinnedStripVertex(i);
        const float* v = &vertices[size_t(i) * 6];
        EXPECT_NEAR(v[0], expected.x, tolerance);
        EXPECT_NEAR(v[1], expected.y, tolerance);
        EXPECT_NEAR(v[2], expected.z, tolerance);
        EXPECT_NEAR(v[5], 1.0f, tolerance);
    }
}

// The strip on a renderer of its own object, its two bones under that object,
// bone 1 bent by 90 degrees about z; all destroyed with the fixture.
struct BentStrip
{
    GameObject* root = nullptr;
    Mesh* mesh = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;

    BentStrip()
    {
        root = CreateGameObject("strip", "Transform", nullptr);
        GameObject* bone0 = CreateGameObject("bone0", "Transform", nullptr);
        GameObject* bone1 = CreateGameObject("bone1", "Transform", nullptr);
        bone0->FindTransform()->SetParent(root->FindTransform());
        bone1->FindTransform()->SetParent(bone0->FindTransform());
        bone1->FindTransform()->SetLocalPosition(Vector3f(1, 0, 0));
        mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
        BuildSkinnedStrip(*mesh);
        EngineString error;
        renderer = static_cast<SkinnedMeshRenderer*>(
            AddComponentOfClass(*root, SkinnedMeshRenderer::kClassID, nullptr, error));
        renderer->SetMesh(mesh);
        renderer->SetQuality(2);
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        bones.push_back(PPtr<Transform>(bone0->FindTransform()));
        bones.push_back(PPtr<Transform>(bone1->FindTransform()));
        renderer->SetBones(bones);
        bone1->FindTransform()->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI / 2)));
    }
    ~BentStrip()
    {
        DestroyGameObjectHierarchy(*root);
        DestroyObjectUnchecked(mesh);
    }
};
