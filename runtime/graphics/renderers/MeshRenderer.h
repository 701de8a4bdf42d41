#pragma once

#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/Renderer.h"

// Draws its game object's mesh with its materials. It caches the resolved
// mesh, sits in the mesh's user list to hear of its changes and takes its
// local bounds from the mesh (from the submeshes it uses when statically
// batched).
class MeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(MeshRenderer, Renderer, 23)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void UpdateLocalAABB() override;

    bool CanBatch() const override { return true; }
    void Render(int subsetIndex, const VertexChannelBindings* channels) override;
    void RenderMultiple(const RenderBatch& batch, const VertexChannelBindings* channels) override;
    int AddAsRenderNode(RenderNodeQueue& queue, int32_t valueA, int32_t valueB, int32_t tagID) override;
    int GetStaticBatchID() const override;
    int GetMeshSortValue() const override;

    void SetSharedMeshID(int32_t instanceID);
    int32_t GetSharedMeshID() const { return m_MeshID; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetAdditionalVertexStreamsMesh() const { return m_AdditionalVertexStreams.Get(); }
    int32_t GetAdditionalVertexStreamsID() const { return m_AdditionalVertexStreams.GetInstanceID(); }
    void SetAdditionalVertexStreams(Mesh* mesh) { m_AdditionalVertexStreams = mesh; }
    void UpdateCachedMesh();

    // The mesh messages.
    void OnMeshModified();
    void OnMeshDeleted() { m_CachedMesh = nullptr; }

private:
    ListNode<Object> m_MeshUserNode{this};
    Mesh* m_CachedMesh = nullptr;
    int32_t m_MeshID = 0;
    PPtr<Mesh> m_AdditionalVertexStreams;
};

// What a mesh renderer's node keeps in its queue's buffer: counted references
// that keep the meshes' data alive while an asynchronous pass draws the node.
struct MeshRenderNodeData
{
    SharedMeshData* meshData;
    SharedMeshRenderingData* renderingData;
    SharedMeshData* additionalMeshData;
    SharedMeshRenderingData* additionalRenderingData;
    int32_t rendererInstanceID;
    // Drawn in place of the mesh's first stream (a skinned renderer's
    // deformed vertices); null draws the mesh as it is.
    VertexBuffer* firstStream;
};
