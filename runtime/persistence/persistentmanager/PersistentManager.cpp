#include "runtime/persistence/persistentmanager/PersistentManager.h"

#include "runtime/persistence/persistentmanager/PathNamePersistentManager.h"

#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/object/PersistenceHooks.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/persistentmanager/IntegrationQueue.h"
#include "runtime/persistence/persistentmanager/LoadedObjectQueue.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serialize/CopySerialized.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"

namespace
{
constexpr uint32_t kBuiltinResourcesOption = 0x1000000;
constexpr int32_t kReservedPersistentInstanceIDs = 10000;

ScriptBehaviourBindFunction g_ScriptBehaviourBind = nullptr;
PersistentManager* g_PersistentManager = nullptr;

bool IsBuiltinResourcesPath(const char* pathName)
{
    return StrICompare(pathName, "library/tavro default resources") == 0 ||
           StrICompare(pathName, "library/tavro editor resources") == 0;
}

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

bool HasFactory(int32_t classID)
{
    const RTTI* record = GetObjectRegistry().FindClassRecord(classID);
    return record != nullptr && record->factory != nullptr;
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

// What the object model asks of the persistent manager.
class PersistentManagerHooks : public PersistenceHooks
{
public:
    explicit PersistentManagerHooks(PersistentManager& manager) : m_Manager(manager) {}

    void MakeObjectUnpersistent(int32_t instanceID, int mode) override
    {
        m_Manager.MakeObjectUnpersistent(instanceID, mode);
    }
    Object* LoadObjectMainThread(int32_t instanceID) override
    {
        return m_Manager.LoadObjectMainThread(instanceID);
    }
    Object* LoadObjectThreaded(int32_t instanceID) override { return m_Manager.LoadObject(instanceID); }
    Object* FindThreadedObject(int32_t instanceID) override
    {
        return m_Manager.GetCompletedThreadedObject(instanceID);
    }
    bool IsObjectAvailable(int32_t instanceID) override { return m_Manager.IsObjectAvailable(instanceID); }
    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override
    {
        LocalSerializedObjectIdentifier local = m_Manager.InstanceIDToLocalReference(instanceID);
        return FileAndPathID{local.localFileIndex, local.localIdentifier};
    }
    int32_t LocalReferenceToInstanceID(FileAndPathID reference) override
    {
        return m_Manager.LocalReferenceToInstanceID(
            LocalSerializedObjectIdentifier{reference.fileID, reference.pathID});
    }

private:
    PersistentManager& m_Manager;
};

namespace
{
PersistentManagerHooks* g_Hooks = nullptr;
}

// ---------------------------------------------------------------------------
// Construction

PersistentManager::PersistentManager(int32_t cacheParameter) : m_CacheParameter(cacheParameter)
{
    m_Remapper = TavroNew<InstanceIDRemapper>(kMemSerialization);
    RegisterAllowedTypeConversions();
}

PersistentManager::~PersistentManager()
{
    {
        AutoLock lock(m_Mutex);
        for (int32_t index = 0; index < int32_t(m_Streams.size()); ++index)
            CloseStream(index, true);
        TavroDelete(m_Remapper, kMemSerialization);
        m_Remapper = nullptr;
    }
    ClearConverters();
}

void PersistentManager::AddStreamSlot()
{
    m_Streams.push_back(StreamRecord());
    m_LocalToGlobal.emplace_back();
    m_GlobalToLocal.emplace_back();
}

// ---------------------------------------------------------------------------
// Streams

StreamRecord& PersistentManager::GetStream(int32_t index)
{
    if (m_Streams[index].file == nullptr)
        OpenStream(index, m_Streams[index]);
    return m_Streams[index];
}

void PersistentManager::OpenStream(int32_t index, StreamRecord& stream)
{
    EngineString pathName = PathIDToPathName(index);
    if (pathName.empty())
        return;

    EngineString absolute;
    EngineString key = ToLowerCopy(pathName);
    auto remap = std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), key,
                                  [](const std::pair<EngineString, EngineString>& entry,
                                     const EngineString& k) { return entry.first < k; });
    if (remap != m_PathRemap.end() && remap->first == key)
        absolute = remap->second;
    else
        absolute = PathToAbsolute(pathName.c_str()).c_str();

