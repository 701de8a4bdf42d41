/*
 * Renders one light's shadow map from a ShadowMapJobHeader that other code has filled with
 * casters, matrices and bias. RenderShadowMap waits for the caster job, obtains the texture,
 * copies the pass context into the header and hands the header to the device.
 * RenderShadowMapOnDevice then sets the target, matrices and bias for each cascade, spot view or
 * cube face and calls RenderShadowCasters, which sorts the casters selected by one mask bit and
 * draws them in batches. The header carries all state between these steps, and its nodes are
 * cleaned up after drawing, so one header serves one rendering.
 */
#include "runtime/graphics/shadows/ShadowCasterRendering.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime/foundation/math/Vector4f.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/camera/CameraShaderParameters.h"
#include "runtime/graphics/culling/CullingGeometry.h"
#include "runtime/graphics/culling/Intersection.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderloop/DrawBatcher.h"
#include "runtime/graphics/renderloop/ParallelIntroSort.h"
#include "runtime/graphics/renderloop/ShadowShaderState.h"
#include "runtime/graphics/shadows/ShadowCasterSortKey.h"
#include "runtime/graphics/shadows/ShadowMaps.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/RenderTargetHelpers.h"

namespace
{
// Casters below this many are sorted on the calling thread.
constexpr size_t kSerialCasterSortLimit = 4096;
constexpr int32_t kDepth16 = 1;
constexpr int32_t kNativeShadowMapFormat = 3;
constexpr int32_t kReadWriteLinear = 1;
constexpr int kSoftShadowShaderLevel = 30;
constexpr float kSoftNormalBiasScale = 2.5f;
constexpr size_t kStackItemBytes = 2000;
// The keep-nothing flags of a target the drawing clears anyway.
constexpr RenderTargetFlags kShadowTargetFlags =
    RenderTargetFlags::kDontLoadColor | RenderTargetFlags::kDontLoadDepth;
constexpr float kShadowClearColor[4] = {1, 1, 1, 1};

// Indices of the built-in shader vectors written here. An index still at -1 makes SetCasterVector
// skip the write, so a missing parameter is harmless to callers.
struct CasterParamIndices
{
    int lightShadowBias = -1;
    int worldSpaceLightPos = -1;
    int lightPositionRange = -1;
};

const CasterParamIndices& CasterParamIndexTable()
{
    // Looked up once, on the first call; initialisation of a function-local static is thread-safe,
    // so later calls only read it.
    static const CasterParamIndices indices = []
    {
        CasterParamIndices out;
        FindBuiltinVector("tavro_LightShadowBias", &out.lightShadowBias);
        FindBuiltinVector("_WorldSpaceLightPos0", &out.worldSpaceLightPos);
        FindBuiltinVector("_LightPositionRange", &out.lightPositionRange);
        return out;
    }();
    return indices;
}

void SetCasterVector(GfxDevice& device, int index, const Vector4f& value)
{
    if (index >= 0)
        device.GetBuiltinParamValues().GetVector(index) = value;
}

bool ScreenSpaceShadowsOn()
{
    const GraphicsSettings* settings = GraphicsSettingsExists();
    return settings != nullptr && settings->UseScreenSpaceShadows();
}

// A small record that is sorted in place of the parts: part indexes header.casterParts and entry
// indexes header.materials, so neither array may change between filling the items and drawing
// them.
struct ShadowSortItem
{
    uint64_t key;
    int32_t part;
    int64_t entry;
};

struct ShadowSortItemLess
{
    // Only the key counts, so items with equal keys come out in no particular order.
    bool operator()(const ShadowSortItem& a, const ShadowSortItem& b) const { return a.key < b.key; }
};

// Identifies a sheet by its address, not its contents, and is only compared for equality: 0x12340
// gives 0x1234, and no sheet gives 0. Two sheets with equal values still split a batch.
int32_t PropertiesIdentity(const ShaderPropertySheet* sheet)
{
    return sheet != nullptr ? int32_t(reinterpret_cast<uintptr_t>(sheet) >> 4) : 0;
}

// The renderer kinds whose casters are not pushed along their normals.
bool SkipsNormalBias(uint8_t rendererType)
{
    return rendererType >= 5 && rendererType <= 8;
}

// Returns null when the entry has no pass or shader; the draw loop then skips each item of that
// state group. The set-pass count rises only for passes really applied.
const VertexChannelsInfo* ApplyCasterPass(const ShadowCasterMaterial& entry, PassApplyContext& context)
{
    if (entry.pass == nullptr || entry.shader == nullptr)
        return nullptr;
    if (GfxDevice* device = CurrentGfxDevice())
        device->AddSetPassCall();
    return GetMaterialForms().ApplyPass(*entry.pass, entry.data->stateKey, entry.data->properties, context,
                                        *entry.shader);
}

// Must run after SetViewAndProjection, because it reads the device projection. Entry (2, 2) scales
// depth, so x becomes an offset in projected depth. The normal bias in z grows with the larger
// texel side: 0.4 with texels of 0.02 by 0.03 gives 0.012, or 0.03 when soft shadows, shader level
// and screen-space shadows all allow the 2.5 scale.
void SetLightShadowBiasForCascade(GfxDevice& device, const ShadowMapJobHeader& header,
                                  const ShadowCascade& cascade)
{
    float normalBias = header.normalBias;
    if (header.shadowType == kShadowsSoft &&
        GetGraphicsCapabilities().shaderLevel >= kSoftShadowShaderLevel && ScreenSpaceShadowsOn() &&
        SoftShadowsEnabled())
        normalBias *= kSoftNormalBiasScale;
    const float p10 = device.GetDeviceProjectionMatrix().Get(2, 2);
    SetCasterVector(device, CasterParamIndexTable().lightShadowBias,
                    Vector4f(-header.bias * p10, 1.0f,
                             normalBias * std::max(cascade.texelSizeX, cascade.texelSizeY), 0.0f));
}

// Spot and point lights pass the bias unscaled in x and leave z at 0, so they get no normal bias.
void SetLocalLightShadowBias(GfxDevice& device, const ShadowMapJobHeader& header)
{
    // No device of this build asks for a doubled bias.
    SetCasterVector(device, CasterParamIndexTable().lightShadowBias, Vector4f(header.bias, 0, 0, 0));
}

// Face is -1 for flat maps and 0 to 5 for cube maps. The old contents are not loaded, so the clear
// has to follow at once; it leaves depth 1 wherever no caster is drawn.
void ActivateAndClear(GfxDevice& device, RenderTexture* map, int face)
{
    RenderTexture::SetActive(map, 0, face, kShadowTargetFlags);
    device.Clear(kGfxClearAll, kShadowClearColor, 1.0f, 0);
}

// The clip planes are updated last because that call gets nothing but the device, and so depends
// on the matrices already set there.
void SetViewAndProjection(GfxDevice& device, const Matrix4x4f& view, const Matrix4x4f& projection)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    UpdateCameraClipPlanes(device);
}
} // namespace

