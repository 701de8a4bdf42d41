/*
 * Provides renderers without a scene component behind them, and a pooled kind that draws canvas
 * batches from given vertex and index buffers. Create takes memory from a shared pool, fills in
 * the draw data, calls Initialize for the matrix, bounds and shadow state, and then adds the
 * renderer to the camera's list or, without one, to the scene's. Sub-batches are added afterwards,
 * and Render draws them in that order. Destroy is the counterpart of Create and returns the memory
 * to the pool, so the pool must outlive the renderers in the lists, which the cleanup order
 * ensures.
 */
#include "runtime/graphics/renderers/IntermediateRenderer.h"

#include <cmath>
#include <new>

#include "runtime/foundation/statics/FixedSizePool.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
constexpr float kScaleTolerance = 1e-5f;
constexpr uint32_t kPoolBlockSize = 16 * 1024;

// Null before the first creation and again after cleanup; Destroy tests it before giving memory
// back.
FixedSizePool* g_CanvasBatchPool = nullptr;

void CreateCanvasBatchPool(void*)
{
    // Both static initialization and Create call this, so an existing pool is kept.
    if (g_CanvasBatchPool != nullptr)
        return;
    g_CanvasBatchPool = TavroNew<FixedSizePool>(
        kMemPoolAlloc, "CanvasBatchIntermediateRenderer", uint32_t(sizeof(CanvasBatchIntermediateRenderer)),
        kPoolBlockSize, kMemRenderer, uint32_t(alignof(CanvasBatchIntermediateRenderer)));
    // The pool registry destroys the pool at shutdown.
    RegisterFixedSizePool(g_CanvasBatchPool);
}

void ForgetCanvasBatchPool(void*)
{
    // The scene's renderers are cleared while the pool pointer is still set, because Destroy
    // returns memory only through that pointer.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->ClearIntermediateRenderers(0);
    // The pool is only forgotten here, since the registry it was registered with destroys it.
    g_CanvasBatchPool = nullptr;
}

// Cleaned up before the pool registry and the renderer scene (order 0), so the
// scene's list can still hand its renderers back.
StaticInitAndCleanupRegistration g_PoolRegistration(CreateCanvasBatchPool, ForgetCanvasBatchPool, 1);

float ColumnLength(const Matrix4x4f& matrix, int column)
{
    // The length of a column's first three components is the scale along that axis; the fourth
    // component plays no part.
    Vector4f c = matrix.GetColumn(column);
    return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
}
} // namespace

int ComputeIntermediateTransformType(const Matrix4x4f& matrix)
{
    float lengths[3] = {ColumnLength(matrix, 0), ColumnLength(matrix, 1), ColumnLength(matrix, 2)};
    bool unscaled = true;
    float smallest = lengths[0], largest = lengths[0];
    for (float length : lengths)
    {
        // Each axis must be within the tolerance of 1, so a matrix that only rotates and moves
        // still counts as unscaled.
        unscaled = unscaled && length >= 1.0f - kScaleTolerance && length <= 1.0f + kScaleTolerance;
        smallest = length < smallest ? length : smallest;
        largest = length > largest ? length : largest;
    }
    if (unscaled)
        return 0;
    // Compares the axes by ratio: scales of 2, 2, 2 give 1 and return 1, while 1, 1, 2 give 2 and
    // return 2. The zero test prevents a division by zero, so a matrix with a collapsed axis also
    // returns 2.
    if (smallest != 0.0f && largest / smallest < 1.0f + kScaleTolerance)
        return 1;
    return 2;
}

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate) {}

IntermediateRenderer::~IntermediateRenderer()
{
    m_IsVisible = 0;
}

void IntermediateRenderer::Initialize(IntermediateUsers* owner, const Matrix4x4f& worldMatrix,
                                      const AABB& localBounds, MaterialReference material, int layer,
                                      uint8_t castShadows, bool receiveShadows)
{
    m_Material = material;
    // Layers outside 0 to 31 fall back to layer 0: 31 is kept, 32 and -1 become 0.
    m_Layer = layer >= 0 && layer < 32 ? uint32_t(layer) : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows ? 1 : 0;
    // The owner is optional; when there is one, it can reach this renderer through its list until
    // the renderer is destroyed.
    if (owner != nullptr)
        owner->Add(*this);
    m_WorldMatrix = worldMatrix;
    m_TransformType = ComputeIntermediateTransformType(worldMatrix);
    m_LocalAABB = localBounds;
    // The world bounds are derived from the local ones once, here, so both arguments must already
    // be final.
    AABBThroughMatrix(localBounds, worldMatrix, m_WorldAABB);
    RendererBecameVisible();
    // The values set above are complete, so with both flags cleared RefreshTransformInfoIfDirty
    // does not call UpdateTransformInfo for them.
    m_TransformDirty = 0;
    m_BoundsDirty = 0;
}

