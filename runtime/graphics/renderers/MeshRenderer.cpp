/*
 * Turns a mesh instance ID into a cached Mesh pointer and takes bounds, draws and render nodes
 * from it. SetSharedMeshID and OnLoaded both end in UpdateCachedMesh, which also moves the
 * renderer's list node to the new mesh's users. The mesh's notices then mark transform and bounds
 * dirty, or clear the pointer when the mesh is deleted. Drawing goes either directly through
 * Render and RenderMultiple or through a queue node that holds its own references to the mesh
 * data.
 */
#include "runtime/graphics/renderers/MeshRenderer.h"

#include <cmath>
#include <cstring>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshDrawing.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/UnusedAssetCollector.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
void MeshRendererOnMeshModified(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshModified();
}

void MeshRendererOnMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshDeleted();
}

// Unused-asset collection: the game object when persistent, every
// material, the probe anchor and the additional vertex streams.
void WalkMeshRenderer(Object& object, bool persistent, UnusedAssetCollector& collector)
{
    const MeshRenderer& renderer = static_cast<const MeshRenderer&>(object);
    collector.MarkGameObjectOf(renderer, persistent);
    for (const MaterialReference& material : renderer.GetMaterials())
        collector.MarkInstanceID(material.instanceID);
    collector.MarkInstanceID(renderer.GetProbeAnchorID());
    collector.MarkInstanceID(renderer.GetAdditionalVertexStreamsID());
}

void MeshRendererClassInitialize()
{
    UnusedAssetCollector::RegisterWalker(MeshRenderer::kClassID, &WalkMeshRenderer);
    AddMessageHandler(MeshRenderer::kClassID, kOnDidModifyMeshBounds, &MeshRendererOnMeshModified, 0);
    AddMessageHandler(MeshRenderer::kClassID, kOnDidModifyMeshDelete, &MeshRendererOnMeshDeleted,
                      Mesh::kClassID);
    AddMessageHandler(MeshRenderer::kClassID, kOnDidModifyMesh, &MeshRendererOnMeshModified, 0);
    // It only marks the renderer: a sprite's every-frame colour or rescale
    // waits for the next read of the renderer's bounds.
    AllowHeldMeshNotices(&MeshRendererOnMeshModified);
}

} // namespace

IMPLEMENT_OBJECT_CLASS(MeshRenderer, &MeshRendererClassInitialize, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)

MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(label, mode, kRendererMesh)
{
}

MeshRenderer::~MeshRenderer()
{
    // The node is a member of the renderer, so it has to leave the mesh's user list before the
    // renderer's memory goes.
    m_MeshUserNode.RemoveFromList();
}

template <class TransferFunction> void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The mesh ID is not part of the stored data; it arrives through SetSharedMeshID, which the
    // mesh filter calls.
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", 1);
}
INSTANTIATE_OBJECT_TRANSFER(MeshRenderer)

void MeshRenderer::ReleaseOnMainThread()
{
    m_MeshUserNode.RemoveFromList();
    Super::ReleaseOnMainThread();
}

void MeshRenderer::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    UpdateCachedMesh();
}

void MeshRenderer::SetSharedMeshID(int32_t instanceID)
{
    m_MeshID = instanceID;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = PPtr<Mesh>(m_MeshID).Get();
    // An unchanged pointer leaves the subset indices, the dirty marks and the user list as they
    // are.
    if (mesh == m_CachedMesh)
        return;
    // Subset indices number the submeshes of the old mesh and mean nothing for another one. With
    // no mesh cached before, they stay: the first mesh set after loading must not wipe the indices
    // that were just loaded.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_CachedMesh = mesh;
    MarkTransformDirty();
    MarkBoundsDirty();
    // The node sits in one user list at a time, so it leaves the old mesh's list before it joins
    // the new one.
    m_MeshUserNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddUser(m_MeshUserNode);
}

void MeshRenderer::OnMeshModified()
{
    MarkTransformDirty();
    MarkBoundsDirty();
}

