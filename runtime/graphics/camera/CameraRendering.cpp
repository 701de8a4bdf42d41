// Drawing a culled camera: the target it draws into, its matrices, its
// render loop and the scripts around it; and the clear and skybox steps the
// render loops call at the start of their opaque pass.
#include <cmath>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/foundation/threads/MonotonicClock.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/camera/CameraRendering.h"
#include "runtime/graphics/camera/CameraShaderParameters.h"
#include "runtime/graphics/camera/GUILayer.h"
#include "runtime/graphics/camera/Skybox.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderers/IntermediateRenderer.h"
#include "runtime/graphics/renderloop/GraphicsBlit.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/renderloop/RenderingCommandBuffer.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingManager.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/ColorSpaceConversion.h"
#include "runtime/shaders/GrabPasses.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/RenderTargetHelpers.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "runtime/shaders/tintforge/ShaderTags.h"

namespace
{
// The first two events bracket the skybox draw in RenderSkybox. The last one runs at the end of
// Render, after the GUI layer.
constexpr int kCameraEventBeforeSkybox = 14;
constexpr int kCameraEventAfterSkybox = 15;
constexpr int kCameraEventAfterEverything = 20;

// Each hook starts out pointing at a default object, and its setter puts that object back when
// given null, so the code below calls through the pointers without null checks. constinit
// guarantees that they are set before any dynamic initialiser runs.
constinit ICameraRealtimeGI g_NoCameraRealtimeGI;
constinit ICameraRealtimeGI* g_CameraRealtimeGI = &g_NoCameraRealtimeGI;
constinit ICameraSkybox g_NoCameraSkybox;
constinit ICameraSkybox* g_CameraSkybox = &g_NoCameraSkybox;
constinit ICameraParticles g_NoCameraParticles;
constinit ICameraParticles* g_CameraParticles = &g_NoCameraParticles;
constinit ICameraLensFlares g_NoCameraLensFlares;
constinit ICameraLensFlares* g_CameraLensFlares = &g_NoCameraLensFlares;
constinit ICameraCanvases g_NoCameraCanvases;
constinit ICameraCanvases* g_CameraCanvases = &g_NoCameraCanvases;
double g_ClearSeconds = 0.0;

// Clear flags to the device's clear mask (1 colour, 2 depth, 4 stencil).
struct ClearMaskRow
{
    uint32_t clearFlags;
    uint32_t mask;
};
// The masks are sums of the device bits: 7 is 1 + 2 + 4 for colour, depth and stencil, and 6 is 2
// + 4, which leaves the colour alone.
constexpr ClearMaskRow kClearMasks[] = {
    {Camera::kClearSkybox, 7},
    {Camera::kClearSolidColor, 7},
    {Camera::kClearDepthOnly, 6},
    {Camera::kClearNothing, 0},
};

int HDRKeyword()
{
    // The local static creates the keyword on the first call and returns the same index
    // afterwards.
    static const int keyword = ShaderKeywordMap::Create("TAVRO_HDR_ON");
    return keyword;
}

int GammaKeyword()
{
    static const int keyword = ShaderKeywordMap::Create("TAVRO_COLORSPACE_GAMMA");
    return keyword;
}

void SetKeyword(ShaderKeywordSet& keywords, int keyword, bool enabled)
{
    if (enabled)
        keywords.Enable(keyword);
    else
        keywords.Disable(keyword);
}

int32_t QualityAntiAliasing()
{
    const QualitySetting* quality = GetCurrentQualityLevel();
    // Without a quality level the answer is 0, which the tests against 2 below treat as no
    // multisampling.
    return quality != nullptr ? quality->antiAliasing : 0;
}

// Multisampled targets are wanted but the device cannot resolve them: the
// camera draws straight into the back buffer and effects are left out.
bool MultisampleWithoutResolve()
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    // With antiAliasing at 4 on a device that has multisampling but no automatic resolve this is
    // true. With antiAliasing at 0 it is false whatever the device can do.
    return caps.hasMultiSample && QualityAntiAliasing() >= 2 && !caps.hasMultiSampleAutoResolve;
}

