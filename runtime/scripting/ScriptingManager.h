#pragma once

#include <map>
#include <set>
#include <string_view>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/scripting/ScriptingTypes.h"

// The record a script class keeps of its messages and serialization (built by
// the script classes; the manager only keeps them by class key).
class PravikScriptCache;
class PravikScript;

// Engine classes at and above this number in the class-to-ID list are no
// engine classes: the types script messages take as parameters.
enum ScriptingPseudoClassID : int32_t
{
    kPseudoClassInt32 = 100000,
    kPseudoClassBoolean = 100001,
    kPseudoClassSingle = 100002,
    kPseudoClassCollision = 100004,
    kPseudoClassCollision2D = 100007,
};

// A reference to a script asset as the manager's set stores it.
struct ScriptAssetReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<PravikScript>"; }
    static constexpr uint64_t kMinimumStreamSize = 12;
    bool operator<(const ScriptAssetReference& other) const { return instanceID < other.instanceID; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(instanceID);
    }
};

// The scripting manager's part that maps engine class IDs to the managed
// classes that wrap them and back, and keeps the script caches. It has no
// class ID of its own: PravikManager is the one the player registers.
class ScriptingManager : public GlobalGameManager
{
public:
    using Super = GlobalGameManager;
    using ScriptSet = std::set<ScriptAssetReference, std::less<ScriptAssetReference>,
                               LabelAllocator<ScriptAssetReference, kMemScriptManager>>;

    // Stores itself as the manager of slot 5.
    ScriptingManager(MemLabelId label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    // The table entry of a class ID: its own managed class or its nearest
    // base's; null for IDs without one and for IDs outside the table.
    ScriptingClassPtr ClassIDToScriptingClass(int32_t classID) const;
    // The class ID a managed class exactly wraps (or a pseudo class ID), -1
    // for every other class.
    int32_t ClassToClassID(ScriptingClassPtr klass) const;
    // An unconstructed object of the class; null for a null class.
    ScriptingObjectPtr CreateInstance(ScriptingClassPtr klass) const;
    // Appends to the class-to-ID list (null classes are skipped). The list is
    // sorted again by the next rebuild.
    void AddPseudoClass(int32_t classID, ScriptingClassPtr klass);
    // Fills the class table and the class-to-ID list from the class registry.
    virtual void RebuildClassIDToScriptingClass();

    // Script caches by class key ("assembly:namespace:name"), so that two
    // classes whose keys hash alike never share a record. The map holds the
    // creator's reference of each record it keeps. The loading thread reads
    // behaviours too, so the map is locked.
    PravikScriptCache* FindScriptCache(std::string_view classKey) const;
    // Keeps an entry that already holds a cache; true when the cache went in.
    bool RegisterScriptCache(std::string_view classKey, PravikScriptCache* cache);
    // The cache the key held (null when none); the entry is gone afterwards.
    PravikScriptCache* UnregisterScriptCache(std::string_view classKey);
    // When the key's entry is this very record and only the entry still holds
    // it, the entry goes and the record loses the entry's reference (which
    // frees it). A record of the same key that is not the registered one is
    // never touched.
    void ReleaseScriptCache(std::string_view classKey, PravikScriptCache* cache);
    // The registered record of the key, else a new one made for the class and
    // registered; either way with one more reference for the caller.
    PravikScriptCache* AcquireScriptCache(std::string_view classKey, ScriptingClassPtr klass,
                                          Object* messageObject);

    // Fills the core classes record; first runs every scripting-class setup
    // callback (the engine scripting class table among them).
    void BuildCoreScriptingClasses();
    const CoreScriptingClasses& GetCoreScriptingClasses() const { return m_CoreClasses; }

    ScriptSet& GetScripts() { return m_Scripts; }
    const ScriptSet& GetScripts() const { return m_Scripts; }
    // The script assets, searched in ascending instance-ID order; IDs whose
    // object no longer exists are dropped on the way.
    PravikScript* FindScriptByClassName(const char* className);
    PravikScript* FindScriptByClass(ScriptingClassPtr klass);
    void AddScript(PravikScript& script);

    // The class search behind ScriptingFindClass: core library first.
    virtual ScriptingClassPtr FindClass(const char* nameSpace, const char* name) const;

protected:
    bool RegisterScriptCacheLocked(std::string_view classKey, PravikScriptCache* cache);

    struct ClassIDEntry
    {
        ScriptingClassPtr klass;
        int32_t classID;
    };
    using ScriptCacheMap =
        std::map<EngineString, PravikScriptCache*, std::less<>,
                 LabelAllocator<std::pair<const EngineString, PravikScriptCache*>, kMemScriptManager>>;

    ScriptSet m_Scripts;
    CoreScriptingClasses m_CoreClasses;
    dynamic_array<ScriptingClassPtr> m_ClassIDToScriptingClass;
    ScriptCacheMap m_ScriptCaches;
    mutable Mutex m_ScriptCacheMutex;
    dynamic_array<ClassIDEntry> m_ClassToClassID;
};

// The manager of slot 5; GetScriptingManagerPtr is null before the global
// managers are loaded, which callers use as the test that it exists.
ScriptingManager& GetScriptingManager();
ScriptingManager* GetScriptingManagerPtr();
