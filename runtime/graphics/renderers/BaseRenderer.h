#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/renderers/ObjectReference.h"
#include "runtime/scene/Transform.h"

class ShaderPropertySheet;
class ThreadSharedObject;
struct VertexChannelBindings;
struct RenderNodeQueue;

class BaseRenderer;

// One entry of a run the draw batcher hands to a batched draw (88 bytes): where
// the object is drawn, what draws it (the renderer, or the object of a render
// node) and which subset.
struct RenderBatchEntry
{
    Matrix4x4f worldMatrix;
    BaseRenderer* renderer = nullptr;
    int32_t nodeIndex = -1; // -1 for a renderer entry
    int32_t subsetIndex = 0;
    int32_t transformType = 0;
};

// A run of entries and whether it may be dynamically batched (the batcher's
// flag and the build's setting).
struct RenderBatch
{
    const RenderBatchEntry* entries = nullptr;
    int count = 0;
    bool allowDynamicBatching = false;
};

// What a renderer kind is, as the render nodes carry it.
enum RendererType : uint8_t
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 4,
    kRendererTrail = 6,
    kRendererParticleSystem = 8,
    kRendererIntermediate = 10,
};

// The render-node interface: how culling, the render loops and the shadow and
// depth passes see anything drawable, with the per-renderer state they read
// without touching the owning component. A renderer component embeds it as a
// second base; its virtual operations forward to the component's.
class BaseRenderer
{
public:
    explicit BaseRenderer(uint8_t rendererType);
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    virtual ~BaseRenderer();
    // Draws one subset with the vertex-input binding of the current pass.
    virtual void Render(int subsetIndex, const VertexChannelBindings* channels) = 0;
    // Appends a node; -1 when the renderer cannot be drawn.
    virtual int AddAsRenderNode(RenderNodeQueue& queue, int32_t valueA, int32_t valueB, int32_t tagID);
    virtual bool CanBatch() const { return false; }
    virtual void RenderMultiple(const RenderBatch& batch, const VertexChannelBindings* channels);
    virtual void RendererBecameVisible() { m_IsVisible = 1; }
    virtual void RendererBecameInvisible() { m_IsVisible = 0; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual MaterialReference GetMaterial(int slot) const = 0;
    virtual int GetSubsetIndex(int slot) const { return slot; }
    virtual int GetStaticBatchID() const { return 0; }
    virtual int GetMeshSortValue() const { return 0; }
    virtual int16_t GetBatchSortIndex() const { return 0; }
    virtual void UpdateTransformInfo() = 0;

    // Refreshes the transform data when either dirty flag is set, then copies.
    void GetWorldAABB(AABB& out);
    void GetLocalAABB(AABB& out);
    void RefreshTransformInfoIfDirty();

    uint8_t GetRendererType() const { return m_RendererType; }
    bool IsVisibleInScene() const { return m_IsVisible != 0; }
    const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    int GetTransformType() const { return m_TransformType; }
    uint32_t GetSortingKey() const { return m_SortingKey; }
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }
    uint8_t GetCastShadows() const { return m_CastShadows; }
    bool GetReceiveShadows() const { return m_ReceiveShadows != 0; }
    uint16_t GetLightmapIndex() const { return m_LightmapIndex; }
    uint16_t GetLightmapIndexDynamic() const { return m_LightmapIndexDynamic; }
    int32_t GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    uint32_t GetLightProbeUsage() const { return m_LightProbeUsage; }
    int32_t GetProbeAnchorID() const { return m_ProbeAnchor.GetInstanceID(); }