bool IsDeferredPath(int32_t path)
{
    return path == Camera::kRenderPathLegacyDeferred || path == Camera::kRenderPathDeferred;
}

void SendToGameObject(Camera& camera, const MessageIdentifier& message)
{
    MessageData data;
    camera.SendMessageToGameObject(message, data);
}

// The camera as its render loop sees it.
class CameraLoopView final : public RenderLoopCamera
{
public:
    // Holds only a reference, so the camera must outlive the view. Camera creates and deletes the
    // view together with its render loop.
    explicit CameraLoopView(Camera& camera) : m_Camera(camera) {}

    const Matrix4x4f& GetWorldToCameraMatrix() const override { return m_Camera.GetWorldToCameraMatrix(); }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Camera.GetProjectionMatrix(); }
    Vector3f GetCameraPosition() const override { return m_Camera.GetCameraPosition(); }
    RectInt GetPixelRectRounded() const override { return m_Camera.GetPixelRectRounded(); }
    bool GetOrthographic() const override { return m_Camera.GetOrthographic(); }
    int32_t GetTransparencySortMode() const override { return m_Camera.GetTransparencySortMode(); }
    int32_t GetOpaqueSortMode() const override { return m_Camera.GetOpaqueSortMode(); }
    uint32_t GetClearFlags() const override { return m_Camera.GetClearFlags(); }
    int32_t GetTargetTextureID() const override { return m_Camera.GetTargetTextureID(); }
    uint32_t GetDepthTextureMode() const override { return m_Camera.GetDepthTextureMode(); }
    float GetNear() const override { return m_Camera.GetNear(); }
    float GetFar() const override { return m_Camera.GetFar(); }
    RenderTexture* GetCurrentTargetTexture() const override { return m_Camera.GetCurrentTargetTexture(); }
    bool NeedsIntermediateTexture() const override { return m_Camera.NeedsIntermediateTexture(); }
    bool RendersDirectlyToBackBuffer() const override { return m_Camera.RendersDirectlyToBackBuffer(); }
    bool GetEffectiveHDR() const override { return m_Camera.GetEffectiveHDR(); }
    void SetCurrentTargetTexture(RenderTexture* texture) override
    {
        m_Camera.SetCurrentTargetTexture(texture);
    }
    void Clear(bool colorOnly) override { m_Camera.Clear(colorOnly); }
    void RenderSkybox() override { m_Camera.RenderSkybox(); }
    void SetupRenderWithFreshParams(PassApplyContext& context, uint32_t flags) override
    {
        m_Camera.SetupRenderWithFreshParams(context, flags);
    }
    void ExecuteCommandBuffers(int cameraEvent) override { m_Camera.ExecuteCommandBuffers(cameraEvent); }
    void CollectRenderables(dynamic_array<RenderableCall>& out) override
    {
        // The multimap is walked in ascending queue order, with equal queues in the order they
        // were added, so the calls come out sorted by queue.
        if (CameraRegistry* registry = GetCameraRegistryPtr())
            for (const auto& [queue, renderable] : registry->GetRenderables())
                out.push_back(RenderableCall{queue, renderable});
    }
    void CallRenderable(void* renderable, int32_t queue, const CullResults& results) override
    {
        // The cast is valid because the pointers given out by CollectRenderables started as
        // Renderable pointers. Passing a pointer to a derived type through void would break it.
        static_cast<Renderable*>(renderable)->RenderRenderable(m_Camera, queue, results);
    }

private:
    Camera& m_Camera;
};
} // namespace

void Camera::CreateRenderLoop()
{
    // The view comes first because the loop is created on a reference to it. DestroyRenderLoop
    // goes the other way round, so the loop never outlives the view it refers to.
    m_LoopCamera = TavroNew<CameraLoopView>(kMemRenderer, *this);
    m_RenderLoop = RenderLoop::Create(*m_LoopCamera);
}

void Camera::DestroyRenderLoop()
{
    RenderLoop::Destroy(m_RenderLoop);
    m_RenderLoop = nullptr;
    TavroDelete(m_LoopCamera, kMemRenderer);
    m_LoopCamera = nullptr;
}

