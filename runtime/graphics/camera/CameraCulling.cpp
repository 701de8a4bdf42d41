/*
 * Works out what one camera can see and leaves the answer in a CullResults. Cull and
 * CullWithShader only fill a parameter block; CustomCull does the work for both. It fires the
 * pre-cull callbacks, derives the frustum planes and layer distances, gathers renderer sets,
 * level-of-detail results and shadow data, then passes the filled scene parameters to
 * CompleteSceneCulling. The order matters, because later stages read what earlier ones stored in
 * results. A refused cull returns before CustomCull writes to results, so culled becomes 1 only
 * when a cull has run to its end.
 */
#include "runtime/graphics/camera/CameraCulling.h"

#include <cmath>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRendering.h"
#include "runtime/graphics/camera/CullingGroup.h"
#include "runtime/graphics/camera/LODGroupManager.h"
#include "runtime/graphics/culling/CullingGeometry.h"
#include "runtime/graphics/culling/CullingHooks.h"
#include "runtime/graphics/culling/SceneCullingCompletion.h"
#include "runtime/graphics/renderers/IntermediateRenderers.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/scene/GameObject.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/tintforge/ShaderTags.h"

namespace
{
// An axis no longer than this is replaced by the zero vector, which avoids dividing by a length
// near zero.
constexpr float kDirectionEpsilon = 1e-5f;

RendererSet SetOf(const IntermediateRenderers& list)
{
    return RendererSet{list.GetNodes(), list.GetBounds(), int32_t(list.GetCount())};
}
} // namespace

void Camera::Cull(CullResults& results)
{
    // replacementShader stays null here, so CustomCull falls back to the camera's own replacement
    // shader if one is set.
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.flags = CameraCullingParameters::kCullShadowCasters;
    if (m_OcclusionCulling)
        parameters.flags |= CameraCullingParameters::kOcclusionCulling;
    CustomCull(parameters, results);
}

void Camera::CullWithShader(const Object* replacementShader, const char* replacementTag, CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.replacementShader = replacementShader;
    // A tag counts only together with a shader; a null or empty string gives -1 without a tag
    // lookup.
    parameters.replacementTag =
        replacementShader != nullptr && replacementTag != nullptr && replacementTag[0] != 0
            ? Tintforge::GetTagID(replacementTag)
            : -1;
    // An explicit call may cull a disabled camera or one on an inactive object, though
    // IsValidToRender must still pass.
    parameters.flags =
        CameraCullingParameters::kCullShadowCasters | CameraCullingParameters::kCullEvenWhenDisabled;
    if (m_OcclusionCulling)
        parameters.flags |= CameraCullingParameters::kOcclusionCulling;
    CustomCull(parameters, results);
}

