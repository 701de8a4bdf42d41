/*
 * Maps instance IDs to live objects through one hash map with a small per-thread cache in front of
 * it. Registration stamps an object's class and inserts it; a lookup tries the thread's slot, then
 * the map, and the resolving functions turn to the persistence hooks last. Erasing an entry raises
 * a shared removal count, which makes the cached results of all threads stale at once. Functions
 * that take no lock rely on the caller for the object mutex or for running on the main thread.
 */
#include "runtime/foundation/object/InstanceIDMap.h"

#include <algorithm>
#include <atomic>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectModelStatics.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/threads/Mutex.h"

namespace
{
int32_t g_RuntimeInstanceIDCounter = kFirstRuntimeInstanceIDCounter;
using namespace instance_id_lookup;

Mutex& ObjectMapMutex()
{
    // Made on first use, which is during static construction at the latest,
    // and kept until process exit.
    static Mutex* mutex = new Mutex();
    return *mutex;
}

} // namespace

namespace instance_id_lookup
{
constinit thread_local FoundObject t_Found[kFoundSlots];
std::atomic<uint32_t> g_MapRemovals{0};
} // namespace instance_id_lookup

namespace
{
void NoteRemoval()
{
    // Slots are compared with this count for equality, so one increment invalidates them in every
    // thread without touching their memory.
    g_MapRemovals.fetch_add(1, std::memory_order_acq_rel);
}

InstanceIDMap& MapForInsertion()
{
    InstanceIDMap* map = GetInstanceIDMap();
    if (map == nullptr)
    {
        // A registration that comes before the object model's start-up builds the statics here, so
        // that there is a map to insert into.
        InitializeObjectModelStatics();
        map = GetInstanceIDMap();
    }
    return *map;
}
} // namespace

InstanceIDMap* CreateInstanceIDMap()
{
    // 65,535 expected entries is what gives the map 131,072 buckets.
    InstanceIDMap* map = TavroNew<InstanceIDMap>(kMemBaseObject, kInstanceIDMapInitialBuckets / 2 - 1);
    // dense_hash_map needs its empty key before the first insertion and its deleted key before the
    // first erasure, and neither may be stored as a real key afterwards.
    map->set_empty_key(kInstanceIDMapEmptyKey);
    map->set_deleted_key(kInstanceIDMapDeletedKey);
    return map;
}

void DestroyInstanceIDMap(InstanceIDMap* map)
{
    // Destroying the map counts as a removal, so that no slot goes on answering from it.
    NoteRemoval();
    TavroDelete(map, kMemBaseObject);
}

void LockObjectMapMutex()
{
    ObjectMapMutex().Lock();
}

void UnlockObjectMapMutex()
{
    ObjectMapMutex().Unlock();
}

int32_t NextRuntimeInstanceID()
{
    g_RuntimeInstanceIDCounter -= 2;
    return g_RuntimeInstanceIDCounter;
}

int32_t GetRuntimeInstanceIDCounter()
{
    return g_RuntimeInstanceIDCounter;
}

void SetRuntimeInstanceIDCounter(int32_t counter)
{
    g_RuntimeInstanceIDCounter = counter;
}

void ReserveLowRuntimeInstanceIDs()
{
    // A counter at -12 jumps to -10000, so the next ID is -10002. A counter already at -10000 or
    // lower stays, as moving it up would give out used IDs again.
    if (g_RuntimeInstanceIDCounter >= -9999)
        g_RuntimeInstanceIDCounter = -10000;
}

Object* AllocateAndRegisterInstanceIDNoLock(Object* object)
{
    // The ID comes first because the insertion reads it from the object. The class is stamped
    // before the object enters the map, since the searches by type read the stamp of whatever they
    // find there.
    object->SetInstanceID(NextRuntimeInstanceID());
    object->StampClassID();
    RegisterObjectInIDMap(object);
    return object;
}

Object* AllocateAndRegisterInstanceID(Object* object)
{
    ObjectMapLock lock;
    return AllocateAndRegisterInstanceIDNoLock(object);
}

void RegisterObjectInIDMap(Object* object)
{
    int32_t instanceID = object->GetInstanceID();
    // 0 stands for no object and the other two values are the map's own markers, so such an object
    // is reported and stays unregistered.
    if (instanceID == 0 || instanceID == kInstanceIDMapEmptyKey || instanceID == kInstanceIDMapDeletedKey)
    {
        ReportMessageFormat(kLogModeError, instanceID, __LINE__,
                            "Object can not be registered under instance ID %d", instanceID);
        return;
    }
    MapForInsertion().insert(std::make_pair(instanceID, object));
}

void RegisterObjectInIDMapLocked(Object* object)
{
    ObjectMapLock lock;
    RegisterObjectInIDMap(object);
}

