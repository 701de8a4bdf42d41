#include "runtime/gi/GILibrary.h"

#include "runtime/gi/CameraRegistry.h"
#include "runtime/gi/CameraRenderTextureHooks.h"
#include "runtime/gi/RendererSceneCulling.h"
#include "runtime/gi/SceneRenderingServices.h"
#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/shadows/ShadowCasterCulling.h"
#include "runtime/graphics/sprites/SpritesLibrary.h"

void SupplyRenderingClasses()
{
    RegisterRendererClasses();
    RegisterCameraClasses();
    RegisterSpriteClasses();
    InstallSceneRenderingServices();
    InstallCameraRenderTextureHooks();
    InstallRendererSceneCulling();
    InstallShadowCasterCulling();
    InstallCameraRendering();
    CameraRegistryLifetime lifetime;
    lifetime.create = &CreateCameraRegistry;
    lifetime.destroy = &DestroyCameraRegistry;
    SetCameraRegistryLifetime(lifetime);
}

EngineLibraryStartUp GIStartUp()
{
    return EngineLibraryStartUp{&SupplyRenderingClasses, nullptr};
}
