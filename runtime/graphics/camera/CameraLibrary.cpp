/*
 * Plugs the cameras into engine start-up by supplying the class registration and billboard
 * parameter functions as one start-up record. Registration also installs the hooks through which
 * trails, render textures and image filter scripts reach cameras. The trail hook is a static
 * object without state, so installing it again sets the same pointer.
 */
#include "runtime/graphics/camera/CameraLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraImageFilterHooks.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/camera/CameraRenderTextures.h"
#include "runtime/graphics/camera/CameraShaderParameters.h"
#include "runtime/graphics/camera/GUILayer.h"
#include "runtime/graphics/renderers/TrailRenderer.h"

namespace
{
// The view a trail's strip is built for: the given camera, or the one
// rendering now.
class CameraViewsForTrails final : public ITrailCameraViews
{
public:
    bool GetCameraView(Camera* camera, TrailCameraView& out) override;
};

CameraViewsForTrails g_CameraViewsForTrails;

bool CameraViewsForTrails::GetCameraView(Camera* camera, TrailCameraView& out)
{
    // Null asks for the registry's current camera. If there is no registry, or its ID no longer
    // resolves, the result is false and out stays untouched, so callers must check the result
    // before reading the view.
    if (camera == nullptr)
    {
        CameraRegistry* registry = GetCameraRegistryPtr();
        camera = registry != nullptr ? PPtr<Camera>(registry->GetCurrentCameraID()).Get() : nullptr;
    }
    if (camera == nullptr)
        return false;
    out.worldToCamera = camera->GetWorldToCameraMatrix();
    out.cameraToWorld = camera->GetCameraToWorldMatrix();
    out.worldToClip = camera->GetWorldToClipMatrix();
    out.cullingMask = camera->GetCullingMask();
    return true;
}
} // namespace

void RegisterCameraClasses()
{
    RegisterClassImplementations<Camera, GUILayer>();
    SetTrailCameraViews(&g_CameraViewsForTrails);
    InstallCameraRenderTextures();
    InstallCameraImageFilterHooks();
}

EngineLibraryStartUp CameraStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kCamera, &RegisterCameraClasses, &RegisterBillboardParameters};
}
