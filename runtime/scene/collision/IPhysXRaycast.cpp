#include "runtime/scene/collision/IPhysXRaycast.h"

namespace
{
IPhysXRaycast* g_PhysXRaycast = nullptr;
IPhysics2DManager* g_Physics2DManager = nullptr;
} // namespace

IPhysXRaycast* GetPhysXRaycast()
{
    return g_PhysXRaycast;
}

void SetPhysXRaycast(IPhysXRaycast* raycast)
{
    g_PhysXRaycast = raycast;
}

IPhysics2DManager* GetPhysics2DManager()
{
    return g_Physics2DManager;
}

void SetPhysics2DManager(IPhysics2DManager* manager)
{
    g_Physics2DManager = manager;
}
