/*
 * Gathers consecutive compatible draws into runs and keeps device state in step with them. Adding
 * a draw first sends pending properties, then either extends the queued run or flushes it, after
 * which the draw starts a new run or goes out at once. A flush hands the run to the table node's
 * callback or to the first entry's renderer. Since pending properties are applied before an old
 * run is flushed, code that sets a property while draws are queued has to flush first, as
 * LightmapSTSetter does. The LOD fade and scale sign functions write device state immediately, so
 * they need the same care.
 */
#include "runtime/graphics/renderloop/DrawBatcher.h"

#include <cmath>

#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderKeywords.h"

namespace
{
constexpr int kInitialQueueCapacity = 128;
// Indices from this value up, 0xFFFE and 0xFFFF alike, count as having no lightmap.
constexpr uint16_t kNoLightmap = 0xFFFE;

bool g_BuildDynamicBatching = true;

int WorldTransformParamsIndex()
{
    // A found index is kept for good, while a failed lookup leaves -1 and is tried again on the
    // next call.
    static int index = -1;
    if (index < 0 && !FindBuiltinVector("tavro_WorldTransformParams", &index))
        index = -1;
    return index;
}

const FastPropertyName& LightmapSTName()
{
    static FastPropertyName name("tavro_LightmapST");
    return name;
}

const FastPropertyName& DynamicLightmapSTName()
{
    static FastPropertyName name("tavro_DynamicLightmapST");
    return name;
}

// Unit scale and zero offset, which leave lightmap coordinates unchanged.
const Vector4f kDefaultScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
} // namespace

void SetBuildDynamicBatchingEnabled(bool enabled)
{
    g_BuildDynamicBatching = enabled;
}

bool IsBuildDynamicBatchingEnabled()
{
    return g_BuildDynamicBatching;
}

DrawBatcher::DrawBatcher(GfxDevice& device, void* callerData, const RenderNodeQueue* table)
    : ShaderPropertySheet(kMemTempAlloc), m_Device(device), m_BuiltinParams(&device.GetBuiltinParamValues()),
      m_CallerData(callerData), m_Table(table)
{
    m_Queue.reserve(kInitialQueueCapacity);
}

DrawBatcher::~DrawBatcher()
{
    // Callers flush; a run still queued here is drawn rather than lost.
    Flush();
}

void DrawBatcher::ApplyProperties()
{
    if (IsEmpty())
        return;
    m_Device.ApplyPropertySheetCopy(*this);
    // Emptying the sheet lets later calls return early until something new is set.
    Clear(true);
}

// Returns whether the caller may queue its draw. A draw that cannot be batched also flushes, so
// that the queued ones reach the device before it and submission order holds.
bool DrawBatcher::StartRun(const DrawBatcherPass& pass, uint8_t key, bool batchable)
{
    if (!(pass == m_Pass) || key != m_BatchKey || !batchable)
    {
        Flush();
        m_Pass = pass;
        m_BatchKey = key;
    }
    return batchable;
}

void DrawBatcher::AddRenderer(BaseRenderer& renderer, const Matrix4x4f& worldMatrix, int transformType,
                              int subMesh, const DrawBatcherPass& pass)
{
    ApplyProperties();
    bool batchable = (pass.flags & DrawBatcherPass::kCanBatch) != 0 && renderer.CanBatch();
    if (StartRun(pass, renderer.GetRendererType(), batchable))
    {
        // The entry keeps a pointer to the renderer, which must stay alive until the flush. Node
        // index -1 marks it as having no table node, so DrawEntry goes straight to the renderer.
        m_Queue.push_back(RenderBatchEntry{worldMatrix, &renderer, -1, subMesh, transformType});
        return;
    }
    m_Device.SetWorldMatrixAndType(worldMatrix, uint32_t(transformType));
    renderer.Render(subMesh, pass.channels);
}

void DrawBatcher::AddIndexed(int tableIndex, int argument, const DrawBatcherPass& pass)
{
    // A missing table or an index outside it draws nothing and leaves the queue and pending
    // properties untouched.
    if (m_Table == nullptr || tableIndex < 0 || uint64_t(tableIndex) >= m_Table->nodes.size())
        return;
    ApplyProperties();
    const RenderNode& node = m_Table->nodes[uint64_t(tableIndex)];
    bool batchable = (node.flags & 1) != 0 && (pass.flags & DrawBatcherPass::kCanBatch) != 0;
    if (StartRun(pass, uint8_t(node.batchKind), batchable))
    {
        m_Queue.push_back(
            RenderBatchEntry{node.worldMatrix, node.renderer, tableIndex, argument, node.transformType});
        return;
    }
    m_Device.SetWorldMatrixAndType(node.worldMatrix, uint32_t(node.transformType));
    DrawEntry(RenderBatchEntry{node.worldMatrix, node.renderer, tableIndex, argument, node.transformType},
              pass.channels);
}

// Bypasses the queue without flushing it: draws queued earlier come out after this one unless the
// caller flushes first.
void DrawBatcher::DrawRendererNow(BaseRenderer& renderer, const Matrix4x4f& worldMatrix, int transformType,
                                  int subMesh, const DrawBatcherPass& pass)
{
    ApplyProperties();
    m_Device.SetWorldMatrixAndType(worldMatrix, uint32_t(transformType));
    renderer.Render(subMesh, pass.channels);
}

