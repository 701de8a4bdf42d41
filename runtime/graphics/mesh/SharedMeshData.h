#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/SkinVertices.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/graphics/mesh/VertexData.h"

// One draw range of a mesh. The first seven words are the device's DrawRange;
// the triangle-list words locate the triangle-list copy of a strip or quad
// submesh that the upload appends to the device index buffer.
struct SubMesh
{
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstByte = 0; // of the first index in the index buffer (even)
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0; // always 0 in a mesh
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;   // highest - lowest used index + 1
    uint32_t instanceCount = 0; // always 0 in a mesh
    uint32_t triangleListFirstByte = 0;
    uint32_t triangleListIndexCount = 0;
    AABB localAABB;

    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr uint64_t kMinimumStreamSize = 44;
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The device range that draws a submesh: a strip as its triangle-list copy
// while tessellation is active, quads as theirs while it is not.
DrawRange GetSubMeshDrawRange(const SubMesh& subMesh, bool tessellationActive);

// Four weights and four bone indices of one vertex (32 bytes).
struct BoneInfluence
{
    float weight[4] = {};
    int32_t boneIndex[4] = {};

    static const char* GetTypeString() { return "BoneInfluence"; }
    static constexpr uint64_t kMinimumStreamSize = 32;
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weight[0], "weight[0]");
        transfer.Transfer(weight[1], "weight[1]");
        transfer.Transfer(weight[2], "weight[2]");
        transfer.Transfer(weight[3], "weight[3]");
        transfer.Transfer(boneIndex[0], "boneIndex[0]");
        transfer.Transfer(boneIndex[1], "boneIndex[1]");
        transfer.Transfer(boneIndex[2], "boneIndex[2]");
        transfer.Transfer(boneIndex[3], "boneIndex[3]");
    }
};
static_assert(sizeof(BoneInfluence) == 32, "BoneInfluence is 32 bytes");

// A blend-shape vertex: deltas of one vertex (40 bytes).
struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index = 0;

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    static constexpr uint64_t kMinimumStreamSize = 40;
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex", 0x200000);
        transfer.Transfer(normal, "normal", 0x200000);
        transfer.Transfer(tangent, "tangent", 0x200000);
        transfer.Transfer(index, "index");
    }
};

// One frame of a blend shape: a range of the blend-shape vertices.
struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    static constexpr uint64_t kMinimumStreamSize = 10;
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        transfer.Align();
    }
};

// A named blend shape: a range of frames.
struct MeshBlendShapeChannel
{
    EngineString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    static constexpr uint64_t kMinimumStreamSize = 16;
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name", 1);
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
};

// The blend shapes of a mesh; scripts see one blend shape per channel.
struct BlendShapeData
{
    dynamic_array<BlendShapeVertex> vertices = dynamic_array<BlendShapeVertex>(kMemDynamicArray);
    dynamic_array<MeshBlendShape> shapes = dynamic_array<MeshBlendShape>(kMemDynamicArray);
    dynamic_array<MeshBlendShapeChannel> channels = dynamic_array<MeshBlendShapeChannel>(kMemDynamicArray);
    dynamic_array<float> fullWeights = dynamic_array<float>(kMemDynamicArray);

    void Clear()
    {
        vertices.clear_dealloc();
        shapes.clear_dealloc();
        channels.clear_dealloc();
        fullWeights.clear_dealloc();
    }

    static const char* GetTypeString() { return "BlendShapeData"; }
    static constexpr uint64_t kMinimumStreamSize = 16;
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }
};

// A mesh's geometry, shared by reference with whoever still reads it (queued
// draws, skinning) while the mesh goes on: a writer copies it first when
// anyone else holds it (Mesh::MakeDataUnique).
class SharedMeshData : public ThreadSharedObject
{
public:
    explicit SharedMeshData(MemLabelId label);
    SharedMeshData(const SharedMeshData& other);

    // The weights for 4 (skin), 2 (skin2, made on first use) or 1 (skin1)
    // bones per vertex; null without weights or for another count.
    const void* GetSkinForBoneCount(int bonesPerVertex);
    // 16-bit indices in machine byte order.
    uint16_t* GetIndices() { return reinterpret_cast<uint16_t*>(indexBuffer.data()); }
    const uint16_t* GetIndices() const { return reinterpret_cast<const uint16_t*>(indexBuffer.data()); }
    uint32_t GetIndexCount() const { return uint32_t(indexBuffer.size() / 2); }

    VertexData vertexData;
    dynamic_array<uint8_t> indexBuffer = dynamic_array<uint8_t>(kMemVertexData);
    dynamic_array<SubMesh> subMeshes = dynamic_array<SubMesh>(kMemGeometry);
    dynamic_array<Matrix4x4f> bindPoses;
    dynamic_array<BoneInfluence> skin;
    dynamic_array<BoneInfluence2> skin2;
    dynamic_array<int32_t> skin1;
};

template <class TransferFunction> void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    int32_t storedTopology = int32_t(topology);
    transfer.Transfer(storedTopology, "topology");
    topology = GfxPrimitiveType(storedTopology);
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
    if constexpr (TransferFunction::IsReading())
    {
        if (transfer.FieldVersionEquals(1))
        {
            // Version 1 had no meaningful topology, only whether the range is a strip.
            uint32_t isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
        }
    }
}