// Returns null, with header.shadowMap not set, when there is no pool or device, no caster part, or
// no usable texture. On success the map is not released here, and the header is handed on by
// pointer, so it must outlive the device's work.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, PassApplyContext& context)
{
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    if (pool == nullptr || !GfxDeviceExists())
        return nullptr;
    // Casters whose materials have no caster pass to draw (none, or a
    // subshader that casts no shadow) leave the job without parts and the
    // light without cascades or shadow matrices: the light is drawn without
    // shadows, as one without casters is.
    WaitForJob(header.fence);
    if (header.casterParts.empty())
        return nullptr;
    RenderTexture* map =
        pool->GetTemporary(header.width, header.height, kDepth16, header.format,
                           header.cube ? RenderTextureTempPool::kCubemap : 0u, kReadWriteLinear, 1);
    if (map == nullptr)
        return nullptr;
    map->SetName("Shadowmap");

    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    // Native maps compare in the sampler; filtering them gives the hardware's
    // own soft edge where the device allows it.
    const bool filtered = header.format == kNativeShadowMapFormat && !caps.buggyShadowMap &&
                          (ScreenSpaceShadowsOn() || header.shadowType == kShadowsSoft);
    map->SetFilterMode(filtered ? 1 : 0);
    map->ApplySettings();
    // The pool may hand back a texture that already exists, which needs no creation. One that
    // cannot be created goes back to the pool, or it would stay taken.
    if (!map->IsCreated() && !map->Create())
    {
        pool->ReleaseTemporary(map);
        return nullptr;
    }

    header.shadowMap = map;
    // The device function reads header.passContext and not the caller's context, so the copy has
    // to be made before the hand-over.
    PassApplyContext::Copy(header.passContext, context);
    GetGfxDevice().ExecuteAsync(&RenderShadowMapOnDevice, &header, header.fence);
    context.globalProperties.CopyFrom(header.passContext.globalProperties);
    return map;
}

