/*
 * Ties the flare and halo managers to the layer's class lifetime, and each layer's camera to the
 * flare manager. Adding and removing both find the camera through CameraOf, so they use the same
 * map key.
 */
#include "runtime/graphics/effects/FlareLayer.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/effects/FlareManager.h"
#include "runtime/graphics/effects/HaloManager.h"
#include "runtime/scene/GameObject.h"

namespace
{
// The halos come and go with the effects' classes: the camera registry then
// draws them with every camera.
void FlareLayerClassInitialize()
{
    CreateHaloManager();
}

void FlareLayerClassCleanup()
{
    DestroyHaloManager();
    DestroyFlareManager();
}

// A layer without a game object or an exact Camera component gives null, which the manager then
// takes as a key.
const Camera* CameraOf(const FlareLayer& layer)
{
    const GameObject* gameObject = layer.GetGameObjectPtr();
    return gameObject != nullptr
               ? static_cast<const Camera*>(gameObject->FindComponentExact(Camera::kClassID))
               : nullptr;
}
} // namespace

IMPLEMENT_OBJECT_CLASS(FlareLayer, &FlareLayerClassInitialize, nullptr, &FlareLayerClassCleanup)

void FlareLayer::AddToManager()
{
    GetFlareManager().AddCamera(CameraOf(*this));
}

void FlareLayer::RemoveFromManager()
{
    GetFlareManager().RemoveCamera(CameraOf(*this));
}