ICameraRealtimeGI& GetCameraRealtimeGI()
{
    return *g_CameraRealtimeGI;
}

void SetCameraRealtimeGI(ICameraRealtimeGI* gi)
{
    g_CameraRealtimeGI = gi != nullptr ? gi : &g_NoCameraRealtimeGI;
}

ICameraSkybox& GetCameraSkybox()
{
    return *g_CameraSkybox;
}

void SetCameraSkybox(ICameraSkybox* skybox)
{
    g_CameraSkybox = skybox != nullptr ? skybox : &g_NoCameraSkybox;
}

ICameraParticles& GetCameraParticles()
{
    return *g_CameraParticles;
}

void SetCameraParticles(ICameraParticles* particles)
{
    g_CameraParticles = particles != nullptr ? particles : &g_NoCameraParticles;
}

ICameraLensFlares& GetCameraLensFlares()
{
    return *g_CameraLensFlares;
}

void SetCameraLensFlares(ICameraLensFlares* flares)
{
    g_CameraLensFlares = flares != nullptr ? flares : &g_NoCameraLensFlares;
}

ICameraCanvases& GetCameraCanvases()
{
    return *g_CameraCanvases;
}

void SetCameraCanvases(ICameraCanvases* canvases)
{
    g_CameraCanvases = canvases != nullptr ? canvases : &g_NoCameraCanvases;
}

double GetCameraClearSeconds()
{
    return g_ClearSeconds;
}

