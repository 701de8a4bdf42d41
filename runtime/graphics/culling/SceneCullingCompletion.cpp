/*
 * Finishes a camera's culling by chaining jobs and main steps through one CullResults. Renderer
 * culling jobs fill an index list per renderer set, and a dependent gather job turns those lists
 * into visible-renderer records and callback lists. Light and shadow-caster culling, when
 * requested, is started before either fence is waited on, so it can overlap with them. Messages
 * and per-type callbacks follow, then the transform copy, and the light lists come last. The jobs
 * hold pointers into the results, which must stay in place until the fences complete.
 */
#include "runtime/graphics/culling/SceneCullingCompletion.h"

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/jobs/BlockRanges.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/graphics/culling/CullingHooks.h"
#include "runtime/graphics/culling/RendererLightLists.h"
#include "runtime/graphics/culling/SceneCullingJobs.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/graphics/renderers/RendererScene.h"

namespace
{
constexpr int kGatherMinimumBlock = 500;

// One block of one set's visible indices, with the indices (into the
// visible list) that go on to the will-render or per-type lists.
struct GatherBlock
{
    int32_t setIndex;
    BlockRange range;
    dynamic_array<int32_t> collected = dynamic_array<int32_t>(kMemDynamicArray);
};

// Shared by the gather job and its blocks. Offsets, type flags and block ranges are written before
// the blocks start and only read while they run; each block appends to its own collected list, so
// no lock is needed.
struct GatherJobData
{
    CullResults* results = nullptr;
    int32_t offsets[kRendererSetCount] = {};
    uint8_t typeFlags[kRendererTypeCount] = {};
    GatherBlock blocks[kRendererSetCount * kMaximumBlockRanges];
    int32_t blockCount = 0;
};

// Yields 0 when the node has no LOD mask or its field or group lies outside the LOD results. With
// lodResultCount 2, for example, a lodField of 2 is rejected before lodResults is indexed.
float NodeLODFade(const SceneNode& node, const SceneCullingParameters& parameters)
{
    if (node.lodMask == 0 || int32_t(node.lodField) >= parameters.lodResultCount)
        return 0.0f;
    const LODResultEntry& entry = parameters.lodResults[node.lodField];
    if (int32_t(node.lodGroup) >= entry.groupCount || entry.masks == nullptr || entry.fades == nullptr)
        return 0.0f;
    return GetLODFade(node.lodMask, entry.masks[node.lodGroup], entry.fades[node.lodGroup]);
}

bool HasTypeFlag(const GatherJobData& data, const BaseRenderer& renderer)
{
    const uint8_t type = renderer.GetRendererType();
    return type < kRendererTypeCount && data.typeFlags[type] != 0;
}

// Fills the records for one block. A record's position is its set's offset plus k, so blocks write
// disjoint ranges of an array that GatherJob has already sized.
void GatherBlockJob(void* userData, unsigned index)
{
    GatherJobData& data = *static_cast<GatherJobData*>(userData);
    GatherBlock& block = data.blocks[index];
    CullResults& results = *data.results;
    const RendererSet& set = results.sceneCullParameters.renderers[block.setIndex];
    const IndexList& visible = results.visibleIndices[block.setIndex];
    VisibleRendererRecord* out = results.visibleRenderers.data() + data.offsets[block.setIndex];
    for (int32_t k = block.range.startIndex; k < block.range.startIndex + block.range.rangeSize; ++k)
    {
        const SceneNode& node = set.nodes[visible.indices[k]];
        // The position k is stored once even when both conditions hold; GatherJob tests them again
        // while merging to choose the target lists.
        if (node.hasWillRenderReceivers || HasTypeFlag(data, *node.renderer))
            block.collected.push_back(k);
        VisibleRendererRecord& record = out[k];
        record.renderer = node.renderer;
        record.lodFade = NodeLODFade(node, results.sceneCullParameters);
        record.litByGroup4Or5 = 0;
    }
}

// Sizes the record array, fans the work out in blocks, waits for them and merges their collected
// indices on one thread. It must run after the renderer culling jobs, since it reads their final
// list sizes.
void GatherJob(void* userData)
{
    GatherJobData* data = static_cast<GatherJobData*>(userData);
    CullResults& results = *data->results;
    int32_t total = 0;
    for (int s = 0; s < kRendererSetCount; ++s)
    {
        // Running sum that lays the sets out back to back: sets with 300 and 120 visible nodes get
        // offsets 0 and 300, and the array holds 420 records.
        data->offsets[s] = total;
        total += results.visibleIndices[s].size;
    }
    results.visibleRenderers.resize_initialized(uint64_t(total));
    // Sampled once, so every block sees the same answer. A renderer type nobody listens to gets no
    // list, which spares the merge that work.
    for (int t = 0; t < kRendererTypeCount; ++t)
        data->typeFlags[t] = GlobalCallbacks::Get().visibleRenderersByType[t].Count() > 0 ? 1 : 0;

    BlockRange ranges[kMaximumBlockRanges];
    for (int s = 0; s < kRendererSetCount; ++s)
    {
        const int32_t count = results.visibleIndices[s].size;
        if (count == 0)
            continue;
        const int blocks = SplitWorkIntoBlockRanges(ranges, count, kGatherMinimumBlock);
        for (int b = 0; b < blocks; ++b)
        {
            GatherBlock& block = data->blocks[data->blockCount++];
            block.setIndex = s;
            block.range = ranges[b];
        }
    }
    if (data->blockCount > 0)
    {
        JobHandle blocks;
        SubmitCullingParallelJob(blocks, &GatherBlockJob, data, data->blockCount, JobHandle{}, nullptr);
        // The merge below reads the collected lists and then deletes the record, so all blocks
        // have to be finished here.
        WaitForCullingJob(blocks);
    }
    // Blocks are walked in order, so the lists keep the visible order.
    for (int b = 0; b < data->blockCount; ++b)
    {
        const GatherBlock& block = data->blocks[b];
        const RendererSet& set = results.sceneCullParameters.renderers[block.setIndex];
        const IndexList& visible = results.visibleIndices[block.setIndex];
        for (int32_t k : block.collected)
        {
            const SceneNode& node = set.nodes[visible.indices[k]];
            if (node.hasWillRenderReceivers)
                results.willRenderRenderers.push_back(node.renderer);
            if (HasTypeFlag(*data, *node.renderer))
                results.visibleRenderersByType[node.renderer->GetRendererType()].push_back(node.renderer);
        }
    }
    TavroDelete(data, kMemTempJobAlloc);
}

bool CanCastShadows(const VisibleLight& entry)
{
    return entry.onScreen && entry.shadowsPossible && entry.light != nullptr &&
           entry.light->shadowType != kShadowsNone;
}

// Links shadowed-light records for the entries [first, end); the count added.
int32_t LinkShadowedLights(CullResults& results, int32_t first, int32_t end)
{
    // The link runs both ways: the visible light stores its record's position and the record
    // stores the light's. Starting from an empty list, three lights of which the second casts no
    // shadow get indices 0, -1 and 1, and the result is 2.
    int32_t added = 0;
    for (int32_t i = first; i < end; ++i)
    {
        VisibleLight& entry = results.lights.lights[uint64_t(i)];
        entry.shadowedLightIndex = -1;
        if (!CanCastShadows(entry))
            continue;
        entry.shadowedLightIndex = int32_t(results.shadowedLights.size());
        ShadowedLight light;
        light.visibleLightIndex = i;
        results.shadowedLights.push_back(light);
        ++added;
    }
    return added;
}
} // namespace

