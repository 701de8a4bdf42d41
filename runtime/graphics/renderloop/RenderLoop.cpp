/*
 * Turns a camera's culled renderers into draw records and takes them through the opaque and
 * transparent phases of a render. Run borrows the cull results, resets the loop, builds one record
 * per renderer and material slot, then draws opaque objects, skybox, opaque image effects and
 * transparent objects in that order. The opaque step tries a deferred or pre-pass path and falls
 * back to forward. Calls to those passes go through loop.passes, whose default methods lead back
 * to the static functions of RenderLoop. The phases share the loop's object lists, queue range and
 * camera state, so their order matters.
 */
#include "runtime/graphics/renderloop/RenderLoop.h"

#include <algorithm>

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/renderloop/DepthPass.h"
#include "runtime/graphics/renderloop/ImageEffects.h"
#include "runtime/graphics/renderloop/RenderLoopLighting.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"

namespace
{
constexpr uint8_t kCastShadowsNotDrawn = 3;
constexpr int kCameraEventBeforeOpaqueEffects = 12;
constexpr int kCameraEventAfterOpaqueEffects = 13;
constexpr int kCameraEventBeforeImageEffects = 18;
constexpr int kCameraEventAfterImageEffects = 19;

// Puts the device's wireframe state back on every way out of a render.
class ScopedWireframeRestore
{
public:
    explicit ScopedWireframeRestore(GfxDevice& device) : m_Device(device), m_Wireframe(device.GetWireframe())
    {
    }
    ~ScopedWireframeRestore() { m_Device.SetWireframe(m_Wireframe); }
    ScopedWireframeRestore(const ScopedWireframeRestore&) = delete;
    ScopedWireframeRestore& operator=(const ScopedWireframeRestore&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Wireframe;
};

// The run's references are valid only while it runs.
class ScopedRunReferences
{
public:
    // The shadow data pointer is copied out of the results here, so the results must already hold
    // it when the run begins.
    ScopedRunReferences(RenderLoop& loop, CullResults& results, ShadowMapCache* cache) : m_Loop(loop)
    {
        loop.cullResults = &results;
        loop.shadowCullData = results.shadowCullData;
        loop.shadowMapCache = cache;
    }
    ~ScopedRunReferences()
    {
        m_Loop.cullResults = nullptr;
        m_Loop.shadowCullData = nullptr;
        m_Loop.shadowMapCache = nullptr;
    }
    ScopedRunReferences(const ScopedRunReferences&) = delete;
    ScopedRunReferences& operator=(const ScopedRunReferences&) = delete;

private:
    RenderLoop& m_Loop;
};

// A slot whose instance ID no longer leads to a live material gets the default standard material.
// The caller still checks for null, in case there is no default either.
Material* ResolveSlotMaterial(const BaseRenderer& renderer, int slot)
{
    if (Material* material =
            dynamic_object_cast<Material>(FindLiveObjectByInstanceID(renderer.GetMaterial(slot).instanceID)))
        return material;
    return Material::GetDefaultStandardMaterial();
}

// The queue alone decides the list: kOpaqueQueueLast itself still counts as opaque, the next value
// is transparent.
void AppendObject(RenderLoop& loop, const RenderObject& object)
{
    if (object.renderQueue <= kOpaqueQueueLast)
        loop.opaqueObjects.push_back(object);
    else
        loop.transparentObjects.push_back(object);
}
} // namespace

// Picks the replacement's first sub-shader whose value for the tag equals the object's own. A
// negative tag means no matching is wanted and gives sub-shader 0; a result of -1 means the object
// is not drawn. If the object's value is 7 and the sub-shaders hold 4, 7 and 7, the result is 1.
int GetReplacementSubShaderIndex(const Tintforge::ParsedShader& replacement, int32_t replacementTag,
                                 int32_t materialTagValue, const Tintforge::ParsedShader* materialShader)
{
    if (replacementTag < 0)
        return 0;
    int32_t value = materialTagValue;
    // The material's own tag value wins; its shader is asked only when the material has none (-1).
    if (value == -1 && materialShader != nullptr)
        value = materialShader->FindTagValue(replacementTag, false);
    if (value == -1)
        return -1;
    for (size_t i = 0; i < replacement.subShaders.size(); ++i)
    {
        const Tintforge::TagMap& tags = replacement.subShaders[i]->tags;
        auto found = tags.find(replacementTag);
        if (found != tags.end() && found->second == value)
            return int(i);
    }
    return -1;
}

bool IRenderLoopPasses::RenderDeferredShading(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                                              dynamic_array<RenderObject>& leftovers,
                                              RenderLoopDepthTextures& out)
{
    return RenderLoop::RenderDeferredShading(loop, objects, leftovers, out);
}

bool IRenderLoopPasses::RenderPrePassLighting(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                                              dynamic_array<RenderObject>& leftovers,
                                              RenderLoopDepthTextures& out)
{
    return RenderLoop::RenderPrePassLighting(loop, objects, leftovers, out);
}

void IRenderLoopPasses::AddForwardObjectsToDepthTextures(RenderLoop& loop,
                                                         const dynamic_array<RenderObject>& objects,
                                                         const RenderLoopDepthTextures& textures,
                                                         bool skipDepth, bool restoreCamera)
{
    RenderLoop::RenderForwardObjectsIntoDepthTextures(loop, objects, textures, skipDepth, restoreCamera);
}

// The loop keeps a plain pointer to the camera, so the camera must outlive it. The default passes
// object is one static shared by the loops created here, which is why Destroy frees the loop
// alone.
RenderLoop* RenderLoop::Create(RenderLoopCamera& camera)
{
    static IRenderLoopPasses s_OwnPasses;
    RenderLoop* loop = TavroNew<RenderLoop>(kMemRenderer);
    loop->camera = &camera;
    loop->passes = &s_OwnPasses;
    return loop;
}

void RenderLoop::Destroy(RenderLoop* loop)
{
    if (loop == nullptr)
        return;
    TavroDelete(loop, kMemRenderer);
}

// Runs one of the two filter chains between its pair of camera events. The before event comes
// ahead of the grab, so what its command buffers draw to the back buffer is part of the image the
// filters read.
void RenderLoop::RenderImageEffects(RenderLoop& loop, int32_t targetTextureID, bool opaqueOnly)
{
    RenderLoopCamera& camera = *loop.camera;
    camera.ExecuteCommandBuffers(opaqueOnly ? kCameraEventBeforeOpaqueEffects
                                            : kCameraEventBeforeImageEffects);
    ImageFilters& filters = loop.imageFilters;
    const bool needsIntermediate = camera.NeedsIntermediateTexture();
    const bool direct = camera.RendersDirectlyToBackBuffer();
    // A camera that drew straight into the back buffer has left no texture for the first filter to
    // read, so the pixels are copied into a slot texture first.
    if (!filters.IsEmpty() && direct)
    {
        RenderTexture* grab = nullptr;
        if (opaqueOnly)
            grab = filters.opaqueList.empty() ? nullptr : filters.firstTexture;
        else
            grab = filters.SelectTexture(needsIntermediate ? 1 : 0, 1);
        // The slot is null when the opaque list is empty or no temporary was taken; then there is
        // nothing to copy into.
        if (grab != nullptr)
        {
            const RectInt rect = camera.GetPixelRectRounded();
            // The copy is limited to the texture's size: a 1920 pixel wide rectangle and a 1280
            // pixel wide texture copy 1280 columns.
            grab->GrabPixels(rect.x, rect.y, std::min(rect.width, grab->GetWidth()),
                             std::min(rect.height, grab->GetHeight()));
            grab->CorrectVerticalTexelSize(false);
        }
    }
    // An ID that leads to no live render texture gives null here, which the chain takes as the
    // back buffer.
    RenderTexture* target = dynamic_object_cast<RenderTexture>(FindLiveObjectByInstanceID(targetTextureID));
    RenderImageFilters(filters, target, needsIntermediate, opaqueOnly, filters.IsEmpty() ? false : direct,
                       camera.GetEffectiveHDR());
    // The rest of the frame must go on in the texture that holds the opaque chain's output. With
    // both lists filled and no intermediate texture this is the second slot; with an empty opaque
    // list it is the first.
    if (opaqueOnly && !direct)
        camera.SetCurrentTargetTexture(filters.SelectTexture(needsIntermediate ? 1 : 0, 0));
    camera.ExecuteCommandBuffers(opaqueOnly ? kCameraEventAfterOpaqueEffects : kCameraEventAfterImageEffects);
}

void RenderLoop::SetTemporary(RenderLoop& loop, int slot, RenderTexture* texture)
{
    if (slot >= 0 && slot < kRenderLoopTemporarySlotCount)
        loop.temporaries[slot] = texture;
}

// The active target slot is tested before the range check, so it works whether or not its number
// lies among the stored slots. Any other slot out of range gives null.
RenderTexture* RenderLoop::GetTemporary(const RenderLoop& loop, int slot)
{
    if (slot == kRenderLoopActiveTargetSlot)
        return RenderTexture::GetActive();
    if (slot < 0 || slot >= kRenderLoopTemporarySlotCount)
        return nullptr;
    return loop.temporaries[slot];
}

// Walks the slots by reference so that each is emptied as it is returned, which keeps a second
// call from releasing a texture twice. Without a pool the slots are still emptied.
void RenderLoop::ReleaseTemporaries(RenderLoop& loop)
{
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    for (RenderTexture*& texture : loop.temporaries)
    {
        if (texture != nullptr && pool != nullptr)
            pool->ReleaseTemporary(texture);
        texture = nullptr;
    }
}

// Reads the camera once and clears what the previous run left. It has to come before
// BuildRenderObjects, which uses the matrix, position and sort mode stored here and only appends
// to the lists.
void RenderLoop::Prepare(RenderLoop& loop, bool renderablesSuppressed, bool hasReplacementShader)
{
    const RenderLoopCamera& camera = *loop.camera;
    loop.worldToCamera = camera.GetWorldToCameraMatrix();
    loop.cameraPosition = camera.GetCameraPosition();
    loop.cameraPixelRect = camera.GetPixelRectRounded();
    // Mode 2 sorts by depth along the view axis and mode 1 by distance from the camera; for other
    // values an orthographic camera uses depth and a perspective one distance.
    switch (camera.GetTransparencySortMode())
    {
    case 2:
        loop.sortByViewDepth = true;
        break;
    case 1:
        loop.sortByViewDepth = false;
        break;
    default:
        loop.sortByViewDepth = camera.GetOrthographic();
        break;
    }
    loop.renderablesSuppressed = renderablesSuppressed;
    loop.hasReplacementShader = hasReplacementShader;
    loop.opaqueObjects.resize_uninitialized(0);
    loop.transparentObjects.resize_uninitialized(0);
    // Only forgets the textures, returning none to the pool; slots still in use have to go through
    // ReleaseTemporaries before the next run.
    for (RenderTexture*& texture : loop.temporaries)
        texture = nullptr;
}

// Makes one record for each material slot of each visible renderer, so a renderer with three
// materials can give three records, even split between the opaque and transparent lists. Slots of
// one renderer share its sort distance. The loop's cullResults must be set, as it is during Run.
void RenderLoop::BuildRenderObjects(RenderLoop& loop)
{
    const CullResults& results = *loop.cullResults;
    // Without a replacement shader, or when it has no parsed form, the objects keep their own
    // shaders.
    const Shader* replacement = dynamic_object_cast<Shader>(const_cast<Object*>(results.replacementShader));
    const Tintforge::ParsedShader* replacementForm =
        replacement != nullptr ? replacement->GetParsedForm() : nullptr;
    const int32_t replacementTag = results.replacementTag;
    const float* view = loop.worldToCamera.GetPtr();

    for (const VisibleRendererRecord& visible : results.visibleRenderers)
    {
        BaseRenderer* renderer = visible.renderer;
        if (renderer == nullptr || renderer->GetCastShadows() == kCastShadowsNotDrawn)
            continue;
        const Vector3f center = visible.transform.worldAABB.m_Center;
        // This is the third row of the column-major view matrix applied to the bounds' centre.
        // View space looks down negative z, so a centre 4 units ahead gives -4.
        const float viewZ = view[2] * center.x + view[6] * center.y + view[10] * center.z + view[14];
        float sortDistance = viewZ;
        // Both measures grow towards the camera. For a centre 3 units to the side and 4 ahead,
        // depth gives -4 and distance gives -(9 + 16) = -25; the square root is not needed for
        // ordering.
        if (!loop.sortByViewDepth)
        {
            const Vector3f d = center - loop.cameraPosition;
            sortDistance = -(d.x * d.x + d.y * d.y + d.z * d.z);
        }
        const float fudge = renderer->GetSortingFudge();
        const int materialCount = renderer->GetMaterialCount();
        const int staticBatchID = renderer->GetStaticBatchID();
        const uint16_t mirrored = (visible.transform.transformType & 4) != 0 ? kSubShaderMirrored : 0;

        for (int slot = 0; slot < materialCount; ++slot)
        {
            Material* material = ResolveSlotMaterial(*renderer, slot);
            if (material == nullptr)
                continue;
            Shader* shader = material->GetShader();
            int subShader = kSubShaderChosenLater;
            int queue = material->GetCustomRenderQueue();
            // With a replacement, the object takes its shader and sub-shader from there, but a
            // custom queue set on the material still wins. The replacement sub-shader's queue is
            // used only when the material has none (negative).
            if (replacementForm != nullptr)
            {
                const Tintforge::ParsedShader* own = shader != nullptr ? shader->GetParsedForm() : nullptr;
                subShader = GetReplacementSubShaderIndex(*replacementForm, replacementTag,
                                                         material->GetTag(replacementTag), own);
                // No sub-shader of the replacement matches, so this slot is left out while the
                // renderer's other slots may still be drawn.
                if (subShader < 0)
                    continue;
                if (queue < 0)
                    queue = replacementForm->GetSubShaderQueue(subShader);
                shader = const_cast<Shader*>(replacement);
            }
            else if (queue < 0)
                queue = material->GetRenderQueue();

            RenderObject object;
            object.material = material;
            object.renderQueue = int16_t(queue);
            object.subsetIndex = int16_t(renderer->GetSubsetIndex(slot));
            // The mask keeps the sub-shader number within the low 15 bits before the mirrored flag
            // is combined with it.
            object.subShader = uint16_t((subShader & 0x7FFF) | mirrored);
            object.materialSlot = int16_t(slot);
            // Two indices share one word, the baked one low and the dynamic one high: 2 and 5 pack
            // to 0x00050002. The low one must fit in 16 bits or it would spill into the other.
            object.lightmapIndices = uint32_t(renderer->GetLightmapIndex()) |
                                     (uint32_t(renderer->GetLightmapIndexDynamic()) << 16);
            object.staticBatchID = staticBatchID;
            // A positive fudge makes the object sort as if farther away: -25 with a fudge of 2
            // becomes -27. In distance mode it is taken from a squared value, so its effect in
            // units shrinks with distance. viewDepth stays without it.
            object.sortDistance = sortDistance - fudge;
            object.viewDepth = -viewZ;
            // Points into the cull results, so the records must not be used once those results are
            // gone, although the lists themselves stay filled until the next Prepare.
            object.visibleRenderer = &visible;
            object.shader = shader;
            object.batchSortIndex = renderer->GetBatchSortIndex();
            object.sortingKey = renderer->GetSortingKey();
            AppendObject(loop, object);
        }
    }
}

// The deferred or pre-pass path is tried only if the device supports it. Whatever that path hands
// back as leftovers is drawn forward afterwards; any other path value goes straight to forward.
void RenderLoop::RenderOpaqueObjects(RenderLoop& loop, int renderingPath,
                                     RenderLoopDepthTextures& depthTextures)
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    const bool runnable =
        renderingPath == kRenderLoopPathDeferred ? caps.hasDeferredShading : caps.hasPrePassLighting;
    if (runnable &&
        (renderingPath == kRenderLoopPathDeferred || renderingPath == kRenderLoopPathLegacyDeferred))
    {
        dynamic_array<RenderObject> leftovers(kMemTempAlloc);
        const bool ran =
            renderingPath == kRenderLoopPathDeferred
                ? loop.passes->RenderDeferredShading(loop, loop.opaqueObjects, leftovers, depthTextures)
                : loop.passes->RenderPrePassLighting(loop, loop.opaqueObjects, leftovers, depthTextures);
        if (ran)
        {
            RenderDeferredLeftovers(loop, renderingPath, leftovers, depthTextures);
            return;
        }
        // The path reported that it did not run, so textures it may have set are dropped before
        // the whole opaque list is drawn forward. Later steps would otherwise add objects to them.
        depthTextures = RenderLoopDepthTextures();
    }
    RenderForward(loop, loop.opaqueObjects, true, false, true, 0);
}

