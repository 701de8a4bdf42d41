/*
 * Maps paths to stream indices, opens the serialized file behind an index when it is needed, and
 * translates between instance IDs and the place of an object in a file. InsertPathName turns a
 * path into an index, GetStream opens its file, and BuildFileIndexMaps makes the two tables that
 * turn the file's own numbering of its externals into stream indices and back. The remapper ties a
 * stream index plus a local identifier to an instance ID. m_Mutex is the lock for streams, tables
 * and remapper. PersistentManagerObjects passes the object model's requests on to the one
 * process-wide manager.
 */
#include "runtime/persistence/persistentmanager/PersistentManager.h"

#include "runtime/persistence/persistentmanager/PathNamePersistentManager.h"

#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"

namespace
{
// OpenStream hands this option to SerializedFile::Open for the two built-in resource paths and 0
// for other paths; LoadExternalStream passes on its caller's options instead.
constexpr uint32_t kBuiltinResourcesOption = 0x1000000;
constexpr int32_t kReservedPersistentInstanceIDs = 10000;

PersistentManager* g_PersistentManager = nullptr;

bool IsBuiltinResourcesPath(const char* pathName)
{
    return StrICompare(pathName, "library/tavro default resources") == 0 ||
           StrICompare(pathName, "library/tavro editor resources") == 0;
}

// Filter for listing a file's objects: a class ID without a record, or whose record has no
// factory, gives false, so GetObjectsAndClassIDsOfPath leaves such objects out.
bool HasFactory(int32_t classID)
{
    const RTTI* record = GetObjectRegistry().FindClassRecord(classID);
    return record != nullptr && record->factory != nullptr;
}
} // namespace

// What the object model asks of the persistent manager.
class PersistentManagerObjects : public IObjectPersistence
{
public:
    explicit PersistentManagerObjects(PersistentManager& manager) : m_Manager(manager) {}

    void MakeObjectUnpersistent(int32_t instanceID, int mode) override
    {
        m_Manager.MakeObjectUnpersistent(instanceID, mode);
    }
    Object* LoadObjectMainThread(int32_t instanceID) override
    {
        return m_Manager.LoadObjectMainThread(instanceID);
    }
    Object* LoadObjectThreaded(int32_t instanceID) override { return m_Manager.LoadObject(instanceID); }
    // Goes to GetCompletedThreadedObject, not to the manager's own method of the same name.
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
PersistentManagerObjects* g_ManagerObjects = nullptr;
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
        // True also frees the destroyed lists, which the records hold by raw pointer and nothing
        // else here would delete.
        for (int32_t index = 0; index < int32_t(m_Streams.size()); ++index)
            CloseStream(index, true);
        TavroDelete(m_Remapper, kMemSerialization);
        m_Remapper = nullptr;
    }
    ClearConverters();
}

void PersistentManager::AddStreamSlot()
{
    // The three containers are parallel, all indexed by stream index, so a new stream gets its
    // record and both tables together. Growing them may move their elements: hold no reference to
    // a record or table across the insertion of a path name.
    m_Streams.push_back(StreamRecord());
    m_LocalToGlobal.emplace_back();
    m_GlobalToLocal.emplace_back();
}

// ---------------------------------------------------------------------------
// Streams

StreamRecord& PersistentManager::GetStream(int32_t index)
{
    // A slot without a file is tried again on each call, so a file that was absent or failed to
    // open can still load later. Callers must test the record's file for null.
    if (m_Streams[index].file == nullptr)
        OpenStream(index, m_Streams[index]);
    // Indexed afresh, because opening a file may add streams for its externals and move the array,
    // which would leave a reference taken earlier dangling.
    return m_Streams[index];
}

void PersistentManager::OpenStream(int32_t index, StreamRecord& stream)
{
    EngineString pathName = PathIDToPathName(index);
    if (pathName.empty())
        return;

    EngineString absolute;
    // A remap entry wins over PathToAbsolute. It is read only here, so changing the remap of an
    // open stream has no effect until that stream is closed and opened again.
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
    // Loaded before Open, which is given a pointer to the images. The failure branch keeps the
    // reverse order, file released first and images freed after, as CloseStream does.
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
    // The file must be in its slot first, since BuildFileIndexMaps reads the externals through
    // m_Streams[index]. That call may also grow the array, so stream must not be used after it.
    stream.file = file;
    BuildFileIndexMaps(index);
}

// Externals are numbered from 1 in file order and 0 means the file itself. If stream 2 has two
// externals that resolve to streams 5 and 3, localToGlobal becomes (0,2) (1,5) (2,3) and
// globalToLocal (2,0) (3,2) (5,1). Sorting is what permits the binary searches. Should two
// externals resolve to one stream, the reverse lookup finds the lower local index, because pairs
// with equal first members sort by the second.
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
    // The tables are built in locals and stored last, by index, because the insertions above may
    // have moved the outer vectors.
    m_LocalToGlobal[index] = std::move(localToGlobal);
    m_GlobalToLocal[index] = std::move(globalToLocal);
}

