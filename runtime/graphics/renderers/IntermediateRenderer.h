#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/scene/IntrusiveList.h"

class IndexBuffer;
class Mesh;
class ShaderPropertySheet;
class VertexBuffer;
class VertexDeclaration;
class IntermediateRenderers;

// A transient, component-less renderer that lives only for the frame (or the
// camera render) that submitted it: code that draws without a renderer
// component hands the culling and render loops one of these instead, and the
// loops treat it like any other renderer.
class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    void Initialize(List<IntermediateRenderer>* owner, const Matrix4x4f& worldMatrix, const AABB& localBounds,
                    MaterialReference material, int layer, uint8_t castShadows, bool receiveShadows);

    int GetLayer() const override { return int(m_Layer); }
    int GetMaterialCount() const override { return 1; }
    MaterialReference GetMaterial(int) const override { return m_Material; }
    // Matrix and bounds are fixed at creation.
    void UpdateTransformInfo() override {}

    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    // Mesh batching asks; an intermediate renderer has none.
    virtual Mesh* GetMesh() const { return nullptr; }
    virtual void ReleaseDrawData() = 0;
    // Destroys the renderer (a pooled kind returns to its pool).
    virtual void Destroy() = 0;

protected:
    ListNode<IntermediateRenderer> m_OwnerNode{this};
    MaterialReference m_Material;
    uint32_t m_Layer = 0; // 0..31
};

// One canvas batch: the canvas's prepared vertex and index buffers with the
// draw ranges (and their property sheets) of the batch.
class CanvasBatchIntermediateRenderer : public IntermediateRenderer
{
public:
    // Takes an object from the pool, initialises it and lists it with the
    // camera (or, without one, in the global list). Null when the pool is
    // exhausted.
    static CanvasBatchIntermediateRenderer*
    Create(List<IntermediateRenderer>* owner, VertexBuffer* vertexBuffer, VertexDeclaration* declaration,
           int vertexStride, IndexBuffer* indexBuffer, const Matrix4x4f& worldMatrix, uint32_t batchSortIndex,
           const AABB& localBounds, MaterialReference material, int layer, uint8_t castShadows,
           bool receiveShadows, IntermediateRenderers* cameraList);

    ~CanvasBatchIntermediateRenderer() override;

    // Appends a draw; a given sheet is copied into one the sub-batch owns.
    void AddSubBatch(const DrawRange& range, const ShaderPropertySheet* sheet);

    void Render(int subsetIndex, const VertexChannelBindings* channels) override;
    int16_t GetBatchSortIndex() const override { return int16_t(m_BatchSortIndex); }
    void ReleaseDrawData() override;
    void Destroy() override;

    struct SubBatch
    {
        DrawRange range;
        ShaderPropertySheet* sheet = nullptr; // may be null
    };
    int GetSubBatchCount() const { return int(m_SubBatches.size()); }
    const SubBatch& GetSubBatch(int index) const { return m_SubBatches[uint64_t(index)]; }

private:
    CanvasBatchIntermediateRenderer() = default;

    uint32_t m_BatchSortIndex = 0;
    VertexBuffer* m_VertexBuffer = nullptr;
    IndexBuffer* m_IndexBuffer = nullptr;
    int32_t m_VertexStride = 0;
    VertexDeclaration* m_Declaration = nullptr;
    dynamic_array<SubBatch> m_SubBatches = dynamic_array<SubBatch>(kMemRenderer);
};

// A list of intermediate renderers as culling reads it: scene-node records in
// the renderer scene's 32-byte node format and their world bounds, in
// parallel arrays. One global list (draws every camera sees) and one per
// camera.
class IntermediateRenderers
{
public:
    struct Node
    {
        BaseRenderer* renderer = nullptr;
        int32_t layer = 0;
        int32_t staticIndex = -1;
        uint8_t zero[16] = {};
    };
    static_assert(sizeof(Node) == 32, "an intermediate node has the scene node's 32 bytes");

    IntermediateRenderers() = default;
    ~IntermediateRenderers() { Clear(0); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    void Add(IntermediateRenderer& renderer);
    // Destroys the renderers from first on, in list order, and cuts both arrays.
    void Clear(int first);

    int GetCount() const { return int(m_Nodes.size()); }
    const Node* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }

private:
    dynamic_array<Node> m_Nodes = dynamic_array<Node>(kMemRenderer);
    dynamic_array<AABB> m_Bounds = dynamic_array<AABB>(kMemRenderer);
};

void AddIntermediateRenderer(IntermediateRenderers& list, IntermediateRenderer& renderer);
void ClearIntermediateRenderers(IntermediateRenderers& list, int first);

// The renderer scene's global list, cleared once a frame after the cameras
// rendered.
IntermediateRenderers& GetGlobalIntermediateRenderers();

// The transform type of a matrix from the lengths of its first three columns:
// 0 unscaled, 1 uniformly scaled, 2 non-uniformly scaled (mirroring is not
// detected).
int ComputeIntermediateTransformType(const Matrix4x4f& matrix);
