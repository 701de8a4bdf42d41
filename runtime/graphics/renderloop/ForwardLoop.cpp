// The forward and vertex-lit loop's execution: each sorted pass entry is
// drawn with as few state changes as the draw-state key and the light block
// allow, consecutive compatible draws going to the batcher together.
#include <cstring>

#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/culling/CullingNodeTests.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/renderloop/DrawBatcher.h"
#include "runtime/graphics/renderloop/ForwardLighting.h"
#include "runtime/graphics/renderloop/ForwardPassSort.h"
#include "runtime/graphics/renderloop/ForwardRendering.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/renderloop/ShadowShaderState.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/ShaderTags.h"

namespace
{
// RenderForward fires one pair per call: 10 and 11 around an opaque pass, 16 and 17 around a
// transparent one.
constexpr int kCameraEventBeforeForwardOpaque = 10;
constexpr int kCameraEventAfterForwardOpaque = 11;
constexpr int kCameraEventBeforeForwardAlpha = 16;
constexpr int kCameraEventAfterForwardAlpha = 17;
// Compared with the low 16 bits of lightmapIndices: index 3 is lightmapped, while 0xFFFE and
// 0xFFFF both mean the object has no lightmap.
constexpr uint16_t kNoLightmap = 0xFFFE;

// Where the build looks for shadow receivers.
struct ForwardReceiverSearch
{
    // The defaults switch receivers off: while this is false AddReceiver returns before it touches
    // the pointers below.
    bool shadowsAllowed = false;
    bool localLightShadows = false;
    float shadowDistance = 0.0f;
    const ShadowCullData* cullData = nullptr;
    const Matrix4x4f* worldToCamera = nullptr;
    // Written during the build. RenderForward owns the object and reads it once
    // BuildForwardPassEntries has returned.
    ForwardShadowReceivers* receivers = nullptr;
};

// Each object's light block, computed when the build first asks for the
// object's additional pixel lights (after the light lists' fence), and the
// shadowed lights its receivers meet.
class ForwardLightBlocks : public ForwardLightLists
{
public:
    // Pointers and references to the results, objects, ambient array and search targets are kept,
    // not their contents, so all of them must outlive this object. The count fixes the number of
    // blocks, and each objectIndex passed later must be below it.
    ForwardLightBlocks(const CullResults& results, const RenderObject* objects, int count,
                       bool vertexLitForced, int32_t pixelLightCount, uint8_t lightmapFlags,
                       const float ambient[27], const ForwardReceiverSearch& search)
        : m_Results(results), m_Objects(objects), m_VertexLitForced(vertexLitForced),
          m_PixelLightCount(pixelLightCount), m_LightmapFlags(lightmapFlags), m_Ambient(ambient),
          m_Search(search)
    {
        // Every block starts with the ambient SH, because ExecuteForwardEntries reads the block of
        // each entry, including those of objects whose lights the build never asked for.
        ForwardLightBlock ambientOnly;
        std::memcpy(ambientOnly.sh, ambient, sizeof(ambientOnly.sh));
        m_Blocks.resize_initialized(uint64_t(count), ambientOnly);
        // Two lights per object is a starting capacity, not a limit. Blocks refer to their lights
        // by offset, so the array may move when it grows.
        m_Lights.reserve(uint64_t(count) * 2);
    }

    JobHandle GetFence() const override { return m_Results.lightListFence; }