    if (!FileExistsAtPath(absolute.c_str()))
        return;

    uint32_t options = IsBuiltinResourcesPath(pathName.c_str()) ? kBuiltinResourcesOption : 0;
    stream.resourceImages.Load(absolute.c_str());

    SerializedFile* file = TavroNew<SerializedFile>(kMemSerialization);
    int32_t result = file->Open(absolute.c_str(), &stream.resourceImages, kSerializedFileCacheBlockSize,
                                m_CacheParameter, options, 0, -1);
    stream.lastOpenResult = result;
    if (result != SerializedFile::kOpenSucceeded)
    {
        // A damaged or foreign file: say so once per attempt, keep the slot empty.
        ReportSerializedFileOpenFailure(result, pathName.c_str());
        file->Release();
        stream.resourceImages.Free();
        return;
    }
    stream.file = file;
    BuildFileIndexMaps(index);
}

void PersistentManager::BuildFileIndexMaps(int32_t index)
{
    IndexPairList localToGlobal;
    IndexPairList globalToLocal;
    int32_t localIndex = 1;
    // The externals are copied first: inserting path names may grow the stream table.
    std::vector<FileIdentifier> externals(m_Streams[index].file->GetExternals().begin(),
                                          m_Streams[index].file->GetExternals().end());
    for (const FileIdentifier& external : externals)
    {
        int32_t global = InsertFileIdentifier(external);
        localToGlobal.emplace_back(localIndex, global);
        globalToLocal.emplace_back(global, localIndex);
        ++localIndex;
    }
    localToGlobal.emplace_back(0, index);
    globalToLocal.emplace_back(index, 0);
    std::sort(localToGlobal.begin(), localToGlobal.end());
    std::sort(globalToLocal.begin(), globalToLocal.end());
    m_LocalToGlobal[index] = std::move(localToGlobal);
    m_GlobalToLocal[index] = std::move(globalToLocal);
}

void PersistentManager::CloseStream(int32_t index, bool deleteDestroyedList)
{
    StreamRecord& stream = m_Streams[index];
    if (stream.file != nullptr)
    {
        stream.file->Release();
        stream.file = nullptr;
    }
    stream.resourceImages.Free();
    if (deleteDestroyedList && stream.destroyed != nullptr)
    {
        TavroDelete(stream.destroyed, kMemSerialization);
        stream.destroyed = nullptr;
    }
    m_LocalToGlobal[index].clear();
    m_GlobalToLocal[index].clear();
}

int32_t PersistentManager::LocalToGlobalFileIndex(int32_t stream, int32_t localFileIndex) const
{
    if (stream < 0 || stream >= int32_t(m_LocalToGlobal.size()))
        return -1;
    const IndexPairList& table = m_LocalToGlobal[stream];
    auto found = std::lower_bound(table.begin(), table.end(), IndexPair(localFileIndex, INT32_MIN));
    if (found == table.end() || found->first != localFileIndex)
        return -1;
    return found->second;
}

SerializedFile* PersistentManager::GetSerializedFile(const char* path)
{
    AutoLock lock(m_Mutex);
    int32_t index = InsertPathName(path, true);
    if (index == -1)
        return nullptr;
    return GetStream(index).file;
}

bool PersistentManager::IsStreamLoaded(const char* path)
{
    AutoLock lock(m_Mutex);
    int32_t index = InsertPathName(path, false);
    return index != -1 && m_Streams[index].file != nullptr;
}

bool PersistentManager::LoadExternalStream(const char* pathName, const char* streamPath, uint32_t options,
                                           uint32_t offset, int64_t size)
{
    AutoLock lock(m_Mutex);
    int32_t index = InsertPathName(pathName, true);
    if (index == -1)
        return false;
    if (m_Streams[index].file != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!FileExistsAtPath(streamPath))
        return false;

    SerializedFile* file = TavroNew<SerializedFile>(kMemSerialization);
    int32_t result = file->Open(streamPath, nullptr, kSerializedFileCacheBlockSize, m_CacheParameter, options,
                                offset, size);
    m_Streams[index].lastOpenResult = result;
    if (result != SerializedFile::kOpenSucceeded)
    {
        ReportSerializedFileOpenFailure(result, pathName);
        file->Release();
        return false;
    }
    file->SetLoadedExplicitly(true);
    m_Streams[index].file = file;
    BuildFileIndexMaps(index);
    AutoLock pathLock(m_StreamPathMutex);
    m_RegisteredStreamPaths.insert(pathName);
    return true;
}

