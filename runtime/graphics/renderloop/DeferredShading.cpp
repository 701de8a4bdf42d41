// The deferred shading path: the opaque objects' surface data goes into the
// G-buffer with one stencil value per pixel, the lights accumulate into the
// lighting buffer (target 3) restricted by that stencil, and LDR cameras
// resolve the buffer into their target at the end.
#include "runtime/graphics/renderloop/DeferredShading.h"

#include <cmath>
#include <cstring>

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderloop/DrawBatcher.h"
#include "runtime/graphics/renderloop/ForwardLighting.h"
#include "runtime/graphics/renderloop/ForwardPassSort.h"
#include "runtime/graphics/renderloop/ForwardRendering.h"
#include "runtime/graphics/renderloop/GraphicsBlit.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/renderloop/RenderLoopLighting.h"
#include "runtime/graphics/renderloop/RenderObjectSort.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/ColorSpaceConversion.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/ShaderTags.h"

namespace
{
constexpr int kCameraEventBeforeGBuffer = 4;
constexpr int kCameraEventAfterGBuffer = 5;
constexpr int kCameraEventBeforeFinalPass = 8;
constexpr int kCameraEventAfterFinalPass = 9;
constexpr uint32_t kClearNothing = 4;
// Both halves of RenderObject::lightmapIndices use this limit: an index below 0xFFFE names a
// lightmap, while 0xFFFE and 0xFFFF both mean there is none. Tests against it must therefore be
// "less than", not "equal to".
constexpr uint16_t kNoStaticLightmap = 0xFFFE;
constexpr int kFormatDefault = 0;
constexpr int kFormat1010102 = 8;
constexpr uint32_t kDepthTextureModeDepth = 1;
constexpr uint32_t kDepthTextureModeDepthNormals = 2;

// The default provider keeps g_DeferredMeshes from ever being null: SetDeferredMeshes(nullptr)
// points it back here, and FindDeferredMeshResource calls through the pointer without a check.
IDeferredMeshes g_NoDeferredMeshes;
IDeferredMeshes* g_DeferredMeshes = &g_NoDeferredMeshes;
// Object IDs of the materials made for the custom passes, with 0 for none. CustomPassMaterial
// hands a slot by reference to the graphics settings, which fill it, and ClearDeferredMaterials
// deletes the material and puts the slot back to 0.
int32_t g_DeferredMaterial = 0;
int32_t g_ReflectionsMaterial = 0;
int32_t g_LegacyMaterial = 0;

// Lets the settings update the slot, then resolves the slot's ID to a material. The result is null
// when there are no settings, when the slot is empty, or when the material's active subshader has
// fewer than the given number of passes, so a caller may use pass indices 0 to passes - 1 without
// testing them.
Material* CustomPassMaterial(int index, int32_t& slot, int passes)
{
    GraphicsSettings* settings = GraphicsSettingsExists();
    if (settings == nullptr)
        return nullptr;
    settings->GetCustomPassMaterial(settings->GetBuiltinShaderSettings(index), slot, passes);
    Material* material = slot != 0 ? PPtr<Material>(slot).Get() : nullptr;
    // A material made for an earlier shader stays until a usable one comes.
    if (material == nullptr || DeferredMaterialPassCount(*material) < passes)
        return nullptr;
    return material;
}

// The ID is kept in the caller's static variable, so the name is looked up once per call site and
// later frames only read the integer. Each variable must stay with one name, because the name is
// ignored once the ID is set.
int32_t PropertyID(int32_t& cached, const char* name)
{
    if (cached == FastPropertyName::kNotInitialized)
        FastPropertyName::Init(cached, name);
    return cached;
}

// The cached index has three states: -2 means not looked up yet, -1 means the device has no such
// vector, and 0 or more is its index. A failed lookup is remembered as -1, so an unknown name
// costs one search and is then skipped silently.
void SetBuiltinVector(const char* name, int& cached, const Vector4f& value)
{
    if (cached == -2)
    {
        if (!FindBuiltinVector(name, &cached))
            cached = -1;
    }
    if (cached >= 0)
        GetGfxDevice().GetBuiltinParamValues().GetVector(cached) = value;
}

// At the camera's pixel size (the size the pool would take for -1 from the
// current camera).
// The shadow fade values ("tavro_LightmapFade" as (F.x, F.y, 1, 1), or F
// itself) and the ambient colour, linear in a linear colour space; returns F.
Vector4f SetFadeAndAmbient(RenderLoop& loop, bool wholeFade)
{
    IRenderLoopLighting& lighting = GetRenderLoopLighting();
    Vector4f fadeCenter(0, 0, 0, 0);
    Vector4f fade(0, 0, 0, 0);
    lighting.GetShadowFade(loop, fadeCenter, fade);
    static int s_FadeCenter = -2, s_LightmapFade = -2, s_Ambient = -2;
    SetBuiltinVector("tavro_ShadowFadeCenterAndType", s_FadeCenter, fadeCenter);
    // The two paths call this with opposite choices and each switches over later. Deferred shading
    // starts with (F.x, F.y, 1, 1) for its surface passes and writes the whole of F before the
    // lights; pre-pass lighting starts with the whole of F and writes the shortened form after the
    // lights, for its final passes.
    SetBuiltinVector("tavro_LightmapFade", s_LightmapFade,
                     wholeFade ? fade : Vector4f(fade.x, fade.y, 1.0f, 1.0f));
    ColorRGBAf ambient = lighting.GetAmbientColor();
    // Only the three colour channels are converted; alpha is not a colour and passes through
    // unchanged.
    if (GetActiveColorSpace() == ActiveColorSpace::kLinear)
        ambient = ColorRGBAf(GammaToLinearSpace(ambient.r), GammaToLinearSpace(ambient.g),
                             GammaToLinearSpace(ambient.b), ambient.a);
    SetBuiltinVector("tavro_Ambient", s_Ambient, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
    return fade;
}

RenderTexture* GetTemporaryTarget(const RectInt& pixels, int format, int readWrite, const char* name)
{
    return GetDeferredTemporary(pixels.width, pixels.height, 0, format, 0, readWrite, name);
}

// The camera target's surfaces (null target: the back buffer's).
RenderSurface* TargetColorSurface(RenderTexture* target)
{
    return target != nullptr ? target->GetColorSurface() : GetGfxDevice().GetBackBufferColorSurface();
}
RenderSurface* TargetDepthSurface(RenderTexture* target)
{
    return target != nullptr ? target->GetDepthSurface() : GetGfxDevice().GetBackBufferDepthSurface();
}

// For any other value, kClearNothing included, the callers skip camera.Clear and leave the colour
// that is already in the target.
bool ClearsColor(uint32_t clearFlags)
{
    return clearFlags == 1 || clearFlags == 2;
}

// The subshader an object draws with on a render path: the one it chose, or
// the path's own where it left the choice for later; -1 where its shader has
// no such subshader. form is the shader's parsed form (null without one).
int PathSubShader(const RenderObject& object, int renderPath, const Tintforge::ParsedShader*& form)
{
    form = object.shader != nullptr ? object.shader->GetParsedForm() : nullptr;
    if (form == nullptr)
        return -1;
    // The mask keeps the low 15 bits, so a word such as 0x8003 gives subshader 3. The mirrored
    // flag is not part of the index and is tested on the unmasked word elsewhere.
    int subShader = object.subShader & 0x7FFF;
    if (subShader == kSubShaderChosenLater)
        subShader = form->pathSubShader[renderPath];
    // The range test also covers a path for which the shader stores a negative index. Callers take
    // -1 to mean that the object is not drawn by this path, and must not index subShaders with it.
    return subShader >= 0 && subShader < int(form->subShaders.size()) ? subShader : -1;
}

// No baked lighting: no static lightmap, and light probes do not light it.
bool GetsNoBakedLighting(const RenderObject& object)
{
    // The low 16 bits hold the static lightmap's index and the high 16 bits the dynamic one's. For
    // example 0xFFFE0002 has static lightmap 2 and no dynamic one, so the answer is false whatever
    // the renderer's probe usage is.
    const uint16_t staticIndex = uint16_t(object.lightmapIndices & 0xFFFFu);
    const uint16_t dynamicIndex = uint16_t(object.lightmapIndices >> 16);
    if (staticIndex < kNoStaticLightmap)
        return false;
    const BaseRenderer* renderer = object.visibleRenderer->renderer;
    // Probes count only for an object without a dynamic lightmap. With 0xFFFFFFFF and a probe
    // usage other than 0 the result is false; with a valid dynamic index and no static one it is
    // true, even if the renderer asks for probes.
    const bool probes = renderer->GetLightProbeUsage() != 0 && dynamicIndex >= kNoStaticLightmap;
    return !probes;
}

// The two arrays run in parallel. With an HDR camera, entry 3 is the camera's own target: when
// that camera draws to the back buffer, textures[3] is null while color[3] is still a valid
// surface, so code must test the texture before binding it.
struct GBufferTargets
{
    RenderTexture* textures[4] = {};
    RenderSurface* color[4] = {};
};

// The temporaries of the G-buffer; false (those taken returned) when the pool
// cannot give one.
bool AcquireGBuffer(const RectInt& pixels, RenderTexture* cameraTarget, bool hdr, GBufferTargets& out)
{
    const int formats[4] = {kFormatDefault, kFormatDefault, DeferredSupportedFormat(kFormat1010102),
                            DeferredSupportedFormat(kFormat1010102)};
    const int readWrite[4] = {0, 0, 1, 1};
    // An HDR camera accumulates light straight into its own target, so only three temporaries are
    // needed. An LDR camera needs a fourth, which RenderDeferredFinalPass resolves into the
    // camera's target afterwards.
    const int temporaries = hdr ? 3 : 4;
    for (int i = 0; i < temporaries; ++i)
    {
        out.textures[i] = GetTemporaryTarget(pixels, formats[i], readWrite[i], "Deferred GBuffer");
        if (out.textures[i] == nullptr)
        {
            // Only the entries before i are returned, since entry i is the one that failed. The
            // caller can then fall back to forward drawing without releasing anything itself.
            for (int j = 0; j < i; ++j)
                GetRenderTextureTempPool()->ReleaseTemporary(out.textures[j]);
            return false;
        }
        out.color[i] = out.textures[i]->GetColorSurface();
    }
    if (hdr)
    {
        out.textures[3] = cameraTarget;
        out.color[3] = TargetColorSurface(cameraTarget);
    }
    return true;
}

// The projection of the object's bounds on the view axis.
float BoundsDepthExtent(const AABB& bounds, const Vector3f& axis)
{
    // This is half the length of the box's shadow on the axis, which is why the absolute values
    // are summed: with axis (0.6, 0, 0.8) and extents (1, 2, 3) it is 0.6 + 0 + 2.4 = 3.
    // Subtracted from the depth of the centre it gives the depth of the nearest point.
    return std::fabs(axis.x) * bounds.m_Extent.x + std::fabs(axis.y) * bounds.m_Extent.y +
           std::fabs(axis.z) * bounds.m_Extent.z;
}

const DeviceStencilState* GBufferStencilState(GfxDevice& device)
{
    StencilStateDesc desc;
    desc.enabled = 1;
    desc.readMask = 0xFF;
    // 0xEF leaves out bit 0x10, so the G-buffer draws never change that bit of a pixel's stencil,
    // whatever the reference value holds. The other seven bits can be written.
    desc.writeMask = 0xEF;
    desc.front.func = 8;
    desc.front.passOp = 2;
    desc.back = desc.front;
    return device.CreateStencilState(desc);
}

struct GBufferResult
{
    bool forwardReceivesShadows = false;
    // The box starts inside out, with its minimum at plus infinity and its maximum at minus
    // infinity, so the first point encapsulated sets both corners. Until then the minimum lies
    // above the maximum, which is what BoundsEmpty tests on x.
    MinMaxAABB casterBounds =
        MinMaxAABB(Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY));

    bool BoundsEmpty() const { return casterBounds.m_Min.x > casterBounds.m_Max.x; }
};

// The per-object state that decides whether a draw may join the previous one.
struct GBufferDrawKey
{
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    const ShaderPropertySheet* customProperties = nullptr;
    uint32_t subShaderWord = 0;
    uint32_t lightmapIndices = 0;
    float lodFade = 0.0f;

