// What the deferred paths leave besides the lighting: the camera's depth and
// depth-normals textures made from their depth buffer, and the reflections
// of the sky and the reflection probes added into the lighting buffer.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/renderers/MeshDrawing.h"
#include "runtime/graphics/renderloop/DeferredShading.h"
#include "runtime/graphics/renderloop/DepthPass.h"
#include "runtime/graphics/renderloop/GraphicsBlit.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/renderloop/RenderLoopLighting.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintforge/ParsedShader.h"

namespace
{
constexpr int kCameraEventBeforeReflections = 21;
constexpr int kCameraEventAfterReflections = 22;
// Places full-screen quads slightly beyond the near plane so that they are not clipped: a near
// plane of 0.3 gives 0.3003. The near test for probes uses the same margin.
constexpr float kNearPlaneFactor = 1.001f;
// Lets a probe count as cut slightly before it reaches the far plane: at 1000, from a depth of 999
// on.
constexpr float kFarPlaneFactor = 0.999f;
// Lower limit for a probe's blend distance, so the value handed to the shader stays above zero
// even for a probe without blending.
constexpr float kMinimumBlendDistance = 0.001f;

constexpr int kInternalMaterialHideFlags = 61;

PPtr<Material> g_CombineMaterial;

// Looks a property name up once and keeps its ID in the caller's static variable. The callers
// start those at -1, which has to equal kNotInitialized for the lookup to happen.
int32_t Property(int32_t& cached, const char* name)
{
    if (cached == FastPropertyName::kNotInitialized)
        FastPropertyName::Init(cached, name);
    return cached;
}

// At the camera's pixel size.
RenderTexture* Temporary(const RenderLoop& loop, int depthFormat, int format, int readWrite, uint32_t flags,
                         const char* name)
{
    // The last arguments change places here: this helper takes readWrite before flags, while
    // GetDeferredTemporary expects flags first.
    return GetDeferredTemporary(loop.cameraPixelRect.width, loop.cameraPixelRect.height, depthFormat, format,
                                flags, readWrite, name);
}

// Creates the material on first use and again if the stored reference no longer resolves. A
// missing mapper or shader gives null and stores nothing, so the next call tries again.
Material* CombineMaterial()
{
    if (Material* material = g_CombineMaterial.Get())
        return material;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader =
        mapper != nullptr ? mapper->FindShader(EngineString("Hidden/Internal-CombineDepthNormals")) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kInternalMaterialHideFlags);
    g_CombineMaterial = material;
    return material;
}

// The box, position and blend vectors of one probe as the shader receives them. The w of position
// switches box projection on (1) or off (0), and the w of blend carries the blend distance.
struct ProbeValues
{
    Vector4f boxMin;
    Vector4f boxMax;
    Vector4f position;
    Vector4f blend;
};

// Writes the probe into the context's global properties, so it has to run before SetPass is called
// with that context. The blend vector travels under the position name of the second probe.
void BindProbe(PassApplyContext& context, TextureID texture, const Vector4f& decode,
               const ProbeValues& values)
{
    static int32_t s_Cube = -1, s_Decode = -1, s_Min = -1, s_Max = -1, s_Position = -1, s_Blend = -1;
    ShaderPropertySheet& sheet = context.globalProperties;
    sheet.SetTextureByID(Property(s_Cube, "tavro_SpecCube0"), texture, int32_t(kTexDimCube));
    sheet.SetVector(Property(s_Decode, "tavro_SpecCube0_HDR"), decode, false);
    sheet.SetVector(Property(s_Min, "tavro_SpecCube0_BoxMin"), values.boxMin, false);
    sheet.SetVector(Property(s_Max, "tavro_SpecCube0_BoxMax"), values.boxMax, false);
    sheet.SetVector(Property(s_Position, "tavro_SpecCube0_ProbePosition"), values.position, false);
    sheet.SetVector(Property(s_Blend, "tavro_SpecCube1_ProbePosition"), values.blend, false);
}

// Tells the shader whether the next draw is a full-screen quad (1) or a probe's cube (0). It has
// to match the geometry that is drawn, and be set before SetPass.
void SetLightAsQuad(PassApplyContext& context, bool quad)
{
    static int32_t s_AsQuad = -1;
    context.globalProperties.SetFloat(Property(s_AsQuad, "_LightAsQuad"), false, quad ? 1.0f : 0.0f);
}