void ScheduleGatherVisibleRenderers(CullResults& results)
{
    // Ownership passes to GatherJob, which deletes the record as its last step.
    GatherJobData* data = TavroNew<GatherJobData>(kMemTempJobAlloc);
    data->results = &results;
    // An earlier gather using this fence has to end before the fence is overwritten and the same
    // results are written again.
    WaitForCullingJob(results.gatherFence);
    SubmitCullingJob(results.gatherFence, &GatherJob, data, results.sceneCullingFence);
}

void SendOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers)
{
    // Scripts that destroy renderers here must not move the handles in use.
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr)
        scene->SetPreventAddRemove(true);
    for (BaseRenderer* renderer : renderers)
    {
        // Entries that are not Renderer components get no message.
        if (auto* component = dynamic_cast<Renderer*>(renderer))
        {
            MessageData data;
            component->SendMessageToGameObject(kOnWillRenderObject, data);
        }
    }
    if (scene != nullptr)
        scene->SetPreventAddRemove(false);
}

void CullLightsAndShadowCasters(const SceneCullingParameters& parameters, CullResults& results)
{
    ILightCulling& services = GetLightCulling();
    LightCullingOutput& lights = results.lights;
    const int32_t lightCount = services.GetLightCount();
    lights.Clear();
    if (lightCount <= 0)
        return;
    lights.boundingSpheres.reserve(uint64_t(lightCount));
    // Records are linked by index, and reserving keeps appends cheap.
    results.shadowedLights.reserve(uint64_t(lightCount));
    services.CullDirectionalLights(parameters, results.shadowCullData, lights);
    const int32_t directional = lights.groupCounts[kLightGroupDirectional];
    // Directional lights are linked first, so their shadow records form the front of the list. The
    // caster call takes just a count, which relies on the list being empty on entry.
    const int32_t firstBatch = LinkShadowedLights(results, 0, directional);

    JobHandle localLights;
    services.ScheduleLocalLightCulling(parameters, results.shadowCullData, lights, localLights);
    IShadowCasterCulling& casters = GetShadowCasterCulling();
    // Directional casters are handled between scheduling the local lights and waiting for them, so
    // both can progress together. Without shadow cull data the lights stay linked but no casters
    // are culled.
    if (results.shadowCullData != nullptr)
        casters.CullShadowCasters(firstBatch, parameters, results);
    WaitForCullingJob(localLights);
    services.FinishLightCulling(lights);

    // Directional lights are already linked at this point; leaving here only skips shadow records
    // and casters for the local lights.
    if (results.qualityShadows == 0 || results.renderPath == 0)
        return;
    // Taken before linking, so [first, size) covers exactly the records that the next call appends
    // for local lights.
    const int32_t first = int32_t(results.shadowedLights.size());
    const int32_t localEnd = lights.GroupStart(kLightGroupCount);
    if (LinkShadowedLights(results, directional, localEnd) > 0 && results.shadowCullData != nullptr)
        casters.CullLocalLightShadowCasters(first, int32_t(results.shadowedLights.size()), results);
}

