/*
 * Keeps the pointer to the installed 2-D physics, null until one is set.
 */
#include "runtime/scene/collision/IPhysics2DManager.h"

namespace
{
IPhysics2DManager* g_Physics2DManager = nullptr;
}

IPhysics2DManager* GetPhysics2DManager()
{
    return g_Physics2DManager;
}

void SetPhysics2DManager(IPhysics2DManager* manager)
{
    g_Physics2DManager = manager;
}
