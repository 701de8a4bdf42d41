#include "runtime/foundation/object/ObjectModelStatics.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/EventManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/statics/StaticInitialization.h"

namespace
{
ObjectRegistry* g_ObjectRegistry = nullptr;
InstanceIDMap* g_InstanceIDMap = nullptr;

void StaticInitialize(void*)
{
    InitializeObjectModelStatics();
}
void StaticCleanup(void*)
{
    CleanupObjectModelStatics();
}
const StaticInitAndCleanupRegistration g_ObjectModelStatics(&StaticInitialize, &StaticCleanup);
} // namespace

void InitializeObjectModelStatics()
{
    if (g_ObjectRegistry == nullptr)
        g_ObjectRegistry = TavroNew<ObjectRegistry>(kMemBaseObject);
    if (g_InstanceIDMap == nullptr)
    {
        ObjectMapLock lock;
        if (g_InstanceIDMap == nullptr)
            g_InstanceIDMap = CreateInstanceIDMap();
    }
    GetEventManager();
}

void CleanupObjectModelStatics()
{
    {
        ObjectMapLock lock;
        DestroyInstanceIDMap(g_InstanceIDMap);
        g_InstanceIDMap = nullptr;
    }
    TavroDelete(g_ObjectRegistry, kMemBaseObject);
    g_ObjectRegistry = nullptr;
    DestroyEventManager();
}

ObjectRegistry& GetObjectRegistry()
{
    if (g_ObjectRegistry == nullptr)
        InitializeObjectModelStatics();
    return *g_ObjectRegistry;
}

InstanceIDMap* GetInstanceIDMap()
{
    return g_InstanceIDMap;
}