    // Besides answering the count, the call fills the object's block and adds its bounds to the
    // shadow receivers. Nothing is cached here: a second call for the same object does the work
    // again.
    int GetAdditionalPixelLightCount(int objectIndex) const override
    {
        const RenderObject& object = m_Objects[objectIndex];
        uint8_t flags = (object.lightmapIndices & 0xFFFF) < kNoLightmap ? kForwardLightmapped : 0;
        const Tintforge::ParsedShader* form = GetShaderForm(object);
        int subShader = object.subShader & 0x7FFF;
        // The subshader is chosen while flags holds at most the lightmapped bit. The settings bits
        // are added afterwards, so they don't influence the choice.
        if (form != nullptr && subShader == kSubShaderChosenLater)
            subShader = ChooseForwardSubShader(*form, m_VertexLitForced, flags);
        // Two bits of the lightmap settings pass through: a value of 0x1B contributes 0x18.
        flags |= uint8_t(m_LightmapFlags & 0x18);
        ForwardLightBlock& block = m_Blocks[uint64_t(objectIndex)];
        // Without a visible renderer there is nothing to light: the block keeps its ambient values
        // and the object joins no shadow record.
        if (object.visibleRenderer == nullptr)
            return 0;
        GetRenderLoopLighting().ComputeForwardLightBlock(m_Results, *object.visibleRenderer, flags,
                                                         m_PixelLightCount, m_Ambient, block, m_Lights);
        // Has to follow the light block computation, since AddReceiver reads the block's main
        // light and its additional lights.
        if (form != nullptr)
            AddReceiver(object, *form, subShader, block);
        return block.additionalPixelLightCount;
    }

    const ForwardLightBlock& GetBlock(int objectIndex) const { return m_Blocks[uint64_t(objectIndex)]; }
    const VisibleLight* const* GetLights(const ForwardLightBlock& block) const
    {
        // The pointer is computed anew on each call and goes stale if m_Lights grows, so it should
        // not be held across another GetAdditionalPixelLightCount.
        return m_Lights.data() + block.lightsOffset;
    }

private:
    // Distance in front of the camera. Elements 2, 6, 10 and 14 are the third row of a
    // column-major matrix, which gives the view-space z; the camera looks along negative z, so a z
    // of -5 becomes a depth of 5.
    float ViewDepth(const Vector3f& p) const
    {
        const float* view = m_Search.worldToCamera->GetPtr();
        return -(view[2] * p.x + view[6] * p.y + view[10] * p.z + view[14]);
    }

    // The object's bounds join the records of the lights that shadow it.
    void AddReceiver(const RenderObject& object, const Tintforge::ParsedShader& form, int subShader,
                     const ForwardLightBlock& block) const
    {
        const VisibleRendererRecord& visible = *object.visibleRenderer;
        // An object outside the shadow cull volume, or one whose renderer refuses shadows, must
        // not enlarge the receiver bounds.
        if (!m_Search.shadowsAllowed || m_Search.cullData == nullptr ||
            !visible.renderer->GetReceiveShadows() ||
            !IsInShadowCullVolume(*m_Search.cullData, visible.transform.worldAABB))
            return;
        ForwardShadowReceivers& receivers = *m_Search.receivers;
        const AABB& bounds = visible.transform.worldAABB;
        if (block.mainLight != nullptr && ForwardLightCastsShadows(*block.mainLight))
        {
            // The first shadowed main light met claims the main record and starts its bounds from
            // this object. Later objects go through AddReceiverBounds, whether their main light is
            // the same one or another.
            if (receivers.main.light == nullptr)
            {
                receivers.main.light = block.mainLight;
                receivers.main.receiverBounds = MinMaxAABB(bounds);
            }
            else
                receivers.AddReceiverBounds(bounds, *block.mainLight,
                                            ViewDepth(block.mainLight->light->position),
                                            m_Search.shadowDistance);
        }
        // Shadows on additional lights need the build's support and a subshader whose add pass
        // asks for them. The index is range-checked before use because the choice may not name an
        // existing subshader.
        const bool additionalShadows = m_Search.localLightShadows && subShader >= 0 &&
                                       subShader < int(form.subShaders.size()) &&
                                       form.subShaders[size_t(subShader)]->forwardAddNeedsShadows;
        if (!additionalShadows)
            return;
        const VisibleLight* const* lights = GetLights(block);
        for (int32_t i = 0; i < block.additionalPixelLightCount; ++i)
        {
            // The light that holds the main record is skipped here, so this loop adds no bounds
            // for it.
            if (lights[i] != receivers.main.light && ForwardLightCastsShadows(*lights[i]))
                receivers.AddReceiverBounds(bounds, *lights[i], ViewDepth(lights[i]->light->position),
                                            m_Search.shadowDistance);
        }
    }

