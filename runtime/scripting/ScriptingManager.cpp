/*
 * Keeps the native side's view of managed types: tables between class IDs and wrapper classes, the
 * core library classes, the shared script cache records and the known script assets. The core
 * classes have to be built before the class ID tables, which take their Boolean, Int32 and Single
 * entries from them. The ID tables are rebuilt as a whole and then answer lookups by index or
 * binary search. Cache records are shared by class key under one mutex, while scripts are
 * remembered by instance ID and dropped when a search finds them gone.
 */
#include "runtime/scripting/ScriptingManager.h"

#include <algorithm>
#include <functional>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingLookups.h"

namespace
{
constexpr const char* kCoreLibrary = "mscorlib.dll";

// The namespaces an engine class's managed wrapper may live in, in search order.
const char* const kWrapperNamespaces[] = {
    "TavroEngine",
    "TavroEngine.Audio",
    "TavroEngine.Experimental.Director",
};
} // namespace

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_ClassIDToScriptingClass(kMemScriptManager),
      m_ClassToClassID(kMemScriptManager)
{
    // The latest manager constructed takes the slot, which is why the destructor clears it only if
    // it still points to this one.
    SetManagerPtrInTable(kManagerPravikManager, this);
}

ScriptingManager::~ScriptingManager()
{
    // The records outlive the map: whoever still holds one frees it.
    {
        // The lock is held while records are detached and the map emptied, so no lookup by key can
        // see a half-cleared map.
        AutoLock lock(m_ScriptCacheMutex);
        for (auto& entry : m_ScriptCaches)
            if (entry.second != nullptr)
                entry.second->DetachFromManager(this);
        m_ScriptCaches.clear();
    }
    // A manager made only to write or describe data must not stay in the slot.
    if (GetManagerPtrFromTable(kManagerPravikManager) == this)
        SetManagerPtrInTable(kManagerPravikManager, nullptr);
}

ScriptingClassPtr ScriptingManager::ClassIDToScriptingClass(int32_t classID) const
{
    // The sign is tested first because a negative ID cast to uint64_t would be a huge index. IDs
    // in a gap of the registry are within range but hold null.
    if (classID < 0 || uint64_t(classID) >= m_ClassIDToScriptingClass.size())
        return nullptr;
    return m_ClassIDToScriptingClass[uint64_t(classID)];
}

int32_t ScriptingManager::ClassToClassID(ScriptingClassPtr klass) const
{
    // Needs m_ClassToClassID sorted with the same std::less as in RebuildClassIDToScriptingClass.
    // std::less gives a total order even for unrelated pointers, which a bare < does not promise.
    auto it = std::lower_bound(m_ClassToClassID.begin(), m_ClassToClassID.end(), klass,
                               [](const ClassIDEntry& entry, ScriptingClassPtr k)
                               { return std::less<ScriptingClassPtr>()(entry.klass, k); });
    if (it == m_ClassToClassID.end() || it->klass != klass)
        return -1;
    return it->classID;
}

ScriptingObjectPtr ScriptingManager::CreateInstance(ScriptingClassPtr klass) const
{
    return klass != nullptr ? ScriptingNewObject(klass) : nullptr;
}

// Appends without sorting, so ClassToClassID can't be relied on until the sort that follows in the
// rebuild. A class that was not found adds no entry.
void ScriptingManager::AddPseudoClass(int32_t classID, ScriptingClassPtr klass)
{
    if (klass != nullptr)
        m_ClassToClassID.push_back(ClassIDEntry{klass, classID});
}