void RenderShadowMapOnDevice(void* data)
{
    ShadowMapJobHeader& header = *static_cast<ShadowMapJobHeader*>(data);
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = header.passContext;
    // Wireframe and front-face flip are saved here and put back after the drawing, so that the
    // light's settings do not leak into later rendering.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    const bool flipped = device.GetUserFrontFaceFlip();
    if (header.lightType == kLightPoint)
        device.SetUserFrontFaceFlip(true);
    {
        BillboardParamsScope billboards(context.keywords, device.GetBuiltinParamValues());
        RenderTexture* map = header.shadowMap;
        switch (header.lightType)
        {
        case kLightDirectional:
        {
            // A w of 0 marks a direction; the spot and point cases store a position with w 1 in
            // the same vector.
            SetCasterVector(device, CasterParamIndexTable().worldSpaceLightPos,
                            Vector4f(header.direction.x, header.direction.y, header.direction.z, 0.0f));
            // One clear covers the tiles of all cascades, so a cascade skipped below as invalid
            // keeps depth 1 in its tile. Clearing inside the loop would risk wiping tiles already
            // drawn.
            ActivateAndClear(device, map, -1);
            const ShadowCascadeTiles& tiles = header.tiles;
            for (int k = 0; k < header.cascadeCount; ++k)
            {
                const ShadowCascade& cascade = header.cascades[k];
                if (!cascade.valid)
                    continue;
                SetViewAndProjection(device, cascade.view, cascade.projection);
                billboards.SetBillboardParams(false, cascade.view, Vector3f(0, 0, 0));
                SetLightShadowBiasForCascade(device, header, cascade);
                // Tiles fill row by row: with 2 across and 512-pixel tiles, cascade 3 lands in
                // column 1, row 1, at (512, 512).
                const int column = k % tiles.across, row = k / tiles.across;
                if (header.cascadeCount == 1)
                    // The border keeps the clear depth, so that lookups
                    // clamped to the edge read "not shadowed".
                    device.SetViewport(RectInt{1, 1, tiles.width - 2, tiles.height - 2});
                else
                    device.SetViewport(
                        RectInt{column * tiles.width, row * tiles.height, tiles.width, tiles.height});
                RenderShadowCasters(k, header, context);
            }
            break;
        }
        case kLightSpot:
            SetCasterVector(device, CasterParamIndexTable().worldSpaceLightPos,
                            Vector4f(header.position.x, header.position.y, header.position.z, 1.0f));
            ActivateAndClear(device, map, -1);
            SetViewAndProjection(device, header.spotView, header.spotProjection);
            billboards.SetBillboardParams(false, header.spotView, Vector3f(0, 0, 0));
            SetLocalLightShadowBias(device, header);
            RenderShadowCasters(0, header, context);
            break;
        case kLightPoint:
        {
            // The w component holds the reciprocal of the range, 0.1 for a range of 10, so the
            // range must not be 0.
            SetCasterVector(
                device, CasterParamIndexTable().lightPositionRange,
                Vector4f(header.position.x, header.position.y, header.position.z, 1.0f / header.range));
            SetCasterVector(device, CasterParamIndexTable().worldSpaceLightPos,
                            Vector4f(header.position.x, header.position.y, header.position.z, 1.0f));
            SetLocalLightShadowBias(device, header);
            billboards.SetBillboardParams(true, Matrix4x4f::identity, header.position);
            for (int face = 0; face < 6; ++face)
            {
                ActivateAndClear(device, map, face);
                SetViewAndProjection(device, header.faceViews[face], header.faceProjections[face]);
                Plane planes[6];
                ExtractProjectionPlanes(header.faceProjections[face] * header.faceViews[face], planes);
                // Each face overwrites the masks, leaving bit 0 set only for parts whose bounds
                // meet that face's volume, which is why the call below passes bit 0. The mask 15
                // tests the first four of the six planes.
                for (ShadowCasterPart& part : header.casterParts)
                    part.cascadeMask = IntersectAABBPlanesMasked(*part.worldBounds, planes, 15u) ? 1 : 0;
                RenderShadowCasters(0, header, context);
            }
            break;
        }
        default:
            break;
        }
    }
    device.SetUserFrontFaceFlip(flipped);
    device.SetWireframe(wireframe);
    header.nodes.Cleanup();
}