void DrawBatcher::DrawIndexedNow(int tableIndex, int argument, const DrawBatcherPass& pass)
{
    if (m_Table == nullptr || tableIndex < 0 || uint64_t(tableIndex) >= m_Table->nodes.size())
        return;
    ApplyProperties();
    const RenderNode& node = m_Table->nodes[uint64_t(tableIndex)];
    m_Device.SetWorldMatrixAndType(node.worldMatrix, uint32_t(node.transformType));
    DrawEntry(RenderBatchEntry{node.worldMatrix, node.renderer, tableIndex, argument, node.transformType},
              pass.channels);
}

// Draws one entry with its single draw: the table's callback, else the object's.
void DrawBatcher::DrawEntry(const RenderBatchEntry& entry, const VertexChannelBindings* channels)
{
    // AddIndexed and DrawIndexedNow check the index before building an entry, so it is not checked
    // again here. The table must therefore not shrink while entries are queued.
    if (entry.nodeIndex >= 0 && m_Table != nullptr)
    {
        const RenderNode& node = m_Table->nodes[uint64_t(entry.nodeIndex)];
        if (node.drawCallback != nullptr)
        {
            node.drawCallback(*m_Table, entry.nodeIndex, channels, entry.subsetIndex);
            return;
        }
    }
    if (entry.renderer != nullptr)
        entry.renderer->Render(entry.subsetIndex, channels);
}

void DrawBatcher::Flush()
{
    if (m_Queue.empty())
        return;
    if (m_Queue.size() == 1)
    {
        const RenderBatchEntry& entry = m_Queue[0];
        m_Device.SetWorldMatrixAndType(entry.worldMatrix, uint32_t(entry.transformType));
        DrawEntry(entry, m_Pass.channels);
        m_Queue.clear();
        return;
    }
    RenderBatch batch;
    // The batch points into the queue's own storage, so the queue may be cleared only after the
    // batched draw returns.
    batch.entries = m_Queue.data();
    batch.count = int(m_Queue.size());
    // Either switch turned off, the batcher's or the build's, is enough to forbid dynamic batching
    // for the run.
    batch.allowDynamicBatching = m_DynamicBatching && g_BuildDynamicBatching;
    // The first entry picks the draw path for the entire run; the shared pass and batch key are
    // what allow it to stand for the others.
    const RenderBatchEntry& first = m_Queue[0];
    if (first.nodeIndex >= 0 && m_Table != nullptr)
    {
        const RenderNode& node = m_Table->nodes[uint64_t(first.nodeIndex)];
        if (node.drawBatchCallback != nullptr)
            node.drawBatchCallback(*m_Table, batch, m_Pass.channels, 1);
        else if (first.renderer != nullptr)
            first.renderer->RenderMultiple(batch, m_Pass.channels);
    }
    else if (first.renderer != nullptr)
        first.renderer->RenderMultiple(batch, m_Pass.channels);
    m_Queue.clear();
}

void SetLODFadeState(GfxDevice& device, PassApplyContext& context, float fade)
{
    device.SetLODFade(std::fabs(fade));
    // Clearing both keywords first leaves at most one enabled, whatever the previous fade was. A
    // fade of -0.25 sends 0.25 to the device, and the sign survives only in the keyword.
    context.keywords.Disable(kKeywordLODFadePercentage);
    context.keywords.Disable(kKeywordLODFadeCrossfade);
    if (fade > 0.0f)
        context.keywords.Enable(kKeywordLODFadeCrossfade);
    else if (fade < 0.0f)
        context.keywords.Enable(kKeywordLODFadePercentage);
}

void SetOddNegativeScaleSign(GfxDevice& device, bool oddNegativeScale)
{
    int index = WorldTransformParamsIndex();
    if (index >= 0)
        device.GetBuiltinParamValues().GetVector(index).w = oddNegativeScale ? -1.0f : 1.0f;
}

void LightmapSTSetter::SetDefault()
{
    // Queued draws still need the old vectors, so they go out before the new ones are stored. The
    // stored values then wait in the sheet until the next draw applies them.
    m_Batcher.Flush();
    m_Batcher.SetVector(LightmapSTName().index, kDefaultScaleOffset, false);
    m_Batcher.SetVector(DynamicLightmapSTName().index, kDefaultScaleOffset, false);
    m_IsDefault = true;
}

void LightmapSTSetter::SetForRenderer(const BaseRenderer& renderer, bool staticallyBatched)
{
    // One valid index, baked or dynamic, is enough to send both vectors. They are not compared
    // with the previous ones, so each lightmapped renderer that is not statically batched ends the
    // queued run.
    if (!staticallyBatched &&
        (renderer.GetLightmapIndex() < kNoLightmap || renderer.GetLightmapIndexDynamic() < kNoLightmap))
    {
        m_Batcher.Flush();
        m_Batcher.SetVector(LightmapSTName().index, renderer.m_LightmapTilingOffset, false);
        m_Batcher.SetVector(DynamicLightmapSTName().index, renderer.m_LightmapTilingOffsetDynamic, false);
        m_IsDefault = false;
        return;
    }
    // The flag starts false, so the first renderer without a lightmap sends the defaults; later
    // ones in a row skip this and can stay in one run.
    if (!m_IsDefault)
        SetDefault();
}

bool LODFadeValuesEqual(float a, float b)
{
    // Has to come before the next test, which rejects a zero on either side.
    if (a == 0.0f && b == 0.0f)
        return true;
    if ((a < 0.0f) != (b < 0.0f) || a == 0.0f || b == 0.0f)
        return false;
    if (a < 0.0f)
        return std::fabs(a - b) <= 1e-6f;
    // Steps matter here, not distance: 0.50 and 0.55 both fall in step 8 and match, while 0.55 and
    // 0.57 fall in steps 8 and 9 and do not.
    return std::floor(16.0f * a) == std::floor(16.0f * b);
}
