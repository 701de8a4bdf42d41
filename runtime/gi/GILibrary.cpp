/*
 * Builds the start-up entry for the kGI library from two function pointers: one registers the
 * rendering classes, renderers first, and installs the shadow-caster and light culling; the other
 * installs the render settings services.
 */
#include "runtime/gi/GILibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gi/LightCulling.h"
#include "runtime/gi/LightProbes.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/gi/RenderSettingsServices.h"

#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/effects/EffectsLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/shadows/ShadowCasterCulling.h"
#include "runtime/graphics/sprites/SpritesLibrary.h"

void SupplyRenderingClasses()
{
    RegisterRendererClasses();
    RegisterCameraClasses();
    RegisterEffectsClasses();
    RegisterSpriteClasses();
    InstallShadowCasterCulling();
    InstallLightCulling();
    RegisterClassImplementations<RenderSettings, LightProbes, LightmapSettings>();
}

EngineLibraryStartUp GIStartUp()
{
    // Neither function runs here; the entry just carries their addresses.
    return EngineLibraryStartUp{EngineLibrary::kGI, &SupplyRenderingClasses, &InstallRenderSettingsServices};
}
