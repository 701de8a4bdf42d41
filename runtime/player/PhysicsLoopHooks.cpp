#include "runtime/player/PhysicsLoopHooks.h"

#include "runtime/physics/PhysXRaycast.h"
#include "runtime/physics/PhysicsLoop.h"
#include "runtime/player/PlayerLoopHooks.h"
#include "runtime/bindings/rendering/CameraRaycast.h"

namespace
{
GameObject* CameraRaycast3D(const Ray& ray, float distance, uint32_t layerMask, int32_t triggerInteraction)
{
    IPhysXRaycast* raycast = GetPhysXRaycast();
    if (raycast == nullptr)
        return nullptr;
    RaycastHit hit;
    if (!raycast->Raycast(PhysicsRay{ray.origin, ray.direction}, layerMask, triggerInteraction, &hit, distance))
        return nullptr;
    return raycast->GetHitGameObject(hit);
}
} // namespace

void InstallPhysicsLoopHooks()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.physicsSimulate = &PhysicsFixedStep;
    hooks.physicsInterpolate = &PhysicsAfterFixedSteps;
    hooks.physicsOnZeroTimeScale = &PhysicsPaused;
    hooks.physicsFirstFixedStep = &PhysicsBeforeFixedSteps;
    CameraRaycastServices services;
    services.raycast3D = &CameraRaycast3D;
    SetCameraRaycastServices(services);
}