// Drops the file and what was derived from it, but keeps the index and its path, so GetStream can
// open the stream again and rebuild the tables. With deleteDestroyedList false the destroyed list
// stays in the slot, and after a reopening its objects are still refused.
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
    // INT32_MIN makes the key sort before every other pair with the same first member. Searching
    // (0,2) (1,5) (2,3) for local index 2 therefore lands on (2,3) and gives 3; searching for 7
    // reaches the end and gives -1.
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
    // False keeps a mere question from creating a stream, and the slot is read directly because
    // GetStream would open the file.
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
    // Opened from streamPath, while the stream is known by pathName. Neither the path remap nor
    // resource images take part here.
    int32_t result = file->Open(streamPath, nullptr, kSerializedFileCacheBlockSize, m_CacheParameter, options,
                                offset, size);
    m_Streams[index].lastOpenResult = result;
    if (result != SerializedFile::kOpenSucceeded)
    {
        ReportSerializedFileOpenFailure(result, pathName);
        file->Release();
        return false;
    }
    // The mark makes UnloadUnusedStreams keep the file. Once closed, GetStream could not restore
    // it from the slot: it goes by the path name alone and knows nothing of streamPath, offset or
    // size.
    file->SetLoadedExplicitly(true);
    m_Streams[index].file = file;
    BuildFileIndexMaps(index);
    // Taken while the main mutex is held, in the lock order the class prescribes; the opposite
    // nesting elsewhere could deadlock.
    AutoLock pathLock(m_StreamPathMutex);
    m_RegisteredStreamPaths.insert(pathName);
    return true;
}

bool PersistentManager::IsStreamPathRegistered(const char* path)
{
    // Only the stream-path mutex is taken, so this question does not wait for a thread that holds
    // the main mutex during a file read.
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
        // Closing with true would delete the list, and a later reopening would offer the destroyed
        // objects again. A stream that has destroyed objects therefore stays open, even if it was
        // not loaded explicitly.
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
    // Key and ordering must match those of the search in OpenStream. The position found serves
    // both as the match and as the insertion point that keeps the list sorted: with keys "a" and
    // "c", the name "B" becomes "b" and goes between them.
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
        // This attempts to open the file if it is not open yet, so the message tells of a current
        // attempt. An empty string means the file is loaded.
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
    // The ID is given without opening the file or checking that it holds such an object; use
    // IsObjectAvailable to learn that.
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
    // Local file indices have a meaning only relative to the file being read. While stream 4 is
    // read with the table (0,4) (1,7), the reference {1, 25} names object 25 of stream 7, and {0,
    // 25} object 25 of stream 4. The target gets an ID without being loaded, so references may
    // point to objects that are read later. A null reference or an unknown file index gives 0.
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
    // Must come before the tables are fetched below: opening the active file fills them and may
    // move the vectors that hold them.
    SerializedFile* file = GetStream(active).file;
    if (file == nullptr)
        return {};

    IndexPairList& globalToLocal = m_GlobalToLocal[active];
    auto found = std::lower_bound(globalToLocal.begin(), globalToLocal.end(),
                                  IndexPair(identifier.serializedFileIndex, INT32_MIN));
    // An object of the active file itself is found here too, with local index 0, through the pair
    // that BuildFileIndexMaps adds for the file.
    if (found != globalToLocal.end() && found->first == identifier.serializedFileIndex)
        return LocalSerializedObjectIdentifier{found->second, identifier.localIdentifierInFile};

    // The active file does not refer to the target's file yet, so asking for a reference extends
    // its list of externals. The new entry's local index is the list's size after the addition, as
    // numbering starts at 1: a file with two externals gives the third one index 3.
    FileIdentifier external;
    external.pathName = PathIDToPathName(identifier.serializedFileIndex);
    file->AddExternal(external);
    int32_t local = int32_t(file->GetExternals().size());
    globalToLocal.insert(std::lower_bound(globalToLocal.begin(), globalToLocal.end(),
                                          IndexPair(identifier.serializedFileIndex, local)),
                         IndexPair(identifier.serializedFileIndex, local));
    // Both directions are updated at their sorted positions, so the next request finds this
    // external instead of adding it twice, and the new local index resolves back to the same
    // stream.
    IndexPairList& localToGlobal = m_LocalToGlobal[active];
    localToGlobal.insert(std::lower_bound(localToGlobal.begin(), localToGlobal.end(),
                                          IndexPair(local, identifier.serializedFileIndex)),
                         IndexPair(local, identifier.serializedFileIndex));
    return LocalSerializedObjectIdentifier{local, identifier.localIdentifierInFile};
}

