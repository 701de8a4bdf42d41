#include "runtime/scene/collision/IPhysics.h"

namespace
{
IPhysics* g_PhysicsModule = nullptr;
}

bool IPhysics::IsValidCookedData(int, const uint8_t* bytes, uint32_t length)
{
    return bytes != nullptr && length != 0;
}

IPhysics* GetPhysicsModule()
{
    return g_PhysicsModule;
}

void SetPhysicsModule(IPhysics* physics)
{
    g_PhysicsModule = physics;
}