ScriptingClassPtr ScriptingManager::FindClass(const char* nameSpace, const char* name) const
{
    return ScriptingClassFromName(ScriptingGetCorlib(), nameSpace, name);
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    const ObjectRegistry& registry = GetObjectRegistry();
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    registry.CollectAllClassIDs(classIDs);
    // Starts at 1 so that index 0, where the walk up the bases ends, exists even with an empty
    // registry. IDs 0, 3 and 8 give a size of 9.
    int32_t size = 1;
    for (int32_t classID : classIDs)
        size = std::max(size, classID + 1);

    m_ClassIDToScriptingClass.clear();
    m_ClassIDToScriptingClass.resize_initialized(uint64_t(size), nullptr, false);
    m_ClassToClassID.clear();

    ScriptingClassPtr managedObject = FindClass("TavroEngine", "Object");
    auto findIn = [this](const char* name)
    {
        // The first namespace that has the name wins, so the order of kWrapperNamespaces settles
        // duplicates.
        for (const char* nameSpace : kWrapperNamespaces)
            if (ScriptingClassPtr klass = FindClass(nameSpace, name))
                return klass;
        return ScriptingClassPtr(nullptr);
    };

    // Each class's own wrapper first: a base can have a higher ID than the
    // classes derived from it.
    dynamic_array<ScriptingClassPtr> own(uint64_t(size), kMemTempAlloc);
    for (int32_t classID : classIDs)
    {
        ScriptingClassPtr klass = findIn(registry.ClassNameOf(classID));
        // A class that merely shares the name but does not derive from the managed Object is not
        // taken as a wrapper. If Object itself is missing, no class gets one.
        if (klass != nullptr && managedObject != nullptr && ScriptingClassHasParent(klass, managedObject))
            own[uint64_t(classID)] = klass;
    }
    for (int32_t classID : classIDs)
    {
        ScriptingClassPtr klass = nullptr;
        // Climbs from the class to its nearest ancestor with a wrapper. ID 0 is looked at before
        // the loop breaks, so the root can supply the wrapper, and its own base is never asked
        // for.
        for (int32_t id = classID; klass == nullptr; id = registry.BaseClassIDOf(id))
        {
            klass = own[uint64_t(id)];
            if (id == 0)
                break;
        }
        m_ClassIDToScriptingClass[uint64_t(classID)] = klass;
        // Only a class's own wrapper goes into the reverse table. If class 8 borrows the wrapper
        // of its base 3, both IDs lead to that wrapper, but the wrapper leads back to 3 alone.
        if (own[uint64_t(classID)] != nullptr)
            m_ClassToClassID.push_back(ClassIDEntry{own[uint64_t(classID)], classID});
    }

    // Added after the registry classes so that, for a managed class present in both groups, the
    // registry's ID comes first and survives the removal of duplicates.
    AddPseudoClass(kPseudoClassCollision, findIn("Collision"));
    AddPseudoClass(kPseudoClassCollision2D, findIn("Collision2D"));
    AddPseudoClass(kPseudoClassBoolean, m_CoreClasses.boolean);
    AddPseudoClass(kPseudoClassInt32, m_CoreClasses.int32);
    AddPseudoClass(kPseudoClassSingle, m_CoreClasses.single);

    // The sort must be stable: std::unique keeps the first of equal neighbours, which is then the
    // entry added first. With (K, 4) added before (K, 9), K maps to 4.
    std::stable_sort(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                     [](const ClassIDEntry& a, const ClassIDEntry& b)
                     { return std::less<ScriptingClassPtr>()(a.klass, b.klass); });
    auto last = std::unique(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                            [](const ClassIDEntry& a, const ClassIDEntry& b) { return a.klass == b.klass; });
    m_ClassToClassID.resize_uninitialized(uint64_t(last - m_ClassToClassID.begin()));
}

PravikScriptCache* ScriptingManager::FindScriptCache(std::string_view classKey) const
{
    // The lock covers the search alone and no reference is added. A caller that means to keep the
    // record should use AcquireScriptCache.
    AutoLock lock(m_ScriptCacheMutex);
    auto it = m_ScriptCaches.find(classKey);
    return it != m_ScriptCaches.end() ? it->second : nullptr;
}

bool ScriptingManager::RegisterScriptCache(std::string_view classKey, PravikScriptCache* cache)
{
    AutoLock lock(m_ScriptCacheMutex);
    return RegisterScriptCacheLocked(classKey, cache);
}

// The caller must hold m_ScriptCacheMutex. A key whose entry is null counts as free and is filled
// in; a key with a record is left alone and the answer is false.
bool ScriptingManager::RegisterScriptCacheLocked(std::string_view classKey, PravikScriptCache* cache)
{
    auto it = m_ScriptCaches.find(classKey);
    if (it != m_ScriptCaches.end())
    {
        if (it->second != nullptr)
            return false;
        it->second = cache;
        return true;
    }
    m_ScriptCaches.emplace(EngineString(classKey), cache);
    return true;
}

// Only removes the entry: the record is neither detached from the manager nor released, so that is
// left to the caller. Null means an unknown key or an entry that held null.
PravikScriptCache* ScriptingManager::UnregisterScriptCache(std::string_view classKey)
{
    AutoLock lock(m_ScriptCacheMutex);
    auto it = m_ScriptCaches.find(classKey);
    if (it == m_ScriptCaches.end())
        return nullptr;
    PravikScriptCache* cache = it->second;
    m_ScriptCaches.erase(it);
    return cache;
}

void ScriptingManager::ReleaseScriptCache(std::string_view classKey, PravikScriptCache* cache)
{
    AutoLock lock(m_ScriptCacheMutex);
    auto it = m_ScriptCaches.find(classKey);
    // The record must still be the one under this key, as another may have been registered since.
    // A count above 1 means someone else uses it. AcquireScriptCache adds its reference under the
    // same lock, so the count can't rise through it between this test and the erase.
    if (it == m_ScriptCaches.end() || it->second != cache || cache->GetReferenceCount() > 1)
        return;
    m_ScriptCaches.erase(it);
    cache->DetachFromManager(this);
}

PravikScriptCache* ScriptingManager::AcquireScriptCache(std::string_view classKey, ScriptingClassPtr klass,
                                                        Object* messageObject)
{
    // Held from the search to the last AddReference, so two threads asking for the same new key
    // share one record instead of creating two.
    AutoLock lock(m_ScriptCacheMutex);
    auto it = m_ScriptCaches.find(classKey);
    if (it != m_ScriptCaches.end() && it->second != nullptr)
    {
        it->second->AddReference();
        return it->second;
    }
    PravikScriptCache* cache = PravikScriptCache::Create(EngineString(classKey), klass, messageObject);
    // The locked form is used because the mutex is already held. It can't refuse here, since the
    // key was just found to be absent or null.
    RegisterScriptCacheLocked(classKey, cache);
    cache->AttachToManager(this);
    cache->AddReference();
    return cache;
}

