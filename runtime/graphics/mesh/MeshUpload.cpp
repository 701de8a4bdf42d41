/*
 * Two reference-counted objects carry a mesh here: the payload with vertices and indices, and a
 * rendering record with the device buffers and vertex format made from it. An upload makes the
 * record unshared, fills its buffers from the payload and clears the dirty bits. A draw then
 * collects the record's buffers into a MeshDrawBuffers, either straight from the Mesh, which
 * uploads pending edits first, or from a queued MeshRenderData, which holds its own references and
 * uploads nothing. Submesh draw ranges for converted strips and quads depend on offsets the upload
 * writes into the payload, so the upload has to come first.
 */
#include <cstring>

#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/MeshVertexFormat.h"
#include "runtime/graphics/mesh/Mesh.h"

// The lazy trip of a mesh's geometry to the device: editing only marks it
// dirty; the first draw (or the preparation after loading) uploads one vertex
// buffer per stream and one index buffer, with triangle-list copies of strip and
// quad submeshes appended.

namespace
{
// Appends the record's vertex buffers behind those out already has, as many
// as fit; true when any was appended.
bool AppendStreams(MeshDrawBuffers& out, const SharedMeshRenderingData& rendering)
{
    bool appended = false;
    // The walk ends at the first stream without a buffer, so a record counts as its leading run of
    // filled streams.
    for (int s = 0; s < kMaxVertexStreams && rendering.streams[s].buffer != nullptr &&
                    out.streamCount < uint32_t(kMaxVertexStreams);
         ++s)
    {
        out.streams[out.streamCount++] = rendering.streams[s];
        appended = true;
    }
    return appended;
}

// A draw's own collection (not one appended to another) gets default streams
// for the requested channels the mesh lacks, and its declaration.
bool FinishStreams(MeshDrawBuffers& out, const SharedMeshRenderingData& rendering, uint32_t vertexCount,
                   ChannelMask requestedChannels, ChannelMask available, const MeshVertexFormat* extraFormat,
                   bool append)
{
    GfxDevice* device = CurrentGfxDeviceUnchecked();
    // Without a device neither the default streams nor the declaration is touched, and the result
    // rests on the buffers already collected. Both callers have ruled out a null vertexFormat
    // before this point, which the declaration lookup relies on.
    if (!append && device != nullptr)
    {
        out.streamCount = uint32_t(AddDefaultVertexStreams(*device, out.streams, int(out.streamCount),
                                                           vertexCount, requestedChannels, available));
        out.vertexDeclaration = rendering.vertexFormat->GetVertexDeclaration(requestedChannels, extraFormat);
    }
    return out.indexBuffer != nullptr || out.streamCount > 0;
}
} // namespace

void Mesh::UnshareRenderingData()
{
    if (m_RenderingData->GetRefCount() == 1)
        return;
    // The copy takes over the same buffer handles, so for a moment two records name them. Forget
    // has to run before Release: if this turns out to be the last reference, the destructor would
    // otherwise delete buffers the copy is about to use.
    SharedMeshRenderingData* copy = TavroNew<SharedMeshRenderingData>(kMemVertexData, *m_RenderingData);
    // The old record keeps being read by whoever holds it; its buffers now
    // belong to the copy.
    m_RenderingData->Forget();
    ThreadSharedObject::Release(m_RenderingData, kMemVertexData);
    m_RenderingData = copy;
}

