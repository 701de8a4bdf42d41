#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ObjectPersistence.h"

class Object;

// Every live engine object is reachable from its instance ID through one
// process-wide map, guarded by the global object mutex: every insertion and
// erasure, object deletion and the threaded lookups take it; main-thread
// lookups read the map without it.
//
// Instance IDs: 0 = no object; run-time objects get negative even IDs from a
// counter that starts at -10 and steps by -2 before each use (-12, -14, ...);
// persistent objects get positive IDs from the persistent manager.

// Robert Jenkins' 32-bit integer hash.
struct InstanceIDHash
{
    size_t operator()(int32_t key) const
    {
        uint32_t a = uint32_t(key);
        a = (a + 0x7ed55d16u) + (a << 12);
        a = (a ^ 0xc761c23cu) ^ (a >> 19);
        a = (a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        a = (a + 0xfd7046c5u) + (a << 3);
        a = (a ^ 0xb55a4f09u) ^ (a >> 16);
        return a;
    }
};

// The bucket array's allocator (label STL), with the member types the hash
// map's implementation asks for.
template <class T> class InstanceIDMapAllocator
{
public:
    using value_type = T;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    template <class U> struct rebind
    {
        using other = InstanceIDMapAllocator<U>;
    };

    InstanceIDMapAllocator() noexcept = default;
    template <class U> InstanceIDMapAllocator(const InstanceIDMapAllocator<U>&) noexcept {}

    T* allocate(size_type count)
    {
        return static_cast<T*>(
            LabelledAlloc(kMemSTL, count * sizeof(T), MemAlignment(alignof(T)), 0, "", __LINE__));
    }
    void deallocate(T* ptr, size_type) noexcept { LabelledFreeNoExcept(kMemSTL, ptr); }
    size_type max_size() const noexcept { return size_type(-1) / sizeof(T); }

    template <class U> bool operator==(const InstanceIDMapAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const InstanceIDMapAllocator<U>&) const noexcept { return false; }
};

using InstanceIDMap = google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                                             InstanceIDMapAllocator<std::pair<const int32_t, Object*>>>;

constexpr int32_t kInstanceIDMapEmptyKey = -1;
constexpr int32_t kInstanceIDMapDeletedKey = -2;
constexpr size_t kInstanceIDMapInitialBuckets = 131072;
constexpr int32_t kFirstRuntimeInstanceIDCounter = -10;

// A map set up as the object map is: 131,072 buckets, empty key -1, deleted
// key -2. Allocated under BaseObject; free it with DestroyInstanceIDMap.
InstanceIDMap* CreateInstanceIDMap();
void DestroyInstanceIDMap(InstanceIDMap* map);

// The process-wide map, or null before the object model's statics exist.
InstanceIDMap* GetInstanceIDMap();

// The global object mutex (recursive).
void LockObjectMapMutex();
void UnlockObjectMapMutex();
class ObjectMapLock
{
public:
    ObjectMapLock() { LockObjectMapMutex(); }
    ~ObjectMapLock() { UnlockObjectMapMutex(); }
    ObjectMapLock(const ObjectMapLock&) = delete;
    ObjectMapLock& operator=(const ObjectMapLock&) = delete;
};

// The next run-time ID (counter - 2, stored back); takes no lock.
int32_t NextRuntimeInstanceID();
int32_t GetRuntimeInstanceIDCounter();
void SetRuntimeInstanceIDCounter(int32_t counter);
// Moves the run-time counter to -10000 unless it is already below -9999.
void ReserveLowRuntimeInstanceIDs();

// Gives the object a fresh run-time ID, stamps its class ID and inserts it,
// under the mutex. Returns the object.
Object* AllocateAndRegisterInstanceID(Object* object);
// The same without taking the mutex (the caller holds it).
Object* AllocateAndRegisterInstanceIDNoLock(Object* object);
// Inserts (instance ID -> object); the caller holds the mutex. An ID already
// present keeps its existing entry.
void RegisterObjectInIDMap(Object* object);
// Takes the mutex itself.
void RegisterObjectInIDMapLocked(Object* object);
// Stamps the class ID first, then inserts under the mutex (integration of
// objects read on the loading thread).
void RegisterObjectInIDMapStampingClassID(Object* object);
// Erases the ID's entry; the caller holds the mutex.
void UnregisterInstanceIDFromIDMap(int32_t instanceID);

// Lookups of live objects repeat the same few IDs frame after frame (the
// receiver of every delayed call, binding and reference): each thread keeps
// what it last found, in slots by ID. An entry only ever leaves the map (an
// insertion never replaces one), so what was found stays right until the
// next removal, which every thread sees as a new removal count.
namespace instance_id_lookup
{
struct FoundObject
{
    int32_t instanceID = 0;
    uint32_t removals = 0;
    Object* object = nullptr;
};
constexpr uint32_t kFoundSlots = 64;
// Constant-initialised, so that a lookup asks for no thread-start hook.
extern constinit thread_local FoundObject t_Found[kFoundSlots];
extern std::atomic<uint32_t> g_MapRemovals;

inline FoundObject& FoundSlot(int32_t instanceID)
{
    // Run-time IDs step by 2: the low bit says nothing.
    return t_Found[(uint32_t(instanceID) >> 1) & (kFoundSlots - 1)];
}

Object* FindInMap(int32_t instanceID);
} // namespace instance_id_lookup

// The map entry only, or null; never loads. What the thread found last is
// answered inline (a slot never holds the map's reserved keys; the empty
// slot's ID 0 answers null, as 0 must).
[[gnu::always_inline]] inline Object* FindLiveObjectByInstanceID(int32_t instanceID)
{
    using namespace instance_id_lookup;
    const FoundObject& slot = FoundSlot(instanceID);
    if (slot.instanceID == instanceID && slot.removals == g_MapRemovals.load(std::memory_order_acquire))
        return slot.object;
    return FindInMap(instanceID);
}
// Null for IDs <= 0; otherwise the persistent manager's main-thread load.
Object* LoadObjectByInstanceID(int32_t instanceID);
// The live object, or the persistent object loaded on demand, or null.
// Inline: every reference an engine object follows comes through here.
inline Object* InstanceIDToObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = FindLiveObjectByInstanceID(instanceID))
        return object;
    return LoadObjectByInstanceID(instanceID);
}
// Threaded: the map under the mutex, else the loading thread's completed
// object; never starts a load. Not threaded: InstanceIDToObject.
Object* InstanceIDToObjectThreadSafe(int32_t instanceID, bool threaded);
// Threaded: the loading thread's find-or-produce; otherwise InstanceIDToObject.
Object* ResolveInstanceIDLocked(int32_t instanceID, bool threaded);
// A live object is in the map, or the persistent manager can produce one.
bool IsObjectAvailable(int32_t instanceID);
// Replaces by 0 every ID that the map already holds (the caller holds the mutex).
void ClearInstanceIDsWithLiveObjects(int32_t* instanceIDs, int count);

// Forwarders to the persistent manager; an ID without a mapping gives {0, 0}
// and a path ID of 0 gives instance ID 0.
FileAndPathID InstanceIDToFileAndLocalID(int32_t instanceID);
int32_t FileAndLocalIDToInstanceIDThroughHooks(FileAndPathID reference);
// Inline: most stored references are null, and those need no call.
inline int32_t FileAndLocalIDToInstanceID(FileAndPathID reference)
{
    return reference.pathID == 0 ? 0 : FileAndLocalIDToInstanceIDThroughHooks(reference);
}

// Every live object whose class equals or derives from classID, in bucket
// order, or in ascending instance-ID order with sort. Main thread.
void FindObjectsOfType(int32_t classID, dynamic_array<Object*>& out, bool sort);
void FindInstanceIDsOfType(int32_t classID, dynamic_array<int32_t>& out, bool sort);