bool PersistentManager::IsStreamPathRegistered(const char* path)
{
    AutoLock lock(m_StreamPathMutex);
    return m_RegisteredStreamPaths.count(path) != 0;
}

void PersistentManager::UnloadStream(const char* path, bool deleteDestroyedList)
{
    AutoLock lock(m_Mutex);
    int32_t index = InsertPathName(path, false);
    if (index == -1 || m_Streams[index].file == nullptr)
        return;
    CloseStream(index, deleteDestroyedList);
    AutoLock pathLock(m_StreamPathMutex);
    m_RegisteredStreamPaths.erase(path);
}

void PersistentManager::UnloadUnusedStreams()
{
    AutoLock lock(m_Mutex);
    int closed = 0;
    int kept = 0;
    for (int32_t index = 0; index < int32_t(m_Streams.size()); ++index)
    {
        StreamRecord& stream = m_Streams[index];
        if (stream.file == nullptr)
            continue;
        bool destroyedSome = stream.destroyed != nullptr && !stream.destroyed->empty();
        if (stream.file->IsLoadedExplicitly() || destroyedSome)
        {
            ++kept;
            continue;
        }
        CloseStream(index, true);
        ++closed;
    }
    ConsolePrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, kept);
}

void PersistentManager::SetPathRemap(const char* pathName, const char* absolutePath)
{
    // Remapped names match whatever their case, as every path lookup does.
    EngineString key = ToLowerCopy(pathName);
    auto found = std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), key,
                                  [](const std::pair<EngineString, EngineString>& entry,
                                     const EngineString& k) { return entry.first < k; });
    bool exists = found != m_PathRemap.end() && found->first == key;
    if (absolutePath == nullptr || absolutePath[0] == 0)
    {
        if (exists)
            m_PathRemap.erase(found);
        return;
    }
    if (exists)
        found->second = absolutePath;
    else
        m_PathRemap.insert(found, std::make_pair(key, EngineString(absolutePath)));
}

EngineString PersistentManager::GetLoadErrorMessage(const char* path)
{
    AutoLock lock(m_Mutex);
    int32_t index = InsertPathName(path, true);
    int32_t result = SerializedFile::kOpenInvalid;
    if (index != -1)
    {
        StreamRecord& stream = GetStream(index);
        if (stream.file != nullptr)
            return EngineString();
        result = stream.lastOpenResult;
        // A missing file has never been opened: nothing to report but "unknown".
        if (result == SerializedFile::kOpenSucceeded)
            result = SerializedFile::kOpenInvalid;
    }
    if (result == SerializedFile::kOpenVersionTooNew)
        return PrintfToString(
                   "Failed to load '%s' because its serialized file version is higher than what this "
                   "version of Tavro supports.",
                   path)
            .c_str();
    return PrintfToString("Unknown error occurred while loading '%s'.", path).c_str();
}

// ---------------------------------------------------------------------------
// Identity

int32_t PersistentManager::InstanceIDForPathAndLocalID(const char* path, int64_t localIdentifier)
{
    AutoLock lock(m_Mutex);
    int32_t index = InsertPathName(path, true);
    if (index == -1)
        return 0;
    return m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier{index, localIdentifier});
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(int32_t instanceID,
                                                               SerializedObjectIdentifier& identifier)
{
    AutoLock lock(m_Mutex);
    return m_Remapper->Find(instanceID, identifier);
}

int32_t PersistentManager::LocalReferenceToInstanceID(const LocalSerializedObjectIdentifier& reference)
{
    if (reference.localIdentifier == 0)
        return 0;
    int32_t global = m_CurrentReadFileIndex;
    if (reference.localFileIndex != 0)
    {
        global = LocalToGlobalFileIndex(m_CurrentReadFileIndex, reference.localFileIndex);
        if (global == -1)
            return 0;
    }
    return m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier{global, reference.localIdentifier});
}

void PersistentManager::SetActiveNameSpace(int32_t serializedFileIndex)
{
    AutoLock lock(m_Mutex);
    m_ActiveNameSpace = serializedFileIndex;
}