void Camera::CustomCull(const CameraCullingParameters& parameters, CullResults& results)
{
    // Stops a callback that runs during a cull from starting a nested cull of the same camera.
    if (m_IsCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    MessageData message;
    SendMessageToGameObject(kOnPreCull, message);
    InvokeCameraDelegate(*this, &EngineScriptingClassTable::cameraFireOnPreCull);
    // Looked up after the callbacks, so a handler that disables the camera or deactivates its
    // object stops a plain Cull.
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive() && GetEnabled();
    if (!active && (parameters.flags & CameraCullingParameters::kCullEvenWhenDisabled) == 0)
        return;

    // No early return follows. One added below must clear this flag first, or later culls of this
    // camera would be refused.
    m_IsCulling = true;
    PrepareOcclusionResults(results);
    SceneCullingParameters& scene = results.sceneCullParameters;

    // Planes from the view-projection; with the implicit view the near and
    // far planes come from the transform itself, exact at any distance.
    Plane planes[6];
    ExtractProjectionPlanes(GetWorldToClipMatrix(), planes);
    const Vector3f position = GetCameraPosition();
    if (m_ImplicitWorldToCamera)
    {
        const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
        Vector3f back = cameraToWorld.GetAxisZ();
        const float length = Magnitude(back);
        back = length > kDirectionEpsilon ? back / length : Vector3f::zero;
        const Vector3f translation = cameraToWorld.GetPosition();
        // With the camera at the origin, back (0, 0, 1), near 0.3 and far 100, the plane distances
        // are -0.3 and 100. A point at z = -5 then gives 4.7 and 95, both positive, so it lies
        // between the planes.
        planes[kPlaneFrustumNear] = Plane(-back, Dot(translation, back) - m_NearClip);
        planes[kPlaneFrustumFar] = Plane(back, m_FarClip - Dot(translation, back));
    }
    SetCullingPlanes(scene, planes, 6);
    scene.orthographic = m_Orthographic ? 1 : 0;
    scene.position = position;
    scene.lodPosition = position;
    scene.fieldOfView = GetFieldOfView();
    scene.orthographicSize = m_OrthographicSize;
    scene.pixelHeight = GetPixelRectRounded().height;
    scene.worldToClip = GetWorldToClipMatrix();
    scene.cullingMask = m_CullingMask.m_Bits;
    if (m_LayerCullSpherical)
    {
        // Spherical mode passes the distances on unchanged, including 0; the planar branch
        // replaces 0 with the far clip.
        for (int i = 0; i < kLayerCount; ++i)
            scene.layerFarDistances[i] = m_LayerCullDistances[i];
        scene.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        // farTerm already holds the camera's offset along the view axis, so swapping the far clip
        // for the layer's distance slides the far plane. With far clip 1000, farTerm 990 and layer
        // distance 50 the result is 40; a layer set to 0 keeps 990.
        const float farTerm = planes[kPlaneFrustumFar].distance;
        for (int i = 0; i < kLayerCount; ++i)
        {
            const float distance = m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip;
            scene.layerFarDistances[i] = farTerm - m_FarClip + distance;
        }
        scene.layerCullMode = kLayerCullPlanar;
    }
    results.renderPath = GetRenderingPath();
    scene.renderPath = results.renderPath;
    results.isForward = results.renderPath == kRenderPathForward ? 1 : 0;
    results.shadowCullingRequested =
        (parameters.flags & CameraCullingParameters::kCullShadowCasters) != 0 ? 1 : 0;
    const QualitySetting* quality = GetCurrentQualityLevel();
    results.qualityShadows = quality != nullptr ? quality->shadows : 0;

    // Runs before the renderer sets are gathered, so renderer updates still pending after the
    // event handlers are processed first.
    CullingGroupManager::CullAndSendEvents(scene, GetInstanceID());

    ProcessPendingRendererUpdates(false);
    // Cleared first so that, without a renderer scene, its two sets count 0 instead of keeping
    // entries from an earlier cull.
    for (int s = 0; s < kRendererSetCount; ++s)
        scene.renderers[s] = RendererSet();
    if (RendererScene* rendererScene = GetRendererScenePtr())
    {
        rendererScene->UpdateDirtyBounds();
        scene.renderers[kRendererSetScene] = RendererSet{
            rendererScene->GetNodes(), rendererScene->GetBounds(), int32_t(rendererScene->GetNodeCount())};
        scene.renderers[kRendererSetSceneIntermediate] = SetOf(rendererScene->GetIntermediateRenderers());
    }
    scene.renderers[kRendererSetCameraIntermediate] = SetOf(*m_IntermediateRenderers);
    // The full set counts are used, enough for the case where every renderer is visible, so all
    // sets must be filled before this.
    int32_t sizes[kRendererSetCount];
    for (int s = 0; s < kRendererSetCount; ++s)
        sizes[s] = scene.renderers[s].count;
    AllocVisibleIndexLists(results, sizes);

    results.lodResults.clear();
    if (LODGroupManager* manager = GetLODGroupManager())
    {
        const TimeManager* time = GetTimeManagerPtr();
        const double now = time != nullptr ? time->GetCurTime() : 0.0;
        const float inverseStep = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        // The guard avoids dividing by zero: an inverse step of 50 gives 0.02 seconds, and 0 gives
        // 0.
        results.lodResults.push_back(
            manager->ComputeCameraLODs(*this, now, inverseStep > 0.0f ? 1.0f / inverseStep : 0.0f));
    }
    // Taken after push_back, which may move the vector's storage; lodResults must not grow while
    // scene holds this pointer.
    scene.lodResults = results.lodResults.data();
    scene.lodResultCount = int32_t(results.lodResults.size());

    // Shader and tag come from the same source: the caller's pair wins, and the camera's own is
    // used only without a caller's shader.
    if (parameters.replacementShader != nullptr)
    {
        results.replacementShader = parameters.replacementShader;
        results.replacementTag = parameters.replacementTag;
    }
    else if (const Object* shader = m_ReplacementShader.Get())
    {
        results.replacementShader = shader;
        results.replacementTag =
            m_ReplacementTag.empty() ? -1 : Tintforge::GetTagID(m_ReplacementTag.c_str());
    }

    // Needs the replacement chosen above and the filled scene parameters.
    if (results.shadowCullingRequested)
        results.shadowCullData = GetShadowCasterCulling().PrepareShadowCullData(
            *this, position, results.replacementShader, results.replacementTag, scene);

    CompleteSceneCulling(scene, this, results);
    // A camera not culled for the fade duration loses its level-of-detail
    // state (the one culled now has just been stamped).
    if (LODGroupManager* manager = GetLODGroupManager())
    {
        const TimeManager* time = GetTimeManagerPtr();
        manager->DropStaleCameraStates(time != nullptr ? time->GetCurTime() : 0.0);
    }
    results.culled = 1;
    m_IsCulling = false;
}
