// A camera culled and drawn on request, outside the frame's camera loop:
// scripts' explicit renders, reflection probes and the capture of the scene
// around a camera into the six faces of a cube map.
#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/camera/CameraRendering.h"
#include "runtime/graphics/camera/RenderStateSnapshot.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/graphics/renderloop/GraphicsBlit.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/shaders/PassApplyContext.h"

namespace
{
// The rows x, y and z of each face's view rotation: the face looks down its
// axis with y down, as cube-map faces are stored.
constexpr float kFaceBases[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, // +X
    {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},   // -X
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // +Y
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   // -Y
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  // +Z
    {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // -Z
};

constexpr int kDepthWithStencil = 2;

bool UsesDeferredPath(int32_t path)
{
    return path == Camera::kRenderPathLegacyDeferred || path == Camera::kRenderPathDeferred;
}

// A device frame for the render: begun here when none is open. Reports
// whether the device can draw; when it cannot, the frame begun here is ended.
class FrameScope
{
public:
    FrameScope() : m_Device(GetGfxDevice())
    {
        if (!m_Device.IsInsideFrame())
        {
            m_Device.BeginFrame();
            m_Began = true;
        }
    }
    ~FrameScope()
    {
        if (m_Began)
            m_Device.EndFrame();
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

    // A frame someone else opened is theirs to judge.
    bool Ready() const { return !m_Began || m_Device.IsValidState(); }

private:
    GfxDevice& m_Device;
    bool m_Began = false;
};

// The face's view: its rotation after moving the camera's position to the origin.
Matrix4x4f FaceWorldToCamera(int face, const Vector3f& position)
{
    Matrix4x4f rotation = Matrix4x4f::identity;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation.Get(row, column) = kFaceBases[face][row][column];
    Matrix4x4f translation;
    translation.SetTranslate(-position);
    return rotation * translation;
}
} // namespace

void UpdateRenderersBeforeRendering()
{
    GetCameraParticles().SyncUpdates();
    ProcessPendingRendererUpdates(false);
    if (RendererScene* scene = GetRendererScenePtr())
        scene->UpdateDirtyBounds();
}

void Camera::StandaloneRender(uint32_t flags, const Object* replacementShader, const char* replacementTag)
{
    if (!GfxDeviceExists())
        return;
    UpdateRenderersBeforeRendering();
    ICameraCanvases& canvases = GetCameraCanvases();
    canvases.PlaceCameraCanvases();
    canvases.UpdateCanvases();
    GlobalCallbacks::Get().beforeStandaloneCameraRender.Invoke(*this);

    PassApplyContext& context = GetPassApplyContext();
    const bool keepState = (flags & kRenderFlagStandalone) == 0;
    RenderStateSnapshot snapshot;
    if (keepState)
        snapshot.Save(context);
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->SetCurrentCameraID(GetInstanceID());
    if (m_ImplicitAspect)
        ResetAspect();

    CullResults results;
    CullWithShader(replacementShader, replacementTag, results);
    FrameScope frame;
    if (frame.Ready())
        Render(results, context, nullptr,
               flags | (replacementShader != nullptr ? kRenderFlagExplicit | kRenderFlagNoMessages
                                                     : kRenderFlagExplicit));
    // Also when the device could not draw: the registry's current camera
    // must not stay this one.
    if (keepState)
        snapshot.Restore(context);
    results.Sync();
}

bool Camera::RenderCubemap(Texture* target, uint32_t faceMask,
                           void (*filter)(const SceneNode*, const AABB*, IndexList&, void*), void* filterData)
{
    Cubemap* cubemap = dynamic_cast<Cubemap*>(target);
    RenderTexture* cubeTexture = cubemap == nullptr ? dynamic_cast<RenderTexture*>(target) : nullptr;
    if (cubemap != nullptr)
    {
        if (!cubemap->IsReadable())
        {
            ErrorString("Unable to render to cubemap, make sure it's marked as'Readable'");
            return false;
        }
        const TextureFormat format = cubemap->GetTextureFormat();
        if (cubemap->GetTextureData() != nullptr && format != kTexFormatARGB32 && format != kTexFormatRGB24)
        {
            ErrorStringObject("Unsupported cubemap format - needs to be ARGB32 or RGB24", GetInstanceID());
            return false;
        }
    }
    else if (cubeTexture != nullptr)
    {
        if (cubeTexture->GetDimension() != kTexDimCube)
        {
            ErrorStringObject("Render texture must be a cubemap", GetInstanceID());
            return false;
        }
    }
    else
    {
        ErrorStringObject("A valid Cubemap texture or render texture must be provided", GetInstanceID());
        return false;
    }
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    if (!caps.hasRenderToTexture || !caps.hasRenderToCubemap || !GfxDeviceExists())
        return false;
    FrameScope frame;
    if (!frame.Ready())
        return false;

    UpdateRenderersBeforeRendering();
    GfxDevice& device = GetGfxDevice();
    const int size = target->GetDataWidth();
    const int format =
        cubeTexture != nullptr ? cubeTexture->GetColorFormat() : int(device.GetDefaultRenderTextureFormat());
    const int samples = cubeTexture != nullptr ? cubeTexture->GetAntiAliasing() : 1;
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    RenderTexture* temporary =
        pool != nullptr ? pool->GetTemporary(size, size, kDepthWithStencil, format, 0, 0, samples) : nullptr;
    if (temporary == nullptr)
    {
        ErrorStringObject("Error while rendering to cubemap - failed to get temporary render texture",
                          GetInstanceID());
        return false;
    }

    PassApplyContext& context = GetPassApplyContext();
    RenderStateSnapshot snapshot;
    snapshot.Save(context);
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->SetCurrentCameraID(GetInstanceID());

    // The camera's own view, put back after the faces.
    const int32_t savedTexture = m_TargetTexture.instanceID;
    RenderSurfaceBase* savedColors[kMaxTargetBuffers];
    int32_t savedBufferTextures[kMaxTargetBuffers];
    for (int i = 0; i < kMaxTargetBuffers; ++i)
    {
        savedColors[i] = m_TargetColorBuffer[i];
        savedBufferTextures[i] = m_TargetBufferTextures[i];
    }
    const int savedColorCount = m_TargetColorBufferCount;
    RenderSurfaceBase* const savedDepth = m_TargetDepthBuffer;
    const float savedFieldOfView = m_FieldOfView;
    const float savedAspect = m_Aspect;
    const bool savedImplicitAspect = m_ImplicitAspect;
    const bool savedImplicitView = m_ImplicitWorldToCamera;
    const int32_t savedPath = m_RenderingPath;

    SetTargetTexture(temporary->GetInstanceID());
    m_FieldOfView = 90.0f;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    MarkProjectionDirty();
    // The deferred paths' buffers are of no use for six small square views.
    if (UsesDeferredPath(GetRenderingPath()))
        m_RenderingPath = kRenderPathForward;
    // The faces' views are mirrored (y down): front faces wind the other way.
    device.SetUserFrontFaceFlip(true);

    const Vector3f position = GetCameraPosition();
    Material* blit = cubeTexture != nullptr ? GetBlitMaterial() : nullptr;
    for (int face = 0; face < 6; ++face)
    {
        if ((faceMask & (1u << face)) == 0)
            continue;
        RenderTexture::SetActive(temporary);
        SetWorldToCameraMatrix(FaceWorldToCamera(face, position));
        CullResults results;
        results.sceneCullParameters.filter = filter;
        results.sceneCullParameters.filterData = filterData;
        CullWithShader(nullptr, "", results);
        Render(results, context, nullptr, kRenderFlagExplicit | kRenderFlagSetTargetAndViewport);
        if (cubemap != nullptr)
        {
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, 0);
        }
        else if (blit != nullptr)
        {
            RenderTexture::SetActive(cubeTexture, 0, face);
            const float scale[2] = {1.0f, 1.0f};
            const float offset[2] = {0.0f, 0.0f};
            GraphicsBlitWithMaterial(temporary, cubeTexture, blit, -1, false, face, scale, offset);
        }
        results.Sync();
    }

    m_RenderingPath = savedPath;
    m_ImplicitWorldToCamera = savedImplicitView;
    MarkViewDirty();
    m_FieldOfView = savedFieldOfView;
    m_Aspect = savedAspect;
    m_ImplicitAspect = savedImplicitAspect;
    MarkProjectionDirty();
    SetTargetBuffers(savedTexture, savedColorCount, savedColors, savedDepth, savedBufferTextures);
    snapshot.Restore(context);
    device.SetUserFrontFaceFlip(false);
    pool->ReleaseTemporary(temporary);

    if (cubemap != nullptr)
    {
        cubemap->SetStoredColorSpace(1);
        cubemap->Apply(true, false);
    }
    return true;
}