void MeshRenderer::UpdateLocalAABB()
{
    if (m_CachedMesh == nullptr)
    {
        m_LocalAABB = AABB::zero;
        return;
    }
    // Without subset indices the renderer shows the whole mesh and takes its box. With them it
    // shows some submeshes of a combined mesh, whose full box would be far too large for it.
    const dynamic_array<uint32_t>& subsets = GetSubsetIndices();
    if (subsets.empty())
    {
        m_LocalAABB = m_CachedMesh->GetBounds();
        return;
    }
    uint32_t subMeshCount = m_CachedMesh->GetSubMeshCount();
    if (subMeshCount == 0 || GetMaterialCount() == 0)
    {
        // Outside the data model: a batched renderer without submeshes or slots.
        m_LocalAABB = m_CachedMesh->GetBounds();
        return;
    }
    // A subset index past the submeshes clamps to the last one.
    auto subMeshBounds = [&](int slot) -> const AABB&
    {
        // With 3 submeshes, subset 7 reads submesh 2. The unsigned cast turns a negative index
        // into a huge one, which also ends at the last submesh.
        uint32_t index = uint32_t(GetSubsetIndex(slot));
        return m_CachedMesh->GetSubMesh(index < subMeshCount ? index : subMeshCount - 1).localAABB;
    };
    if (GetMaterialCount() == 1)
    {
        m_LocalAABB = subMeshBounds(0);
        return;
    }
    // The inverted infinite box gives way to the first submesh box. On one axis, centre 0 with
    // extent 1 and centre 4 with extent 2 span -1 to 6, which gives centre 2.5 and extent 3.5.
    Vector3f minimum(INFINITY, INFINITY, INFINITY), maximum(-INFINITY, -INFINITY, -INFINITY);
    for (int slot = 0; slot < GetMaterialCount(); ++slot)
    {
        const AABB& box = subMeshBounds(slot);
        minimum = Min(minimum, box.m_Center - box.m_Extent);
        maximum = Max(maximum, box.m_Center + box.m_Extent);
    }
    m_LocalAABB = AABB((maximum + minimum) * 0.5f, (maximum - minimum) * 0.5f);
}

void MeshRenderer::Render(int subsetIndex, const VertexChannelBindings* channels)
{
    if (m_CachedMesh == nullptr || !GfxDeviceExists())
        return;
    // The renderer's own properties have to reach the device before the draw that uses them.
    if (m_CustomProperties != nullptr)
        GetGfxDevice().ApplyPropertySheetShared(m_CustomProperties);
    DrawMeshWithChannels(channels, *m_CachedMesh, subsetIndex, GetAdditionalVertexStreamsMesh());
}

void MeshRenderer::RenderMultiple(const RenderBatch& batch, const VertexChannelBindings* channels)
{
    if (GfxDeviceExists())
        RenderMeshRendererBatch(batch, channels, true);
}

int MeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, int32_t valueA, int32_t valueB, int32_t tagID)
{
    if (m_CachedMesh == nullptr)
        return -1;
    // The node carries the mesh's shared data and not the Mesh itself, so pending vertex or index
    // changes are uploaded here, before that data is acquired.
    if ((m_CachedMesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty)) != 0 &&
        GfxDeviceExists())
        m_CachedMesh->UploadToDevice();
    int index = Renderer::AddAsRenderNode(queue, valueA, valueB, tagID);
    Mesh* additional = GetAdditionalVertexStreamsMesh();
    MeshRenderNodeData data;
    data.meshData = m_CachedMesh->AcquireSharedMeshData();
    data.renderingData = m_CachedMesh->AcquireSharedMeshRenderingData();
    data.additionalMeshData = additional != nullptr ? additional->AcquireSharedMeshData() : nullptr;
    data.additionalRenderingData =
        additional != nullptr ? additional->AcquireSharedMeshRenderingData() : nullptr;
    data.rendererInstanceID = GetInstanceID();
    data.firstStream = nullptr;
    uint32_t offset = queue.ReserveBytes(uint32_t(sizeof(data)));
    // The raw copy takes over the references acquired above, so nothing is released here;
    // ReleaseMeshNodeData is set below as the node's cleanup. The node stores the offset of the
    // copy, not its address.
    std::memcpy(queue.At(offset), &data, sizeof(data));

    RenderNode& node = queue.nodes[uint64_t(index)];
    node.batchKind = 1;
    node.meshValue = int32_t(m_CachedMesh->GetInternalMeshID());
    node.staticBatchID = GetStaticBatchID();
    node.customDataOffset = int32_t(offset);
    node.drawCallback = &DrawMeshNode;
    node.drawBatchCallback = &RenderMeshNodeBatch;
    node.cleanupCallback = &ReleaseMeshNodeData;
    return index;
}

int MeshRenderer::GetStaticBatchID() const
{
    // Renderers over one combined mesh share its instance ID here. The value is 0 when there is no
    // mesh or no subset indices, that is, when the renderer is not statically batched.
    return m_CachedMesh != nullptr && !GetSubsetIndices().empty() ? m_CachedMesh->GetInstanceID() : 0;
}

int MeshRenderer::GetMeshSortValue() const
{
    return m_CachedMesh != nullptr ? int(m_CachedMesh->GetInternalMeshID()) : 0;
}