// Calls a script method with the camera's wrapper as its argument. The method is chosen by a
// pointer to a member of the class table, so the pre-render and post-render delegates share this
// code. Without a scripting manager, a class table or the method itself, nothing is called.
void InvokeCameraDelegate(Camera& camera, ScriptingMethodHandle EngineScriptingClassTable::*entry)
{
    if (GetScriptingManagerPtr() == nullptr || !HasEngineScriptingClassTable())
        return;
    ScriptingMethodHandle method = GetEngineScriptingClassTable().*entry;
    if (!method)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(ScriptingWrapperForObject(&camera));
    invocation.SetObjectInstanceIDContextForException(camera.GetInstanceID());
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void RegisterCameraKeywords()
{
    // Called for the side effect of creating the keywords; the returned indices are not needed
    // here.
    HDRKeyword();
    GammaKeyword();
    ShaderKeywordMap::Create("SOFTPARTICLES_ON");
}

CameraRenderingParams Camera::MakeRenderingParams() const
{
    CameraRenderingParams params;
    params.worldToCamera = GetWorldToCameraMatrix();
    params.projection = GetProjectionMatrix();
    params.position = GetCameraPosition();
    return params;
}

RenderTexture* Camera::GetCurrentTargetTexture() const
{
    // The target is kept as an instance ID and looked up on each call, so callers have to expect
    // null, both for ID 0 and for a texture that no longer exists.
    return PPtr<RenderTexture>(m_CurrentTargetTexture).Get();
}

void Camera::SetCurrentTargetTexture(RenderTexture* texture)
{
    m_CurrentTargetTexture = texture != nullptr ? texture->GetInstanceID() : 0;
}

// Index 2 gives the texture the camera is drawing into at that moment, which changes during a
// render. Any other index gives 0.
int32_t Camera::GetCameraTargetForCommandBuffer(int index) const
{
    return index == 2 ? m_CurrentTargetTexture : 0;
}

void Camera::ExecuteCommandBuffers(int cameraEvent)
{
    // The target is read at the time of the call, so the same command buffer can see the filters'
    // texture early in a render and the camera's own target at its end.
    const CommandBufferCamera camera{m_RenderLoop, GetCurrentTargetTexture()};
    m_CommandBuffers->Execute(cameraEvent, GetPassApplyContext(), &camera);
}

bool Camera::NeedsIntermediateTexture() const
{
    // The deferred paths need the texture whether or not there are filters. Other paths need it
    // only when a filter is registered and the multisample case above does not rule effects out.
    if (IsDeferredPath(GetRenderingPath()))
        return true;
    return !MultisampleWithoutResolve() && !RenderLoop::GetImageFilters(*m_RenderLoop).IsEmpty();
}

bool Camera::RendersDirectlyToBackBuffer() const
{
    // A target texture or an intermediate one rules the back buffer out at once.
    if (NeedsIntermediateTexture() || m_TargetTexture.instanceID != 0)
        return false;
    RenderSurfaceBase* first = m_TargetColorBuffer[0];
    // An explicit first surface is accepted only if it is the device's back buffer. The device's
    // existence is tested first, because GetGfxDevice is called to make the comparison.
    if (first != nullptr && (!GfxDeviceExists() || first != GetGfxDevice().GetBackBufferColorSurface()))
        return false;
    // Apart from the multisample case, this holds only for cameras that do not clear their colour.
    // A camera that clears to a skybox or a solid colour gets false here.
    return MultisampleWithoutResolve() || (m_ClearFlags != kClearSkybox && m_ClearFlags != kClearSolidColor);
}

void Camera::ClearIntermediateRenderers(int first)
{
    ::ClearIntermediateRenderers(*m_IntermediateRenderers, first);
}

// Runs one whole camera render: pre-render callbacks, target and matrix setup, the render loop,
// flares and object scripts, image effects, the GUI layer and the last command buffers, then
// clean-up. The steps share m_CurrentTargetTexture and the device state, so their order matters.
// Nothing happens for a camera that is not valid to render, for results that were never culled, or
// without a device.
void Camera::Render(CullResults& results, PassApplyContext& context, const CameraRenderingParams* params,
                    uint32_t flags)
{
    if (!IsValidToRender() || !results.culled || !GfxDeviceExists())
        return;
    // Scripts run in the middle of a render and may ask for the same camera again. A nested render
    // would overwrite the target and matrices of the outer one, so it is refused with a warning.
    if (m_IsRendering)
    {
        WarningStringObject(
            "Attempting to render from a camera that is currently rendering. Create a copy of "
            "the camera (Camera.CopyFrom) if you wish to do this.",
            GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();

    m_IsRendering = true;
    UpdateVelocity();
    CameraRegistry* registry = GetCameraRegistryPtr();
    if (registry != nullptr)
        registry->SetCurrentCameraID(GetInstanceID());
    // These callbacks run even when kRenderFlagNoMessages is set; the flag holds back only the
    // script messages and delegates below.
    GlobalCallbacks::Get().beforeCameraRender.Invoke(*this);
    if ((flags & kRenderFlagNoMessages) == 0)
    {
        SendToGameObject(*this, kOnPreRender);
        InvokeCameraDelegate(*this, &EngineScriptingClassTable::cameraFireOnPreRender);
    }
    // The camera's own matrices are read after the pre-render scripts, so a camera moved by them
    // is drawn from its new place. Parameters from the caller take precedence.
    const CameraRenderingParams own = params != nullptr ? *params : MakeRenderingParams();
    SetupRenderTarget(results);
    // The flag is added here so that the filters' temporary textures are prepared once for this
    // render, before the loop starts using them.
    SetupRender(context, own, flags | kRenderFlagPrepareImageFilters);
    DoRender(results, flags);

    // Read after DoRender, whose post-render scripts may have disabled the camera. An explicit
    // render goes on regardless.
    const bool explicitOrEnabled = (flags & kRenderFlagExplicit) != 0 || GetEnabled();
    if (explicitOrEnabled)
    {
        // With a replacement shader the flares and the object scripts are left out, but the image
        // effects still run.
        if (results.replacementShader == nullptr)
        {
            g_CameraLensFlares->Render(*this);
            if (registry != nullptr)
                registry->CallRenderObjectScripts();
        }
        RenderLoop::RenderImageEffects(*m_RenderLoop, m_TargetTexture.instanceID, false);
    }

    // From here on drawing is meant for the camera's own target instead of the filters' texture,
    // and the command buffers at the end pick up this ID. With m_IsRendering cleared, the check at
    // the top no longer refuses this camera.
    m_CurrentTargetTexture = m_TargetTexture.instanceID;
    m_IsRendering = false;
    // The GUI layer goes over everything, image effects included, unless the
    // render sends no messages; the after-everything command buffers follow.
    if (explicitOrEnabled)
    {
        if ((flags & kRenderFlagNoMessages) == 0)
            if (GameObject* gameObject = GetGameObjectPtr())
                if (GUILayer* layer = gameObject->QueryComponent<GUILayer>();
                    layer != nullptr && layer->GetEnabled())
                    layer->Render();
        ExecuteCommandBuffers(kCameraEventAfterEverything);
    }

    // The results are synced before the intermediate renderers and the temporaries of this render
    // are let go.
    results.Sync();
    if ((flags & kRenderFlagKeepIntermediates) == 0)
        ClearIntermediateRenderers(0);
    CleanupAfterRender(results);
}

void Camera::CleanupAfterRender(CullResults&)
{
    // The command buffers' temporaries, the deferred paths' numbered targets,
    // the depth textures and the grab passes' copies go back to the pool. Lights keep no command
    // buffers of their own here.
    m_CommandBuffers->ReleaseTemporaries();
    RenderLoop::ReleaseTemporaries(*m_RenderLoop);
    ReleaseDepthTextures(true, true);
    // A named grab copies once per camera: the next camera (or frame) copies
    // what it has drawn itself.
    Tintforge::ReleaseGrabTextures();
}

// Decides on HDR, picks the texture to draw into, optionally binds it, and gives the device its
// matrices and shader parameters. The HDR decision comes first because the filters' textures are
// prepared with it.
void Camera::SetupRender(PassApplyContext& context, const CameraRenderingParams& params, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    const int32_t path = GetRenderingPath();

    const RenderTextureFormat hdrFormat = device.GetDefaultHDRRenderTextureFormat();
    // The range test protects the array index below, since the device may report a format outside
    // the table.
    const bool hdrFormatSupported = hdrFormat >= 0 && hdrFormat < kRenderTextureFormatSlotCount &&
                                    caps.supportsRenderTextureFormat[hdrFormat];
    // Multisampling turns HDR off except on the deferred paths: with antiAliasing at 4 a forward
    // camera gets false, while a deferred one keeps its setting. kRenderPathDeferred also needs
    // the device to support deferred shading.
    m_EffectiveHDR = m_HDR && hdrFormatSupported && (QualityAntiAliasing() < 2 || IsDeferredPath(path));
    if (path == kRenderPathDeferred)
        m_EffectiveHDR = m_EffectiveHDR && caps.hasDeferredShading;
    SetKeyword(context.keywords, HDRKeyword(), m_EffectiveHDR);
    SetKeyword(context.keywords, GammaKeyword(), GetActiveColorSpace() != ActiveColorSpace::kLinear);

    // Image effects draw the camera into the filters' texture and post-process
    // it into the target afterwards.
    RenderTexture* target = PPtr<RenderTexture>(m_TargetTexture.instanceID).Get();
    ImageFilters& filters = RenderLoop::GetImageFilters(*m_RenderLoop);
    if ((flags & kRenderFlagPrepareImageFilters) != 0)
    {
        const bool multisampledTargets = caps.hasMultiSample && !IsDeferredPath(path);
        // Samples follow the target texture. A camera without one, a deferred path or a device
        // without multisampling gets 1.
        const int antiAliasing = target != nullptr && multisampledTargets ? target->GetAntiAliasing() : 1;
        filters.PrepareTemporaries(NeedsIntermediateTexture(), m_EffectiveHDR, antiAliasing);
    }
    RenderTexture* taken = nullptr;
    if (!RendersDirectlyToBackBuffer())
    {
        // After the opaque pass the camera goes on in the filters' second texture. Otherwise it
        // starts in the first, which may be null when no intermediate texture is in use.
        if ((flags & kRenderFlagAfterOpaqueTexture) != 0)
            taken = filters.secondTexture;
        else
        {
            taken = filters.GetFirstTexture();
            // A camera that does not clear its colour starts from what its
            // target held.
            if (taken != nullptr && target != nullptr && (flags & kRenderFlagNoTargetCopy) == 0 &&
                (m_ClearFlags == kClearDepthOnly || m_ClearFlags == kClearNothing))
                GraphicsBlit(target, taken);
        }
    }
    // The filters' texture wins, then the camera's target, and 0 stands for neither. A camera that
    // draws directly to the back buffer has no target texture and ends up with 0.
    m_CurrentTargetTexture =
        taken != nullptr ? taken->GetInstanceID() : (target != nullptr ? target->GetInstanceID() : 0);

    if ((flags & kRenderFlagSetTargetAndViewport) != 0)
    {
        // If the texture cannot be made ready the ID becomes 0, and SetActiveTargets then binds
        // the camera's own surfaces.
        RenderTexture* ready = RenderTexture::EnsureCreated(GetCurrentTargetTexture());
        m_CurrentTargetTexture = ready != nullptr ? ready->GetInstanceID() : 0;
        const bool backBuffer = SetActiveTargets();
        // Read again because SetActiveTargets may have changed m_CurrentTargetTexture.
        RenderTexture* current = GetCurrentTargetTexture();
        Rectf rect = GetPixelRect();
        // The camera's rectangle applies to its real target. An intermediate texture is filled
        // from corner to corner, so its viewport is its full size.
        if (!backBuffer && current != nullptr && current != target)
            rect = Rectf(0, 0, float(current->GetWidth()), float(current->GetHeight()));
        device.SetViewport(RectfToRectInt(rect));
    }

    device.SetProjectionMatrix(params.projection);
    device.SetViewMatrix(params.worldToCamera);
    SetCameraShaderParams(device, *this, context);
    const QualitySetting* quality = GetCurrentQualityLevel();
    const bool faceCameraPosition = quality != nullptr && quality->billboardsFaceCameraPosition;
    SetBillboardParams(context.keywords, device.GetBuiltinParamValues(), faceCameraPosition,
                       params.worldToCamera, params.position);
}

// Binds the current target texture if there is one, otherwise the camera's own colour and depth
// surfaces. The result tells whether the first colour surface bound is the back buffer, which
// SetupRender needs for the viewport.
bool Camera::SetActiveTargets()
{
    GfxDevice& device = GetGfxDevice();
    // The back buffer stands in for an unset first surface; it is not kept,
    // as the shell may replace the back buffer between frames.
    RenderSurface* colors[kMaxTargetBuffers];
    for (int i = 0; i < kMaxTargetBuffers; ++i)
        colors[i] = m_TargetColorBuffer[i];
    if (colors[0] == nullptr)
        colors[0] = device.GetBackBufferColorSurface();
    RenderSurface* depth =
        m_TargetDepthBuffer != nullptr ? m_TargetDepthBuffer : device.GetBackBufferDepthSurface();

    RenderSurface* firstBound = nullptr;
    if (RenderTexture* current = GetCurrentTargetTexture())
    {
        RenderSurface* color = current->GetColorSurface();
        RenderTexture* textures[1] = {current};
        // The viewport is kept because SetupRender sets it itself right after this call.
        RenderTexture::SetActiveSurfaces(1, &color, current->GetDepthSurface(), textures, 0, -1,
                                         RenderTargetFlags::kKeepViewport);
        firstBound = color;
    }
    else
    {
        RenderTexture* textures[kMaxTargetBuffers] = {};
        // At least one buffer is bound, so a camera with no surfaces set draws into the back
        // buffer put into colors[0] above.
        const int count = m_TargetColorBufferCount > 0 ? m_TargetColorBufferCount : 1;
        for (int i = 0; i < count; ++i)
            textures[i] = PPtr<RenderTexture>(m_TargetBufferTextures[i]).Get();
        RenderTexture::SetActiveSurfaces(count, colors, depth, textures, 0, -1,
                                         RenderTargetFlags::kKeepViewport);
        // The ID now names the texture behind the first buffer, or 0, so that later reads of the
        // current target match what is bound.
        m_CurrentTargetTexture = textures[0] != nullptr ? textures[0]->GetInstanceID() : 0;
        firstBound = colors[0];
    }
    return firstBound == device.GetBackBufferColorSurface();
}

void Camera::SetupRenderWithFreshParams(PassApplyContext& context, uint32_t flags)
{
    // The render loop calls this through its camera view in the middle of a render. The flags pass
    // through unchanged, so the filters' temporaries are prepared again only if the caller asks
    // for it.
    SetupRender(context, MakeRenderingParams(), flags);
}

// Runs the render loop along the path chosen at culling, then the post-render scripts. The scripts
// come before the enabled test, so a camera they disable is not reported to the realtime GI unless
// the render is explicit.
void Camera::DoRender(CullResults& results, uint32_t flags)
{
    if (!IsValidToRender())
        return;
    RenderLoop::Run(*m_RenderLoop, results.renderPath, results, &m_ShadowMapCache, false);
    // No camera renders in stereo here: its maps are done with.
    m_ShadowMapCache.Clear();
    if ((flags & kRenderFlagNoMessages) == 0)
    {
        SendToGameObject(*this, kOnPostRender);
        InvokeCameraDelegate(*this, &EngineScriptingClassTable::cameraFireOnPostRender);
    }
    if ((flags & kRenderFlagExplicit) != 0 || GetEnabled())
        g_CameraRealtimeGI->CameraRendered(*this);
    // Winding is device state that outlives this camera, so it is put back before anything else
    // draws.
    GetGfxDevice().SetNegativeScaleWinding(false);
    Shader::ProcessPendingShaderChanges();
}

uint32_t ClearMaskForClearFlags(uint32_t clearFlags)
{
    for (const ClearMaskRow& row : kClearMasks)
        if (row.clearFlags == clearFlags)
            return row.mask;
    // Flags that match no row clear everything.
    return 7;
}

// Clears the part of the current target that this camera covers. With colorOnly, a solid colour
// camera's mask goes from 7 to 1, while a depth-only camera's goes from 6 to 0 and the call
// returns without touching the device.
void Camera::Clear(bool colorOnly)
{
    uint32_t mask = ClearMaskForClearFlags(m_ClearFlags);
    if (colorOnly)
        mask &= 1;
    if (mask == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* current = GetCurrentTargetTexture();
    Rectf rect = GetPixelRect();
    // An intermediate texture is cleared whole, matching the viewport chosen in SetupRender.
    if (current != nullptr && current->GetInstanceID() != m_TargetTexture.instanceID)
        rect = Rectf(0, 0, float(current->GetWidth()), float(current->GetHeight()));

    ColorRGBAf color = m_BackGroundColor;
    // The background colour is stored in gamma space and converted for linear rendering. Alpha is
    // not a colour and stays as it is.
    if (GetActiveColorSpace() == ActiveColorSpace::kLinear)
        color = ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g),
                           GammaToLinearSpace(color.b), color.a);
    const float values[4] = {color.r, color.g, color.b, color.a};

    // The scissor limits the clear to the rectangle, so other cameras' parts of a shared target
    // survive. It has to be disabled afterwards, or it would cut off later draws.
    device.SetScissorRect(RectfToRectInt(rect));
    const double start = GetMonotonicTimeSeconds();
    ClearRenderTarget(mask, values, 1.0f, 0, GetPassApplyContext());
    // Adds the CPU time spent in the call to a running total over all cameras, which
    // GetCameraClearSeconds returns.
    g_ClearSeconds += GetMonotonicTimeSeconds() - start;
    device.DisableScissor();
}

void Camera::RenderSkybox()
{
    // Cameras with other clear flags skip the command buffers of both skybox events too.
    if (m_ClearFlags != kClearSkybox)
        return;
    ExecuteCommandBuffers(kCameraEventBeforeSkybox);
    // A missing material leaves out only the draw; both events still run, so command buffers
    // attached to them do not depend on a skybox being set.
    if (Material* material = PPtr<Material>(g_CameraSkybox->SkyboxMaterial()).Get())
        Skybox::Draw(material, *this);
    ExecuteCommandBuffers(kCameraEventAfterSkybox);
}
