#pragma once

#include <cstdint>

#include "runtime/foundation/utility/ThreadSharedObject.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gfxdevice/VertexChannels.h"

class GfxDevice;
class IndexBuffer;
class MeshVertexFormat;
class SharedMeshData;
class VertexBuffer;
class VertexDeclaration;

// What a draw of a mesh receives: the index buffer, up to four vertex streams
// and the declaration that reads them.
struct MeshDrawBuffers
{
    IndexBuffer* indexBuffer = nullptr;
    uint32_t streamCount = 0;
    VertexStream streams[kMaxVertexStreams];
    VertexDeclaration* vertexDeclaration = nullptr;

    void Clear() { *this = MeshDrawBuffers(); }
};

// The device buffers the last upload of a mesh produced, shared by reference
// with queued draws. Releasing deletes the buffers on the current device.
class SharedMeshRenderingData : public ThreadSharedObject
{
public:
    SharedMeshRenderingData() = default;
    // The same buffer pointers, strides and format (the unshared copy).
    SharedMeshRenderingData(const SharedMeshRenderingData& other);
    ~SharedMeshRenderingData() override;

    void CreateIndexBuffer(GfxDevice& device);
    void ReleaseIndexBuffer();
    void ReleaseVertexBuffer(int stream);
    void ReleaseAll();
    // Forgets the buffers without deleting them (another record owns them now).
    void Forget();

    IndexBuffer* indexBuffer = nullptr;
    VertexStream streams[kMaxVertexStreams];
    MeshVertexFormat* vertexFormat = nullptr;
};

// One queued draw of a mesh: references on both records of the mesh and of an
// additional-streams mesh, and a replacement for stream 0 (a skinned buffer).
struct MeshRenderData
{
    SharedMeshData* meshData = nullptr;
    SharedMeshData* additionalMeshData = nullptr;
    SharedMeshRenderingData* renderingData = nullptr;
    SharedMeshRenderingData* additionalRenderingData = nullptr;
    int32_t instanceID = 0;
    VertexBuffer* skinnedBuffer = nullptr;
};

class Mesh;
// Takes the references the entry holds; ReleaseMeshRenderData gives them back.
void InitMeshRenderData(MeshRenderData& entry, Mesh& mesh, Mesh* additionalMesh, int32_t instanceID,
                        VertexBuffer* skinnedBuffer);
void ReleaseMeshRenderData(MeshRenderData& entry);
// The streams, index buffer and declaration of a queued draw for the requested
// channels (the draw-time twin of Mesh::CollectVertexStreams); false when the
// record is empty.
bool CollectVertexStreams(const MeshRenderData& entry, ChannelMask requestedChannels, MeshDrawBuffers& out,
                          bool append);
