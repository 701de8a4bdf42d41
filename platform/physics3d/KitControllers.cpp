/*
 * Makes and frees a scene's controller manager, which keeps a plain pointer to that scene.
 */
#include "platform/physics3d/KitControllers.h"

#include "platform/physics3d/KitInternal.h"

namespace physkit
{
ControllerManager* CreateControllerManager(Scene& scene)
{
    return KitNew<ControllerManager>("ControllerManager", scene);
}

void ControllerManager::Release()
{
    KitDelete(this);
}
} // namespace physkit