// The factors are material properties, so a change takes effect with the next SetPass of this
// material.
void SetBlend(Material& material, float source, float destination)
{
    static int32_t s_Src = -1, s_Dst = -1;
    material.SetFloat(Property(s_Src, "_SrcBlend"), source);
    material.SetFloat(Property(s_Dst, "_DstBlend"), destination);
}

Vector3f CameraForward(const RenderLoop& loop)
{
    const float* view = loop.worldToCamera.GetPtr();
    // Elements 2, 6 and 10 are the third row of the column-major view matrix, the camera's z axis
    // in world space. The camera looks down its negative z, hence the signs.
    Vector3f forward(-view[2], -view[6], -view[10]);
    const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    // A degenerate matrix gives a zero vector instead of a division by almost zero.
    return length > 1e-5f ? forward * (1.0f / length) : Vector3f(0, 0, 0);
}
} // namespace

// Puts less important probes first, so more important ones are blended in after them. At equal
// importance the larger box goes first: half sizes (5, 5, 5) give 75 and (1, 1, 1) give 3, so the
// small probe is drawn later. A null counts as importance 1 with no size. Full ties compare as not
// less, which leaves their order to the stable sort.
bool ReflectionProbeDrawLess(const DeferredReflectionProbe* a, const DeferredReflectionProbe* b)
{
    const int32_t importanceA = a != nullptr ? a->importance : 1;
    const int32_t importanceB = b != nullptr ? b->importance : 1;
    if (importanceA != importanceB)
        return importanceA < importanceB;
    const Vector3f zero(0, 0, 0);
    const Vector3f& sizeA = a != nullptr ? a->halfSize : zero;
    const Vector3f& sizeB = b != nullptr ? b->halfSize : zero;
    return Dot(sizeA, sizeA) > Dot(sizeB, sizeB);
}

// Draws the given objects into a colour and depth surface through the depth pass. In depth mode
// the whole list is used; otherwise a filtered copy is.
void RenderLoop::RenderForwardObjectsDepth(RenderLoop& loop, const dynamic_array<RenderObject>& objects,
                                           RenderSurface* color, RenderSurface* depth, bool depthMode)
{
    if (objects.empty())
        return;
    // Declared outside the branch because list may point to it until the draw at the end.
    dynamic_array<RenderObject> kept(kMemTempAlloc);
    const dynamic_array<RenderObject>* list = &objects;
    if (!depthMode)
    {
        // Only for the main light's screen-space shadows: its receivers.
        for (const RenderObject& object : objects)
        {
            const Tintforge::ParsedShader* form =
                object.shader != nullptr ? object.shader->GetParsedForm() : nullptr;
            bool casterPass = false;
            // One subshader with a shadow caster pass is enough. An object without a shader or
            // parsed form has none and is left out, even if it receives shadows.
            if (form != nullptr)
                for (const Tintforge::SubShader* sub : form->subShaders)
                    casterPass = casterPass || sub->shadowCasterPass >= 0;
            if (object.visibleRenderer->renderer->GetReceiveShadows() && casterPass)
                kept.push_back(object);
        }
        // Returns before the surfaces are bound, so the render target stays as it was when no
        // object qualifies.
        if (kept.empty())
            return;
        list = &kept;
    }
    RenderSurface* colors[1] = {color};
    RenderTexture::SetActiveSurfaces(1, colors, depth, nullptr, 0, -1, RenderTargetFlags::kNone);
    DepthPass::RenderFromList(*list, nullptr, -1, false, loop.worldToCamera, GetPassApplyContext());
}

void RenderLoop::CopyDeferredDepth(RenderLoop& loop, RenderTexture* cameraTarget,
                                   RenderTexture*& depthTexture, bool& isCopy)
{
    // Both outputs are set first, so each early return below reports that there is no copy.
    depthTexture = nullptr;
    isCopy = false;
    GfxDevice& device = GetGfxDevice();
    const GfxDeviceRenderer renderer = device.GetRenderer();
    // Only the two OpenGL renderers get a copy; on other devices the caller receives null and no
    // warning.
    if (renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore)
        return;
    // The copy takes the depth format of the camera's target; without a target, a fixed format is
    // used.
    const int depthFormat = cameraTarget != nullptr ? cameraTarget->GetDepthFormat() : 2;
    RenderTexture* copy =
        Temporary(loop, depthFormat, 1, 1, RenderTextureTempPool::kDepthSurfaceHint, "Deferred Depth");
    if (copy == nullptr)
    {
        WarningString("The deferred path could not get its depth copy; the camera's own depth is used");
        return;
    }
    SetTemporary(loop, kDeferredTargetDepthCopy, copy);
    device.ResolveDepthIntoTexture(copy->GetColorSurface(), copy->GetDepthSurface());
    depthTexture = copy;
    isCopy = true;
}

