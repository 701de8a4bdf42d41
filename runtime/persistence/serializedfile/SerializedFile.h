#pragma once

#include <atomic>
#include <deque>
#include <map>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/persistence/serializedfile/SerializedFileFormat.h"
#include "runtime/persistence/streams/BufferedStreamReader.h"

class CacheReaderBase;
class Object;
class SerializedObjectTarget;
class TypeTree;
struct ResourceImageGroup;

// A container of serialized objects opened for reading: the header and the
// whole metadata (types, object table, script types, externals) are read and
// checked at once; object data is read later, one object at a time, into an
// object that already exists. Shared by reference count.
class SerializedFile
{
public:
    // Results of Open.
    enum OpenResult : int32_t
    {
        kOpenSucceeded = 0,
        kOpenVersionTooNew = 1,
        kOpenInvalid = -1,
    };

    // The type records by type key (a class ID, negative for script types).
    using TypeTable = std::map<int32_t, SerializedType, std::less<int32_t>,
                               LabelAllocator<std::pair<const int32_t, SerializedType>, kMemSerialization>>;

    SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the file when the last reference goes.
    void Release();

    // Opens a file path, or a stretch of it from baseOffset (size -1: to the end).
    int32_t Open(const char* path, ResourceImageGroup* resourceImages, uint64_t cacheBlockSize,
                 int32_t cacheParameter, uint32_t options, uint32_t baseOffset = 0, int64_t size = -1);
    // The same over a block cache the file takes over (memory-backed streams).
    int32_t OpenCache(CacheReaderBase* cache, ResourceImageGroup* resourceImages, uint32_t options,
                      uint32_t baseOffset = 0, int64_t size = -1);

    bool HasObject(int64_t localIdentifier) const { return Find(localIdentifier) != nullptr; }
    int32_t GetClassID(int64_t localIdentifier) const;
    TypeTree* GetTypeTree(int64_t localIdentifier);
    // Appends, in table order, the identifiers of the objects whose class is
    // registered with a factory (or, with a filter, whose class it accepts).
    void GetObjectIdentifiers(dynamic_array<int64_t>& identifiers) const;
    void GetObjectIdentifiers(dynamic_array<int64_t>& identifiers,
                              bool (*classFilter)(int32_t classID)) const;
    int64_t GetHighestLocalIdentifier() const;
    bool GetObjectInfo(int64_t localIdentifier, int32_t& classID, LocalSerializedObjectIdentifier& scriptType,
                       MemLabelId& label) const;
    const SerializedObjectInfo* GetObjectEntry(int64_t localIdentifier) const
    {
        return Find(localIdentifier);
    }

    // Reads an object's stored data into target. Returns false when the stored
    // data turned out corrupted (reported); size mismatches are reported and the
    // object keeps what was read. storedTree receives the stored layout or null.
    bool ReadObject(int64_t localIdentifier, bool persistent, int32_t threadedMode, TypeTree** storedTree,
                    bool* didTolerantRead, SerializedObjectTarget& target);
    // The same into an engine object, through its transfer redirects.
    bool ReadObject(int64_t localIdentifier, bool persistent, int32_t threadedMode, TypeTree** storedTree,
                    bool* didTolerantRead, Object& object);

    void AddExternal(const FileIdentifier& external);
    SerializedType& GetOrCreateType(int32_t typeKey);
    const TypeTable& GetTypes() const { return m_Types; }

