#include "runtime/persistence/persistentmanager/PersistentManager.h"

#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/persistentmanager/IntegrationQueue.h"
#include "runtime/persistence/persistentmanager/LoadedObjectQueue.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serialize/CopySerialized.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"

// Producing, reading and loading objects: the main thread's load on demand,
// the loading thread's reads into the threaded-object table and their
// integration.

namespace
{
IScriptBinding g_NoScriptBinding;
IScriptBinding* g_ScriptBinding = &g_NoScriptBinding;

// Gives an object the serialized state of a freshly made object of its
// class: every serialized field back to its constructed value, references null.
void ResetToConstructedState(Object& object)
{
    const RTTI* record = GetObjectRegistry().FindClassRecord(object.GetClassID());
    if (record == nullptr || record->factory == nullptr)
        return;
    Object* fresh = record->factory(kMemTempAlloc, kCreateObjectFromNonMainThread);
    if (fresh == nullptr)
        return;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (WriteObjectToVector(*fresh, bytes, 0))
        ReadObjectFromVector(object, bytes, 0);
    DestructAndFreeObject(fresh);
}

class AutoUnlock
{
public:
    explicit AutoUnlock(Mutex& mutex) : m_Mutex(mutex) {}
    ~AutoUnlock() { m_Mutex.Unlock(); }
    AutoUnlock(const AutoUnlock&) = delete;
    AutoUnlock& operator=(const AutoUnlock&) = delete;

private:
    Mutex& m_Mutex;
};
} // namespace

// ---------------------------------------------------------------------------
// Producing and reading

Object* PersistentManager::ProduceObject(SerializedFile& file, int32_t stream, int64_t localIdentifier,
                                         int32_t instanceID)
{
    int32_t classID = -1;
    LocalSerializedObjectIdentifier scriptType;
    MemLabelId label = kMemBaseObject;
    if (!file.GetObjectInfo(localIdentifier, classID, scriptType, label))
        return nullptr;

    Object* object = CreateObjectOfClass(classID, instanceID, label, kCreateObjectFromNonMainThread);
    if (object == nullptr)
    {
        ErrorFormat(
            "Could not produce class with ID %d.\nThis could be caused by a class being stripped from the "
            "build even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.",
            classID);
        return nullptr;
    }

    if (scriptType.localIdentifier != 0 && IsDerivedFrom(classID, ClassID::kPravikBehaviour))
    {
        int32_t savedIndex = m_CurrentReadFileIndex;
        m_CurrentReadFileIndex = stream;
        int32_t scriptID = LocalReferenceToInstanceID(scriptType);
        m_CurrentReadFileIndex = savedIndex;

        Object* script = nullptr;
        if (ThreadedObjectEntry* entry = m_ThreadedObjects.Find(scriptID))
            script = entry->object;
        if (script == nullptr)
        {
            ObjectMapLock lock;
            script = FindLiveObjectByInstanceID(scriptID);
        }
        g_ScriptBinding->BindBehaviourToScript(object, scriptID, script);
    }
    return object;
}

Object* PersistentManager::GetOrProduceThreadedObject(SerializedFile& file, int32_t stream,
                                                      int64_t localIdentifier, int32_t instanceID,
                                                      bool requestRead)
{
    AutoLock lock(m_ThreadedObjectMutex);
    if (ThreadedObjectEntry* entry = m_ThreadedObjects.Find(instanceID))
    {
        if (requestRead)
            entry->readRequested = true;
        return entry->object;
    }
    Object* object = ProduceObject(file, stream, localIdentifier, instanceID);
    if (object == nullptr)
        return nullptr;
    ThreadedObjectEntry& entry = m_ThreadedObjects.Insert(instanceID);
    entry.object = object;
    entry.readRequested = requestRead;
    return object;
}

void PersistentManager::MarkThreadedObjectCompleted(int32_t instanceID, TypeTree* storedTree,
                                                    bool didTolerantRead)
{
    AutoLock lock(m_ThreadedObjectMutex);
    ThreadedObjectEntry* entry = m_ThreadedObjects.Find(instanceID);
    if (entry == nullptr)
        return;
    entry->object->OnLoadedThreaded();
    entry->storedTree = storedTree;
    entry->didTolerantRead = didTolerantRead;
    entry->completed = true;
}