// Fills a camera-sized texture with combined depth and normals and publishes it to shaders. If the
// material or the texture cannot be had, it returns null and leaves the global properties
// unchanged.
RenderTexture* RenderLoop::CombineDepthNormals(RenderLoop& loop)
{
    Material* material = CombineMaterial();
    if (material == nullptr)
        return nullptr;
    RenderTexture* texture = Temporary(loop, 0, 0, 1, 0, "Camera DepthNormals");
    if (texture == nullptr)
        return nullptr;
    RenderTexture::SetActive(texture);
    const float clear[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    GetGfxDevice().Clear(kGfxClearColor, clear, 1.0f, 0);
    const float scale[2] = {1, 1};
    const float offset[2] = {0, 0};
    GraphicsBlitWithMaterial(nullptr, texture, material, 0, false, -1, scale, offset);
    SetTemporary(loop, kDeferredTargetDepthNormals, texture);
    static int32_t s_DepthNormals = -1, s_LastDepthNormals = -1;
    ShaderPropertySheet& globals = GetPassApplyContext().globalProperties;
    globals.SetTexture(Property(s_DepthNormals, "_CameraDepthNormalsTexture"), texture);
    // The current and the last name both refer to the same new texture.
    globals.SetTexture(Property(s_LastDepthNormals, "_LastCameraDepthNormalsTexture"), texture);
    return texture;
}

// Collects the reflections of sky and probes in a target of their own, which
// CompositeDeferredReflections later brings into the lighting buffer. The sky covers the screen
// first, then the probes are blended over it in sorted order. Returns null if the target cannot be
// created.
RenderTexture* RenderLoop::RenderDeferredReflections(RenderLoop& loop, RenderTexture* cameraTarget,
                                                     Material& material)
{
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = GetPassApplyContext();
    RenderLoopCamera& camera = *loop.camera;
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    int format = 0;
    // The HDR format needs both an HDR camera and device support; otherwise a supported substitute
    // is looked up.
    if (camera.GetEffectiveHDR() && caps.supportsRenderTextureFormat[2])
        format = 2;
    else
        format = DeferredSupportedFormat(8);
    RenderTexture* target = Temporary(loop, 0, format, 0, 0, "Deferred Reflections");
    if (target == nullptr)
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Failed to create RenderTexture with format %d", format);
        WarningString(message);
        return nullptr;
    }
    SetTemporary(loop, kDeferredTargetReflections, target);
    RenderSurface* color = target->GetColorSurface();
    // Uses the camera's own depth, or the back buffer's when there is no target, so that probe
    // volumes are tested against the rendered scene.
    RenderSurface* depth =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : device.GetBackBufferDepthSurface();
    RenderTexture::SetActiveSurfaces(1, &color, depth, &target, 0, -1, RenderTargetFlags::kNone);
    const float clear[4] = {0, 0, 0, 0};
    // Clears colour only: the depth belongs to the scene and is still needed for the probes.
    device.Clear(kGfxClearColor, clear, 1.0f, 0);
    device.SetNegativeScaleWinding(false);
    // Runs after the target is bound and cleared, so these commands draw into the reflections and
    // are not wiped.
    camera.ExecuteCommandBuffers(kCameraEventBeforeReflections);

    const float nearPlane = camera.GetNear();
    const float farPlane = camera.GetFar();
    const Vector3f forward = CameraForward(loop);
    // The camera's own distance along its view direction. Subtracting it from a probe's gives the
    // probe's depth: a camera at z = 10 looking along +z sees a centre at z = 25 at depth 15.
    const float planeOffset = Dot(forward, loop.cameraPosition);

    RasterStateDesc frontCulling;
    frontCulling.cullMode = 1;
    const DeviceRasterState* cullFront = device.CreateRasterState(frontCulling);
    DepthStateDesc greaterDesc;
    // Depth writes stay off in both depth states, so drawing reflections does not alter the
    // scene's depth.
    greaterDesc.depthWrite = 0;
    greaterDesc.depthFunc = 5;
    const DeviceDepthState* greater = device.CreateDepthState(greaterDesc);
    DepthStateDesc alwaysDesc;
    alwaysDesc.depthWrite = 0;
    alwaysDesc.depthFunc = 8;
    const DeviceDepthState* always = device.CreateDepthState(alwaysDesc);
    StencilStateDesc disabledDesc;
    const DeviceStencilState* disabled = device.CreateStencilState(disabledDesc);
    device.SetStencilState(disabled, 0);
    Mesh* cube = FindDeferredMeshResource("Cube.fbx");

    IRenderLoopLighting& lighting = GetRenderLoopLighting();
    DeferredReflectionProbe sky;
    dynamic_array<DeferredReflectionProbe> probes(kMemTempAlloc);
    lighting.GetDeferredReflectionProbes(sky, probes);

    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    const float inf = INFINITY;
    // The sky goes through the same shader as the probes. Its box is infinite, so no point lies
    // outside it, and a position w of 0 turns box projection off.
    BindProbe(context, sky.texture, sky.hdrDecode,
              ProbeValues{Vector4f(-inf, -inf, -inf, 1), Vector4f(inf, inf, inf, 1), Vector4f(0, 0, 0, 0),
                          Vector4f(0, 0, 0, 1)});
    SetLightAsQuad(context, true);
    SetBlend(material, 1, 0);
    const VertexChannelBindings* channels = material.SetPass(0, context);
    // Set after SetPass so that it replaces the depth state of the pass: the sky quad has to cover
    // pixels whatever their depth.
    device.SetDepthState(always);
    DrawQuadAtViewDepth(device, channels, projection, farPlane, 0, 1, 0, 1, nearPlane * kNearPlaneFactor);

    dynamic_array<const DeferredReflectionProbe*> order(kMemTempAlloc);
    for (const DeferredReflectionProbe& probe : probes)
        order.push_back(&probe);
    // Sorts pointers rather than the probes themselves, so probes must not be resized while order
    // is in use. The stable sort keeps tied probes in the order the lighting supplied.
    std::stable_sort(order.begin(), order.end(), ReflectionProbeDrawLess);
    SetBlend(material, 5, 10);
    for (const DeferredReflectionProbe* probe : order)
    {
        // The drawn volume includes the blend margin, while boxMin and boxMax below leave it out.
        // A half size of 5 with a blend distance of 1 gives 6 here and a scale of 12, the full
        // edge length.
        const Vector3f grown(probe->halfSize.x + probe->blendDistance,
                             probe->halfSize.y + probe->blendDistance,
                             probe->halfSize.z + probe->blendDistance);
        Matrix4x4f world = Matrix4x4f::identity;
        world.Get(0, 0) = 2.0f * grown.x;
        world.Get(1, 1) = 2.0f * grown.y;
        world.Get(2, 2) = 2.0f * grown.z;
        world.Get(0, 3) = probe->center.x;
        world.Get(1, 3) = probe->center.y;
        world.Get(2, 3) = probe->center.z;
        const Vector3f boxMin = probe->center - probe->halfSize;
        const Vector3f boxMax = probe->center + probe->halfSize;
        BindProbe(context, probe->texture, probe->hdrDecode,
                  ProbeValues{Vector4f(boxMin.x, boxMin.y, boxMin.z, 1),
                              Vector4f(boxMax.x, boxMax.y, boxMax.z, 1),
                              Vector4f(probe->position.x, probe->position.y, probe->position.z,
                                       probe->boxProjection ? 1.0f : 0.0f),
                              Vector4f(0, 0, 0, std::max(probe->blendDistance, kMinimumBlendDistance))});
        const float probeDepth = Dot(forward, probe->center) - planeOffset;
        // The sphere around the grown box serves for both plane tests, so the view direction does
        // not matter. Grown (6, 6, 6) gives about 10.39; at depth 15 the probe spans 4.61 to 25.39
        // and is cut by neither plane at 0.3 and 1000.
        const float radius = std::sqrt(Dot(grown, grown));
        const bool nearCut = probeDepth - radius <= nearPlane * kNearPlaneFactor;
        const bool farCut = probeDepth + radius >= farPlane * kFarPlaneFactor;
        // A probe that reaches both planes is drawn as a full-screen quad, since its cube would be
        // clipped at both ends. The other cases draw the cube.
        SetLightAsQuad(context, nearCut && farCut);
        bool marked = false;
        // A volume wholly between the planes is first drawn once just to mark the stencil; the
        // shading draw below then tests that mark.
        if (!nearCut && !farCut)
        {
            const VertexChannelBindings* marking =
                SetupLightVolumeStencilMarking(device, context, 0, 0x80, &material);
            if (cube != nullptr)
            {
                device.SetWorldMatrix(world);
                for (uint32_t i = 0; i < cube->GetSubMeshCount(); ++i)
                    DrawMeshWithChannels(marking, *cube, int(i), nullptr);
            }
            BlendStateDesc blend;
            device.SetBlendState(device.CreateBlendState(blend));
            marked = true;
        }
        // Has to follow the marking, which binds a pass of its own, and also picks up the probe
        // values set above.
        channels = material.SetPass(0, context);
        if (nearCut && farCut)
        {
            DrawQuadAtViewDepth(device, channels, projection, farPlane, 0, 1, 0, 1,
                                nearPlane * kNearPlaneFactor);
            continue;
        }
        // The camera may be inside the box, where the near plane cuts away the front faces. So the
        // back faces are drawn, with the depth test turned round to match.
        if (nearCut)
        {
            device.SetRasterState(cullFront);
            device.SetDepthState(greater);
        }
        StencilStateDesc stencil;
        stencil.enabled = 1;
        // A marked volume compares bits 0x80 and 0x10, together 0x90; an unmarked one compares
        // just 0x80. With marking, the write mask 0x10 confines changes to the mark bit.
        stencil.readMask = marked ? 0x90 : 0x80;
        stencil.writeMask = marked ? 0x10 : 0xFF;
        stencil.front.func = 3;
        const uint8_t op = marked ? 1 : 0;
        // Pass, fail and depth fail share one operation, so the stencil is treated alike however a
        // pixel's test ends.
        stencil.front.passOp = op;
        stencil.front.failOp = op;
        stencil.front.depthFailOp = op;
        // Copied once the front is complete, because the near-cut case draws back faces and needs
        // the same test.
        stencil.back = stencil.front;
        // The user's stencil bits are part of the reference value, but the read mask drops those
        // outside 0x90 or 0x80 from the comparison.
        device.SetStencilState(device.CreateStencilState(stencil),
                               (marked ? 0x90 : 0x80) | device.GetUserStencilBits());
        // Without the cube mesh, cube-drawn probes add nothing; the sky and full-screen probes
        // still appear.
        if (cube != nullptr)
        {
            device.SetWorldMatrix(world);
            for (uint32_t i = 0; i < cube->GetSubMeshCount(); ++i)
                DrawMeshWithChannels(channels, *cube, int(i), nullptr);
        }
    }
    // Turns the stencil test off again, so that the command buffers that follow do not inherit the
    // last probe's test.
    device.SetStencilState(disabled, 0);
    camera.ExecuteCommandBuffers(kCameraEventAfterReflections);
    return target;
}

