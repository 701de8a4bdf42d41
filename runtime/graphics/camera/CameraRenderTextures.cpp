/*
 * Answers the questions render textures have about cameras by going through the camera registry.
 * The current camera is looked up by its ID on each request, and notices about surfaces and
 * textures are passed to the registry, which hands them to its cameras. Without a registry,
 * queries return false and notices are dropped.
 */
#include "runtime/graphics/camera/CameraRenderTextures.h"

#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/texture/RenderTexture.h"

namespace
{
// What render textures ask of the cameras.
class RenderTextureCameras final : public IRenderTextureCameras
{
public:
    bool GetCurrentCamera(CurrentCamera& out) override
    {
        CameraRegistry* registry = GetCameraRegistryPtr();
        Camera* camera = registry != nullptr ? PPtr<Camera>(registry->GetCurrentCameraID()).Get() : nullptr;
        // On false, out is left unwritten, so callers must not read it.
        if (camera == nullptr)
            return false;
        out.pixelRect = camera->GetPixelRect();
        // No intermediate target yet: the camera renders into its own rectangle.
        out.renderRect = out.pixelRect;
        out.rendering = camera->IsRendering();
        out.hdr = camera->GetHDR();
        return true;
    }
    void SurfaceDestroyed(RenderSurface* surface, RenderTexture* texture) override
    {
        if (CameraRegistry* registry = GetCameraRegistryPtr())
        {
            const RenderSurfaceBase* surfaces[1] = {surface};
            // Either pointer may be null: a missing texture is passed as ID 0, and a missing
            // surface as a count of 0, so the null array entry is never read.
            registry->OnRenderTextureReleased(texture != nullptr ? texture->GetInstanceID() : 0, surfaces,
                                              surface != nullptr ? 1 : 0);
        }
    }
    void TextureReleased(RenderTexture* texture) override
    {
        CameraRegistry* registry = GetCameraRegistryPtr();
        if (registry != nullptr && texture != nullptr)
            registry->OnRenderTextureDestroyed(texture->GetInstanceID());
    }
};

RenderTextureCameras g_RenderTextureCameras;
} // namespace

void InstallCameraRenderTextures()
{
    SetRenderTextureCameras(&g_RenderTextureCameras);
}