// Draws forward what the chosen path could not take, then adds it to the depth textures. On the
// deferred path fog is off for both steps, and the earlier setting is put back, so fog that was
// already off stays off.
void RenderLoop::RenderDeferredLeftovers(RenderLoop& loop, int renderingPath,
                                         dynamic_array<RenderObject>& objects,
                                         const RenderLoopDepthTextures& depthTextures)
{
    if (objects.empty())
        return;
    IRenderLoopLighting& lighting = GetRenderLoopLighting();
    const bool switchFogOff = renderingPath == kRenderLoopPathDeferred;
    const bool fog = switchFogOff ? lighting.GetFog() : false;
    if (switchFogOff)
        lighting.SetFog(false);
    RenderForward(loop, objects, true, true, false, kRenderFlagNoTargetCopy);
    // Passing true for skipDepth leaves only the depth-normals part to do for these objects.
    AddForwardObjectsToDepthTextures(loop, objects, depthTextures, true, true);
    if (switchFogOff)
        lighting.SetFog(fog);
}

void RenderLoop::AddForwardObjectsToDepthTextures(RenderLoop& loop,
                                                  const dynamic_array<RenderObject>& objects,
                                                  const RenderLoopDepthTextures& depthTextures,
                                                  bool skipDepth, bool restoreCamera)
{
    // A missing depth texture stops the depth-normals update as well, even if that texture exists.
    if (depthTextures.depth == nullptr || objects.empty())
        return;
    loop.passes->AddForwardObjectsToDepthTextures(loop, objects, depthTextures, skipDepth, restoreCamera);
}

