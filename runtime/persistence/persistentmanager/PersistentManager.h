#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/persistence/persistentmanager/InstanceIDRemapper.h"
#include "runtime/persistence/persistentmanager/LoadProgress.h"
#include "runtime/persistence/persistentmanager/ResourceImage.h"
#include "runtime/persistence/persistentmanager/SerializedObjectIdentifier.h"
#include "runtime/persistence/persistentmanager/ThreadedObjectTable.h"
#include "runtime/persistence/serializedfile/SerializedFileFormat.h"

class IntegrationQueue;
class LoadedObjectQueue;
class Object;
class SerializedFile;
class PersistentManagerHooks;

// One stream index: its open file (or null), the local identifiers of its
// objects that were destroyed (never read again) and the last open result.
struct StreamRecord
{
    SerializedFile* file = nullptr;
    dynamic_array<int64_t>* destroyed = nullptr; // made on first use
    int32_t lastOpenResult = 0;
    ResourceImageGroup resourceImages;
};

// Flags of LoadFileCompletelyThreaded.
enum LoadFileFlags : uint32_t
{
    // A preallocated instance-ID range, objects read as non-persistent (scenes).
    kLoadFilePreallocateAndNonPersistent = 1,
};

// Owner of every opened serialized file and of the identity of every
// persistent object. Each path gets a stream index; each object of a file an
// instance ID the first time anybody asks for it, before the object exists.
// Objects are produced and read on demand (on the main thread or on the
// loading thread) into the threaded-object table and integrated into the
// instance-ID map on the main thread.
//
// Locks, always taken in this order: the main mutex (streams, remapper, file
// reads), the threaded-object mutex (the table), the stream-path mutex (the
// explicitly loaded paths), then the global object mutex of the instance-ID
// map. All are recursive.
class PersistentManager
{
public:
    explicit PersistentManager(int32_t cacheParameter);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // Naming of streams (the main mutex is held by the callers).
    virtual int32_t InsertFileIdentifier(const FileIdentifier& file) = 0;
    // Index of the path (case of A-Z ignored); created when asked, else -1.
    virtual int32_t InsertPathName(const char* path, bool create) = 0;
    // The path of a stream index ("" for an unknown index).
    virtual EngineString PathIDToPathName(int32_t index) const = 0;

    // Streams.
    // The record of a stream, opening its file on first use. Main mutex held.
    StreamRecord& GetStream(int32_t index);
    SerializedFile* GetSerializedFile(const char* path);
    bool IsStreamLoaded(const char* path);
    // A stream whose file lives inside another file (an archive member).
    bool LoadExternalStream(const char* pathName, const char* streamPath, uint32_t options,
                            uint32_t offset = 0, int64_t size = -1);
    bool IsStreamPathRegistered(const char* path);
    void UnloadStream(const char* path, bool deleteDestroyedList);
    void UnloadUnusedStreams();
    // The name matches whatever its case (A-Z); an empty absolute path removes the entry.
    void SetPathRemap(const char* pathName, const char* absolutePath);
    EngineString GetLoadErrorMessage(const char* path);

    // Identity.
    int32_t InstanceIDForPathAndLocalID(const char* path, int64_t localIdentifier);
    bool InstanceIDToSerializedObjectIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier);
    // A reference read from the file of the object being read.
    int32_t LocalReferenceToInstanceID(const LocalSerializedObjectIdentifier& reference);
    // A reference relative to the active file ({0, 0} while none is active).
    LocalSerializedObjectIdentifier InstanceIDToLocalReference(int32_t instanceID);
    // The stream whose name space outgoing references use; -1 for none.
    void SetActiveNameSpace(int32_t serializedFileIndex);
    // mode 1: the object is being destroyed (its identifier is never read again).
    void MakeObjectUnpersistent(int32_t instanceID, int mode);
    bool ForgetInstanceIDsOfPath(const char* path);
    // Persistent IDs continue from at least 10,002, run-time IDs from at most -10,002.
    void ReserveLowInstanceIDs();

    // Queries that produce no object.
    SerializedFile* GetSerializedFileIfObjectAvailable(int32_t index, int64_t localIdentifier);
    int32_t GetSerializedClassID(int32_t instanceID);
    int32_t GetSerializedClassIDOfPath(const char* path, int64_t localIdentifier);
    bool IsObjectAvailable(int32_t instanceID);
    void GetObjectIdentifiersOfPath(const char* path, dynamic_array<SerializedObjectIdentifier>& out);
    void GetObjectsAndClassIDsOfPath(const char* path, dynamic_array<SerializedObjectIdentifier>& identifiers,
                                     dynamic_array<int32_t>& classIDs);
    using InstanceIDSet = std::set<int32_t, std::less<>, LabelAllocator<int32_t, kMemSerialization>>;
    void CollectLiveInstanceIDsOfPath(const char* path, InstanceIDSet& instanceIDs);
    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }

    // Loading.
    // The main thread's load on demand.
    Object* LoadObjectMainThread(int32_t instanceID);
    // The loading thread's: a live object, a table entry's object (read or
    // not), or a freshly produced unread object entered in the table.
    Object* LoadObject(int32_t instanceID);
    Object* GetCompletedThreadedObject(int32_t instanceID);
    Object* FindThreadedObject(int32_t instanceID);
    // Called with the threaded-object mutex held; always releases it. A
    // completed entry leaves the table, its object is registered and woken
    // (mode 3) after the release.
    Object* TakeCompletedThreadedObject(int32_t instanceID);
    bool ReloadFromDisk(Object* object);
    void LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress& progress);
    // 0 when the file was processed, 1 when the path has no file. count -1:
    // every object of the file (localIdentifiers may then be null). The
    // instance IDs used are written to instanceIDs when given.
    int LoadFileCompletelyThreaded(const char* path, const int64_t* localIdentifiers,
                                   dynamic_array<int32_t>* instanceIDs, int count, uint32_t flags,
                                   LoadProgress& progress);
    // The whole file on the main thread, integrated.
    int LoadFileCompletely(const char* path);
    void IntegrateAllThreadedObjects();
    void IntegrateThreadedObjects(const int32_t* instanceIDs, int count, LoadedObjectQueue& queue);
    void CollectThreadedInstanceIDs(IntegrationQueue& queue);
    void LoadRemainingObjects();

    Mutex& GetThreadedObjectMutex() { return m_ThreadedObjectMutex; }
    uint32_t GetThreadedObjectCount();
    int32_t GetCurrentReadFileIndex() const { return m_CurrentReadFileIndex; }
    InstanceIDRemapper& GetRemapper() { return *m_Remapper; }
    int32_t GetStreamCount() const { return int32_t(m_Streams.size()); }

