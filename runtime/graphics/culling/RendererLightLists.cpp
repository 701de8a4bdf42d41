/*
 * Builds for each visible renderer a list of the lights that reach it, strongest first.
 * ScheduleRendererLightLists marks the renderers that need such lights and splits them into
 * blocks, LightListBlockJob fills each block's own array, and CombineLightLists joins the arrays.
 * Renderer r then owns the entries from lightOffsets[r] up to lightOffsets[r + 1]. The jobs keep a
 * pointer to the cull results, so these must stay in place, with their renderers and lights
 * unchanged, until lightListFence completes.
 */
#include "runtime/graphics/culling/RendererLightLists.h"

#include <algorithm>

#include "runtime/foundation/jobs/BlockRanges.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/culling/CullingGeometry.h"
#include "runtime/graphics/culling/CullingHooks.h"
#include "runtime/graphics/culling/Intersection.h"
#include "runtime/graphics/culling/SceneCullingJobs.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"

namespace
{
constexpr int kPairsPerBlockJob = 500;
// Indices 0xFFFE and 0xFFFF both mean no lightmap, hence the less-than tests against this value.
constexpr uint16_t kFirstNoLightmapIndex = 0xFFFE;
constexpr int kOpaqueQueueLimit = 2500;

// One job's renderers and output. Each job appends only to its own block, so no locking is needed.
struct LightListBlock
{
    int32_t first = 0;
    int32_t count = 0;
    dynamic_array<LightListEntry> pairs = dynamic_array<LightListEntry>(kMemTempJobAlloc);
};

// State shared by the block jobs. ScheduleRendererLightLists allocates it and CombineLightLists,
// its last user, deletes it.
struct LightListJobData
{
    CullResults* results = nullptr;
    // One bit per visible renderer; the bits past the count stay 0.
    dynamic_array<uint32_t> needsLights = dynamic_array<uint32_t>(kMemTempJobAlloc);
    // Each renderer's first pair within its block's array.
    dynamic_array<int32_t> localStarts = dynamic_array<int32_t>(kMemTempJobAlloc);
    int32_t blockCount = 0;
    LightListBlock blocks[kMaximumBlockRanges];
    int32_t renderPath = 1;
    bool bakedLightmaps = false;
    bool realtimeLightmaps = false;
};

bool NeedsLights(const LightListJobData& data, int32_t renderer)
{
    // Renderer 37 is bit 5 of word 1.
    return (data.needsLights[uint64_t(renderer) >> 5] & (1u << (uint32_t(renderer) & 31u))) != 0;
}

bool IsLightmapped(const BaseRenderer& renderer)
{
    return renderer.m_LightmapIndex < kFirstNoLightmapIndex;
}

bool IsProbeLit(const BaseRenderer& renderer, const LightListJobData& data)
{
    // A lightmap of either kind rules out probe lighting, as does render path 0.
    if (data.renderPath == 0 || renderer.m_LightmapIndex < kFirstNoLightmapIndex ||
        renderer.m_LightmapIndexDynamic < kFirstNoLightmapIndex)
        return false;
    return (renderer.m_LightProbeUsage == 1 && data.bakedLightmaps) ||
           (renderer.m_LightProbeUsage == 2 && data.realtimeLightmaps);
}

int GroupOf(const LightCullingOutput& lights, int32_t index)
{
    // Relies on lights being stored group after group. With counts 1, 0, 3, index 2 passes the
    // running ends 1 and 1 and stops at 4, so it is in group 2; empty groups are never returned
    // this way.
    int32_t end = 0;
    for (int g = 0; g < kLightGroupCount; ++g)
    {
        end += lights.groupCounts[g];
        if (index < end)
            return g;
    }
    return kLightGroupCount - 1;
}

bool ReachesSpot(const VisibleRendererRecord& record, const VisibleLight& entry)
{
    if (!IntersectAABBAABBExclusive(record.transform.worldAABB, entry.worldBounds))
        return false;
    const LightRecord& light = *entry.light;
    Matrix4x4f projection;
    // The near plane scales with the range but stays above zero, as a perspective projection
    // needs: range 100 gives 0.001, while range 5 would give 0.00005 and is raised to 0.0001.
    projection.SetPerspectiveCotan(light.spotCotangent, std::max(light.range * 0.00001f, 0.0001f),
                                   light.range);
    Matrix4x4f flip;
    // Mirrors z because the light's local space and the projection use opposite signs for forward.
    flip.SetScale(Vector3f(1, 1, -1));
    Plane planes[6];
    // Including the world matrix puts the planes in the renderer's local space, so the local box
    // is tested as an oriented box.
    ExtractProjectionPlanes(projection * flip * light.worldToLocal * record.transform.worldMatrix, planes);
    return IntersectAABBFrustum(record.transform.localAABB, planes);
}

bool ReachesPoint(const VisibleRendererRecord& record, const VisibleLight& entry)
{
    // The world box is a cheap first rejection; the second test is tighter for rotated renderers.
    return IntersectSphereAABB(record.transform.worldAABB, entry.boundingSphere) &&
           IntersectSphereTransformedAABB(record.transform.localAABB, record.transform.worldMatrix,
                                          record.transform.transformType, entry.boundingSphere);
}

void LightListBlockJob(void* userData, unsigned index)
{
    LightListJobData& data = *static_cast<LightListJobData*>(userData);
    LightListBlock& block = data.blocks[index];
    CullResults& results = *data.results;
    const LightCullingOutput& lights = results.lights;
    const int32_t lightCount = int32_t(lights.lights.size());
    for (int32_t r = block.first; r < block.first + block.count; ++r)
    {
        VisibleRendererRecord& record = results.visibleRenderers[uint64_t(r)];
        // Both values are set before the early continue, so a renderer that needs no lights still
        // gets a valid empty range and a cleared flag.
        data.localStarts[uint64_t(r)] = int32_t(block.pairs.size());
        record.litByGroup4Or5 = 0;
        if (!NeedsLights(data, r))
            continue;
        const BaseRenderer& renderer = *record.renderer;
        const uint32_t layerBit = 1u << (uint32_t(renderer.GetLayer()) & 31u);
        // Lights with bakeMode 1 are added only for renderers that get no light from lightmaps or
        // probes.
        const bool takesBaked = !IsLightmapped(renderer) && !IsProbeLit(renderer, data);
        const uint64_t first = block.pairs.size();
        bool offscreen = false;
        for (int32_t l = 0; l < lightCount; ++l)
        {
            const VisibleLight& entry = lights.lights[uint64_t(l)];
            if ((entry.cullingMask & layerBit) == 0 || entry.light == nullptr)
                continue;
            if (entry.bakeMode == 1 && !takesBaked)
                continue;
            // Directional lights fall in neither pair of groups below and need no reach test.
            const int group = GroupOf(lights, l);
            if ((group == kLightGroupOnscreenSpot || group == kLightGroupOffscreenSpot) &&
                !ReachesSpot(record, entry))
                continue;
            if ((group == kLightGroupOnscreenPoint || group == kLightGroupOffscreenPoint) &&
                !ReachesPoint(record, entry))
                continue;
            float importance = entry.baseImportance;
            if (entry.light->type == kLightDirectional)
            {
                if (entry.light->shadowType != kShadowsNone)
                    importance *= 16.0f;
            }
            else
            {
                const float squareDistance =
                    SqrMagnitude(record.transform.worldAABB.m_Center - entry.light->position);
                importance *= LightImportanceAttenuation(squareDistance, entry.light->range);
            }
            // Added after the scaling, so the render mode outweighs distance as long as scaled
            // importances stay well below 1000.
            importance += LightRenderModeBias(entry.renderMode);
            block.pairs.push_back(LightListEntry{l, importance});
            offscreen = offscreen || group >= kLightGroupOffscreenSpot;
        }
        // Sorts only the pairs this renderer added; those of earlier renderers in the block stay
        // put. Lights of equal importance come in no fixed order.
        std::sort(block.pairs.begin() + first, block.pairs.end(),
                  [](const LightListEntry& a, const LightListEntry& b)
                  { return a.importance > b.importance; });
        record.litByGroup4Or5 = offscreen ? 1 : 0;
    }
}

void CombineLightLists(void* userData)
{
    LightListJobData* data = static_cast<LightListJobData*>(userData);
    CullResults& results = *data->results;
    const int32_t rendererCount = int32_t(results.visibleRenderers.size());
    uint64_t total = 0;
    for (int b = 0; b < data->blockCount; ++b)
        total += data->blocks[b].pairs.size();
    results.lightEntries.resize_uninitialized(total);
    results.lightOffsets.resize_uninitialized(uint64_t(rendererCount) + 1);
    int32_t before = 0;
    for (int b = 0; b < data->blockCount; ++b)
    {
        const LightListBlock& block = data->blocks[b];
        // Local starts count from the block's own array. If earlier blocks hold 7 pairs, a local
        // start of 3 becomes offset 10.
        for (int32_t r = block.first; r < block.first + block.count; ++r)
            results.lightOffsets[uint64_t(r)] = before + data->localStarts[uint64_t(r)];
        for (uint64_t p = 0; p < block.pairs.size(); ++p)
            results.lightEntries[uint64_t(before) + p] = block.pairs[p];
        before += int32_t(block.pairs.size());
    }
    // The extra last offset closes the range of the final renderer.
    results.lightOffsets[uint64_t(rendererCount)] = before;
    TavroDelete(data, kMemTempJobAlloc);
}

const Material* ResolveMaterial(int32_t instanceID)
{
    // An id with no live material falls back to the default one, which may itself be null, so
    // callers must check.
    if (const Material* material = dynamic_object_cast<Material>(FindLiveObjectByInstanceID(instanceID)))
        return material;
    return Material::GetDefaultStandardMaterial();
}
} // namespace