    // Materials, shaders and property sheets are compared by address, so two materials with equal
    // contents still count as different. The LOD fade goes through LODFadeValuesEqual instead of a
    // plain comparison of floats.
    bool SameAs(const GBufferDrawKey& other) const
    {
        return material == other.material && shader == other.shader &&
               customProperties == other.customProperties && subShaderWord == other.subShaderWord &&
               lightmapIndices == other.lightmapIndices && LODFadeValuesEqual(lodFade, other.lodFade);
    }
};

// The run of draws that may join one another: a draw whose key differs from
// the run's flushes what was batched and sets the per-object state it carries.
struct GBufferDrawRun
{
    bool started = false;
    GBufferDrawKey key;

    // True when the object starts a new run.
    bool Join(const RenderObject& object, const Shader* shader, int subShader, DrawBatcher& batcher,
              GfxDevice& device, PassApplyContext& context)
    {
        const VisibleRendererRecord& visible = *object.visibleRenderer;
        GBufferDrawKey next;
        next.material = object.material;
        next.shader = shader;
        next.customProperties = visible.renderer->GetCustomProperties();
        // The resolved subshader goes into the key, not the object's raw word. An object that
        // chose subshader 1 itself and one that left the choice open and was resolved to 1 can
        // therefore share a run; a mirrored object cannot join an unmirrored one.
        next.subShaderWord = uint32_t(subShader) | (object.subShader & kSubShaderMirrored);
        next.lightmapIndices = object.lightmapIndices;
        next.lodFade = visible.lodFade;
        if (started && next.SameAs(key))
            return false;
        // The flush has to come before the state changes below. Draws still waiting in the batcher
        // belong to the old run and would otherwise be issued with the new object's LOD fade and
        // scale sign.
        batcher.Flush();
        key = next;
        started = true;
        SetLODFadeState(device, context, visible.lodFade);
        SetOddNegativeScaleSign(device, (object.subShader & kSubShaderMirrored) != 0);
        return true;
    }
};

// What differs between the G-buffer pass and the pre-pass normals pass.
struct SurfacePassOptions
{
    int lightMode = Tintforge::kLightModeDeferred;
    int renderPath = Tintforge::kRenderPathDeferred;
    // Lightmaps and light-probe harmonics reach the passes (the G-buffer).
    bool lighting = true;
    bool dynamicBatching = true;
    bool reflectionsEnabled = false;
};

// Draws the objects' passes of the light mode with their stencil values;
// objects whose shader has no subshader for the path go to forward.
void DrawSurfacePass(RenderLoop& loop, dynamic_array<RenderObject>& objects, const LayerStencilTable& layers,
                     const SurfacePassOptions& options, dynamic_array<RenderObject>& forward,
                     GBufferResult& result)
{
    // One pass over the sorted objects does several jobs at once: it draws those that have a
    // subshader for this path, moves the rest to the forward list, and grows the bounds that the
    // light preparation needs afterwards. The list must already be sorted, because runs form only
    // between neighbours.
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = GetPassApplyContext();
    IRenderLoopLighting& lighting = GetRenderLoopLighting();
    const DeviceStencilState* stencil = GBufferStencilState(device);
    const bool reflectionsEnabled = options.reflectionsEnabled;

    if (options.lighting)
        lighting.SetupLightmapGlobals(context);
    DrawBatcher batcher(device);
    batcher.SetDynamicBatching(options.dynamicBatching);
    float ambient[27];
    float cachedSH[27];
    if (options.lighting)
    {
        // cachedSH mirrors the harmonics last given to the batcher. It starts with the ambient
        // values, so objects whose computed harmonics equal the ambient ones cause no parameter
        // change.
        lighting.GetAmbientSH(ambient);
        std::memcpy(cachedSH, ambient, sizeof(cachedSH));
        SetSHParameters(batcher, cachedSH);
    }
    ReflectionProbeBlend cachedProbes;
    if (reflectionsEnabled)
    {
        // The reflections are added later over the whole screen.
        for (ReflectionProbeSample& probe : cachedProbes.probes)
            probe.cube = GetBuiltinBlackCubeTextureID();
    }
    else
        lighting.GetDefaultReflectionProbes(cachedProbes);
    SetReflectionProbeParameters(batcher, cachedProbes);
    LightmapSTSetter lightmapST(batcher, nullptr);

    const QualitySetting* quality = GetCurrentQualityLevel();
    // Without a quality level the shadow distance is 0, so an object whose nearest point lies in
    // front of the camera plane counts as beyond the shadows.
    const float shadowDistance = quality != nullptr ? quality->shadowDistance : 0.0f;
    const float* view = loop.worldToCamera.GetPtr();
    // The matrix is stored by columns, so elements 2, 6 and 10 form its third row, the camera's z
    // axis in world space. View space looks along negative z, and the negation turns that row into
    // the viewing direction.
    const Vector3f viewAxis(-view[2], -view[6], -view[10]);

    forward.reserve(objects.size() / 16);
    GBufferDrawRun run;
    const Tintforge::Pass* previousPass = nullptr;
    int previousReference = -1;
    DrawBatcherPass currentPass;

    for (const RenderObject& object : objects)
    {
        const VisibleRendererRecord& visible = *object.visibleRenderer;
        BaseRenderer& renderer = *visible.renderer;
        const AABB& bounds = visible.transform.worldAABB;
        // The test uses the object's nearest depth, not its centre. With a shadow distance of 50,
        // an object at depth 52 with a depth extent of 3 starts at 49 and still counts as inside;
        // at depth 55 it starts at 52 and is beyond.
        const bool beyondShadows = object.viewDepth - BoundsDepthExtent(bounds, viewAxis) > shadowDistance;
        const bool receives = renderer.GetReceiveShadows();
        // This happens before the subshader test, so objects that end up in the forward list still
        // enlarge the bounds. The shadow set-up then covers both kinds of receivers.
        if (!beyondShadows && receives)
        {
            result.casterBounds.Encapsulate(bounds.GetMin());
            result.casterBounds.Encapsulate(bounds.GetMax());
        }

        Shader* shader = object.shader;
        const Tintforge::ParsedShader* form = nullptr;
        const int subShader = PathSubShader(object, options.renderPath, form);
        if (subShader < 0)
        {
            // Nothing is flushed and the run is left as it is, because the object draws nothing
            // here. The next object may still join the draws that were batched before it.
            forward.push_back(object);
            if (receives && !beyondShadows)
                result.forwardReceivesShadows = true;
            continue;
        }

        run.Join(object, shader, subShader, batcher, device, context);
        if (options.lighting)
        {
            lightmapST.SetForRenderer(renderer, object.staticBatchID != 0);
            float sh[27];
            lighting.ComputeDeferredObjectSH(visible, ambient, sh);
            // The comparison is made byte by byte on all 27 floats, so a tiny difference is enough
            // for an update. Neighbours with the same harmonics skip the call.
            if (std::memcmp(sh, cachedSH, sizeof(cachedSH)) != 0)
            {
                std::memcpy(cachedSH, sh, sizeof(cachedSH));
                SetSHParameters(batcher, cachedSH);
            }
        }
        if (!reflectionsEnabled)
        {
            ReflectionProbeBlend probes;
            lighting.ComputeReflectionProbeBlend(visible, probes);
            if (std::memcmp(&probes, &cachedProbes, sizeof(probes)) != 0)
            {
                cachedProbes = probes;
                SetReflectionProbeParameters(batcher, cachedProbes);
            }
        }

        // The reference is put together from flags. Each object drawn here gets the non-background
        // bit, which tells its pixels from untouched ones, and the others record what the light
        // passes need to know about the surface.
        int reference = kDeferredStencilNonBackground;
        if (GetsNoBakedLighting(object))
            reference |= kDeferredStencilNotLightmapped;
        if (beyondShadows)
            reference |= kDeferredStencilOutsideShadowDistance;
        // The mask keeps the index inside the table's 32 entries. The first excluded layer has bit
        // 3, so its objects add 8 to the reference; a layer with -1 adds nothing and its objects
        // cannot be told apart by stencil.
        const int8_t layerBit = layers.bitOfLayer[renderer.GetLayer() & 31];
        if (layerBit >= 0)
            reference |= 1 << layerBit;

        const Tintforge::SubShader& sub = *form->subShaders[size_t(subShader)];
        for (size_t p = 0; p < sub.passes.size(); ++p)
        {
            Tintforge::Pass* pass = sub.passes[p];
            // A subshader may also hold passes for other light modes, which are drawn elsewhere. p
            // is still the index in the whole list, because ApplyPass is given that index and not
            // a count of matching passes.
            if (pass->state.lightMode != options.lightMode)
                continue;
            if (pass != previousPass || reference != previousReference)
            {
                batcher.Flush();
                if (options.lighting)
                    lighting.SetupObjectLightmaps(batcher, context, object);
                currentPass.channels = object.material->ApplyPass(*pass, context, *shader, int(p));
                currentPass.flags = DrawBatcherPass::kCanBatch;
                device.SetStencilState(stencil, reference | device.GetUserStencilBits());
                previousPass = pass;
                previousReference = reference;
            }
            batcher.AddRenderer(renderer, visible.transform.worldMatrix, visible.transform.transformType,
                                object.subsetIndex, currentPass);
        }
    }
    // The loop flushes only when something changes, so the last batch is still waiting here and
    // would not be drawn without this call.
    batcher.Flush();
}
} // namespace