void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    Object* live = FindLiveObjectByInstanceID(instanceID);
    // Only a live object that is already non-persistent ends here. An ID without a live object
    // goes on, since an object that was never loaded can still have an identity to drop.
    if (live != nullptr && !live->IsPersistent())
        return;

    AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (m_Remapper->Find(instanceID, identifier))
    {
        // Mode 1 records the local identifier so that IsDestroyed hides the object from later
        // queries. With another mode just the ID is dropped, and the stored object can be asked
        // for again. The list is kept only if the stream's file is open or can be opened.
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
        // Last of the remapper steps, because the destroyed list needs the identifier that this ID
        // led to.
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
    // The instance IDs go, but the stream keeps its index and, if open, its file, so the same path
    // can be asked for again.
    m_Remapper->RemoveStream(index);
    return true;
}

void PersistentManager::ReserveLowInstanceIDs()
{
    AutoLock lock(m_Mutex);
    // Raises the mark but does not lower it: a highest ID of 40 becomes 10000, one of 12000 stays.
    // Calling it again therefore cannot bring back IDs already passed.
    if (m_Remapper->GetHighestInstanceID() < kReservedPersistentInstanceIDs)
        m_Remapper->SetHighestInstanceID(kReservedPersistentInstanceIDs);
    ReserveLowRuntimeInstanceIDs();
}

// ---------------------------------------------------------------------------
// Queries

bool PersistentManager::IsDestroyed(const StreamRecord& stream, int64_t localIdentifier) const
{
    // A linear search, run for each object listed or queried; the list stays null until the first
    // object of the stream is destroyed.
    return stream.destroyed != nullptr && std::find(stream.destroyed->begin(), stream.destroyed->end(),
                                                    localIdentifier) != stream.destroyed->end();
}

SerializedFile* PersistentManager::GetSerializedFileIfObjectAvailable(int32_t index, int64_t localIdentifier)
{
    // The range check also covers the -1 of a path without an index, which
    // GetSerializedClassIDOfPath passes on unchecked. The file returned belongs to its stream and
    // may be closed by an unload, so a caller should hold the main mutex, which is recursive, for
    // as long as it uses the pointer.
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
    // The caller holds the main mutex. The identifier may be filled in even when the result is
    // null, namely for a known ID whose object is gone from its file or marked destroyed.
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
    // Stricter than GetSerializedClassID: an object may be present in its file and still be
    // unavailable, because its class is unknown to the registry or abstract.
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
    // The file applies HasFactory as a filter; destroyed objects are dropped in the loop, since
    // that list belongs to the stream record and not to the file.
    stream.file->GetObjectIdentifiers(locals, &HasFactory);
    for (int64_t local : locals)
    {
        if (IsDestroyed(stream, local))
            continue;
        // Both arrays grow together, so entry i of one belongs to entry i of the other, provided
        // they had equal length on entry. They are appended to, not cleared.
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
                                    // An ID can exist long before its object does, as IDs are
                                    // handed out on request, so each one is checked for a live
                                    // object.
                                    if (FindLiveObjectByInstanceID(instanceID) != nullptr)
                                        instanceIDs.insert(instanceID);
                                });
}

// ---------------------------------------------------------------------------
// Process-wide instance

PersistentManager* CreatePathNamePersistentManager()
{
    // A second call returns the existing manager and installs nothing.
    if (g_PersistentManager != nullptr)
        return g_PersistentManager;
    g_PersistentManager = TavroNew<PathNamePersistentManager>(kMemManager, 2);
    // Made after the manager, to which it keeps a reference, and installed last, so the object
    // model gets hooks that are ready for use.
    g_ManagerObjects = TavroNew<PersistentManagerObjects>(kMemManager, *g_PersistentManager);
    SetObjectPersistence(g_ManagerObjects);
    return g_PersistentManager;
}

void DestroyPersistentManager()
{
    if (g_PersistentManager == nullptr)
        return;
    // The reverse of creation: the hooks are uninstalled first, so the object model cannot call
    // into a deleted adapter, and the adapter goes before the manager it refers to.
    SetObjectPersistence(nullptr);
    TavroDelete(g_ManagerObjects, kMemManager);
    g_ManagerObjects = nullptr;
    TavroDelete(g_PersistentManager, kMemManager);
    g_PersistentManager = nullptr;
}

PersistentManager& GetPersistentManager()
{
    // May be called only between creation and destruction, as it dereferences the pointer
    // unchecked. Code that can run outside that span should test GetPersistentManagerPtr for null.
    return *g_PersistentManager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return g_PersistentManager;
}
