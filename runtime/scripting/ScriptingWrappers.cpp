/*
 * Ties engine objects to their managed wrappers and translates instance IDs and classes between
 * the two sides. A request by instance ID first finds the engine object, then goes through
 * ScriptingWrapperForObject, which returns the cached wrapper or makes one and passes it to
 * ScriptingTieWrapper. References that a threaded load cannot fill yet go into a block list shared
 * under g_DeferredMutex, which ResolveDeferredScriptReferences later empties.
 */
#include "runtime/scripting/ScriptingWrappers.h"

#include <cstring>

#include "platform/pravik/Gc.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingManager.h"

namespace
{
// The references of a load still to fill. The blocks are the collector's
// scanned, uncollectable memory: a slot's address keeps the managed object
// that holds it alive until it is filled.
struct DeferredReference
{
    void** slot;
    int32_t instanceID;
};
struct DeferredBlock
{
    // With 8-byte pointers an entry and the header take 16 bytes each, so a block is 62 * 16 + 16
    // = 1008 bytes.
    static constexpr int kCapacity = 62;
    DeferredBlock* next;
    int32_t count;
    DeferredReference entries[kCapacity];
};
Mutex g_DeferredMutex;
DeferredBlock* g_Deferred = nullptr;

void Defer(void** slot, int32_t instanceID)
{
    AutoLock lock(g_DeferredMutex);
    // Only the head block can have room: the 63rd reference puts a new block in front of the full
    // one.
    if (g_Deferred == nullptr || g_Deferred->count == DeferredBlock::kCapacity)
    {
        auto* block = static_cast<DeferredBlock*>(pravik::gc::AllocUncollectable(sizeof(DeferredBlock)));
        block->next = g_Deferred;
        block->count = 0;
        g_Deferred = block;
    }
    g_Deferred->entries[g_Deferred->count++] = DeferredReference{slot, instanceID};
}
} // namespace

ScriptingObjectPtr ScriptingWrapperForObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // Almost every call finds the wrapper tied already; only the tying
    // below needs the object map lock.
    if (ScriptingObjectPtr cached = object->GetCachedScriptingObject())
        return cached;
    if (object->GetClassID() == ClassID::kPravikBehaviour)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingNewWrapperForClassID(object->GetClassID());
    if (wrapper == nullptr)
        return nullptr;
    // The tie's result counts, not the wrapper made above: another thread may have tied its own
    // since the unlocked check, and then this one is dropped.
    return ScriptingTieWrapper(wrapper, object);
}

ScriptingObjectPtr ScriptingTieWrapper(ScriptingObjectPtr wrapper, Object* object)
{
    if (wrapper == nullptr || object == nullptr)
        return nullptr;
    ObjectMapLock lock;
    if (ScriptingObjectPtr existing = object->GetCachedScriptingObject())
        return existing;
    // The wrapper gets its address and ID before the object caches it, because
    // ScriptingWrapperForObject reads the cache without this lock.
    ScriptingObjectSetCachedPtr(wrapper, object);
    ScriptingObjectSetInstanceID(wrapper, object->GetInstanceID());
    object->SetCachedScriptingObject(wrapper);
    return wrapper;
}

ScriptingObjectPtr ScriptingWrapperForInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return ScriptingWrapperForObject(InstanceIDToObject(instanceID));
}

ScriptingClassPtr ScriptingClassIDToScriptingClass(int32_t classID)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->ClassIDToScriptingClass(classID) : nullptr;
}

int32_t ScriptingClassToClassID(ScriptingClassPtr klass)
{
    const EngineScriptingClassTable& table = GetEngineScriptingClassTable();
    if (klass == nullptr || table.object == nullptr)
        return -1;
    auto derivesFrom = [](ScriptingClassPtr k, ScriptingClassPtr base)
    { return base != nullptr && ScriptingClassIsSubclassOf(k, base); };
    // Decided once for the class asked about, not for each base the walk visits.
    bool managedIsScript =
        derivesFrom(klass, table.pravikBehaviour) || derivesFrom(klass, table.scriptableObject);
    const ObjectRegistry& registry = GetObjectRegistry();
    for (ScriptingClassPtr current = klass;
         current != nullptr && ScriptingClassHasParent(current, table.object);
         current = ScriptingClassGetParent(current))
    {
        const char* name = ScriptingClassGetName(current);
        if (current == table.scriptableObject)
            name = "PravikBehaviour";
        int32_t id = registry.ClassIDOfName(name != nullptr ? name : "");
        // A name with no registered engine class, as with most user scripts, sends the walk on to
        // the base class.
        if (id < 0 || registry.FindClassRecord(id) == nullptr)
            continue;
        // A script class named like an engine class is no engine class: the
        // walk goes on to its bases.
        if (managedIsScript == IsDerivedFrom(id, ClassID::kPravikBehaviour))
            return id;
    }
    return -1;
}

ScriptingObjectPtr ScriptingObjectForInstanceID(int32_t instanceID, uint32_t flags)
{
    if (instanceID == 0)
        return nullptr;
    bool threaded = (flags & 0x800000u) != 0;
    return ScriptingWrapperForObject(InstanceIDToObjectThreadSafe(instanceID, threaded));
}

void StoreScriptReference(void* slot, int32_t instanceID, uint32_t flags)
{
    auto* reference = static_cast<void**>(slot);
    *reference = ScriptingObjectForInstanceID(instanceID, flags);
    // Null is final for ID 0 and for loads without the flag; only a threaded load can still see
    // the object read later.
    if (*reference != nullptr || instanceID == 0 || (flags & 0x800000u) == 0)
        return;
    // Produced now (or found unread), read later in the same load.
    if (ResolveInstanceIDLocked(instanceID, true) != nullptr)
        Defer(reference, instanceID);
}

void ResolveDeferredScriptReferences()
{
    DeferredBlock* blocks = nullptr;
    {
        // The list is detached under the lock and filled outside it, so Defer is not blocked
        // meanwhile; what it adds then starts a new list for the next call.
        AutoLock lock(g_DeferredMutex);
        blocks = g_Deferred;
        g_Deferred = nullptr;
    }
    while (blocks != nullptr)
    {
        for (int32_t i = 0; i < blocks->count; ++i)
        {
            const DeferredReference& entry = blocks->entries[i];
            *entry.slot = ScriptingWrapperForObject(InstanceIDToObjectThreadSafe(entry.instanceID, true));
        }
        // The link is read before the block is freed, and the block is freed only after its last
        // slot is filled, since until then it keeps the slots' owners alive.
        DeferredBlock* next = blocks->next;
        pravik::gc::Free(blocks);
        blocks = next;
    }
}