void Mesh::AppendTriangleListRanges(dynamic_array<SubMesh>& subMeshes, dynamic_array<uint16_t>& indices)
{
    // The lists are added behind all existing indices, so the original ranges keep their offsets.
    // Values stay 16-bit vertex indices, and only the two triangleList words of a submesh change.
    for (SubMesh& subMesh : subMeshes)
    {
        uint32_t count = subMesh.indexCount;
        // Byte offset to index position, two bytes per index. Being 64-bit, it also keeps the sum
        // in the range check below from wrapping.
        uint64_t first = subMesh.firstByte / 2;
        if (first + count > indices.size())
            continue;
        if (subMesh.topology == kPrimitiveTriangleStrip && count > 2)
        {
            uint64_t start = indices.size();
            indices.reserve(start + 3 * uint64_t(count - 2));
            // Each index from the third on closes one triangle, and odd ones swap their first two
            // corners to keep the winding. Strip 0,1,2,3 gives 0,1,2 and 2,1,3.
            for (uint32_t j = 0; j + 2 < count; ++j)
            {
                uint16_t a = indices[first + j], b = indices[first + j + 1], d = indices[first + j + 2];
                // Triangles with a repeated corner, as used to join strips, are dropped. The
                // winding follows j and not the number of triangles kept, so a dropped one still
                // flips the next: in 0,1,2,2,3,4 the last triangle has j = 3 and becomes 3,2,4.
                if (a == b || b == d || a == d)
                    continue;
                if ((j & 1) == 0)
                    indices.push_back(a), indices.push_back(b), indices.push_back(d);
                else
                    indices.push_back(b), indices.push_back(a), indices.push_back(d);
            }
            subMesh.triangleListFirstByte = uint32_t(start * 2);
            // Measured from what was really added, since dropped triangles make it smaller than
            // the reserved 3 * (count - 2).
            subMesh.triangleListIndexCount = uint32_t(indices.size() - start);
        }
        else if (subMesh.topology == kPrimitiveQuads && count > 3)
        {
            uint64_t start = indices.size();
            indices.reserve(start + 6 * uint64_t(count / 4));
            // Each quad is split along its first and third corner: 0,1,2,3 gives 0,1,2 and 0,2,3.
            // Leftover indices are ignored, so a count of 10 gives two quads and 12 list indices.
            for (uint32_t q = 0; q + 3 < count; q += 4)
            {
                uint16_t a = indices[first + q], b = indices[first + q + 1], d = indices[first + q + 2],
                         e = indices[first + q + 3];
                indices.push_back(a), indices.push_back(b), indices.push_back(d);
                indices.push_back(a), indices.push_back(d), indices.push_back(e);
            }
            subMesh.triangleListFirstByte = uint32_t(start * 2);
            subMesh.triangleListIndexCount = 6 * (count / 4);
        }
    }
}

void Mesh::UploadToDevice()
{
    // Nothing reaches a device before one exists; the dirty bits wait for it.
    GfxDevice* device = CurrentGfxDeviceUnchecked();
    if (device == nullptr)
        return;
    int usage = (m_MeshStateFlags & kDynamicBuffers) != 0 ? 1 : 0;
    int mode = (m_MeshStateFlags & kBufferMode) != 0 ? 1 : 0;
    SharedMeshData* data = AcquireSharedMeshData();
    // Has to come before the reference to the record is taken, because it may replace
    // m_RenderingData.
    UnshareRenderingData();
    SharedMeshRenderingData& rendering = *m_RenderingData;

    if ((m_MeshStateFlags & kVerticesDirty) != 0)
    {
        const VertexData& vertexData = data->vertexData;
        uint32_t vertexCount = vertexData.GetVertexCount();
        DeleteSkinBuffers();
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = vertexData.GetStream(s);
            if (stream.channelMask != 0 && vertexCount >= 1 && vertexData.GetDataPtr() != nullptr)
            {
                if (rendering.streams[s].buffer == nullptr)
                    rendering.streams[s].buffer = device->CreateVertexBuffer();
                // The payload's own bytes: the reference taken above keeps them
                // alive until the device lets go of it.
                device->UpdateBuffer(rendering.streams[s].buffer, usage, mode,
                                     size_t(stream.stride) * vertexCount,
                                     vertexData.GetDataPtr() + stream.offset);
                device->SetBufferName(rendering.streams[s].buffer, GetName());
                rendering.streams[s].stride = stream.stride;
            }
            else
            {
                // A stream that no longer has channels or vertices also loses the buffer of an
                // earlier upload, so draws cannot pick up old data.
                rendering.ReleaseVertexBuffer(s);
            }
        }
        VertexChannelsLayout layout;
        std::memcpy(layout.channels, vertexData.GetChannels(), sizeof(layout.channels));
        // A non-null format is also what the collecting functions take as the sign that there is
        // something to draw.
        rendering.vertexFormat = GetMeshVertexFormatManager().GetOrCreateVertexFormat(layout);
    }

    if ((m_MeshStateFlags & kIndicesDirty) != 0)
    {
        uint32_t indexCount = data->GetIndexCount();
        if (indexCount == 0)
        {
            rendering.ReleaseIndexBuffer();
        }
        else
        {
            if (rendering.indexBuffer == nullptr)
                rendering.CreateIndexBuffer(*device);
            bool needsLists = false;
            for (const SubMesh& subMesh : data->subMeshes)
                needsLists |=
                    subMesh.topology == kPrimitiveQuads || subMesh.topology == kPrimitiveTriangleStrip;
            if (needsLists)
            {
                dynamic_array<uint16_t> indices(kMemTempAlloc);
                // The lists go into a temporary copy, so the payload's own index buffer keeps only
                // the original indices. A strip of 4 indices alone in the mesh uploads 4 + 6 = 10
                // indices, or 20 bytes.
                indices.assign(data->GetIndices(), data->GetIndices() + indexCount);
                // Derived data every holder of the payload computes alike.
                AppendTriangleListRanges(data->subMeshes, indices);
                device->UpdateBuffer(rendering.indexBuffer, usage, mode, indices.size() * 2, indices.data());
            }
            else
            {
                device->UpdateBuffer(rendering.indexBuffer, usage, mode, size_t(indexCount) * 2,
                                     data->indexBuffer.data());
            }
            device->SetBufferName(rendering.indexBuffer, GetName());
        }
    }
    // Hands over the reference taken by AcquireSharedMeshData. It must stay behind the last
    // UpdateBuffer call that points into the payload.
    device->ReleaseSharedObjectLabel14(data);
    m_MeshStateFlags &= uint8_t(~(kVerticesDirty | kIndicesDirty));
    // Also reached by an index-only upload, which skips the call in the vertex branch.
    DeleteSkinBuffers();
}