float LightImportanceAttenuation(float squareDistance, float range)
{
    // Falls from 1 at the light to 1/26, about 0.04, at the full range.
    return 1.0f / (1.0f + 25.0f * squareDistance / (range * range));
}

float LightRenderModeBias(int32_t renderMode)
{
    if (renderMode == kLightRenderImportant)
        return 1000.0f;
    if (renderMode == kLightRenderNotImportant)
        return -1000.0f;
    return 0.0f;
}

bool RendererNeedsForwardLights(const BaseRenderer& renderer, int32_t renderPath)
{
    if (renderPath <= 1)
        return true;
    const int path = renderPath == 2 ? Tintforge::kRenderPathPrePass : Tintforge::kRenderPathDeferred;
    // One material that cannot be drawn in the chosen path is enough for the whole renderer to
    // need lights. A renderer without materials needs none.
    for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
    {
        const Material* material = ResolveMaterial(renderer.GetMaterial(slot).instanceID);
        // Without even a default material nothing says the renderer is
        // drawn deferred: it is lit per object.
        if (material == nullptr || material->GetRenderQueue() > kOpaqueQueueLimit)
            return true;
        const Shader* shader = material->GetShader();
        const Tintforge::ParsedShader* form = shader != nullptr ? shader->GetParsedForm() : nullptr;
        if (form == nullptr || form->pathSubShader[path] == -1)
            return true;
    }
    return false;
}

