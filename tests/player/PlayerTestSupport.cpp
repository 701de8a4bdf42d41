/*
 * Finishes pending threaded loads, deletes the live objects with positive instance IDs and then
 * destroys the persistent manager.
 */
#include "tests/player/PlayerTestSupport.h"

#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"

void DestroyPersistentManagerAndObjects()
{
    if (GetPersistentManagerPtr() != nullptr)
        GetPersistentManager().IntegrateAllThreadedObjects();
    // Collected first, because deleting objects while walking the map could disturb the iteration.
    std::vector<Object*> objects;
    for (const auto& entry : *GetInstanceIDMap())
        if (entry.first > 0 && entry.second != nullptr)
            objects.push_back(entry.second);
    for (Object* object : objects)
        DeleteObjectLocked(object);
    DestroyPersistentManager();
}