    const CullResults& m_Results;
    const RenderObject* m_Objects;
    bool m_VertexLitForced;
    int32_t m_PixelLightCount;
    uint8_t m_LightmapFlags;
    const float* m_Ambient;
    // Held by value, but its pointers still lead to the caller's cull data, matrix and receivers.
    ForwardReceiverSearch m_Search;
    // Mutable because the const light-count query fills it. The size is set in the constructor and
    // stays fixed, so references from GetBlock remain valid for the object's lifetime.
    mutable dynamic_array<ForwardLightBlock> m_Blocks = dynamic_array<ForwardLightBlock>(kMemTempAlloc);
    mutable dynamic_array<const VisibleLight*> m_Lights = dynamic_array<const VisibleLight*>(kMemTempAlloc);
};

// What decides whether two consecutive entries can share the applied pass.
// The pass itself is part of it: two passes of one material never share.
struct ForwardDrawKey
{
    const Tintforge::Pass* pass = nullptr;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    const ShaderPropertySheet* customProperties = nullptr;
    // Holds the object's subShader value, with its mirrored flag, plus bit 0x10000 when the object
    // receives shadows. Mirrored and unmirrored objects therefore never share a pass.
    uint32_t subShaderWord = 0;
    uint32_t lightmapIndices = 0;
    float lodFade = 0.0f;

    bool SameAs(const ForwardDrawKey& other) const
    {
        // Pointers are compared by identity: two property sheets with equal contents at different
        // addresses still break the run.
        return pass == other.pass && material == other.material && shader == other.shader &&
               customProperties == other.customProperties && subShaderWord == other.subShaderWord &&
               lightmapIndices == other.lightmapIndices && LODFadeValuesEqual(lodFade, other.lodFade);
    }
};

bool ShaderForbidsBatching(const Shader* shader, float lodFade)
{
    const Tintforge::ParsedShader* form = shader != nullptr ? shader->GetParsedForm() : nullptr;
    if (form == nullptr)
        return false;
    // Mode 1 forbids batching outright and mode 2 forbids it during a LOD fade: with mode 2, a
    // fade of 0 may batch and 0.5 may not. A missing shader or parsed form forbids nothing.
    return form->disableBatching == 1 || (form->disableBatching == 2 && lodFade != 0.0f);
}

// The camera registry's renderables in queue order, each called once per
// forward call, when the first object of a later queue is reached or at the end.
class RenderableCalls
{
public:
    RenderableCalls(RenderLoop& loop) : m_Loop(loop)
    {
        // When renderables are suppressed the list stays empty, and the later calls do nothing.
        if (!loop.renderablesSuppressed)
            loop.camera->CollectRenderables(m_Calls);
    }
    // Those whose queue is within the loop's range and not above queue.
    void CallUpTo(int32_t queue)
    {
        // m_Next survives between calls, so each renderable is passed once. With calls at queues
        // 1000, 2000 and 2450 and a loop range of 0 to 2500, CallUpTo(2000) makes the first two
        // and CallRest makes the third.
        for (; m_Next < m_Calls.size(); ++m_Next)
        {
            const RenderLoopCamera::RenderableCall& call = m_Calls[m_Next];
            // Stopping at the first queue that is too high relies on the list being in queue
            // order. The loop's maximum is exclusive.
            if (call.queue > queue || call.queue >= m_Loop.queueMaximum)
                break;
            // A renderable below the range is stepped over without a call, and m_Next still moves
            // past it.
            if (call.queue >= m_Loop.queueMinimum)
                m_Loop.camera->CallRenderable(call.renderable, call.queue, *m_Loop.cullResults);
        }
    }
    // The maximum is exclusive, so the last queue that can be called is one below it.
    void CallRest() { CallUpTo(m_Loop.queueMaximum - 1); }

private:
    RenderLoop& m_Loop;
    dynamic_array<RenderLoopCamera::RenderableCall> m_Calls =
        dynamic_array<RenderLoopCamera::RenderableCall>(kMemTempAlloc);
    uint64_t m_Next = 0;
};

// A snapshot of the device's scissor, put back after each scissored light and at the end of the
// loop. The rectangle matters only if the scissor was enabled when saved.
struct ScissorState
{
    bool enabled;
    RectInt rect;