protected:
    // A stream index was created: append its empty slot and tables.
    void AddStreamSlot();

private:
    using IndexPair = std::pair<int32_t, int32_t>;

    void OpenStream(int32_t index, StreamRecord& stream);
    void CloseStream(int32_t index, bool deleteDestroyedList);
    void BuildFileIndexMaps(int32_t index);
    int32_t LocalToGlobalFileIndex(int32_t stream, int32_t localFileIndex) const;
    Object* ProduceObject(SerializedFile& file, int32_t stream, int64_t localIdentifier, int32_t instanceID);
    Object* GetOrProduceThreadedObject(SerializedFile& file, int32_t stream, int64_t localIdentifier,
                                       int32_t instanceID, bool requestRead);
    Object* ReadObjectNow(int32_t instanceID);
    // The file of a known object that is still there (null otherwise);
    // identifier receives where the object is.
    SerializedFile* FindAvailableObjectFile(int32_t instanceID, SerializedObjectIdentifier& identifier);
    // Reads one produced object; false (entry removed, object freed) when the
    // data is corrupted.
    bool ReadThreadedObject(SerializedFile& file, int32_t stream, int64_t localIdentifier, int32_t instanceID,
                            Object& object, bool persistent);
    // Reads the script of a behaviour about to be read when no read has
    // completed it yet, and binds the behaviour to it.
    void ReadScriptFirst(SerializedFile& file, int32_t stream, int64_t localIdentifier, Object& behaviour);
    void MarkThreadedObjectCompleted(int32_t instanceID, TypeTree* storedTree, bool didTolerantRead);
    void ReadRequestedObjects();
    void FilterLoadedInstanceIDs(dynamic_array<int32_t>& instanceIDs);
    bool IsDestroyed(const StreamRecord& stream, int64_t localIdentifier) const;

    dynamic_array<StreamRecord> m_Streams{kMemDynamicArray};
    // Every container of the manager draws from its own memory label.
    template <class T> using LabelledVector = std::vector<T, LabelAllocator<T, kMemSerialization>>;
    using IndexPairList = LabelledVector<IndexPair>;
    LabelledVector<IndexPairList> m_LocalToGlobal;
    LabelledVector<IndexPairList> m_GlobalToLocal;
    InstanceIDRemapper* m_Remapper = nullptr;
    LabelledVector<std::pair<EngineString, EngineString>> m_PathRemap; // sorted by the first
    int32_t m_CacheParameter;
    int32_t m_CurrentReadFileIndex = -1;
    int32_t m_ActiveNameSpace = -1;
    std::set<EngineString, std::less<>, LabelAllocator<EngineString, kMemSerialization>>
        m_RegisteredStreamPaths;
    Mutex m_Mutex;
    Mutex m_ThreadedObjectMutex;
    Mutex m_StreamPathMutex;
    ThreadedObjectTable m_ThreadedObjects;
};

// The process-wide manager: made at start-up (cache parameter 2), which also
// installs it as the object model's persistence hooks, and deleted at shutdown.
PersistentManager* CreatePathNamePersistentManager();
void DestroyPersistentManager();
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();

// What the manager's reads and its loaded-object queue ask of the scripting
// bridge above them; the bridge installs its implementation at start-up. The
// interface's own answers bind no behaviour to a script, leave no reference
// to resolve and give every behaviour the order 0.
class IScriptBinding
{
public:
    virtual ~IScriptBinding() = default;

    // A script behaviour was produced: store the script's instance ID in the
    // behaviour and bind it to the script object (null when the script is not
    // loaded).
    virtual void BindBehaviourToScript(Object*, int32_t, Object*) {}
    // The references that a read found not yet read (an object stored after
    // the one being read): called once the manager's reads are done, every
    // object they produced read, before any is integrated.
    virtual void ThreadedReadsDone() {}
    // The script execution order of a script behaviour (lower wakes first).
    virtual int32_t ExecutionOrder(Object*) { return 0; }
};
// The installed implementation (the interface's own when none is).
IScriptBinding& GetScriptBinding();

// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetScriptBinding(IScriptBinding* binding);
