#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/shaders/ShaderPropertySheet.h"

class GfxDevice;
struct BuiltinShaderParamValues;
struct PassApplyContext;
struct VertexChannelBindings;

// The pass a draw uses: what Material::SetPass returned, and its flags.
struct DrawBatcherPass
{
    static constexpr uint32_t kCanBatch = 1;

    const VertexChannelBindings* channels = nullptr;
    uint32_t flags = kCanBatch;

    bool operator==(const DrawBatcherPass&) const = default;
};

// Sits between a render loop and the renderers: queues consecutive draws that
// share a pass and a batch key and can be batched, and hands each run to the
// first renderer's batched draw when the pass, the key or the batchability
// changes; a run of one is drawn directly. Properties set on it (it is a
// property sheet) reach the device once before the next draw.
//
// Lives for one pass of a render loop on the caller's stack, main thread
// only. Callers flush it before changing state it does not own (stencil, LOD
// fade, winding) and before it goes away.
class DrawBatcher : public ShaderPropertySheet
{
public:
    // table: the render nodes AddIndexed draws from (may be null).
    explicit DrawBatcher(GfxDevice& device, void* callerData = nullptr,
                         const RenderNodeQueue* table = nullptr);
    ~DrawBatcher() override;

    void AddRenderer(BaseRenderer& renderer, const Matrix4x4f& worldMatrix, int transformType, int subMesh,
                     const DrawBatcherPass& pass);
    void AddIndexed(int tableIndex, int argument, const DrawBatcherPass& pass);
    void DrawRendererNow(BaseRenderer& renderer, const Matrix4x4f& worldMatrix, int transformType,
                         int subMesh, const DrawBatcherPass& pass);
    void DrawIndexedNow(int tableIndex, int argument, const DrawBatcherPass& pass);
    void Flush();
    void ApplyProperties();

    void SetDynamicBatching(bool enabled) { m_DynamicBatching = enabled; }
    bool GetDynamicBatching() const { return m_DynamicBatching; }
    GfxDevice& GetDevice() const { return m_Device; }
    BuiltinShaderParamValues& GetBuiltinParams() const { return *m_BuiltinParams; }
    void* GetCallerData() const { return m_CallerData; }
    int GetQueuedCount() const { return int(m_Queue.size()); }

private:
    void DrawEntry(const RenderBatchEntry& entry, const VertexChannelBindings* channels);
    bool StartRun(const DrawBatcherPass& pass, uint8_t key, bool batchable);

    GfxDevice& m_Device;
    BuiltinShaderParamValues* m_BuiltinParams;
    dynamic_array<RenderBatchEntry> m_Queue = dynamic_array<RenderBatchEntry>(kMemTempAlloc);
    DrawBatcherPass m_Pass = {nullptr, 0};
    uint8_t m_BatchKey = 0;
    bool m_DynamicBatching = true;
    void* m_CallerData;
    const RenderNodeQueue* m_Table;
};

// The build's "enableDynamicBatching"; the player installs it at start-up
// (true until then).
void SetBuildDynamicBatchingEnabled(bool enabled);
bool IsBuildDynamicBatchingEnabled();

// The device's LOD fade (|fade|) and the fade keyword of the context:
// LOD_FADE_CROSSFADE for fade > 0, LOD_FADE_PERCENTAGE for fade < 0, neither for 0.
void SetLODFadeState(GfxDevice& device, PassApplyContext& context, float fade);
// "tavro_WorldTransformParams".w: -1 for an odd number of negative scale axes, else 1.
void SetOddNegativeScaleSign(GfxDevice& device, bool oddNegativeScale);

// Sets the lightmap scale-offset vectors on the batcher, flushing it whenever
// they change.
class LightmapSTSetter
{
public:
    LightmapSTSetter(DrawBatcher& batcher, void* callerData) : m_Batcher(batcher), m_CallerData(callerData) {}

    void SetDefault();
    // Statically batched objects always take the defaults: their combined mesh
    // carries final lightmap coordinates.
    void SetForRenderer(const BaseRenderer& renderer, bool staticallyBatched);
    bool IsDefault() const { return m_IsDefault; }

private:
    DrawBatcher& m_Batcher;
    void* m_CallerData;
    bool m_IsDefault = false;
};

// Whether two LOD fade values draw alike: both 0; or the same sign and, for
// negative values, within 1e-6, for positive ones in the same 1/16 step.
bool LODFadeValuesEqual(float a, float b);
