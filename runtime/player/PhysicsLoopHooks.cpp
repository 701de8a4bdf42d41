#include "runtime/player/PhysicsLoopHooks.h"

#include "runtime/bindings/rendering/CameraRaycast.h"
#include "runtime/physics/PhysXRaycast.h"
#include "runtime/physics/Physics2DManager.h"
#include "runtime/physics/PhysicsLoop.h"
#include "runtime/player/PlayerLoopHooks.h"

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
    return raycast->GetHitGameObject(hit);
}

GameObject* CameraRaycast2D(const Ray& ray, float distance, uint32_t layerMask)
{
    IPhysics2DManager* physics = GetPhysics2DManager();
    RaycastHit2D hit;
    if (physics == nullptr ||
        !physics->Raycast(PhysicsRay{ray.origin, ray.direction}, layerMask, hit, distance))
        return nullptr;
    return physics->GetHitGameObject(hit);
}
} // namespace

void InstallPhysicsLoopHooks()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.physicsSimulate = &PhysicsFixedStep;
    hooks.physicsInterpolate = &PhysicsAfterFixedSteps;
    hooks.physicsOnZeroTimeScale = &PhysicsPaused;
    hooks.physicsFirstFixedStep = &PhysicsBeforeFixedSteps;
    hooks.physicsBeforeRender = &PhysicsPreRender;
    hooks.physics2DSimulate = &Physics2DFixedStep;
    hooks.physics2DInterpolate = &Physics2DAfterFixedSteps;
    CameraRaycastServices services;
    services.raycast3D = &CameraRaycast3D;
    services.raycast2D = &CameraRaycast2D;
    SetCameraRaycastServices(services);
}