    // Fields of the render-node part, in their declaration order.
    Vector4f m_LightmapTilingOffset{1, 1, 0, 0};
    Vector4f m_LightmapTilingOffsetDynamic{1, 1, 0, 0};
    uint16_t m_LightmapIndex = 0xFFFF;
    uint16_t m_LightmapIndexDynamic = 0xFFFF;
    uint8_t m_RendererType;
    uint8_t m_CastShadows = 1;
    uint8_t m_ReceiveShadows = 1;
    uint8_t m_IsVisible = 0;
    int32_t m_ReflectionProbeUsage = 0;
    uint8_t m_TransformDirty = 1;
    uint8_t m_BoundsDirty = 1;
    Matrix4x4f m_WorldMatrix = Matrix4x4f::identity;
    AABB m_WorldAABB;
    AABB m_LocalAABB;
    int32_t m_TransformType = 0;
    ShaderPropertySheet* m_CustomProperties = nullptr;
    uint32_t m_SortingKey = 0x80008000u;
    uint32_t m_LightProbeUsage = 0;
    PPtr<Transform> m_ProbeAnchor;
    // The light-probe cell the last interpolation ended in (the next one
    // starts its walk there); -1 before any.
    int32_t m_LightProbeCell = -1;
};

// The key that orders renderers by sorting layer value, then order: both
// taken as signed 16-bit numbers, offset by 0x8000 and wrapped to 16 bits.
uint32_t MakeRendererSortingKey(int32_t layerValue, int32_t order);

// One renderer as a pass sees it, snapshotted by AddAsRenderNode so that the
// renderer may change while the pass runs.
struct RenderNode
{
    using DrawFunction = void (*)(const RenderNodeQueue& queue, int nodeIndex,
                                  const VertexChannelBindings* channels, int subsetIndex);
    // flags: 1 hands the first node's property sheet to the device as shared.
    using DrawBatchFunction = void (*)(const RenderNodeQueue& queue, const RenderBatch& batch,
                                       const VertexChannelBindings* channels, int flags);
    using CleanupFunction = void (*)(RenderNodeQueue& queue, int nodeIndex);

    int32_t valueA;
    int32_t valueB;
    Matrix4x4f worldMatrix;
    int32_t transformType;
    int32_t materialCount;
    int32_t customPropertiesIdentity;
    int32_t meshValue;
    int32_t staticBatchID;
    Vector4f lightmapTilingOffset;
    Vector4f lightmapTilingOffsetDynamic;
    uint16_t lightmapIndex;
    uint16_t lightmapIndexDynamic;
    int32_t reflectionProbeUsage;
    uint64_t probeData;
    int32_t probeIndex;
    AABB worldAABB;
    uint32_t materialListOffset;
    uint32_t subsetListOffset;
    int32_t customDataOffset;
    DrawFunction drawCallback;
    DrawBatchFunction drawBatchCallback;
    CleanupFunction cleanupCallback;
    uint8_t flags; // bit 0 can batch, bit 1 casts two-sided shadows, bit 2 receives shadows
    int32_t batchKind;
    int32_t kindFlag; // 0 renderer nodes, 1 nodes of custom renderables
    BaseRenderer* renderer;
    ShaderPropertySheet* customProperties;
};

// One material of a node: a counted reference to its shared data (or null
// without materials) and its value of the pass's tag.
struct RenderNodeMaterial
{
    ThreadSharedObject* sharedMaterialData;
    int32_t tagValue;
};

// The nodes one pass draws and the byte buffer of their variable data
// (material lists, subset lists, custom data).
struct RenderNodeQueue
{
    dynamic_array<RenderNode> nodes = dynamic_array<RenderNode>(kMemTempJobAlloc);
    dynamic_array<uint8_t> buffer = dynamic_array<uint8_t>(kMemTempJobAlloc);

    // Room for size bytes (16-aligned); the buffer grows to the larger of
    // twice its capacity and what is needed. Returns the offset.
    uint32_t ReserveBytes(uint32_t size);
    uint8_t* At(uint32_t offset) { return buffer.data() + offset; }
    const uint8_t* At(uint32_t offset) const { return buffer.data() + offset; }
    const RenderNodeMaterial* GetMaterials(const RenderNode& node) const
    {
        return reinterpret_cast<const RenderNodeMaterial*>(At(node.materialListOffset));
    }
    const int32_t* GetSubsets(const RenderNode& node) const
    {
        return reinterpret_cast<const int32_t*>(At(node.subsetListOffset));
    }

    // Runs every node's cleanup callback, releases its property sheet and
    // material references, then frees both arrays.
    void Cleanup();
};
