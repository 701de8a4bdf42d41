/*
 * Passes renderer calls on to the renderer scene and camera calls on to the camera registry. Both
 * are fetched on each call and may be missing: commands are then dropped and queries give a
 * neutral answer. The handle that AddRenderer returns is what the other renderer calls expect. One
 * static instance serves both the installed pointer and the direct getter.
 */
#include "runtime/gi/SceneRenderingServices.h"

#include "runtime/gi/CameraRegistry.h"
#include "runtime/gi/RendererScene.h"
#include "runtime/shaders/ShaderVariantCollection.h"

namespace
{
SceneRenderingServices g_Services;
} // namespace

int32_t SceneRenderingServices::AddRenderer(BaseRenderer& renderer)
{
    RendererScene* scene = GetRendererScenePtr();
    // With no scene the result is -1, which callers must not take for a node's handle.
    return scene != nullptr ? scene->AddRenderer(renderer) : -1;
}

void SceneRenderingServices::RemoveRenderer(int32_t handle)
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RemoveRenderer(handle);
}

void SceneRenderingServices::MarkRendererBoundsDirty(int32_t handle)
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->MarkBoundsDirty(handle);
}

void SceneRenderingServices::RefreshRendererNode(int32_t handle, const AABB& worldBounds, int32_t layer,
                                                 bool hasWillRenderReceivers)
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RefreshNode(handle, worldBounds, layer, hasWillRenderReceivers);
}

void SceneRenderingServices::SetRendererNodeLayer(int32_t handle, int32_t layer)
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->SetNodeLayer(handle, layer);
}

void SceneRenderingServices::SetRendererNodeInterest(int32_t handle, bool hasWillRenderReceivers)
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->SetNodeInterest(handle, hasWillRenderReceivers);
}

void SceneRenderingServices::AddCamera(Camera& camera)
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->AddCamera(camera);
}

void SceneRenderingServices::RemoveCamera(Camera& camera)
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->RemoveCamera(camera);
}

bool SceneRenderingServices::IsCameraRegistered(const Camera& camera)
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    // With no registry, no camera counts as registered.
    return registry != nullptr && registry->Contains(camera);
}

int32_t SceneRenderingServices::GetCurrentCameraID()
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    return registry != nullptr ? registry->GetCurrentCameraID() : 0;
}

void SceneRenderingServices::SetCurrentCameraID(int32_t instanceID)
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->SetCurrentCameraID(instanceID);
}

bool SceneRenderingServices::WarmUpShaderVariantCollection(int32_t collectionID)
{
    // Resolving loads the collection when it is not in memory yet.
    ShaderVariantCollection* collection = PPtr<ShaderVariantCollection>(collectionID).Get();
    // An ID that resolves to nothing gives false, and nothing is warmed up.
    if (collection == nullptr)
        return false;
    collection->WarmUp();
    // True says that the collection was found and its warm-up called, not how the warm-up went.
    return true;
}

SceneRenderingServices& GetSceneRenderingServices()
{
    return g_Services;
}

void InstallSceneRenderingServices()
{
    // The services object is static, so the pointer handed over stays good until the process shuts
    // down.
    SetRenderingServices(&g_Services);
}
