/*
 * Forwards the player loop's physics steps to the physics manager, looking up both managers afresh
 * on each call and skipping the work when one it depends on is absent.
 */
#include "runtime/physics/PhysicsLoop.h"

#include "runtime/physics/PhysicsManager.h"
#include "runtime/settings/TimeManager.h"

void PhysicsPaused()
{
    FindPhysicsManager();
}

void PhysicsBeforeFixedSteps()
{
    if (PhysicsManager* manager = FindPhysicsManager())
        manager->ResetInterpolatedTransforms();
}

void PhysicsFixedStep()
{
    PhysicsManager* manager = FindPhysicsManager();
    TimeManager* time = GetTimeManagerPtr();
    if (manager != nullptr && time != nullptr)
        manager->Simulate(time->GetFixedDeltaTime());
}

void PhysicsAfterFixedSteps()
{
    PhysicsManager* manager = FindPhysicsManager();
    TimeManager* time = GetTimeManagerPtr();
    if (manager == nullptr || time == nullptr)
        return;
    // After the loop the current time is the frame's; the fixed time is the last step's.
    float elapsed = float(time->GetCurTime() - time->GetFixedTime());
    // With the last step at 1.00, the frame at 1.005 and a step of 0.02, elapsed is 0.005.
    manager->Interpolate(elapsed, time->GetFixedDeltaTime());
}

void PhysicsPreRender()
{
    PhysicsManager* manager = FindPhysicsManager();
    TimeManager* time = GetTimeManagerPtr();
    if (manager == nullptr)
        return;
    // Without a time manager the delta is 0: UpdateCloth then skips the cloth step but still reads
    // the cloths back.
    manager->UpdateCloth(time != nullptr ? time->GetDeltaTime() : 0.0f);
    manager->FinishClothSkinning();
}