void PersistentManager::ReadScriptFirst(SerializedFile& file, int32_t stream, int64_t localIdentifier,
                                        Object& behaviour)
{
    int32_t classID = -1;
    LocalSerializedObjectIdentifier scriptType;
    MemLabelId label = kMemBaseObject;
    if (!file.GetObjectInfo(localIdentifier, classID, scriptType, label) || scriptType.localIdentifier == 0 ||
        !IsDerivedFrom(classID, ClassID::kPravikBehaviour))
        return;
    int32_t savedIndex = m_CurrentReadFileIndex;
    m_CurrentReadFileIndex = stream;
    const int32_t scriptID = LocalReferenceToInstanceID(scriptType);
    m_CurrentReadFileIndex = savedIndex;
    {
        AutoLock threadedLock(m_ThreadedObjectMutex);
        if (ThreadedObjectEntry* entry = m_ThreadedObjects.Find(scriptID);
            entry != nullptr && entry->completed)
            return;
    }
    {
        ObjectMapLock lock;
        if (FindLiveObjectByInstanceID(scriptID) != nullptr)
            return;
    }
    Object* script = ReadObjectNow(scriptID);
    if (script != nullptr)
        g_ScriptBinding->BindBehaviourToScript(&behaviour, scriptID, script);
}

bool PersistentManager::ReadThreadedObject(SerializedFile& file, int32_t stream, int64_t localIdentifier,
                                           int32_t instanceID, Object& object, bool persistent)
{
    // A behaviour's stored layout is its script's: a load that reaches the
    // behaviour before its script (a prefab loaded on demand) reads the
    // script first.
    ReadScriptFirst(file, stream, localIdentifier, object);
    TypeTree* storedTree = nullptr;
    bool didTolerantRead = false;
    int32_t savedIndex = m_CurrentReadFileIndex;
    m_CurrentReadFileIndex = stream;
    bool clean = file.ReadObject(localIdentifier, persistent, 1, &storedTree, &didTolerantRead, object);
    m_CurrentReadFileIndex = savedIndex;
    if (!clean)
    {
        // The reader has said what was wrong with the data. The half-read
        // values must not be handed out, but the object itself must stay:
        // objects read before it may already point at it. It goes on with the
        // values of a freshly made object.
        ErrorFormat("The object %lld of '%s' could not be loaded because its data is corrupted.",
                    (long long)localIdentifier, PathIDToPathName(stream).c_str());
        ResetToConstructedState(object);
        MarkThreadedObjectCompleted(instanceID, storedTree, didTolerantRead);
        return false;
    }
    MarkThreadedObjectCompleted(instanceID, storedTree, didTolerantRead);
    return true;
}

Object* PersistentManager::ReadObjectNow(int32_t instanceID)
{
    AutoLock lock(m_Mutex);
    {
        AutoLock threadedLock(m_ThreadedObjectMutex);
        ThreadedObjectEntry* entry = m_ThreadedObjects.Find(instanceID);
        if (entry != nullptr && entry->readRequested)
            return entry->object;
    }
    SerializedObjectIdentifier identifier;
    SerializedFile* file = FindAvailableObjectFile(instanceID, identifier);
    if (file == nullptr)
        return nullptr;
    Object* object = GetOrProduceThreadedObject(*file, identifier.serializedFileIndex,
                                                identifier.localIdentifierInFile, instanceID, true);
    if (object == nullptr)
        return nullptr;
    // A corrupt object comes back with its defaults (see ReadThreadedObject).
    ReadThreadedObject(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID,
                       *object, true);
    return object;
}