// Draws the parts whose cascadeMask has the given bit, with the target, matrices and light bias
// already set by the caller. View and world matrices are restored at the end, while depth bias and
// cull override are reset to fixed values.
void RenderShadowCasters(int cascadeBit, ShadowMapJobHeader& header, PassApplyContext& context)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();

    // This count sizes the item buffer, so its mask test must stay the same as the one in the
    // filling loop; otherwise items would be written past the end.
    size_t count = 0;
    for (const ShadowCasterPart& part : header.casterParts)
        if ((part.cascadeMask & (1 << cascadeBit)) != 0)
            count += size_t(part.endEntry - part.firstEntry);
    // Small views keep their items on the stack.
    constexpr size_t kStackItems = kStackItemBytes / sizeof(ShadowSortItem);
    // An item usually takes 24 bytes (8 for the key, 4 for part, 4 of padding, 8 for entry), so
    // 2000 bytes hold 83 items; the 84th moves them all to the heap.
    ShadowSortItem stackItems[kStackItems];
    dynamic_array<ShadowSortItem> heapItems(kMemTempAlloc);
    ShadowSortItem* items = stackItems;
    if (count > kStackItems)
    {
        heapItems.resize_uninitialized(count);
        items = heapItems.data();
    }
    size_t n = 0;
    for (size_t p = 0; p < header.casterParts.size(); ++p)
    {
        const ShadowCasterPart& part = header.casterParts[p];
        if ((part.cascadeMask & (1 << cascadeBit)) == 0)
            continue;
        const RenderNode& node = header.nodes.nodes[uint64_t(part.nodeIndex)];
        // The depth comes from the cull data's matrix, not the light's, so a part has the same
        // depth key in every cascade and face.
        const uint32_t depth =
            ShadowCasterDepthKey(header.cullData.cullingViewProjection, part.worldBounds->m_Center);
        for (int32_t e = part.firstEntry; e < part.endEntry; ++e)
        {
            const ShadowCasterMaterial& entry = header.materials[uint64_t(e)];
            items[n++] =
                ShadowSortItem{MakeShadowCasterSortKey((node.flags & 2) != 0, entry.data->shadowCasterKey,
                                                       node.meshValue, depth),
                               int32_t(p), int64_t(e)};
        }
    }
    if (n != 0)
    {
        // A few thousand keys sort faster here than the jobs take to start.
        if (n < kSerialCasterSortLimit)
            std::sort(items, items + n, ShadowSortItemLess());
        else
        {
            JobHandle sorted = parallel_introsort::Sorter<ShadowSortItem, ShadowSortItemLess>::Sort(
                items, n, ShadowSortItemLess(), nullptr);
            WaitForJob(sorted);
        }

        device.SetDepthBias(1.0f, 1.0f);
        SetLODFadeState(device, context, 0.0f);
        DrawBatcher batcher(device, nullptr, &header.nodes);
        const int biasIndex = CasterParamIndexTable().lightShadowBias;
        // Forces state setup for the first item, whose key, properties and fade could otherwise
        // equal the zero starting values.
        bool havePrevious = false;
        uint32_t previousKey = 0;
        int32_t previousProperties = 0;
        float previousFade = 0.0f;
        bool twoSided = false;
        DrawBatcherPass pass{nullptr, DrawBatcherPass::kCanBatch};
        for (size_t i = 0; i < n; ++i)
        {
            const ShadowCasterPart& part = header.casterParts[uint64_t(items[i].part)];
            const ShadowCasterMaterial& entry = header.materials[uint64_t(items[i].entry)];
            const RenderNode& node = header.nodes.nodes[uint64_t(part.nodeIndex)];
            BaseRenderer* renderer = node.kindFlag == 0 ? node.renderer : nullptr;
            int32_t properties = node.customPropertiesIdentity;
            uint8_t type = uint8_t(node.batchKind);
            if (renderer != nullptr)
            {
                // Has to come before GetWorldMatrix below, so that the draw does not use a stale
                // transform.
                renderer->RefreshTransformInfoIfDirty();
                properties = PropertiesIdentity(renderer->GetCustomProperties());
                type = renderer->GetRendererType();
            }
            // Only the upper half of the key separates state groups: 0x8000000100000005 and
            // 0x8000000100000009 share one pass. Bit 63, the two-sided flag, lies in that half, so
            // a change of cull mode always starts a new group.
            const uint32_t upperKey = uint32_t(items[i].key >> 32);
            if (!havePrevious || upperKey != previousKey || properties != previousProperties ||
                !LODFadeValuesEqual(part.lodFade, previousFade))
            {
                // Draws gathered so far belong to the old state and must be issued before any of
                // it changes.
                batcher.Flush();
                SetLODFadeState(device, context, part.lodFade);
                const bool sided = (items[i].key >> 63) != 0;
                if (!havePrevious || sided != twoSided)
                    device.SetCullModeOverride(sided ? 0 : -1);
                twoSided = sided;
                Vector4f savedBias;
                // For renderer types 5 to 8 the normal bias in z is zeroed only while the pass is
                // applied. Restoring the vector afterwards gives the next group the light's own
                // value again.
                if (biasIndex >= 0)
                {
                    savedBias = device.GetBuiltinParamValues().GetVector(biasIndex);
                    if (SkipsNormalBias(type))
                        device.GetBuiltinParamValues().GetVector(biasIndex).z = 0.0f;
                }
                // The entry's keywords are added for this one pass; without the restore they would
                // pile up from group to group.
                const ShaderKeywordSet savedKeywords = context.keywords;
                context.keywords.Add(entry.data->keywords);
                pass.channels = ApplyCasterPass(entry, context);
                context.keywords = savedKeywords;
                if (biasIndex >= 0)
                    device.GetBuiltinParamValues().GetVector(biasIndex) = savedBias;
                havePrevious = true;
                previousKey = upperKey;
                previousProperties = properties;
                previousFade = part.lodFade;
            }
            if (pass.channels == nullptr)
                continue;
            if (renderer != nullptr)
                batcher.AddRenderer(*renderer, renderer->GetWorldMatrix(), renderer->GetTransformType(),
                                    entry.subsetIndex, pass);
            else
                batcher.AddIndexed(part.nodeIndex, entry.subsetIndex, pass);
        }
        // The last group is still pending here and must be drawn before the matrices, depth bias
        // and cull mode are reset.
        batcher.Flush();
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetDepthBias(0.0f, 0.0f);
    device.SetCullModeOverride(-1);
}