CanvasBatchIntermediateRenderer* CanvasBatchIntermediateRenderer::Create(
    IntermediateUsers* owner, VertexBuffer* vertexBuffer, VertexDeclaration* declaration, int vertexStride,
    IndexBuffer* indexBuffer, const Matrix4x4f& worldMatrix, uint32_t batchSortIndex, const AABB& localBounds,
    MaterialReference material, int layer, uint8_t castShadows, bool receiveShadows,
    IntermediateRenderers* cameraList)
{
    RendererScene* scene = GetRendererScenePtr();
    // Without a list to enter, the renderer could not be reached for drawing, so this is tested
    // before any memory is taken.
    if (cameraList == nullptr && scene == nullptr)
        return nullptr;
    CreateCanvasBatchPool(nullptr);
    void* memory = g_CanvasBatchPool->Allocate();
    if (memory == nullptr)
        return nullptr;
    // The object is built in pool memory, so it has to end through Destroy and not through delete.
    CanvasBatchIntermediateRenderer* renderer = new (memory) CanvasBatchIntermediateRenderer();
    renderer->m_VertexBuffer = vertexBuffer;
    renderer->m_Declaration = declaration;
    renderer->m_VertexStride = vertexStride;
    renderer->m_IndexBuffer = indexBuffer;
    renderer->m_BatchSortIndex = batchSortIndex;
    // Initialization comes before the renderer enters a list, so the list receives it with valid
    // bounds, layer and material.
    renderer->Initialize(owner, worldMatrix, localBounds, material, layer, castShadows, receiveShadows);
    if (cameraList != nullptr)
        AddIntermediateRenderer(*cameraList, *renderer);
    else
        scene->AddIntermediateRenderer(*renderer);
    return renderer;
}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    ReleaseDrawData();
    // Unlinks the renderer from its owner's list, which would otherwise keep a node inside freed
    // memory.
    intermediateUserNode.RemoveFromList();
}

void CanvasBatchIntermediateRenderer::Destroy()
{
    // The destructor is called by hand because the memory belongs to the pool; no member may be
    // used after this line.
    this->~CanvasBatchIntermediateRenderer();
    if (g_CanvasBatchPool != nullptr)
        g_CanvasBatchPool->Deallocate(this);
}

void CanvasBatchIntermediateRenderer::AddSubBatch(const DrawRange& range, const ShaderPropertySheet* sheet)
{
    // Capacity grows 1, 2, 4, 8 and so on, so a renderer with a single sub-batch holds room for
    // just one.
    if (m_SubBatches.capacity() == m_SubBatches.size())
        m_SubBatches.reserve(m_SubBatches.empty() ? 1 : m_SubBatches.size() * 2);
    SubBatch& added = m_SubBatches.emplace_back();
    added.range = range;
    // The sheet is copied, so the caller may change or free its own afterwards; ReleaseDrawData
    // releases the copy.
    added.sheet =
        sheet != nullptr ? TavroNew<ShaderPropertySheet>(kMemRenderer, kMemRenderer, *sheet) : nullptr;
}

void CanvasBatchIntermediateRenderer::ReleaseDrawData()
{
    for (SubBatch& subBatch : m_SubBatches)
    {
        if (subBatch.sheet != nullptr)
            ThreadSharedObject::Release(subBatch.sheet, kMemRenderer);
        subBatch.sheet = nullptr;
    }
    // The array memory is freed too, and calling this again finds no sub-batches and does nothing.
    m_SubBatches.clear_dealloc();
}

// The subset index is ignored: one call draws the whole list of sub-batches.
void CanvasBatchIntermediateRenderer::Render(int, const VertexChannelBindings* channels)
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    VertexStream stream{m_VertexBuffer, uint32_t(m_VertexStride)};
    // Without channel bindings the mask is 0, so no vertex channel is requested.
    ChannelMask mask = channels != nullptr ? channels->sourceMask : 0;
    for (const SubBatch& subBatch : m_SubBatches)
    {
        if (subBatch.sheet != nullptr)
            device.ApplyPropertySheetCopy(*subBatch.sheet);
        // Each sub-batch needs its own draw because its property sheet is applied just before; the
        // buffers, stride and declaration are shared by the whole renderer.
        device.DrawBuffers(m_IndexBuffer, &stream, 1, &subBatch.range, 1, m_Declaration, mask);
    }
}

void AddIntermediateRenderer(IntermediateRenderers& list, IntermediateRenderer& renderer)
{
    list.Add(renderer);
}

void ClearIntermediateRenderers(IntermediateRenderers& list, int first)
{
    list.Clear(first);
}