bool Mesh::CollectVertexStreams(MeshDrawBuffers& out, ChannelMask requestedChannels, const Mesh* additional,
                                bool append)
{
    // A mesh that is neither readable nor keeps its vertices is not uploaded here, and its dirty
    // bits stay set.
    if ((m_IsReadable || m_KeepVertices) && (m_MeshStateFlags & (kVerticesDirty | kIndicesDirty)) != 0)
        UploadToDevice();
    // Fetched only after the upload, which may have put a different record in place.
    const SharedMeshRenderingData& rendering = *m_RenderingData;
    if (rendering.vertexFormat == nullptr || GetVertexCount() == 0)
    {
        // This applies when appending too: whatever earlier calls collected in out is dropped as
        // well.
        out.Clear();
        return false;
    }
    ChannelMask available = GetChannelMask();
    if (!append)
    {
        // When appending, the index buffer of the first collection stays in force and only vertex
        // streams are added.
        out.indexBuffer = rendering.indexBuffer;
        out.streamCount = 0;
    }
    AppendStreams(out, rendering);
    const MeshVertexFormat* extraFormat = nullptr;
    // The additional mesh is used as it stands, without uploading its pending edits. Its channels
    // and format count only if at least one of its buffers found room.
    if (additional != nullptr && AppendStreams(out, *additional->m_RenderingData))
    {
        available |= additional->GetChannelMask();
        extraFormat = additional->m_RenderingData->vertexFormat;
    }
    return FinishStreams(out, rendering, GetVertexCount(), requestedChannels, available, extraFormat, append);
}

DrawRange Mesh::GetSubMeshForRendering(uint32_t index, bool tessellationActive) const
{
    return GetSubMeshDrawRange(m_SharedData->subMeshes[index], tessellationActive);
}

DrawRange GetSubMeshDrawRange(const SubMesh& subMesh, bool tessellationActive)
{
    DrawRange range;
    range.topology = subMesh.topology;
    range.firstIndexByte = subMesh.firstByte;
    range.indexCount = subMesh.indexCount;
    range.baseVertex = subMesh.baseVertex;
    range.firstVertex = subMesh.firstVertex;
    range.vertexCount = subMesh.vertexCount;
    range.instanceCount = subMesh.instanceCount;
    // Strips without tessellation and quads with it are drawn from their original indices. A strip
    // of 4 indices alone in the mesh draws 4 indices from byte 0, or with tessellation 6 from byte
    // 8. The vertex range holds for both, as the list reuses the same vertices.
    bool asList = tessellationActive ? subMesh.topology == kPrimitiveTriangleStrip
                                     : subMesh.topology == kPrimitiveQuads;
    if (asList)
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = subMesh.triangleListFirstByte;
        range.indexCount = subMesh.triangleListIndexCount;
    }
    return range;
}

// ---- the rendering record

SharedMeshRenderingData::SharedMeshRenderingData(const SharedMeshRenderingData& other)
    : ThreadSharedObject(), indexBuffer(other.indexBuffer), vertexFormat(other.vertexFormat)
{
    // Handles are copied, not the buffers behind them, so one of the two records must forget them
    // before it is destroyed. The base is default-constructed and takes nothing from the other
    // record's base.
    for (int s = 0; s < kMaxVertexStreams; ++s)
        streams[s] = other.streams[s];
}

SharedMeshRenderingData::~SharedMeshRenderingData()
{
    ReleaseAll();
}

void SharedMeshRenderingData::CreateIndexBuffer(GfxDevice& device)
{
    if (indexBuffer == nullptr)
        indexBuffer = device.CreateIndexBuffer();
}