// A missing shader, parsed form or active subshader counts as 0 passes. CustomPassMaterial can
// then refuse such a material with the same comparison that refuses one with too few passes.
int DeferredMaterialPassCount(const Material& material)
{
    const Shader* shader = material.GetShader();
    const Tintforge::ParsedShader* form = shader != nullptr ? shader->GetParsedForm() : nullptr;
    const Tintforge::SubShader* active = form != nullptr ? form->GetActiveSubShader() : nullptr;
    return active != nullptr ? int(active->passes.size()) : 0;
}

void SetDeferredMeshes(IDeferredMeshes* meshes)
{
    g_DeferredMeshes = meshes != nullptr ? meshes : &g_NoDeferredMeshes;
}

Mesh* FindDeferredMeshResource(const char* name)
{
    return g_DeferredMeshes->FindBuiltinMesh(name);
}

// Two passes are required because the final resolve blits with pass index 1 of this material.
Material* GetDeferredShadingMaterial()
{
    return CustomPassMaterial(GraphicsSettings::kDeferredShading, g_DeferredMaterial, 2);
}

Material* GetDeferredReflectionsMaterial()
{
    return CustomPassMaterial(GraphicsSettings::kDeferredReflections, g_ReflectionsMaterial, 1);
}

Material* GetLegacyDeferredMaterial()
{
    return CustomPassMaterial(GraphicsSettings::kLegacyDeferredLighting, g_LegacyMaterial, 2);
}

