/*
 * Connects the effects to the engine's class table and to the camera code. RegisterEffectsClasses
 * installs one static hook object, and a camera's Render call on it reaches the shared flare
 * manager only when that camera's game object has an enabled FlareLayer.
 */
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
// The cameras' lens flares.
class LensFlares final : public ICameraLensFlares
{
public:
    void Render(Camera& camera) override { RenderCameraLensFlares(camera); }
};

// The cameras keep this object's address after registration, so it has static storage.
LensFlares g_LensFlares;
} // namespace

void RegisterEffectsClasses()
{
    RegisterClassImplementations<FlareLayer>();
    SetCameraLensFlares(&g_LensFlares);
}

EngineLibraryStartUp EffectsStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kEffects, &RegisterEffectsClasses, nullptr};
}