    static ScissorState Save(const GfxDevice& device)
    {
        return ScissorState{device.IsScissorEnabled(), device.GetScissorRect()};
    }
    void Restore(GfxDevice& device) const
    {
        if (enabled)
            device.SetScissorRect(rect);
        else
            device.DisableScissor();
    }
};

// The shadowed light whose receiver values an object's pass binds for the
// light, when there is one with a map.
const ForwardShadowedLight* ShadowFor(const ForwardShadowReceivers& receivers, const VisibleLight* light)
{
    const ForwardShadowedLight* record = receivers.Find(light);
    // A record by itself is not enough: a light whose receivers were gathered but which has no
    // shadow map is treated as unshadowed.
    return record != nullptr && record->shadowMap != nullptr ? record : nullptr;
}

// Binds the light's shadow receiver and its keywords; false (nothing bound)
// when the light throws no shadow map on the object.
bool BindShadowReceiver(DrawBatcher& batcher, PassApplyContext& context,
                        const ForwardShadowReceivers& receivers, const VisibleLight* light, bool receives)
{
    if (!receives || light == nullptr || light->light == nullptr || !ForwardLightCastsShadows(*light))
        return false;
    const ForwardShadowedLight* record = ShadowFor(receivers, light);
    if (record == nullptr)
        return false;
    SetupShadowReceiver(batcher, *record);
    // The keywords go into the context, so this has to run before the ApplyPass that should see
    // them, and the caller has to switch them off again afterwards.
    SetShadowKeywords(context.keywords, light->lightType, light->light->shadowType,
                      light->lightType == kLightDirectional, SoftShadowsEnabled());
    return true;
}

// Walks the sorted entries while remembering what is bound: SH, probes, draw key and light block.
// Each entry sets what differs from that memory, and anything that changes the applied pass
// flushes the batcher first. Entries must already be in their final order, with the sort finished.
void ExecuteForwardEntries(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                           const dynamic_array<ForwardPassEntry>& entries, const ForwardLightBlocks& blocks,
                           const float ambient[27], bool leftovers, const ScissorState& scissor,
                           const ForwardShadowReceivers& receivers)
{
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = GetPassApplyContext();
    IRenderLoopLighting& lighting = GetRenderLoopLighting();

    DrawBatcher batcher(device);
    float cachedSH[27];
    // The cache and the device start out equal, so the first entry uploads SH only if its own
    // differ from the ambient. The default probes below are handled the same way.
    std::memcpy(cachedSH, ambient, sizeof(cachedSH));
    SetSHParameters(batcher, cachedSH);
    ReflectionProbeBlend cachedProbes;
    lighting.GetDefaultReflectionProbes(cachedProbes);
    SetReflectionProbeParameters(batcher, cachedProbes);
    LightmapSTSetter lightmapST(batcher, nullptr);
    RenderableCalls renderables(loop);

    // Below every valid queue, so the first entry, even at queue 0, triggers the renderables due
    // before it.
    int32_t currentQueue = -1;
    bool havePrevious = false;
    ForwardDrawKey previousKey;
    const ForwardLightBlock* previousBlock = nullptr;
    DrawBatcherPass currentPass;

    for (const ForwardPassEntry& entry : entries)
    {
        const RenderObject& object = objects[uint64_t(entry.objectIndex)];
        const VisibleRendererRecord& visible = *object.visibleRenderer;
        BaseRenderer& renderer = *visible.renderer;
        Material& material = *object.material;
        const int lightMode = entry.GetLightMode();
        const ForwardLightBlock& block = blocks.GetBlock(entry.objectIndex);
        const VisibleLight* const* lights = blocks.GetLights(block);

        if (object.renderQueue > currentQueue)
        {
            // Pending draws belong to lower queues and must reach the device before the
            // renderables of this queue are called.
            batcher.Flush();
            renderables.CallUpTo(object.renderQueue);
            currentQueue = object.renderQueue;
        }

        ForwardDrawKey key;
        key.pass = entry.pass;
        key.material = &material;
        key.shader = object.shader;
        key.customProperties = renderer.GetCustomProperties();
        // Receivers of this frame's shadows draw with other values than the rest.
        const bool receives = !receivers.IsEmpty() && renderer.GetReceiveShadows();
        // A receiver with subshader value 1 gets 0x10001 and a non-receiver gets 1, so the two
        // never share an applied pass.
        key.subShaderWord = uint32_t(object.subShader) | (receives ? 0x10000u : 0u);
        key.lightmapIndices = object.lightmapIndices;
        key.lodFade = visible.lodFade;
        const bool staticallyBatched = object.staticBatchID != 0;
        // Statically batched objects are exempt. For the others, an entry that is one of several
        // passes, or a leftovers call, ends the current batch even if the pass can be kept.
        const bool forceFlush =
            !staticallyBatched && ((entry.flags & ForwardPassEntry::kSeveralPasses) != 0 || leftovers);

        bool passChanged = true;
        // ForwardAdd is excluded because it applies its pass anew for every light. It still
        // records its key below, so a following entry with another pass cannot mistake the add
        // pass for its own. havePrevious is tested before previousBlock is dereferenced, as that
        // is null until the first entry.
        if (lightMode != Tintforge::kLightModeForwardAdd && havePrevious && key.SameAs(previousKey) &&
            ForwardLightBlocksEqual(block, lights, *previousBlock, blocks.GetLights(*previousBlock)))
        {
            // The batch ends but the applied pass stays valid, so this draw starts a new batch
            // without another ApplyPass.
            if (forceFlush || ShaderForbidsBatching(object.shader, visible.lodFade))
                batcher.Flush();
            passChanged = false;
        }
        else
        {
            // Draws still held by the batcher were added under the old state, so they have to go
            // out before the fade, the sign or the pass changes.
            batcher.Flush();
            previousKey = key;
            previousBlock = &block;
            havePrevious = true;
            SetLODFadeState(device, context, visible.lodFade);
            SetOddNegativeScaleSign(device, (object.subShader & kSubShaderMirrored) != 0);
        }

        lightmapST.SetForRenderer(renderer, staticallyBatched);

        // Only ForwardBase draws with the object's own SH; all other light modes use the scene
        // ambient.
        const float* sh = lightMode == Tintforge::kLightModeForwardBase ? block.sh : ambient;
        if (std::memcmp(sh, cachedSH, sizeof(cachedSH)) != 0)
        {
            std::memcpy(cachedSH, sh, sizeof(cachedSH));
            SetSHParameters(batcher, cachedSH);
        }
        ReflectionProbeBlend probes;
        lighting.ComputeReflectionProbeBlend(visible, probes);
        // Compared byte by byte, so any differing byte causes an upload; the cost of a false
        // difference is one redundant set.
        if (std::memcmp(&probes, &cachedProbes, sizeof(probes)) != 0)
        {
            cachedProbes = probes;
            SetReflectionProbeParameters(batcher, cachedProbes);
        }

        // Placed after the queue step, so renderables due at this queue are still called. The
        // shader is part of the key, so a later entry with the same key is skipped here too and
        // never draws with a pass that wasn't applied.
        if (object.shader == nullptr)
            continue;
        if (lightMode == Tintforge::kLightModeForwardAdd)
        {
            // One immediate draw per additional light, outside the batcher's grouping. An object
            // with no additional lights draws nothing here.
            for (int32_t i = 0; i < block.additionalPixelLightCount; ++i)
            {
                const VisibleLight& light = *lights[i];
                // Only the last light takes the boundary fade: with three lights the fades are 1,
                // 1 and boundaryFade.
                const float fade = i == block.additionalPixelLightCount - 1 ? block.boundaryFade : 1.0f;
                lighting.SetupForwardAddLight(batcher, context, light, fade);
                // Directional lights skip the scissor. For the rest the return value tells whether
                // a rectangle was set and has to be undone after the draw.
                const bool scissored =
                    light.lightType != kLightDirectional && lighting.SetLightScissorRect(loop, light);
                // Must come before ApplyPass, which takes the keywords from the context.
                const bool shadowed = BindShadowReceiver(batcher, context, receivers, &light, receives);
                currentPass.channels =
                    material.ApplyPass(*entry.pass, context, *object.shader, entry.GetPassIndex());
                batcher.DrawRendererNow(renderer, visible.transform.worldMatrix,
                                        visible.transform.transformType, object.subsetIndex, currentPass);
                // Otherwise the next light would inherit this light's shadow keywords even if it
                // throws no shadow itself.
                if (shadowed)
                    SetShadowsOffKeywords(context.keywords);
                if (scissored)
                    scissor.Restore(device);
            }
            continue;
        }

        if (passChanged)
        {
            switch (lightMode)
            {
            case Tintforge::kLightModeVertex:
            case Tintforge::kLightModeVertexLM:
            case Tintforge::kLightModeVertexLMRGBM:
                device.SetWorldMatrix(Matrix4x4f::identity);
                lighting.SetupObjectLightmaps(batcher, context, object);
                lighting.SetupVertexLitLights(batcher, block, lights);
                break;
            case Tintforge::kLightModeForwardBase:
                // The result of BindShadowReceiver isn't needed in this case, because the shadow
                // keywords are switched off after every ForwardBase entry whether or not they were
                // set.
                lighting.SetupForwardBaseLights(batcher, context, block, lights);
                lighting.SetupObjectLightmaps(batcher, context, object);
                BindShadowReceiver(batcher, context, receivers, block.mainLight, receives);
                break;
            default:
                // Clears the vertex lights, so those of an earlier vertex-lit pass don't reach
                // this one.
                lighting.SetVertexLights(batcher, nullptr, 0);
                lighting.SetupObjectLightmaps(batcher, context, object);
                break;
            }
            currentPass.channels =
                material.ApplyPass(*entry.pass, context, *object.shader, entry.GetPassIndex());
            currentPass.flags = DrawBatcherPass::kCanBatch;
        }
        // An entry that kept the previous pass arrives here directly and reuses currentPass with
        // the channels of the last ApplyPass.
        batcher.AddRenderer(renderer, visible.transform.worldMatrix, visible.transform.transformType,
                            object.subsetIndex, currentPass);
        if (lightMode == Tintforge::kLightModeForwardBase)
            SetShadowsOffKeywords(context.keywords);
    }

    // The last batch goes out before the remaining renderables. With no entries at all, the
    // renderables within the loop's range are still called here.
    batcher.Flush();
    renderables.CallRest();
    scissor.Restore(device);
    // Leaves the device with the loop's own view matrix, whatever the draws and renderables set in
    // between.
    device.SetViewMatrix(loop.worldToCamera);
}

// What the forward loop reads of the current quality level and the build.
struct ForwardQuality
{
    int32_t pixelLightCount = 4;
    float shadowDistance = 0.0f;
    bool softVegetation = false;
    // Additional lights may throw shadows too.
    bool localLightShadows = false;
};

// Without quality settings (or a level) the loop draws four pixel lights and no
// shadows; without build settings only the main light throws shadows.
ForwardQuality CurrentForwardQuality()
{
    ForwardQuality quality;
    if (const QualitySetting* level = GetCurrentQualityLevel())
    {
        quality.pixelLightCount = level->pixelLightCount;
        quality.shadowDistance = level->shadowDistance;
        quality.softVegetation = level->softVegetation;
    }
    if (const BuildSettings* build = GetBuildSettingsPtr())
        quality.localLightShadows = build->hasLocalLightShadows;
    return quality;
}
} // namespace