void ClearDeferredMaterials()
{
    // The paths made these materials, so they delete them: forgetting their
    // IDs alone would leave them behind unreachable.
    for (int32_t* slot : {&g_DeferredMaterial, &g_ReflectionsMaterial, &g_LegacyMaterial})
    {
        if (*slot != 0)
            DestroyObjectUnchecked(PPtr<Material>(*slot).Get());
        *slot = 0;
    }
}

// Excluded layers get stencil bits 3, 2, 1 and 0 in order of layer number. For 0x120, layer 5 gets
// bit 3, layer 8 gets bit 2, and the other layers get -1.
void BuildLayerStencilTable(uint32_t excludedLayers, LayerStencilTable& table)
{
    table.excludedLayers = excludedLayers;
    table.count = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        table.bitOfLayer[layer] = -1;
        if ((excludedLayers & (1u << layer)) == 0)
            continue;
        if (table.count < 4)
            table.bitOfLayer[layer] = int8_t(3 - table.count);
        // The count goes on past 4, although only four bits exist. A count above 4 thus shows that
        // some excluded layers have -1 and cannot be kept apart by stencil.
        ++table.count;
    }
}

// Collects the bits of the layers a light does not reach. With layer 5 on bit 3 and layer 8 on bit
// 2, a mask that lacks only layer 5 gives 8, and one that lacks both gives 12. A missing layer
// without a bit adds nothing, and a full mask gives 0 at once.
uint8_t LayerMaskToStencilBits(uint32_t cullingMask, const LayerStencilTable& table)
{
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    uint8_t bits = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && table.bitOfLayer[layer] >= 0)
            bits = uint8_t(bits | (1u << table.bitOfLayer[layer]));
    return bits;
}

// A layer is in the result when at least one light with a non-zero mask leaves it out. Masks
// 0xFFFFFFFF, 0xFFFFFFDF and 0 combine to 0xFFFFFFDF, whose inverse is 0x20, layer 5.
uint32_t GetLayersExcludedByLights(const uint32_t* cullingMasks, int count)
{
    uint32_t all = 0xFFFFFFFFu;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        // A light that reaches no layer would turn the combined mask into 0 and mark all 32 layers
        // as excluded, using up the four stencil bits for nothing.
        if (cullingMasks[i] == 0)
            continue;
        all &= cullingMasks[i];
        any = true;
    }
    return any ? ~all : 0;
}

// The result is either a created texture that the caller must hand on or release, or null. A
// texture whose surfaces could not be created goes back to the pool here, so null never leaves
// anything to clean up.
RenderTexture* GetDeferredTemporary(int width, int height, int depthFormat, int format, uint32_t flags,
                                    int readWrite, const char* name)
{
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture = pool->GetTemporary(width, height, depthFormat, format, flags, readWrite, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(0);
    if (RenderTexture::EnsureCreated(texture) == nullptr)
    {
        pool->ReleaseTemporary(texture);
        return nullptr;
    }
    return texture;
}

int DeferredSupportedFormat(int wanted)
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    // The range is tested first because the value indexes the capability array; a negative or too
    // large format falls back to the default like an unsupported one.
    if (wanted >= 0 && wanted < kRenderTextureFormatSlotCount && caps.supportsRenderTextureFormat[wanted])
        return wanted;
    return kFormatDefault;
}