void ScheduleRendererLightLists(CullResults& results)
{
    const int32_t renderers = int32_t(results.visibleRenderers.size());
    const int32_t lights = int32_t(results.lights.lights.size());
    // Nothing is submitted here, so the offsets and entries keep whatever they held before.
    if (renderers == 0 || lights == 0)
        return;
    LightListJobData* data = TavroNew<LightListJobData>(kMemTempJobAlloc);
    data->results = &results;
    data->renderPath = results.renderPath;
    ILightCulling& services = GetLightCulling();
    data->bakedLightmaps = services.HasBakedLightmapData();
    data->realtimeLightmaps = services.HasRealtimeLightmapData();
    data->needsLights.resize_initialized(uint64_t(renderers + 31) / 32, 0u);
    // Materials and shaders are looked up before the jobs are submitted; the jobs then read just
    // the bits.
    for (int32_t r = 0; r < renderers; ++r)
        if (RendererNeedsForwardLights(*results.visibleRenderers[uint64_t(r)].renderer, results.renderPath))
            data->needsLights[uint64_t(r) >> 5] |= 1u << (uint32_t(r) & 31u);
    data->localStarts.resize_initialized(uint64_t(renderers), 0);

    // The product is taken in 64 bits: 100000 lights by 30000 renderers would overflow 32.
    const int64_t pairs = int64_t(lights) * int64_t(renderers);
    // Aims at about 500 light-renderer pairs per job. 40 lights and 300 renderers make 12000
    // pairs, so 24 blocks of at least 12 renderers. With 1000 lights and 10 renderers the division
    // gives 0, which is raised to 1.
    const int32_t blocksByPairs = int32_t((pairs + kPairsPerBlockJob - 1) / kPairsPerBlockJob);
    const int32_t minimumPerBlock = std::max(1, blocksByPairs > 0 ? renderers / blocksByPairs : 0);
    BlockRange ranges[kMaximumBlockRanges];
    data->blockCount = SplitWorkIntoBlockRanges(ranges, renderers, minimumPerBlock);
    for (int b = 0; b < data->blockCount; ++b)
    {
        data->blocks[b].first = ranges[b].startIndex;
        data->blocks[b].count = ranges[b].rangeSize;
        // Room for five lights per renderer avoids early regrowth; it is no limit, as push_back
        // can go beyond it.
        data->blocks[b].pairs.reserve(uint64_t(ranges[b].rangeSize) * 5);
    }
    // CombineLightLists is passed as the follow-up step because it needs every block's pair count
    // before it can place any offsets.
    SubmitCullingParallelJob(results.lightListFence, &LightListBlockJob, data, data->blockCount, JobHandle{},
                             &CombineLightLists);
}