// Draws the objects again into whichever textures the camera's depth mode asks for: 1 is depth, 2
// is depth and normals, 3 is both. The texture's depth member must not be null when the depth part
// runs, which the calling wrapper checks.
void RenderLoop::RenderForwardObjectsIntoDepthTextures(RenderLoop& loop,
                                                       const dynamic_array<RenderObject>& objects,
                                                       const RenderLoopDepthTextures& depthTextures,
                                                       bool skipDepth, bool restoreCamera)
{
    constexpr uint32_t kDepthTextureBit = 1;
    constexpr uint32_t kDepthNormalsTextureBit = 2;
    RenderLoopCamera& camera = *loop.camera;
    PassApplyContext& context = GetPassApplyContext();
    const uint32_t mode = camera.GetDepthTextureMode();
    const uint32_t setupFlags = restoreCamera
                                    ? kRenderFlagSetTargetAndViewport
                                    : kRenderFlagSetTargetAndViewport | kRenderFlagUseAfterOpaqueTexture;
    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    // The texture's colour over the depth of the camera's target; straight
    // into the texture when the camera draws to the back buffer, whose depth
    // no texture can share.
    auto bind = [cameraTarget](RenderTexture* texture)
    {
        if (cameraTarget == nullptr)
        {
            RenderTexture::SetActive(texture);
            return;
        }
        RenderSurface* colors[1] = {texture->GetColorSurface()};
        RenderTexture::SetActiveSurfaces(1, colors, cameraTarget->GetDepthSurface(), nullptr, 0, -1,
                                         RenderTargetFlags::kNone);
    };
    if (!skipDepth && GetGraphicsCapabilities().hasNativeDepthTexture && (mode & kDepthTextureBit) != 0)
    {
        bind(depthTextures.depth);
        // The cull results are set only during a run; outside one the list is drawn without a
        // replacement shader and with tag -1.
        const CullResults* results = loop.cullResults;
        DepthPass::RenderFromList(objects, results != nullptr ? results->replacementShader : nullptr,
                                  results != nullptr ? results->replacementTag : -1, false,
                                  loop.worldToCamera, context);
        // bind has replaced the active render target, so the camera's setup is applied again
        // before anything else is drawn.
        camera.SetupRenderWithFreshParams(context, setupFlags);
    }
    if (depthTextures.depthNormals != nullptr && (mode & kDepthNormalsTextureBit) != 0)
    {
        Shader* shader = FindDepthNormalsShader();
        // Returning here leaves the camera's target intact: bind has not been called for this
        // part, and the depth part has already restored its own change.
        if (shader == nullptr)
            return;
        bind(depthTextures.depthNormals);
        ReplacementPass::RenderFromList(objects, shader, "RenderType", loop.worldToCamera, context);
        camera.SetupRenderWithFreshParams(context, setupFlags);
    }
}

