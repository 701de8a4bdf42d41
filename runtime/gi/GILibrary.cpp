#include "runtime/gi/GILibrary.h"

#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/shadows/ShadowCasterCulling.h"
#include "runtime/graphics/sprites/SpritesLibrary.h"

void SupplyRenderingClasses()
{
    RegisterRendererClasses();
    RegisterCameraClasses();
    RegisterSpriteClasses();
    InstallShadowCasterCulling();
}

EngineLibraryStartUp GIStartUp()
{
    return EngineLibraryStartUp{&SupplyRenderingClasses, nullptr};
}
