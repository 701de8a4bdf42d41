/*
 * Adapts the 3-D and 2-D physics queries to the function pointers used for camera raycasts. Each
 * adapter fetches its physics interface on every call, so one registered after installation is
 * still found. Null means either no interface or no hit.
 */
#include "runtime/player/PhysicsLoopHooks.h"

#include "runtime/bindings/rendering/CameraRaycast.h"
#include "runtime/physics/PhysXRaycast.h"
#include "runtime/physics/Physics2DManager.h"

namespace
{
GameObject* CameraRaycast3D(const Ray& ray, float distance, uint32_t layerMask, int32_t triggerInteraction)
{
    IPhysXRaycast* raycast = GetPhysXRaycast();
    if (raycast == nullptr)
        return nullptr;
    RaycastHit hit;
    if (!raycast->Raycast(PhysicsRay{ray.origin, ray.direction}, layerMask, triggerInteraction, &hit,
                          distance))
        return nullptr;
    // The hit is resolved only after the query has reported success.
    return raycast->GetHitGameObject(hit);
}

GameObject* CameraRaycast2D(const Ray& ray, float distance, uint32_t layerMask)
{
    IPhysics2DManager* physics = GetPhysics2DManager();
    RaycastHit2D hit;
    // The null test must stay first, as the short circuit guards the call.
    if (physics == nullptr ||
        !physics->Raycast(PhysicsRay{ray.origin, ray.direction}, layerMask, hit, distance))
        return nullptr;
    return physics->GetHitGameObject(hit);
}
} // namespace

void InstallPhysicsLoopHooks()
{
    CameraRaycastServices services;
    services.raycast3D = &CameraRaycast3D;
    services.raycast2D = &CameraRaycast2D;
    SetCameraRaycastServices(services);
}