void CompleteSceneCulling(const SceneCullingParameters& parameters, Camera* camera, CullResults& results)
{
    ScheduleSceneCullingJobs(results.sceneCullingFence, JobHandle{}, parameters, results.visibleIndices);
    ScheduleGatherVisibleRenderers(results);
    if (results.shadowCullingRequested)
        CullLightsAndShadowCasters(parameters, results);
    // The visible lists get their final sizes in the jobs' combine step, so the callback below may
    // not read them earlier. The gather job can still be running then, as it only reads these
    // lists.
    WaitForCullingJob(results.sceneCullingFence);

    const IndexList& scene = results.visibleIndices[kRendererSetScene];
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.cullingFinished.Invoke(scene.indices, scene.size, static_cast<const int32_t*>(nullptr), 0);
    // The will-render list, the per-type lists and the records are all written by the gather job,
    // so nothing below may start before it ends.
    WaitForCullingJob(results.gatherFence);

    SendOnWillRenderObject(results.willRenderRenderers);
    for (int t = 0; t < kRendererTypeCount; ++t)
    {
        const dynamic_array<BaseRenderer*>& list = results.visibleRenderersByType[t];
        if (!list.empty())
            callbacks.visibleRenderersByType[t].Invoke(list.data(), int32_t(list.size()), camera);
    }

    for (VisibleRendererRecord& record : results.visibleRenderers)
    {
        BaseRenderer& renderer = *record.renderer;
        // Done after the messages and callbacks, so that a renderer moved by one of them is
        // recorded with its new matrix and bounds.
        renderer.RefreshTransformInfoIfDirty();
        record.transform.worldMatrix = renderer.m_WorldMatrix;
        record.transform.worldAABB = renderer.m_WorldAABB;
        record.transform.localAABB = renderer.m_LocalAABB;
        record.transform.transformType = renderer.m_TransformType;
    }

    if (results.shadowCullingRequested && !results.visibleRenderers.empty() && !results.lights.lights.empty())
        ScheduleRendererLightLists(results);
}