bool RenderLoop::RenderDeferredShading(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                                       dynamic_array<RenderObject>& forward, RenderLoopDepthTextures& out)
{
    forward.resize_uninitialized(0);
    out = RenderLoopDepthTextures();
    Material* material = GetDeferredShadingMaterial();
    if (material == nullptr)
        return true;
    GfxDevice& device = GetGfxDevice();
    RenderLoopCamera& camera = *loop.camera;
    PassApplyContext& context = GetPassApplyContext();
    IRenderLoopLighting& lighting = GetRenderLoopLighting();
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    const bool hdr = camera.GetEffectiveHDR();

    const bool useDistance = ForwardSortUsesDistance(camera.GetOpaqueSortMode(), false);
    // The job reorders the array in place, so objects must not be read or changed until WaitForJob
    // returns. The work in between touches only the camera, the settings and the lights.
    JobHandle sort = SortRenderObjectsInParallel(objects.data(), objects.size(), RenderObjectOrder::kDeferred,
                                                 useDistance);

    // While the sort runs.
    const Vector4f fade = SetFadeAndAmbient(loop, false);
    static int s_LightmapFade = -2;

    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    if (cameraTarget != nullptr)
        RenderTexture::EnsureCreated(cameraTarget);
    LayerStencilTable layers;
    BuildLayerStencilTable(lighting.GetLayersExcludedByLights(*loop.cullResults), layers);
    Material* reflections = GetDeferredReflectionsMaterial();
    const GraphicsSettings* settings = GraphicsSettingsExists();
    // The answer decides two things that must agree: whether the surface passes draw with black
    // probes, and whether the full-screen reflection step runs. If they differed, reflections
    // would be missing or added twice.
    const bool reflectionsEnabled = reflections != nullptr && settings != nullptr &&
                                    const_cast<GraphicsSettings*>(settings)
                                            ->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections)
                                            .m_Mode != 0;
    WaitForJob(sort);

    GBufferTargets gbuffer;
    if (!AcquireGBuffer(loop.cameraPixelRect, cameraTarget, hdr, gbuffer))
    {
        WarningString("The deferred path could not get its G-buffer; the camera draws forward this frame");
        // The copy is made after the sort has finished, so forward receives a complete list.
        // Returning here is possible without any restoring, because no render state of the pass
        // has been changed yet.
        forward = objects;
        return true;
    }
    context.stencilAllowed = 0;

    // The G-buffer pass.
    for (int i = 0; i < 4; ++i)
        if (gbuffer.textures[i] != cameraTarget || !hdr)
            RenderLoop::SetTemporary(loop, kDeferredTargetGBuffer0 + i, gbuffer.textures[i]);
    const uint32_t clearFlags = camera.GetClearFlags();
    RenderSurface* depthSurface = TargetDepthSurface(cameraTarget);
    if (hdr)
    {
        RenderTexture::SetActive(cameraTarget);
        if (ClearsColor(clearFlags))
            camera.Clear(true);
    }
    uint32_t loadFlags = uint32_t(RenderTargetFlags::kDontLoadColor);
    // The load flag and the clear below follow the same condition. A camera that clears nothing
    // must load the old depth and clear colour only, so that geometry drawn earlier still hides
    // its objects; in the other cases depth is cleared and loading it would be wasted.
    if (clearFlags != kClearNothing)
        loadFlags |= uint32_t(RenderTargetFlags::kDontLoadDepth);
    RenderTexture::SetActiveSurfaces(4, gbuffer.color, depthSurface, gbuffer.textures, 0, -1,
                                     RenderTargetFlags(loadFlags));
    const float clearColor[4] = {0, 0, 0, 0};
    device.Clear(clearFlags == kClearNothing ? kGfxClearColor : kGfxClearAll, clearColor, 1.0f, 0);
    device.SetViewMatrix(loop.worldToCamera);
    camera.ExecuteCommandBuffers(kCameraEventBeforeGBuffer);
    GBufferResult result;
    SurfacePassOptions options;
    options.reflectionsEnabled = reflectionsEnabled;
    // The surfaces' passes encode the lighting buffer by it.
    if (hdr)
        context.keywords.Enable(kKeywordHDROn);
    DrawSurfacePass(loop, objects, layers, options, forward, result);
    context.keywords.Disable(kKeywordHDROn);
    camera.ExecuteCommandBuffers(kCameraEventAfterGBuffer);
    out.depth = gbuffer.textures[0];

    if (!result.BoundsEmpty())
    {
        // The margin gives flat bounds some thickness: a ground plane with y from 0 to 0 becomes
        // -0.01 to 0.01. Empty bounds are left alone so that they can still be recognised as
        // empty.
        const Vector3f margin(0.01f, 0.01f, 0.01f);
        result.casterBounds.m_Min = result.casterBounds.m_Min - margin;
        result.casterBounds.m_Max = result.casterBounds.m_Max + margin;
    }
    DeferredLightList lights;
    // This has to follow the surface pass, which gathers the bounds. The entries stay in use
    // through the light passes and are given back by ReleaseDeferredLightEntries at the end.
    PrepareDeferredLightEntries(loop, result.casterBounds, lights);

    // Depth textures.
    const uint32_t depthMode = camera.GetDepthTextureMode();
    if (caps.hasNativeDepthTexture)
    {
        // A main light with shadows needs the forward objects' depth even if the camera asked for
        // no depth texture. The last argument below passes on which of the two cases applies.
        const bool mainShadowed = lights.hasMain && lights.main.light->light->CastsShadows();
        if ((depthMode & kDepthTextureModeDepth) != 0 || mainShadowed)
        {
            RenderForwardObjectsDepth(loop, forward, gbuffer.color[0], depthSurface,
                                      (depthMode & kDepthTextureModeDepth) != 0);
            if (hdr)
                RenderTexture::SetActive(cameraTarget);
        }
    }
    RenderTexture* depthTexture = nullptr;
    bool depthIsCopy = false;
    // The copy comes after the forward objects' depth has been drawn, so that it contains them as
    // well as the deferred objects.
    CopyDeferredDepth(loop, cameraTarget, depthTexture, depthIsCopy);
    if (depthIsCopy)
        out.depth = depthTexture;
    if (caps.hasNativeDepthTexture)
    {
        RenderTexture* source = depthIsCopy ? depthTexture : cameraTarget;
        // There is no source when the depth was not copied and the camera draws to the back
        // buffer. The two global textures then keep what they had.
        if (source != nullptr)
        {
            static int32_t s_Depth = -1, s_LastDepth = -1;
            ShaderPropertySheet& globals = context.globalProperties;
            for (int32_t id : {PropertyID(s_Depth, "_CameraDepthTexture"),
                               PropertyID(s_LastDepth, "_LastCameraDepthTexture")})
                globals.SetTextureIDWithTexelSize(id, source->GetTextureID(), source->GetWidth(),
                                                  source->GetHeight(), source->GetTexelSizeX(),
                                                  source->GetTexelSizeY());
        }
    }
    static int32_t s_GBuffer[4] = {-1, -1, -1, -1};
    const char* const gbufferNames[4] = {"_CameraGBufferTexture0", "_CameraGBufferTexture1",
                                         "_CameraGBufferTexture2", "_CameraGBufferTexture3"};
    for (int i = 0; i < 4; ++i)
        if (gbuffer.textures[i] != nullptr)
            context.globalProperties.SetTexture(PropertyID(s_GBuffer[i], gbufferNames[i]),
                                                gbuffer.textures[i]);

    if (reflectionsEnabled)
    {
        // The reflections are composited into target 3, the same buffer the lights use below. They
        // supply what the surface passes left out when they drew with the black cube.
        RenderTexture* reflectionTarget = RenderDeferredReflections(loop, cameraTarget, *reflections);
        CompositeDeferredReflections(loop, reflectionTarget, *reflections, gbuffer.textures[3], hdr);
    }

    SetBuiltinVector("tavro_LightmapFade", s_LightmapFade, fade);
    DeferredLightTargets targets;
    targets.lightingColor = gbuffer.color[3];
    targets.lightingTexture = gbuffer.textures[3];
    targets.depth = depthSurface;
    targets.normals = gbuffer.textures[2];
    targets.hdr = hdr;
    targets.fade = fade;
    targets.forwardReceivesShadows = result.forwardReceivesShadows;
    RenderDeferredLights(loop, lights, targets, layers, *material);
    // The flag was 0 from the G-buffer pass to the last light. It is restored together with the
    // user stencil bits, since passes drawn after this path share the same context and device.
    context.stencilAllowed = 1;
    device.SetUserStencilBits(0);

    if (hdr)
    {
        // The lights already went into the camera's target, so there is nothing to resolve. Both
        // events still fire, one after the other, so command buffers attached to them run for HDR
        // cameras too.
        camera.ExecuteCommandBuffers(kCameraEventBeforeFinalPass);
        camera.ExecuteCommandBuffers(kCameraEventAfterFinalPass);
    }
    else
        RenderDeferredFinalPass(loop, cameraTarget, gbuffer.textures[3], *material);

    if ((depthMode & kDepthTextureModeDepthNormals) != 0)
        out.depthNormals = CombineDepthNormals(loop);

    RenderTexture::SetActive(cameraTarget, 0, -1);
    // Command buffers and light passes may have changed the view matrix and the winding, so the
    // values that later drawing relies on are set again instead of being assumed.
    device.SetViewMatrix(loop.worldToCamera);
    device.SetNegativeScaleWinding(false);
    SetOddNegativeScaleSign(device, false);
    ReleaseDeferredLightEntries(lights);
    return true;
}

