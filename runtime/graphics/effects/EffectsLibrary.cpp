#include "runtime/graphics/effects/EffectsLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRendering.h"
#include "runtime/graphics/effects/FlareLayer.h"
#include "runtime/graphics/effects/FlareManager.h"
#include "runtime/scene/GameObject.h"

namespace
{
// A camera shows flares only with an enabled flare layer beside it.
void RenderCameraLensFlares(Camera& camera)
{
    GameObject* gameObject = camera.GetGameObjectPtr();
    const FlareLayer* layer = gameObject != nullptr ? gameObject->QueryComponent<FlareLayer>() : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        GetFlareManager().RenderFlares();
}
} // namespace

void RegisterEffectsClasses()
{
    RegisterClassImplementations<FlareLayer>();
    CameraRenderHooks hooks = GetCameraRenderHooks();
    hooks.renderLensFlares = &RenderCameraLensFlares;
    SetCameraRenderHooks(hooks);
}

EngineLibraryStartUp EffectsStartUp()
{
    return EngineLibraryStartUp{&RegisterEffectsClasses, nullptr};
}