void RegisterObjectInIDMapStampingClassID(Object* object)
{
    object->StampClassID();
    RegisterObjectInIDMapLocked(object);
}

void UnregisterInstanceIDFromIDMap(int32_t instanceID)
{
    InstanceIDMap* map = GetInstanceIDMap();
    // The map's reserved keys are never object IDs; erasing them would break it.
    if (map == nullptr || instanceID == kInstanceIDMapEmptyKey || instanceID == kInstanceIDMapDeletedKey)
        return;
    // Only an erasure that found an entry counts; an unknown ID would otherwise throw away every
    // thread's cached lookups for nothing.
    if (map->erase(instanceID) != 0)
        NoteRemoval();
}

Object* instance_id_lookup::FindInMap(int32_t instanceID)
{
    InstanceIDMap* map = GetInstanceIDMap();
    if (map == nullptr || instanceID == 0 || instanceID == kInstanceIDMapEmptyKey ||
        instanceID == kInstanceIDMapDeletedKey)
        return nullptr;
    FoundObject& slot = FoundSlot(instanceID);
    // The count is read before the map is searched. If a removal happens in between, the slot is
    // stored with the older count and fails the next comparison.
    const uint32_t removals = g_MapRemovals.load(std::memory_order_acquire);
    if (slot.instanceID == instanceID && slot.removals == removals)
        return slot.object;
    InstanceIDMap::const_iterator found = map->find(instanceID);
    // A miss is not cached: a later insertion leaves the removal count alone, so a remembered null
    // would hide the new object.
    if (found == map->end())
        return nullptr;
    // Slots are shared by IDs that lie 128 apart: -12 and -140 both fall into slot 58, and the one
    // found last replaces the other.
    slot = FoundObject{instanceID, removals, found->second};
    return found->second;
}

Object* LoadObjectByInstanceID(int32_t instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    return GetObjectPersistence().LoadObjectMainThread(instanceID);
}

Object* InstanceIDToObjectThreadSafe(int32_t instanceID, bool threaded)
{
    if (!threaded)
        return InstanceIDToObject(instanceID);
    if (instanceID == 0)
        return nullptr;
    {
        // The mutex covers the map search alone and is released before the persistence hook is
        // called.
        ObjectMapLock lock;
        Object* object = FindLiveObjectByInstanceID(instanceID);
        if (object != nullptr)
            return object;
    }
    return GetObjectPersistence().FindThreadedObject(instanceID);
}

Object* ResolveInstanceIDLocked(int32_t instanceID, bool threaded)
{
    if (!threaded)
        return InstanceIDToObject(instanceID);
    if (instanceID == 0)
        return nullptr;
    return GetObjectPersistence().LoadObjectThreaded(instanceID);
}

bool IsObjectAvailable(int32_t instanceID)
{
    if (instanceID == 0)
        return false;
    if (FindLiveObjectByInstanceID(instanceID) != nullptr)
        return true;
    return GetObjectPersistence().IsObjectAvailable(instanceID);
}

void ClearInstanceIDsWithLiveObjects(int32_t* instanceIDs, int count)
{
    for (int i = 0; i < count; ++i)
        if (FindLiveObjectByInstanceID(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
}

FileAndPathID InstanceIDToFileAndLocalID(int32_t instanceID)
{
    if (instanceID == 0)
        return {};
    return GetObjectPersistence().InstanceIDToLocalReference(instanceID);
}

int32_t FileAndLocalIDToInstanceIDThroughHooks(FileAndPathID reference)
{
    return GetObjectPersistence().LocalReferenceToInstanceID(reference);
}

void FindObjectsOfType(int32_t classID, dynamic_array<Object*>& out, bool sort)
{
    InstanceIDMap* map = GetInstanceIDMap();
    if (map == nullptr)
        return;
    // Results are appended, so sorting starts at the first new element and leaves what the caller
    // already had in place.
    uint64_t first = out.size();
    for (const auto& entry : *map)
        if (entry.second != nullptr && IsDerivedFrom(entry.second->GetStampedClassID(), classID))
            out.push_back(entry.second);
    if (sort)
        std::sort(out.begin() + first, out.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

void FindInstanceIDsOfType(int32_t classID, dynamic_array<int32_t>& out, bool sort)
{
    InstanceIDMap* map = GetInstanceIDMap();
    if (map == nullptr)
        return;
    uint64_t first = out.size();
    for (const auto& entry : *map)
        if (entry.second != nullptr && IsDerivedFrom(entry.second->GetStampedClassID(), classID))
            out.push_back(entry.first);
    if (sort)
        std::sort(out.begin() + first, out.end());
}
