/*
 * Holds the installed ray-cast interface in a plain pointer, null until set.
 */
#include "runtime/scene/collision/IPhysXRaycast.h"

namespace
{
IPhysXRaycast* g_PhysXRaycast = nullptr;
}

IPhysXRaycast* GetPhysXRaycast()
{
    return g_PhysXRaycast;
}

void SetPhysXRaycast(IPhysXRaycast* raycast)
{
    g_PhysXRaycast = raycast;
}