    int32_t GetFormatVersion() const { return m_Version; }
    bool IsSwapped() const { return m_Endianness != 0; }
    bool HasTypeTrees() const { return m_HasTypeTrees; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    uint32_t GetOptions() const { return m_Options; }
    const EngineString& GetEngineVersion() const { return m_EngineVersion; }
    const dynamic_array<SerializedObjectInfo>& GetObjects() const { return m_Objects; }
    const dynamic_array<LocalSerializedObjectIdentifier>& GetScriptTypes() const { return m_ScriptTypes; }
    const std::deque<FileIdentifier, LabelAllocator<FileIdentifier, kMemSerialization>>& GetExternals() const
    {
        return m_Externals;
    }
    bool IsLoadedExplicitly() const { return m_LoadedExplicitly; }
    void SetLoadedExplicitly(bool value) { m_LoadedExplicitly = value; }
    std::string GetPathName() const;

    // Use Release; the destructor is public only for the labelled delete.
    ~SerializedFile();

private:
    int32_t ReadHeader();
    bool ReadMetadata(const uint8_t* metadata, uint64_t size, uint32_t dataOffset, uint64_t dataLimit);
    bool ExtractScriptTypes();
    void PatchClassIDs();
    // Inline while objects are asked for in table order.
    const SerializedObjectInfo* Find(int64_t localIdentifier) const
    {
        uint64_t hint = m_FindHint.load(std::memory_order_relaxed);
        if (hint < m_Objects.size() && m_Objects[hint].localIdentifier == localIdentifier)
        {
            m_FindHint.store(hint + 1, std::memory_order_relaxed);
            return &m_Objects[hint];
        }
        return FindBySearch(localIdentifier);
    }
    const SerializedObjectInfo* FindBySearch(int64_t localIdentifier) const;
    template <class Target>
    bool ReadInto(int64_t localIdentifier, bool persistent, int32_t threadedMode, TypeTree** storedTree,
                  bool* didTolerantRead, Target& target);
    void ReportSizeMismatch(SerializedObjectTarget& target, uint32_t expected, uint64_t read) const;
    [[gnu::noinline]] void CompareWithCurrentLayout(SerializedType& type, const SerializedObjectInfo& info,
                                                    SerializedObjectTarget& target);
    [[gnu::noinline]] bool ReadConverted(const SerializedObjectInfo& info, const SerializedType& type,
                                         uint32_t flags, uint64_t start, bool* didTolerantRead,
                                         SerializedObjectTarget& target);
    // Inline: asked once per object read, and mostly answered by the last record.
    SerializedType& TypeOf(const SerializedObjectInfo& info)
    {
        int32_t key = int32_t(info.typeID);
        if (m_LastType == nullptr || m_LastTypeKey != key)
        {
            m_LastType = &GetOrCreateType(key);
            m_LastTypeKey = key;
        }
        return *m_LastType;
    }
    // Keeps the cache block that holds position locked for the native reads;
    // inline while the block held already holds the object. Answers whether
    // the block held holds the whole object.
    bool PinBlockAt(uint64_t position, uint64_t size)
    {
        // Kept only while the whole object lies in what the block held when it
        // was locked: a stream that has grown since is asked again.
        if (m_Held.Holds(position, size))
            return true;
        PinOtherBlockAt(position);
        return m_Held.Holds(position, size);
    }
    void PinOtherBlockAt(uint64_t position);
    void UnpinBlock();

    CacheReaderBase* m_Cache = nullptr;
    uint32_t m_BaseOffset = 0;
    uint64_t m_ReadableEnd = 0;
    ResourceImageGroup* m_ResourceImages = nullptr;
    uint32_t m_Options = 0;
    int32_t m_Version = 0;
    uint8_t m_Endianness = 0;
    // The transfer flags every object read starts from (the options, the read
    // bit and the byte order), set once the header is read.
    uint32_t m_ReadFlags = 0;
    bool m_HasTypeTrees = false;
    int32_t m_TargetPlatform = -2;
    MemLabelId m_ObjectLabel = kMemBaseObject;
    bool m_LoadedExplicitly = false;
    std::atomic<int32_t> m_RefCount{1};
    EngineString m_EngineVersion;

    TypeTable m_Types;
    dynamic_array<SerializedObjectInfo> m_Objects;
    // Whether an object's class may need patching after the metadata is read.
    bool m_NeedsClassPatch = true;
    // The entry after the one Find answered last: objects are mostly read in
    // table order, and then the next lookup needs no search. Any value is a
    // valid hint (it is checked), so threads may race on it.
    mutable std::atomic<uint64_t> m_FindHint{0};
    // The type record the last object read used: objects of one type mostly
    // follow each other, and then the record is not looked up again. Records
    // stay where they are until the file is destroyed.
    int32_t m_LastTypeKey = 0;
    SerializedType* m_LastType = nullptr;
    // The cache block the last native read started in, kept locked so that the
    // next small object in it needs no lock of its own.
    HeldCacheBlock m_Held;
    dynamic_array<LocalSerializedObjectIdentifier> m_ScriptTypes;
    std::deque<FileIdentifier, LabelAllocator<FileIdentifier, kMemSerialization>> m_Externals;
};

// The messages the file's owner reports for a failed open.
void ReportSerializedFileOpenFailure(int32_t result, const char* path);
