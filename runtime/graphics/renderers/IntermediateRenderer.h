#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/graphics/mesh/IntermediateUsers.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/renderers/IntermediateRenderers.h"

class IndexBuffer;
class Mesh;
class ShaderPropertySheet;
class VertexBuffer;
class VertexDeclaration;

// A transient, component-less renderer that lives only for the frame (or the
// camera render) that submitted it: code that draws without a renderer
// component hands the culling and render loops one of these instead, and the
// loops treat it like any other renderer. It joins the users of the data it
// draws (owner), which tell it when that data goes.
class IntermediateRenderer : public BaseRenderer, public IIntermediateUser
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    void Initialize(IntermediateUsers* owner, const Matrix4x4f& worldMatrix, const AABB& localBounds,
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

    // What the released data means is the kind's business; new bounds change
    // nothing, as the bounds were fixed at creation.
    void OnSourceDeleted() override {}
    void OnSourceBoundsChanged() override {}

protected:
    MaterialReference m_Material;
    uint32_t m_Layer = 0; // 0..31
};

// One canvas batch: the canvas's prepared vertex and index buffers with the
// draw ranges (and their property sheets) of the batch.
class CanvasBatchIntermediateRenderer : public IntermediateRenderer
{
public:
    // Takes an object from the pool, initialises it and lists it with the
    // camera (or, without one, in the renderer scene's list). Null when the
    // pool is exhausted or, without a camera, there is no renderer scene.
    static CanvasBatchIntermediateRenderer* Create(IntermediateUsers* owner, VertexBuffer* vertexBuffer,
                                                   VertexDeclaration* declaration, int vertexStride,
                                                   IndexBuffer* indexBuffer, const Matrix4x4f& worldMatrix,
                                                   uint32_t batchSortIndex, const AABB& localBounds,
                                                   MaterialReference material, int layer, uint8_t castShadows,
                                                   bool receiveShadows, IntermediateRenderers* cameraList);

    ~CanvasBatchIntermediateRenderer() override;

    // Appends a draw; a given sheet is copied into one the sub-batch owns.
    void AddSubBatch(const DrawRange& range, const ShaderPropertySheet* sheet);

    void Render(int subsetIndex, const VertexChannelBindings* channels) override;
    int16_t GetBatchSortIndex() const override { return int16_t(m_BatchSortIndex); }
    void ReleaseDrawData() override;
    void Destroy() override;
    // The canvas's buffers are going: this batch draws nothing any more.
    void OnSourceDeleted() override { ReleaseDrawData(); }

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

void AddIntermediateRenderer(IntermediateRenderers& list, IntermediateRenderer& renderer);
void ClearIntermediateRenderers(IntermediateRenderers& list, int first);

// The transform type of a matrix from the lengths of its first three columns:
// 0 unscaled, 1 uniformly scaled, 2 non-uniformly scaled (mirroring is not
// detected).
int ComputeIntermediateTransformType(const Matrix4x4f& matrix);