// Runs in a fixed order: build the entries, start the sort, render shadow maps, clear, fire the
// before event, wait for the sort, draw, release the shadows, fire the after event. The light
// blocks point at locals of this function and are needed until drawing ends.
void RenderLoop::RenderForward(RenderLoop& loop, dynamic_array<RenderObject>& objects, bool opaque,
                               bool leftovers, bool clearFirst, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = GetPassApplyContext();
    IRenderLoopLighting& lighting = GetRenderLoopLighting();
    const CullResults& results = *loop.cullResults;

    // Build.
    const ForwardQuality quality = CurrentForwardQuality();
    const bool vertexLitPath = results.renderPath == kRenderLoopPathVertexLit;
    ForwardBuildSettings settings;
    settings.availableOptions = quality.softVegetation ? kForwardOptionSoftVegetation : 0;
    settings.rgbmUsable = false; // no device reports the RGBM lightmap capability
    settings.vertexLitForced = vertexLitPath;
    float ambient[27];
    lighting.GetAmbientSH(ambient);
    const int count = int(objects.size());
    const Matrix4x4f& projection = loop.camera->GetProjectionMatrix();
    ForwardShadowReceivers receivers;
    ForwardReceiverSearch search;
    // Shadows are limited to opaque calls on the forward path, and a nonzero projection entry at
    // (2, 0) or (2, 1) turns them off. With this false the receivers stay empty and no shadow maps
    // are rendered.
    search.shadowsAllowed = opaque && !vertexLitPath && ShadowsEnabledForLightType(kLightDirectional) &&
                            projection.Get(2, 0) == 0.0f && projection.Get(2, 1) == 0.0f;
    search.localLightShadows = search.shadowsAllowed && quality.localLightShadows;
    search.shadowDistance = vertexLitPath ? 0.0f : quality.shadowDistance;
    search.cullData = loop.shadowCullData;
    search.worldToCamera = &loop.worldToCamera;
    search.receivers = &receivers;
    // The vertex-lit path asks for zero pixel lights.
    ForwardLightBlocks blocks(results, objects.data(), count, vertexLitPath,
                              vertexLitPath ? 0 : quality.pixelLightCount,
                              lighting.GetLightmapSettingsFlags(), ambient, search);
    dynamic_array<ForwardPassEntry> entries(kMemTempAlloc);
    entries.reserve(uint64_t(count) * 2);
    // Also fills blocks and receivers through the light-count query, so neither is complete before
    // this returns.
    BuildForwardPassEntries(objects.data(), count, settings, blocks, entries);

    // Sort (it runs while the target is cleared).
    ForwardSortContext sortContext;
    sortContext.objects = objects.data();
    sortContext.distanceStep = ForwardSortUsesDistance(loop.camera->GetOpaqueSortMode(), false);
    // Declared after entries, so it is destroyed first; its destructor waits for jobs that may
    // still be writing to them.
    ForwardPassSorter sorter;
    // May return with worker jobs still reordering the entries, which must not be read or changed
    // until sorter.Wait().
    sorter.Sort(entries.data(), int(entries.size()), sortContext, opaque);

    // Execute.
    SetShadowsOffKeywords(context.keywords);
    // Saved before the shadow maps are rendered, so the loop restores the scissor it was called
    // with.
    const ScissorState scissor = ScissorState::Save(device);
    if (!receivers.IsEmpty() && lighting.RenderForwardShadowMaps(loop, receivers))
    {
        // Shadow map rendering leaves another target bound, so the camera's target and viewport
        // are set again, and the keywords are reset once more. If no maps were rendered, the
        // existing setup is kept.
        loop.camera->SetupRenderWithFreshParams(context, flags | kRenderFlagSetTargetAndViewport);
        SetShadowsOffKeywords(context.keywords);
    }
    lighting.SetupLightmapGlobals(context);
    device.SetViewMatrix(loop.worldToCamera);
    // Has to follow the shadow maps, so that the clear lands in the camera's target.
    if (clearFirst)
        loop.camera->Clear(false);
    loop.camera->ExecuteCommandBuffers(opaque ? kCameraEventBeforeForwardOpaque
                                              : kCameraEventBeforeForwardAlpha);
    sorter.Wait();

    ExecuteForwardEntries(loop, objects, entries, blocks, ambient, leftovers, scissor, receivers);
    // The draws bind these shadow maps, so they are released after the last one has been issued.
    lighting.ReleaseForwardShadows(receivers);

    loop.camera->ExecuteCommandBuffers(opaque ? kCameraEventAfterForwardOpaque
                                              : kCameraEventAfterForwardAlpha);
}