// Draws the collected reflections over the whole lighting buffer with the material's second pass.
// The blend factors depend on hdr, so the flag has to fit the contents of the buffer.
void RenderLoop::CompositeDeferredReflections(RenderLoop& loop, RenderTexture* reflections,
                                              Material& material, RenderTexture* lightingBuffer, bool hdr)
{
    // Pass 1 is used below, so a material with fewer than two passes is left alone and the
    // lighting buffer stays unchanged.
    if (DeferredMaterialPassCount(material) < 2)
        return;
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = GetPassApplyContext();
    SetBlend(material, hdr ? 1.0f : 2.0f, hdr ? 1.0f : 0.0f);
    static int32_t s_Reflections = -1;
    // With no reflections texture, the global property keeps its earlier value.
    if (reflections != nullptr)
        context.globalProperties.SetTexture(Property(s_Reflections, "_CameraReflectionsTexture"),
                                            reflections);
    SetLightAsQuad(context, true);
    RenderTexture::SetActive(lightingBuffer, 0, -1);
    const VertexChannelBindings* channels = material.SetPass(1, context);
    DrawQuadAtViewDepth(device, channels, loop.camera->GetProjectionMatrix(), loop.camera->GetFar(), 0, 1, 0,
                        1, loop.camera->GetNear() * kNearPlaneFactor);
}