void PersistentManager::ReadRequestedObjects()
{
    AutoLock lock(m_Mutex);
    dynamic_array<int32_t> unread(kMemTempAlloc);
    for (;;)
    {
        unread.clear();
        {
            AutoLock threadedLock(m_ThreadedObjectMutex);
            m_ThreadedObjects.ForEach(
                [&](int32_t instanceID, ThreadedObjectEntry& entry)
                {
                    if (!entry.readRequested)
                        unread.push_back(instanceID);
                });
        }
        if (unread.empty())
        {
            g_ScriptBinding->ThreadedReadsDone();
            return;
        }
        for (int32_t instanceID : unread)
        {
            if (ReadObjectNow(instanceID) == nullptr)
            {
                // Not readable after all (its file vanished): drop the bare object.
                AutoLock threadedLock(m_ThreadedObjectMutex);
                ThreadedObjectEntry* entry = m_ThreadedObjects.Find(instanceID);
                if (entry != nullptr && !entry->readRequested)
                {
                    Object* object = entry->object;
                    m_ThreadedObjects.Erase(instanceID);
                    DestructAndFreeObject(object);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Loading entry points

Object* PersistentManager::TakeCompletedThreadedObject(int32_t instanceID)
{
    Object* object = nullptr;
    {
        AutoUnlock release(m_ThreadedObjectMutex);
        ThreadedObjectEntry* entry = m_ThreadedObjects.Find(instanceID);
        if (entry == nullptr || !entry->completed)
            return nullptr;
        object = entry->object;
        m_ThreadedObjects.Erase(instanceID);
        RegisterObjectInIDMapStampingClassID(object);
    }
    object->CheckConsistency();
    object->OnLoaded(kAwakeFromLoadFromFile);
    return object;
}

Object* PersistentManager::LoadObjectMainThread(int32_t instanceID)
{
    m_ThreadedObjectMutex.Lock();
    if (Object* object = TakeCompletedThreadedObject(instanceID))
        return object;

    AutoLock lock(m_Mutex);
    if (m_CurrentReadFileIndex != -1)
    {
        ErrorString(
            "Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
            "(Constructors of C# classes may not load objects either eg. EditorGUIUtility.TextContent should "
            "be moved to OnEnable. See stacktrace.)");
        return nullptr;
    }
    Object* object = ReadObjectNow(instanceID);
    if (object != nullptr)
        LoadRemainingObjects();
    return object;
}

Object* PersistentManager::LoadObject(int32_t instanceID)
{
    {
        AutoLock threadedLock(m_ThreadedObjectMutex);
        {
            ObjectMapLock mapLock;
            if (Object* live = FindLiveObjectByInstanceID(instanceID))
                return live;
        }
        if (ThreadedObjectEntry* entry = m_ThreadedObjects.Find(instanceID))
            return entry->object;
    }

    AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    SerializedFile* file = FindAvailableObjectFile(instanceID, identifier);
    if (file == nullptr)
        return nullptr;
    return GetOrProduceThreadedObject(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile,
                                      instanceID, false);
}

Object* PersistentManager::GetCompletedThreadedObject(int32_t instanceID)
{
    AutoLock lock(m_ThreadedObjectMutex);
    ThreadedObjectEntry* entry = m_ThreadedObjects.Find(instanceID);
    return entry != nullptr && entry->completed ? entry->object : nullptr;
}

Object* PersistentManager::FindThreadedObject(int32_t instanceID)
{
    AutoLock lock(m_ThreadedObjectMutex);
    ThreadedObjectEntry* entry = m_ThreadedObjects.Find(instanceID);
    return entry != nullptr ? entry->object : nullptr;
}

uint32_t PersistentManager::GetThreadedObjectCount()
{
    AutoLock lock(m_ThreadedObjectMutex);
    return m_ThreadedObjects.Size();
}

void PersistentManager::LoadRemainingObjects()
{
    AutoLock lock(m_Mutex);
    for (;;)
    {
        {
            AutoLock threadedLock(m_ThreadedObjectMutex);
            if (m_ThreadedObjects.Empty())
                return;
        }
        ReadRequestedObjects();
        IntegrateAllThreadedObjects();
    }
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    LoadedObjectQueue queue(kMemTempAlloc);
    {
        AutoLock threadedLock(m_ThreadedObjectMutex);
        queue.Reserve(m_ThreadedObjects.Size());
        m_ThreadedObjects.ForEach(
            [&](int32_t, ThreadedObjectEntry& entry)
            {
                if (entry.object != nullptr)
                    queue.Add(*entry.object);
            });
        m_ThreadedObjects.Clear();
    }
    queue.RegisterAll();
    // What a file held is repaired before anything is woken.
    for (int index = 0; index < LoadedObjectQueue::kQueueCount; ++index)
        for (const LoadedObjectQueue::Entry& entry : queue.GetQueue(index))
            if (Object* object = FindLiveObjectByInstanceID(entry.instanceID))
                object->CheckConsistency();
    queue.AwakeAll(kAwakeFromLoadFromFile);
}

void PersistentManager::IntegrateThreadedObjects(const int32_t* instanceIDs, int count,
                                                 LoadedObjectQueue& queue)
{
    AutoLock threadedLock(m_ThreadedObjectMutex);
    for (int i = 0; i < count; ++i)
    {
        ThreadedObjectEntry* entry = m_ThreadedObjects.Find(instanceIDs[i]);
        if (entry == nullptr)
            continue;
        if (entry->object != nullptr)
            queue.Add(*entry->object);
        m_ThreadedObjects.Erase(instanceIDs[i]);
    }
}

void PersistentManager::CollectThreadedInstanceIDs(IntegrationQueue& queue)
{
    AutoLock threadedLock(m_ThreadedObjectMutex);
    m_ThreadedObjects.ForEach([&](int32_t instanceID, ThreadedObjectEntry&)
                              { queue.PushObject(instanceID); });
}

void PersistentManager::FilterLoadedInstanceIDs(dynamic_array<int32_t>& instanceIDs)
{
    {
        AutoLock threadedLock(m_ThreadedObjectMutex);
        dynamic_array<int32_t> keys(kMemTempAlloc);
        m_ThreadedObjects.ForEach([&](int32_t instanceID, ThreadedObjectEntry&)
                                  { keys.push_back(instanceID); });
        std::sort(keys.begin(), keys.end());
        for (int32_t& instanceID : instanceIDs)
            if (std::binary_search(keys.begin(), keys.end(), instanceID))
                instanceID = 0;
    }
    ObjectMapLock mapLock;
    ClearInstanceIDsWithLiveObjects(instanceIDs.data(), int(instanceIDs.size()));
}

void PersistentManager::LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress& progress)
{
    AutoLock lock(m_Mutex);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.assign(instanceIDs, instanceIDs + count);
    FilterLoadedInstanceIDs(ids);
    for (int32_t instanceID : ids)
    {
        progress.ItemProcessed();
        if (instanceID == 0)
            continue;
        SerializedObjectIdentifier identifier;
        SerializedFile* file = FindAvailableObjectFile(instanceID, identifier);
        if (file == nullptr)
            continue;
        Object* object = GetOrProduceThreadedObject(*file, identifier.serializedFileIndex,
                                                    identifier.localIdentifierInFile, instanceID, true);
        if (object == nullptr)
            continue;
        if (!ReadThreadedObject(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile,
                                instanceID, *object, true))
            continue;
        progress.RunCallbacks(object);
    }
    ReadRequestedObjects();
}

int PersistentManager::LoadFileCompletelyThreaded(const char* path, const int64_t* localIdentifiers,
                                                  dynamic_array<int32_t>* instanceIDs, int count,
                                                  uint32_t flags, LoadProgress& progress)
{
    AutoLock lock(m_Mutex);
    int32_t index = InsertPathName(path, true);
    if (index == -1)
        return 1;
    SerializedFile* file = GetStream(index).file;
    if (file == nullptr)
        return 1;

    dynamic_array<int64_t> locals(kMemTempAlloc);
    if (count == -1)
    {
        dynamic_array<SerializedObjectIdentifier> identifiers(kMemTempAlloc);
        GetObjectIdentifiersOfPath(path, identifiers);
        for (const SerializedObjectIdentifier& identifier : identifiers)
            locals.push_back(identifier.localIdentifierInFile);
        progress.totalItems += float(locals.size());
    }
    else
    {
        locals.assign(localIdentifiers, localIdentifiers + count);
    }

    dynamic_array<int32_t> ids(locals.size(), kMemTempAlloc);
    bool preallocate = (flags & kLoadFilePreallocateAndNonPersistent) != 0;
    bool usedRange = false;
    if (preallocate)
    {
        int64_t largest = 0;
        for (int64_t local : locals)
            largest = std::max(largest, local);
        int64_t start = int64_t(m_Remapper->GetHighestInstanceID()) + 2;
        // Local identifiers are 64-bit; a range that would not fit the 32-bit
        // instance IDs falls back to one mapping per object. The end is worked
        // out only once it fits, as a damaged file's identifier can overflow it.
        bool fits = largest <= (int64_t(INT32_MAX) - start) / 2;
        if (fits)
        {
            int64_t end = start + 2 * largest;
            m_Remapper->SetHighestInstanceID(int32_t(end));
            m_Remapper->SetPreallocatedRange(int32_t(start), int32_t(end), index);
            usedRange = true;
        }
    }
    for (uint64_t i = 0; i < locals.size(); ++i)
        ids[i] = m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier{index, locals[i]});
    if (!usedRange)
        FilterLoadedInstanceIDs(ids);

    int32_t savedIndex = m_CurrentReadFileIndex;
    m_CurrentReadFileIndex = index;
    for (uint64_t i = 0; i < locals.size(); ++i)
    {
        progress.ItemProcessed();
        int32_t instanceID = ids[i];
        if (instanceID == 0)
            continue;
        if (IsDestroyed(m_Streams[index], locals[i]) || !file->HasObject(locals[i]))
            continue;
        Object* object = GetOrProduceThreadedObject(*file, index, locals[i], instanceID, true);
        if (object == nullptr)
            continue;
        if (!ReadThreadedObject(*file, index, locals[i], instanceID, *object, !preallocate))
            continue;
        progress.RunCallbacks(object);
    }
    m_CurrentReadFileIndex = savedIndex;
    ReadRequestedObjects();
    if (flags != 0)
        m_Remapper->ClearPreallocatedRange();
    if (instanceIDs != nullptr)
        *instanceIDs = ids;
    return 0;
}

int PersistentManager::LoadFileCompletely(const char* path)
{
    LoadProgress progress;
    int result;
    {
        AutoLock lock(m_Mutex);
        result = LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, 0, progress);
    }
    IntegrateAllThreadedObjects();
    return result;
}

bool PersistentManager::ReloadFromDisk(Object* object)
{
    if (object == nullptr)
        return false;
    AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->Find(object->GetInstanceID(), identifier))
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk",
                          object->GetInstanceID());
        return false;
    }
    SerializedFile* file =
        GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
    {
        ErrorStringObject("Trying to reload asset but can't find object on disk", object->GetInstanceID());
        return false;
    }
    int32_t savedIndex = m_CurrentReadFileIndex;
    m_CurrentReadFileIndex = identifier.serializedFileIndex;
    TypeTree* storedTree = nullptr;
    bool didTolerantRead = false;
    bool clean =
        file->ReadObject(identifier.localIdentifierInFile, true, 1, &storedTree, &didTolerantRead, *object);
    object->OnLoadedThreaded();
    m_CurrentReadFileIndex = savedIndex;
    if (!clean)
        ErrorFormat("The object %lld of '%s' could not be reloaded because its data is corrupted.",
                    (long long)identifier.localIdentifierInFile,
                    PathIDToPathName(identifier.serializedFileIndex).c_str());
    object->OnLoaded(kAwakeFromLoadFromFile);
    LoadRemainingObjects();
    return clean;
}

IScriptBinding& GetScriptBinding()
{
    return *g_ScriptBinding;
}

void SetScriptBinding(IScriptBinding* binding)
{
    g_ScriptBinding = binding != nullptr ? binding : &g_NoScriptBinding;
}