// Removes entries whose object is gone or is no script as it goes, so this search changes
// m_Scripts. Entries after a match are not visited and may stay stale until a later search.
PravikScript* ScriptingManager::FindScriptByClassName(const char* className)
{
    for (auto it = m_Scripts.begin(); it != m_Scripts.end();)
    {
        PravikScript* script = DynamicCastToScript(InstanceIDToObject(it->instanceID));
        if (script == nullptr)
        {
            // erase returns the next entry, so the loop must not advance again after it.
            it = m_Scripts.erase(it);
            continue;
        }
        if (script->GetScriptClassName() == className)
            return script;
        ++it;
    }
    return nullptr;
}

PravikScript* ScriptingManager::FindScriptByClass(ScriptingClassPtr klass)
{
    // Without this test a null class would match the first script whose own class is null.
    if (klass == nullptr)
        return nullptr;
    for (auto it = m_Scripts.begin(); it != m_Scripts.end();)
    {
        PravikScript* script = DynamicCastToScript(InstanceIDToObject(it->instanceID));
        if (script == nullptr)
        {
            it = m_Scripts.erase(it);
            continue;
        }
        if (script->GetScriptClass() == klass)
            return script;
        ++it;
    }
    return nullptr;
}

void ScriptingManager::AddScript(PravikScript& script)
{
    // Storing the ID rather than a pointer lets a destroyed script be noticed when the ID no
    // longer resolves to one.
    m_Scripts.insert(ScriptAssetReference{script.GetInstanceID()});
}

void ScriptingManager::BuildCoreScriptingClasses()
{
    RunScriptingClassSetupCallbacks();

    CoreScriptingClasses& c = m_CoreClasses;
    // Cleared first so that a repeated build keeps no class pointer from the previous one.
    c = CoreScriptingClasses();
    ScriptingClassPtr engineObject = GetEngineScriptingClassTable().object;
    c.engineImage = engineObject != nullptr ? ScriptingClassGetImage(engineObject) : nullptr;

    struct CoreClassRow
    {
        // A pointer to member names a field without naming an object, so the static table serves
        // any record and is applied below with c.*row.entry.
        ScriptingClassPtr CoreScriptingClasses::*entry;
        const char* nameSpace;
        const char* name;
    };
    static const CoreClassRow kClasses[] = {
        {&CoreScriptingClasses::enumClass, "System", "Enum"},
        {&CoreScriptingClasses::ienumerator, "System.Collections", "IEnumerator"},
        {&CoreScriptingClasses::systemObject, "System", "Object"},
        {&CoreScriptingClasses::intPtr, "System", "IntPtr"},
        {&CoreScriptingClasses::uint16, "System", "UInt16"},
        {&CoreScriptingClasses::uint32, "System", "UInt32"},
        {&CoreScriptingClasses::int16, "System", "Int16"},
        {&CoreScriptingClasses::int64, "System", "Int64"},
        {&CoreScriptingClasses::boolean, "System", "Boolean"},
        {&CoreScriptingClasses::multicastDelegate, "System", "MulticastDelegate"},
        {&CoreScriptingClasses::hashtable, "System.Collections", "Hashtable"},
        {&CoreScriptingClasses::arrayList, "System.Collections", "ArrayList"},
        {&CoreScriptingClasses::dateTime, "System", "DateTime"},
        {&CoreScriptingClasses::idictionary, "System.Collections", "IDictionary"},
        {&CoreScriptingClasses::ilist, "System.Collections", "IList"},
        {&CoreScriptingClasses::byteClass, "System", "Byte"},
        {&CoreScriptingClasses::charClass, "System", "Char"},
        {&CoreScriptingClasses::int32, "System", "Int32"},
        {&CoreScriptingClasses::string, "System", "String"},
        {&CoreScriptingClasses::single, "System", "Single"},
    };
    // A missing class is logged and left null, and the loop goes on, so users of these fields may
    // meet null.
    for (const CoreClassRow& row : kClasses)
        c.*row.entry = ScriptingFindClassOrLog(kCoreLibrary, row.nameSpace, row.name);
    c.singleArray = c.single != nullptr ? ScriptingArrayClassOf(c.single, 1) : nullptr;
    c.doubleClass = ScriptingFindClassOrLog(kCoreLibrary, "System", "Double");
    c.ienumeratorMoveNext =
        ScriptingFindMethodOrLog(kCoreLibrary, "System.Collections", "IEnumerator", "MoveNext");
    // A property getter is found under its method name, so Current is looked up as get_Current.
    c.ienumeratorGetCurrent =
        ScriptingFindMethodOrLog(kCoreLibrary, "System.Collections", "IEnumerator", "get_Current");
    c.idisposableDispose = ScriptingFindMethodOrLog(kCoreLibrary, "System", "IDisposable", "Dispose");
}