void RenderLoop::RenderDeferredFinalPass(RenderLoop& loop, RenderTexture* cameraTarget,
                                         RenderTexture* lightingBuffer, Material& material)
{
    GfxDevice& device = GetGfxDevice();
    RenderLoopCamera& camera = *loop.camera;
    PassApplyContext& context = GetPassApplyContext();
    device.SetNegativeScaleWinding(false);
    RenderTexture::SetActive(cameraTarget);
    const bool wireframe = device.GetWireframe();
    // A full-screen draw in wireframe would show only the edges of its triangles, so the mode is
    // switched off for the resolve and put back at the end.
    device.SetWireframe(false);
    static int32_t s_StencilNonBackground = -1, s_LightBuffer = -1;
    // Gives the material the same bit that DrawSurfacePass puts into each reference value, so
    // shader and renderer share one constant.
    context.globalProperties.SetFloat(PropertyID(s_StencilNonBackground, "_StencilNonBackground"), false,
                                      float(kDeferredStencilNonBackground));
    // The clear must come before the blit, which would otherwise be wiped out again.
    if (ClearsColor(camera.GetClearFlags()))
        camera.Clear(true);
    if (lightingBuffer != nullptr)
        context.globalProperties.SetTexture(PropertyID(s_LightBuffer, "_LightBuffer"), lightingBuffer);
    else
        context.globalProperties.SetTextureWithScaleOffset(PropertyID(s_LightBuffer, "_LightBuffer"),
                                                           GetBuiltinWhiteTexture(), 1, 1, 0, 0);
    camera.ExecuteCommandBuffers(kCameraEventBeforeFinalPass);
    const float scale[2] = {1, 1};
    const float offset[2] = {0, 0};
    GraphicsBlitWithMaterial(nullptr, cameraTarget, &material, 1, false, -1, scale, offset);
    camera.ExecuteCommandBuffers(kCameraEventAfterFinalPass);
    device.SetWireframe(wireframe);
}