LocalSerializedObjectIdentifier PersistentManager::InstanceIDToLocalReference(int32_t instanceID)
{
    if (instanceID == 0)
        return {};
    AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->Find(instanceID, identifier))
        return {};
    int32_t active = m_ActiveNameSpace;
    if (active < 0 || active >= int32_t(m_Streams.size()))
        return {};
    SerializedFile* file = GetStream(active).file;
    if (file == nullptr)
        return {};

    IndexPairList& globalToLocal = m_GlobalToLocal[active];
    auto found = std::lower_bound(globalToLocal.begin(), globalToLocal.end(),
                                  IndexPair(identifier.serializedFileIndex, INT32_MIN));
    if (found != globalToLocal.end() && found->first == identifier.serializedFileIndex)
        return LocalSerializedObjectIdentifier{found->second, identifier.localIdentifierInFile};

    FileIdentifier external;
    external.pathName = PathIDToPathName(identifier.serializedFileIndex);
    file->AddExternal(external);
    int32_t local = int32_t(file->GetExternals().size());
    globalToLocal.insert(std::lower_bound(globalToLocal.begin(), globalToLocal.end(),
                                          IndexPair(identifier.serializedFileIndex, local)),
                         IndexPair(identifier.serializedFileIndex, local));
    IndexPairList& localToGlobal = m_LocalToGlobal[active];
    localToGlobal.insert(std::lower_bound(localToGlobal.begin(), localToGlobal.end(),
                                          IndexPair(local, identifier.serializedFileIndex)),
                         IndexPair(local, identifier.serializedFileIndex));
    return LocalSerializedObjectIdentifier{local, identifier.localIdentifierInFile};
}

void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    Object* live = FindLiveObjectByInstanceID(instanceID);
    if (live != nullptr && !live->IsPersistent())
        return;

    AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (m_Remapper->Find(instanceID, identifier))
    {
        if (mode == 1)
        {
            StreamRecord& stream = GetStream(identifier.serializedFileIndex);
            if (stream.file != nullptr)
            {
                if (stream.destroyed == nullptr)
                    stream.destroyed = TavroNew<dynamic_array<int64_t>>(kMemSerialization, kMemDynamicArray);
                stream.destroyed->push_back(identifier.localIdentifierInFile);
            }
        }
        m_Remapper->Remove(instanceID);
    }
    if (live != nullptr)
        live->SetIsPersistent(false);
}

bool PersistentManager::ForgetInstanceIDsOfPath(const char* path)
{
    AutoLock lock(m_Mutex);
    int32_t index = InsertPathName(path, false);
    if (index == -1)
        return false;
    m_Remapper->RemoveStream(index);
    return true;
}

void PersistentManager::ReserveLowInstanceIDs()
{
    AutoLock lock(m_Mutex);
    if (m_Remapper->GetHighestInstanceID() < kReservedPersistentInstanceIDs)
        m_Remapper->SetHighestInstanceID(kReservedPersistentInstanceIDs);
    ReserveLowRuntimeInstanceIDs();
}

// ---------------------------------------------------------------------------
// Queries

bool PersistentManager::IsDestroyed(const StreamRecord& stream, int64_t localIdentifier) const
{
    return stream.destroyed != nullptr && std::find(stream.destroyed->begin(), stream.destroyed->end(),
                                                    localIdentifier) != stream.destroyed->end();
}

SerializedFile* PersistentManager::GetSerializedFileIfObjectAvailable(int32_t index, int64_t localIdentifier)
{
    AutoLock lock(m_Mutex);
    if (index < 0 || index >= int32_t(m_Streams.size()))
        return nullptr;
    StreamRecord& stream = GetStream(index);
    if (stream.file == nullptr || !stream.file->HasObject(localIdentifier) ||
        IsDestroyed(stream, localIdentifier))
        return nullptr;
    return stream.file;
}

SerializedFile* PersistentManager::FindAvailableObjectFile(int32_t instanceID,
                                                           SerializedObjectIdentifier& identifier)
{
    if (!m_Remapper->Find(instanceID, identifier))
        return nullptr;
    return GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex,
                                              identifier.localIdentifierInFile);
}