void SharedMeshRenderingData::ReleaseIndexBuffer()
{
    if (indexBuffer != nullptr)
    {
        // With no current device the handle is simply dropped.
        if (GfxDevice* device = CurrentGfxDeviceUnchecked())
            device->DeleteBuffer(indexBuffer);
    }
    indexBuffer = nullptr;
}

void SharedMeshRenderingData::ReleaseVertexBuffer(int stream)
{
    if (streams[stream].buffer != nullptr)
    {
        if (GfxDevice* device = CurrentGfxDeviceUnchecked())
            device->DeleteBuffer(streams[stream].buffer);
    }
    // Resets the stride along with the buffer.
    streams[stream] = VertexStream();
}

void SharedMeshRenderingData::ReleaseAll()
{
    ReleaseIndexBuffer();
    for (int s = 0; s < kMaxVertexStreams; ++s)
        ReleaseVertexBuffer(s);
    vertexFormat = nullptr;
}

void SharedMeshRenderingData::Forget()
{
    // Unlike ReleaseAll this deletes nothing, and it leaves vertexFormat in place.
    indexBuffer = nullptr;
    for (VertexStream& stream : streams)
        stream = VertexStream();
}

void InitMeshRenderData(MeshRenderData& entry, Mesh& mesh, Mesh* additionalMesh, int32_t instanceID,
                        VertexBuffer* skinnedBuffer)
{
    // Overwrites the entry without releasing what it held, so it should be a fresh or released
    // one. Each acquired reference is given back by ReleaseMeshRenderData; while it is held, an
    // upload of the mesh switches to a new rendering record.
    entry.meshData = mesh.AcquireSharedMeshData();
    entry.renderingData = mesh.AcquireSharedMeshRenderingData();
    entry.additionalMeshData = additionalMesh != nullptr ? additionalMesh->AcquireSharedMeshData() : nullptr;
    entry.additionalRenderingData =
        additionalMesh != nullptr ? additionalMesh->AcquireSharedMeshRenderingData() : nullptr;
    entry.instanceID = instanceID;
    entry.skinnedBuffer = skinnedBuffer;
}

void ReleaseMeshRenderData(MeshRenderData& entry)
{
    SharedMeshData* data[2] = {entry.meshData, entry.additionalMeshData};
    SharedMeshRenderingData* rendering[2] = {entry.renderingData, entry.additionalRenderingData};
    for (int i = 0; i < 2; ++i)
    {
        if (data[i] != nullptr)
            ThreadSharedObject::Release(data[i], kMemVertexData);
        if (rendering[i] != nullptr)
            ThreadSharedObject::Release(rendering[i], kMemVertexData);
    }
    // The skinned buffer is only forgotten here, since the entry took no reference to it.
    entry = MeshRenderData();
}

bool CollectVertexStreams(const MeshRenderData& entry, ChannelMask requestedChannels, MeshDrawBuffers& out,
                          bool append)
{
    const SharedMeshRenderingData* rendering = entry.renderingData;
    const SharedMeshData* data = entry.meshData;
    if (rendering == nullptr || data == nullptr || rendering->vertexFormat == nullptr ||
        data->vertexData.GetVertexCount() == 0)
    {
        out.Clear();
        return false;
    }
    if (!append)
    {
        out.indexBuffer = rendering->indexBuffer;
        out.streamCount = 0;
    }
    // When appending, this entry's streams start behind those already there, and skinning must
    // replace the first of its own: with two streams collected before, that is out.streams[2].
    uint32_t firstStream = out.streamCount;
    AppendStreams(out, *rendering);
    if (entry.skinnedBuffer != nullptr)
    {
        // If the record supplied no buffer, a slot is made for the skinned one with the stride
        // noted for stream 0. Otherwise the swap below keeps the stride already in the slot, and
        // changes only out, not the shared record.
        if (out.streamCount == firstStream && out.streamCount < uint32_t(kMaxVertexStreams))
            out.streams[out.streamCount++] = VertexStream{nullptr, rendering->streams[0].stride};
        out.streams[firstStream].buffer = entry.skinnedBuffer;
    }
    ChannelMask present = data->vertexData.GetChannelMask();
    const MeshVertexFormat* extraFormat = nullptr;
    if (entry.additionalRenderingData != nullptr && AppendStreams(out, *entry.additionalRenderingData))
    {
        extraFormat = entry.additionalRenderingData->vertexFormat;
        if (entry.additionalMeshData != nullptr)
            present |= entry.additionalMeshData->vertexData.GetChannelMask();
    }
    return FinishStreams(out, *rendering, data->vertexData.GetVertexCount(), requestedChannels, present,
                         extraFormat, append);
}