namespace
{
// The light buffer of the pre-pass lights (or the 16 x 16 stand-in without
// lights), cleared to what no light gives: black for HDR, white for LDR.
RenderTexture* MakeLightBuffer(RenderLoop& loop, bool hdr, bool fake, RenderSurface* depth)
{
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    if (pool == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const int format = hdr && !fake ? int(device.GetDefaultHDRRenderTextureFormat()) : kFormatDefault;
    RenderTexture* buffer = fake ? pool->GetTemporary(16, 16, 0, format, 0, 1, 1)
                                 : pool->GetTemporary(loop.cameraPixelRect.width, loop.cameraPixelRect.height,
                                                      0, format, 0, 1, 1);
    if (buffer == nullptr)
        return nullptr;
    buffer->SetName(fake ? "Fake Light Buffer" : "Light Buffer");
    buffer->SetFilterMode(0);
    if (RenderTexture::EnsureCreated(buffer) == nullptr)
    {
        pool->ReleaseTemporary(buffer);
        return nullptr;
    }
    RenderSurface* color = buffer->GetColorSurface();
    // The real buffer is bound with the camera's depth surface, and only colour is exempt from
    // loading. Depth and stencil from the normals pass therefore survive, and the clear below
    // leaves them alone too, because the lights are tested against them.
    RenderTexture::SetActiveSurfaces(1, &color, fake ? buffer->GetDepthSurface() : depth, &buffer, 0, -1,
                                     RenderTargetFlags::kDontLoadColor);
    const float black[4] = {0, 0, 0, 0};
    const float white[4] = {1, 1, 1, 1};
    device.Clear(kGfxClearColor, hdr ? black : white, 1.0f, 0);
    return buffer;
}
} // namespace

// Objects are drawn twice here. The first pass writes normals and specular with stencil values,
// the lights are gathered in a light buffer, and RenderPrePassFinal draws the objects again into
// the camera's target while reading that buffer. When the normals target cannot be had, the whole
// list goes to forward.
bool RenderLoop::RenderPrePassLighting(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                                       dynamic_array<RenderObject>& forward, RenderLoopDepthTextures& out)
{
    forward.resize_uninitialized(0);
    out = RenderLoopDepthTextures();
    GfxDevice& device = GetGfxDevice();
    RenderLoopCamera& camera = *loop.camera;
    PassApplyContext& context = GetPassApplyContext();
    IRenderLoopLighting& lighting = GetRenderLoopLighting();
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    const bool hdr = camera.GetEffectiveHDR();
    const bool gles2 = device.GetRenderer() == kGfxRendererOpenGLES20;

    const bool useDistance = ForwardSortUsesDistance(camera.GetOpaqueSortMode(), false);
    JobHandle sort =
        SortRenderObjectsInParallel(objects.data(), objects.size(), RenderObjectOrder::kPrePass, useDistance);
    const Vector4f fade = SetFadeAndAmbient(loop, true);
    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    if (cameraTarget != nullptr)
        RenderTexture::EnsureCreated(cameraTarget);
    LayerStencilTable layers;
    BuildLayerStencilTable(lighting.GetLayersExcludedByLights(*loop.cullResults), layers);
    WaitForJob(sort);

    RenderTexture* normals =
        GetTemporaryTarget(loop.cameraPixelRect, kFormatDefault, 1, "Deferred NormalsSpec");
    if (normals == nullptr)
    {
        WarningString("The pre-pass lighting path could not get its normals target; the camera draws forward "
                      "this frame");
        forward = objects;
        return true;
    }
    context.stencilAllowed = 0;

    // Normals and specular, with the stencil values the lights test.
    SetTemporary(loop, kDeferredTargetNormalsSpec, normals);
    const uint32_t clearFlags = camera.GetClearFlags();
    RenderSurface* depthSurface = TargetDepthSurface(cameraTarget);
    RenderSurface* normalsColor = normals->GetColorSurface();
    uint32_t loadFlags = uint32_t(RenderTargetFlags::kDontLoadColor);
    if (clearFlags != kClearNothing)
        loadFlags |= uint32_t(RenderTargetFlags::kDontLoadDepth);
    RenderTexture::SetActiveSurfaces(1, &normalsColor, depthSurface, &normals, 0, -1,
                                     RenderTargetFlags(loadFlags));
    const float clearColor[4] = {0, 0, 0, 0};
    device.Clear(clearFlags == kClearNothing ? kGfxClearColor : kGfxClearAll, clearColor, 1.0f, 0);
    device.SetViewMatrix(loop.worldToCamera);
    camera.ExecuteCommandBuffers(kCameraEventBeforeGBuffer);
    SurfacePassOptions options;
    options.lightMode = Tintforge::kLightModePrePassBase;
    options.renderPath = Tintforge::kRenderPathPrePass;
    // This pass writes only normals and specular, so lightmaps and harmonics are not set up; they
    // come in with the final pass.
    options.lighting = false;
    // Dynamic batching is off here and in RenderPrePassFinal alike. It transforms vertices on the
    // CPU, and if only one of the two draws used it, the depths of the same surface could differ
    // slightly and pixels would fail the depth test.
    options.dynamicBatching = false;
    GBufferResult result;
    DrawSurfacePass(loop, objects, layers, options, forward, result);
    camera.ExecuteCommandBuffers(kCameraEventAfterGBuffer);
    out.depth = normals;

    if (!result.BoundsEmpty())
    {
        const Vector3f margin(0.01f, 0.01f, 0.01f);
        result.casterBounds.m_Min = result.casterBounds.m_Min - margin;
        result.casterBounds.m_Max = result.casterBounds.m_Max + margin;
    }
    DeferredLightList lights;
    PrepareDeferredLightEntries(loop, result.casterBounds, lights);

    // The depth texture and the surfaces the forward objects' depth goes to.
    RenderTexture* depthTexture = cameraTarget;
    RenderSurface* pairColor = normalsColor;
    RenderSurface* pairDepth = depthSurface;
    if (gles2)
    {
        // When this succeeds, the forward objects' depth must go into the same texture, so the
        // surface pair is switched along with it. On failure all four variables keep their earlier
        // values.
        if (RenderTexture* basePass = RenderBasePassDepth(loop, objects))
        {
            depthTexture = basePass;
            out.depth = basePass;
            pairColor = basePass->GetColorSurface();
            pairDepth = basePass->GetDepthSurface();
        }
    }
    const uint32_t depthMode = camera.GetDepthTextureMode();
    const bool mainShadowed = lights.hasMain && lights.main.light->light->CastsShadows();
    if (caps.hasNativeDepthTexture && ((depthMode & kDepthTextureModeDepth) != 0 || mainShadowed))
        RenderForwardObjectsDepth(loop, forward, pairColor, pairDepth,
                                  (depthMode & kDepthTextureModeDepth) != 0);
    if (!gles2)
    {
        RenderTexture* copy = nullptr;
        bool isCopy = false;
        CopyDeferredDepth(loop, cameraTarget, copy, isCopy);
        if (isCopy)
        {
            depthTexture = copy;
            out.depth = copy;
        }
    }

    DeferredLightTargets targets;
    targets.depth = depthSurface;
    targets.normals = normals;
    targets.depthTexture = depthTexture;
    targets.hdr = hdr;
    targets.fade = fade;
    targets.forwardReceivesShadows = result.forwardReceivesShadows;
    targets.prePass = true;
    // Null is possible, for instance without a usable legacy material. RenderPrePassFinal then
    // binds a built-in texture instead.
    RenderTexture* lightBuffer = RenderPrePassLights(loop, lights, targets, layers);
    context.stencilAllowed = 1;
    device.SetUserStencilBits(0);

    RenderPrePassFinal(loop, objects, cameraTarget, lightBuffer, hdr);
    if ((depthMode & kDepthTextureModeDepthNormals) != 0)
    {
        out.depthNormals = CombineDepthNormals(loop);
        RenderTexture::SetActive(cameraTarget, 0, -1);
    }
    device.SetViewMatrix(loop.worldToCamera);
    device.SetNegativeScaleWinding(false);
    ReleaseDeferredLightEntries(lights);
    return true;
}

RenderTexture* RenderLoop::RenderPrePassLights(RenderLoop& loop, DeferredLightList& lights,
                                               DeferredLightTargets& targets, const LayerStencilTable& layers)
{
    PassApplyContext& context = GetPassApplyContext();
    Material* material = GetLegacyDeferredMaterial();
    if (material == nullptr)
        return nullptr;
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    if (caps.hasNativeDepthTexture && targets.depthTexture != nullptr)
    {
        static int32_t s_Depth = -1, s_LastDepth = -1;
        RenderTexture& depth = *targets.depthTexture;
        for (int32_t id :
             {PropertyID(s_Depth, "_CameraDepthTexture"), PropertyID(s_LastDepth, "_LastCameraDepthTexture")})
            context.globalProperties.SetTextureIDWithTexelSize(
                id, depth.GetTextureID(), targets.normals->GetWidth(), targets.normals->GetHeight(),
                depth.GetTexelSizeX(), depth.GetTexelSizeY());
    }
    // The targets are passed on as a changeable object because the lighting texture is not set by
    // RenderPrePassLighting. It is read only after this call, and null then means that no light
    // buffer was made.
    RenderDeferredLights(loop, lights, targets, layers, *material);

    static int s_LightmapFade = -2;
    // The lights needed the whole fade vector; the final passes take the form with 1 in the last
    // two components, so it is replaced between the two.
    SetBuiltinVector("tavro_LightmapFade", s_LightmapFade,
                     Vector4f(targets.fade.x, targets.fade.y, 1.0f, 1.0f));
    RenderTexture* buffer = targets.lightingTexture;
    if (buffer == nullptr)
        buffer = MakeLightBuffer(loop, targets.hdr, true, nullptr);
    SetTemporary(loop, kDeferredTargetLightBuffer, buffer);
    return buffer;
}

RenderTexture* RenderLoop::MakePrePassLightBuffer(RenderLoop& loop, bool hdr, RenderSurface* depth)
{
    return MakeLightBuffer(loop, hdr, false, depth);
}

void RenderLoop::RenderPrePassFinal(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                                    RenderTexture* cameraTarget, RenderTexture* lightBuffer, bool hdr)
{
    GfxDevice& device = GetGfxDevice();
    RenderLoopCamera& camera = *loop.camera;
    PassApplyContext& context = GetPassApplyContext();
    IRenderLoopLighting& lighting = GetRenderLoopLighting();
    device.SetNegativeScaleWinding(false);
    RenderTexture::SetActive(cameraTarget);
    if (ClearsColor(camera.GetClearFlags()))
        camera.Clear(true);
    static int32_t s_LightBuffer = -1;
    const int32_t lightBufferID = PropertyID(s_LightBuffer, "_LightBuffer");
    if (lightBuffer != nullptr)
        context.globalProperties.SetTexture(lightBufferID, lightBuffer);
    else
        context.globalProperties.SetTextureWithScaleOffset(
            lightBufferID, hdr ? GetBuiltinBlackTexture() : GetBuiltinWhiteTexture(), 1, 1, 0, 0);
    camera.ExecuteCommandBuffers(kCameraEventBeforeFinalPass);

    lighting.SetupLightmapGlobals(context);
    // The final passes decode the light buffer by it.
    if (hdr)
        context.keywords.Enable(kKeywordHDRLightPrepassOn);
    DrawBatcher batcher(device);
    batcher.SetDynamicBatching(false);
    LightmapSTSetter lightmapST(batcher, nullptr);
    float cachedSH[27];
    lighting.GetAmbientSH(cachedSH);
    SetSHParameters(batcher, cachedSH);
    GBufferDrawRun run;
    int previousPass = -1;
    const Tintforge::Pass* previousPassObject = nullptr;
    DrawBatcherPass currentPass;
    for (const RenderObject& object : objects)
    {
        Shader* shader = object.shader;
        const Tintforge::ParsedShader* form = nullptr;
        const int subShader = PathSubShader(object, Tintforge::kRenderPathPrePass, form);
        // DrawSurfacePass used the same test to move these objects to the forward list. Keeping
        // the two tests equal ensures that an object is neither drawn twice nor lost.
        if (subShader < 0)
            continue;
        const VisibleRendererRecord& visible = *object.visibleRenderer;
        BaseRenderer& renderer = *visible.renderer;
        if (run.Join(object, shader, subShader, batcher, device, context))
            previousPass = -1;
        lightmapST.SetForRenderer(renderer, object.staticBatchID != 0);
        const Tintforge::SubShader& sub = *form->subShaders[size_t(subShader)];
        for (size_t p = 0; p < sub.passes.size(); ++p)
        {
            Tintforge::Pass* pass = sub.passes[p];
            if (pass->state.lightMode != Tintforge::kLightModePrePassFinal)
                continue;
            if (int(p) != previousPass || pass != previousPassObject)
            {
                // Waiting draws were added under the previous pass, so they must go out before
                // ApplyPass changes the device state.
                batcher.Flush();
                lighting.SetupObjectLightmaps(batcher, context, object);
                currentPass.channels = object.material->ApplyPass(*pass, context, *shader, int(p));
                currentPass.flags = DrawBatcherPass::kCanBatch;
                previousPass = int(p);
                previousPassObject = pass;
            }
            batcher.AddRenderer(renderer, visible.transform.worldMatrix, visible.transform.transformType,
                                object.subsetIndex, currentPass);
        }
    }
    // Sends the last batch before the keyword is dropped and before the command buffers for the
    // end of the final pass run, which expect the objects to be in the target.
    batcher.Flush();
    context.keywords.Disable(kKeywordHDRLightPrepassOn);
    camera.ExecuteCommandBuffers(kCameraEventAfterFinalPass);
}

// Draws the base passes once more into a texture of its own, to get a depth that shaders can read.
// The texture is handed to the loop as a temporary, so callers must not release it; null means
// that the camera's depth is to be used.
RenderTexture* RenderLoop::RenderBasePassDepth(RenderLoop& loop, dynamic_array<RenderObject>& objects)
{
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    if (pool == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = GetPassApplyContext();
    RenderTexture* texture =
        pool->GetTemporary(loop.cameraPixelRect.width, loop.cameraPixelRect.height, 2, 1, 0, 1, 1);
    if (texture == nullptr || RenderTexture::EnsureCreated(texture) == nullptr)
    {
        // Two failures meet here: the pool gave nothing, or it gave a texture that could not be
        // created. Only the second has something to return.
        if (texture != nullptr)
            pool->ReleaseTemporary(texture);
        WarningString(
            "The pre-pass lighting path could not get its base-pass depth; the camera's own depth is used");
        return nullptr;
    }
    texture->SetName("Deferred BasePassDepth");
    texture->SetFilterMode(0);
    RenderTexture::SetActive(texture);
    SetTemporary(loop, kDeferredTargetBasePassDepth, texture);
    const float clearColor[4] = {0, 0, 0, 0};
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    device.SetViewMatrix(loop.worldToCamera);
    for (const RenderObject& object : objects)
    {
        Shader* shader = object.shader;
        const Tintforge::ParsedShader* form = nullptr;
        const int subShader = PathSubShader(object, Tintforge::kRenderPathPrePass, form);
        if (subShader < 0)
            continue;
        const VisibleRendererRecord& visible = *object.visibleRenderer;
        // No batcher or run is used, so each object sets its own fade and scale sign. Without that
        // it would inherit the values of the object drawn before it.
        SetLODFadeState(device, context, visible.lodFade);
        SetOddNegativeScaleSign(device, (object.subShader & kSubShaderMirrored) != 0);
        const Tintforge::SubShader& sub = *form->subShaders[size_t(subShader)];
        for (size_t p = 0; p < sub.passes.size(); ++p)
        {
            Tintforge::Pass* pass = sub.passes[p];
            if (pass->state.lightMode != Tintforge::kLightModePrePassBase)
                continue;
            // The bindings returned by ApplyPass say which vertex data this pass reads, so they
            // must come from the same pass that Render then draws with.
            const VertexChannelBindings* channels =
                object.material->ApplyPass(*pass, context, *shader, int(p));
            device.SetWorldMatrixAndType(visible.transform.worldMatrix,
                                         uint32_t(visible.transform.transformType));
            visible.renderer->Render(object.subsetIndex, channels);
        }
    }
    return texture;
}