int32_t PersistentManager::GetSerializedClassID(int32_t instanceID)
{
    AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    SerializedFile* file = FindAvailableObjectFile(instanceID, identifier);
    return file != nullptr ? file->GetClassID(identifier.localIdentifierInFile) : -1;
}

int32_t PersistentManager::GetSerializedClassIDOfPath(const char* path, int64_t localIdentifier)
{
    AutoLock lock(m_Mutex);
    int32_t index = InsertPathName(path, true);
    SerializedFile* file = GetSerializedFileIfObjectAvailable(index, localIdentifier);
    return file != nullptr ? file->GetClassID(localIdentifier) : -1;
}

bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    int32_t classID = GetSerializedClassID(instanceID);
    if (classID == -1)
        return false;
    const RTTI* record = GetObjectRegistry().FindClassRecord(classID);
    return record != nullptr && !record->isAbstract;
}

void PersistentManager::GetObjectsAndClassIDsOfPath(const char* path,
                                                    dynamic_array<SerializedObjectIdentifier>& identifiers,
                                                    dynamic_array<int32_t>& classIDs)
{
    AutoLock lock(m_Mutex);
    int32_t index = InsertPathName(path, true);
    if (index == -1)
        return;
    StreamRecord& stream = GetStream(index);
    if (stream.file == nullptr)
        return;
    dynamic_array<int64_t> locals(kMemTempAlloc);
    stream.file->GetObjectIdentifiers(locals, &HasFactory);
    for (int64_t local : locals)
    {
        if (IsDestroyed(stream, local))
            continue;
        identifiers.push_back(SerializedObjectIdentifier{index, local});
        classIDs.push_back(stream.file->GetClassID(local));
    }
}

void PersistentManager::GetObjectIdentifiersOfPath(const char* path,
                                                   dynamic_array<SerializedObjectIdentifier>& out)
{
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    GetObjectsAndClassIDsOfPath(path, out, classIDs);
}

void PersistentManager::CollectLiveInstanceIDsOfPath(const char* path, InstanceIDSet& instanceIDs)
{
    AutoLock lock(m_Mutex);
    int32_t index = InsertPathName(path, false);
    if (index == -1)
        return;
    m_Remapper->ForEachOfStream(index,
                                [&](int32_t instanceID, int64_t)
                                {
                                    if (FindLiveObjectByInstanceID(instanceID) != nullptr)
                                        instanceIDs.insert(instanceID);
                                });
}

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

    if (scriptType.localIdentifier != 0 && IsDerivedFrom(classID, kPravikBehaviourClassID))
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
        if (g_ScriptBehaviourBind != nullptr)
            g_ScriptBehaviourBind(object, scriptID, script);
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

bool PersistentManager::ReadThreadedObject(SerializedFile& file, int32_t stream, int64_t localIdentifier,
                                           int32_t instanceID, Object& object, bool persistent)
{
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
            return;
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
        int64_t end = start + 2 * largest;
        // Local identifiers are 64-bit; a range that would not fit the 32-bit
        // instance IDs falls back to one mapping per object.
        bool fits = largest <= (int64_t(INT32_MAX) - start) / 2;
        if (fits)
        {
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

// ---------------------------------------------------------------------------
// Process-wide instance

PersistentManager* CreatePathNamePersistentManager()
{
    if (g_PersistentManager != nullptr)
        return g_PersistentManager;
    g_PersistentManager = TavroNew<PathNamePersistentManager>(kMemManager, 2);
    g_Hooks = TavroNew<PersistentManagerHooks>(kMemManager, *g_PersistentManager);
    SetPersistenceHooks(g_Hooks);
    return g_PersistentManager;
}

void DestroyPersistentManager()
{
    if (g_PersistentManager == nullptr)
        return;
    SetPersistenceHooks(nullptr);
    TavroDelete(g_Hooks, kMemManager);
    g_Hooks = nullptr;
    TavroDelete(g_PersistentManager, kMemManager);
    g_PersistentManager = nullptr;
}

PersistentManager& GetPersistentManager()
{
    return *g_PersistentManager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return g_PersistentManager;
}

void SetScriptBehaviourBindFunction(ScriptBehaviourBindFunction function)
{
    g_ScriptBehaviourBind = function;
}