// Renders one camera up to and including its transparent objects. Of the two image-effect chains
// it calls only the opaque one itself. The scoped objects put the wireframe state back and clear
// the borrowed references on return.
void RenderLoop::Run(RenderLoop& loop, int renderingPath, CullResults& cullResults,
                     ShadowMapCache* shadowMapCache, bool renderablesSuppressed)
{
    GfxDevice& device = GetGfxDevice();
    ScopedRunReferences references(loop, cullResults, shadowMapCache);
    ScopedWireframeRestore wireframe(device);

    Prepare(loop, renderablesSuppressed, cullResults.replacementShader != nullptr);
    BuildRenderObjects(loop);

    // Conversion to sRGB on write is wanted only when lighting is done in linear space; this is
    // set before the first draw.
    device.SetSRGBWrite(GetActiveColorSpace() == ActiveColorSpace::kLinear);

    RenderLoopDepthTextures depthTextures;
    loop.queueMinimum = 0;
    loop.queueMaximum = kQueueRangeOpaqueEnd;
    RenderOpaqueObjects(loop, renderingPath, depthTextures);

    // The sky is drawn before the opaque filters run, so it is part of the image they read, while
    // transparent objects are not.
    if (loop.camera->GetClearFlags() == kRenderLoopClearSkybox)
        loop.camera->RenderSkybox();
    RenderImageEffects(loop, loop.camera->GetTargetTextureID(), true);

    // The transparent range starts at the value where the opaque one ended, and must be set before
    // the forward call for this phase.
    loop.queueMinimum = kQueueRangeOpaqueEnd;
    loop.queueMaximum = kQueueRangeTransparentEnd;
    RenderForward(loop, loop.transparentObjects, false, false, false, 0);

    // Unlike the deferred leftovers, transparent objects may go into the depth texture too. After
    // a purely forward opaque phase depthTextures is still as it was constructed, since only the
    // other two paths are given it to fill.
    AddForwardObjectsToDepthTextures(loop, loop.transparentObjects, depthTextures, false, false);
}
