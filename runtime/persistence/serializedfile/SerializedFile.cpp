/*
 * Opens a serialized file through a block cache, turns its metadata into tables of types, objects,
 * script types and externals, and then reads single objects into engine targets on demand. Opening
 * runs in a fixed order: header, metadata, script extraction for old versions, class patching,
 * since the later steps use what the earlier ones stored. Lookups rest on the object table being
 * sorted by local identifier, which opening enforces. A read finds the entry, compares stored and
 * current layout where a type tree exists, and takes either the native path over a pinned cache
 * block or a converting path.
 */
#include "runtime/persistence/serializedfile/SerializedFile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/utility/EndianSwap.h"
#include "runtime/persistence/serializedfile/ObjectReadTarget.h"
#include "runtime/persistence/streams/BufferedStreamReader.h"
#include "runtime/persistence/streams/FileCacherRead.h"
#include "runtime/persistence/typetree/TypeTree.h"

#ifndef TAVRO_VERSION_STRING
#define TAVRO_VERSION_STRING "1.0.0t1"
#endif

const char* GetTavroVersionString()
{
    return TAVRO_VERSION_STRING;
}

namespace
{
const char kScriptExtractionFailure[] = "Script extraction failure";

// Header words are big-endian whatever the order of the rest. The swap is unconditional, which is
// right on a little-endian machine: bytes 00 00 00 0F load as 0x0F000000 and come out as 15.
uint32_t FromBigEndian(uint32_t value)
{
    return __builtin_bswap32(value);
}

// A cursor over the metadata bytes. Every fixed-width read is bounded by the
// metadata's end; once one would pass it the cursor fails and reads zeros.
class MetadataCursor
{
public:
    MetadataCursor(const uint8_t* begin, uint64_t size, bool swapped)
        : m_Begin(begin), m_At(begin), m_End(begin + size), m_Swapped(swapped)
    {
    }

    template <class T> T Read()
    {
        T value{};
        if (uint64_t(m_End - m_At) < sizeof(T))
        {
            m_Failed = true;
            // Moving to the end makes every later fixed-width read fail as well, so a caller can
            // read several fields and test Failed() once after them.
            m_At = m_End;
            return value;
        }
        std::memcpy(&value, m_At, sizeof(T));
        m_At += sizeof(T);
        if (m_Swapped)
            SwapEndianBytes(value);
        return value;
    }
    void ReadWords(uint32_t* words, int count)
    {
        for (int i = 0; i < count; ++i)
            words[i] = Read<uint32_t>();
    }
    // Up to the zero byte or the end of the metadata; never fails.
    const char* ReadCString(uint64_t& length)
    {
        const uint8_t* zero =
            m_At < m_End ? static_cast<const uint8_t*>(std::memchr(m_At, 0, size_t(m_End - m_At))) : nullptr;
        const char* text = reinterpret_cast<const char*>(m_At);
        if (zero == nullptr)
        {
            // With no zero byte left, the rest of the metadata is the text. It then has no
            // terminator, so callers must go by length and not treat the pointer as a C string.
            length = uint64_t(m_End - m_At);
            m_At = m_End;
            return text;
        }
        length = uint64_t(zero - m_At);
        m_At = zero + 1;
        return text;
    }
    EngineString ReadString()
    {
        uint64_t length = 0;
        const char* text = ReadCString(length);
        return EngineString(text, size_t(length));
    }
    void Skip(uint64_t bytes)
    {
        if (uint64_t(m_End - m_At) < bytes)
        {
            m_Failed = true;
            m_At = m_End;
            return;
        }
        m_At += bytes;
    }
    // Aligned from the start of the metadata.
    void Align4()
    {
        uint64_t offset = uint64_t(m_At - m_Begin);
        uint64_t padding = (4 - offset % 4) % 4;
        // Padding cut off by the end is clamped, so aligning alone never fails; the read that
        // follows does. An offset of 5 asks for 3 bytes, an offset of 8 for none.
        Skip(std::min(padding, uint64_t(m_End - m_At)));
    }
    // Whether count records of at least recordSize bytes can still follow.
    bool CountFits(int64_t count, uint64_t recordSize) const
    {
        // The negative test comes first because the cast would turn -1 into a huge number. Counts
        // come from 32-bit fields and record sizes are at most 25, so the product cannot wrap.
        return count >= 0 && uint64_t(count) * recordSize <= uint64_t(m_End - m_At);
    }

    // Returned by reference so that the type tree reader and the direct entry decoding can move
    // the cursor; it must never end up past End(), since the bytes left are an unsigned
    // difference.
    const uint8_t*& At() { return m_At; }
    const uint8_t* End() const { return m_End; }
    bool Failed() const { return m_Failed; }
    bool Swapped() const { return m_Swapped; }

private:
    const uint8_t* m_Begin;
    const uint8_t* m_At;
    const uint8_t* m_End;
    bool m_Swapped;
    bool m_Failed = false;
};

void ReportCorruptMetadata(const std::string& path, const char* what)
{
    ErrorFormat("The file '%s' is corrupted! Its metadata is invalid: %s.", path.c_str(), what);
}

// Classes stored under a number of their own in older files, and the number
// they have now.
const struct
{
    uint16_t from;
    uint16_t to;
} kRenumbered[] = {
    {241, 240},
    {243, 273},
    {245, 272},
    {1012, 1011},
};

// Whether an object of the class may need its class ID patched after loading.
bool NeedsClassPatch(uint16_t classID)
{
    if (classID == ClassID::kPravikBehaviour)
        return true;
    for (const auto& row : kRenumbered)
        if (classID == row.from)
            return true;
    return false;
}

// Bytes an object entry occupies at least, for refusing counts that cannot fit.
uint64_t ObjectEntrySize(int32_t version)
{
    // Alignment padding is left out, so the size is a lower bound: 20 bytes before version 14, 24
    // in version 14 and 25 from version 15, where the stripped byte is added.
    uint64_t size = (version >= 14 ? 8 : 4) + 4 + 4 + 4 + 2 + 2;
    if (version >= 15)
        size += 1;
    return size;
}
} // namespace

SerializedFile::SerializedFile() : m_Objects(kMemSerialization), m_ScriptTypes(kMemDynamicArray) {}

SerializedFile::~SerializedFile()
{
    // The pinned block must be unlocked while the cache still exists, so this comes before the
    // cache is deleted.
    UnpinBlock();
    // Type trees belong to the file, so pointers handed out by GetTypeTree and the read methods
    // die with it.
    for (auto& entry : m_Types)
        if (entry.second.typeTree != nullptr)
            TavroDelete(entry.second.typeTree, kMemTypeTree);
    if (m_Cache != nullptr)
        TavroDelete(m_Cache, kMemFile);
}

void SerializedFile::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last reference.
    // Acquire-release order makes what other threads wrote before their own release visible to the
    // destructor.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TavroDelete(this, kMemSerialization);
}

std::string SerializedFile::GetPathName() const
{
    return m_Cache != nullptr ? m_Cache->GetPathName() : std::string();
}

int32_t SerializedFile::Open(const char* path, ResourceImageGroup* resourceImages, uint64_t cacheBlockSize,
                             int32_t, uint32_t options, uint32_t baseOffset, int64_t size)
{
    CacheReaderBase* cache =
        TavroNew<FileCacherRead>(kMemFile, path, cacheBlockSize, uint32_t(kSerializedFileBlocksPerRead));
    return OpenCache(cache, resourceImages, options, baseOffset, size);
}

int32_t SerializedFile::OpenCache(CacheReaderBase* cache, ResourceImageGroup* resourceImages,
                                  uint32_t options, uint32_t baseOffset, int64_t size)
{
    // The held block belongs to the old cache, so it is released before that cache is deleted.
    UnpinBlock();
    if (m_Cache != nullptr)
        TavroDelete(m_Cache, kMemFile);
    // From here the file owns the cache, whether or not opening succeeds.
    m_Cache = cache;
    m_BaseOffset = baseOffset;
    // The end of the readable stretch, as a position in the stream like the file's own end.
    m_ReadableEnd = size < 0 ? cache->GetStreamLength() : uint64_t(baseOffset) + uint64_t(size);
    m_ResourceImages = resourceImages;
    m_Options = options | kSerializedFileOptionAlwaysSet;
    // A first value only: ReadHeader replaces it with the byte order stored in the file once it
    // has read that far.
    m_Endianness = (m_Options & kSerializedFileOptionSwapped) ? 1 : 0;
    int32_t result = ReadHeader();
    // Built after the header is read because only then is the stored byte order known; every
    // object read starts from these flags.
    m_ReadFlags = m_Options | (m_Endianness ? 0x201u : 0x1u);
    return result;
}

int32_t SerializedFile::ReadHeader()
{
    uint64_t streamLength = m_Cache->GetStreamLength();
    if (m_ReadableEnd < uint64_t(m_BaseOffset) + kSerializedFileHeaderSize ||
        uint64_t(m_BaseOffset) + kSerializedFileHeaderSize > streamLength)
        return kOpenInvalid;

    SerializedFileHeader header;
    m_Cache->DirectRead(&header, m_BaseOffset, sizeof(header));
    header.metadataSize = FromBigEndian(header.metadataSize);
    header.fileSize = FromBigEndian(header.fileSize);
    header.version = FromBigEndian(header.version);
    header.dataOffset = FromBigEndian(header.dataOffset);

    if (header.metadataSize == 0xFFFFFFFFu || header.version == 1 || header.version == 0)
        return kOpenInvalid;
    if (header.version > uint32_t(kNewestSerializedFileVersion))
        return kOpenVersionTooNew;
    m_Version = int32_t(header.version);

    uint64_t metadataStart = 0;
    uint64_t metadataSize = 0;
    uint64_t dataOffset = 0;
    uint64_t dataLimit = 0;
    uint64_t fileEnd = uint64_t(m_BaseOffset) + header.fileSize;
    if (m_Version >= 9)
    {
        if (header.dataOffset > header.fileSize || fileEnd > m_ReadableEnd || fileEnd > streamLength ||
            header.fileSize == 0 || header.fileSize == 0xFFFFFFFFu)
            return kOpenInvalid;
        m_Endianness = header.endianness;
        metadataStart = kSerializedFileHeaderSize;
        metadataSize = header.metadataSize;
        dataOffset = header.dataOffset;
        dataLimit = header.fileSize;
        if (metadataStart + metadataSize > header.fileSize)
            return kOpenInvalid;
    }
    else
    {
        if (header.metadataSize == 0 || header.fileSize < header.metadataSize || fileEnd > m_ReadableEnd ||
            fileEnd > streamLength)
            return kOpenInvalid;
        // Before version 9 the metadata fills the tail of the file and its first byte is the byte
        // order. With a file size of 1000 and a metadata size of 200, the flag is byte 800, the
        // metadata is bytes 801 to 999, and object data must end by 800.
        uint64_t blockStart = uint64_t(header.fileSize) - header.metadataSize;
        uint8_t endianness = 0;
        m_Cache->DirectRead(&endianness, m_BaseOffset + blockStart, 1);
        m_Endianness = endianness;
        metadataStart = blockStart + 1;
        metadataSize = header.metadataSize - 1;
        dataOffset = 0;
        dataLimit = blockStart;
    }
    // Only 0 and 1 are accepted; any nonzero value would otherwise count as swapped below.
    if (m_Endianness > 1)
        return kOpenInvalid;

    dynamic_array<uint8_t> metadata(kMemSerialization);
    metadata.resize_uninitialized(metadataSize);
    if (metadataSize != 0)
        m_Cache->DirectRead(metadata.data(), m_BaseOffset + metadataStart, metadataSize);
    if (!ReadMetadata(metadata.data(), metadataSize, uint32_t(dataOffset), dataLimit))
        return kOpenInvalid;
    // Up to version 10 the metadata holds no script table, so it is rebuilt from the object data.
    // This comes before PatchClassIDs, which looks scripts up through the indices set here.
    if (m_Version <= 10 && !ExtractScriptTypes())
        return kOpenInvalid;
    PatchClassIDs();
    return kOpenSucceeded;
}

// Parses the metadata in one pass whose order is the format itself: a field read or skipped under
// the wrong version shifts all that follow. On false, what was parsed so far stays in the members.
bool SerializedFile::ReadMetadata(const uint8_t* metadata, uint64_t size, uint32_t dataOffset,
                                  uint64_t dataLimit)
{
    std::string path = GetPathName();
    MetadataCursor cursor(metadata, size, m_Endianness != 0);
    const int32_t version = m_Version;

    if (version >= 7)
        m_EngineVersion = cursor.ReadString();
    if (version >= 8)
    {
        m_TargetPlatform = int32_t(cursor.Read<uint32_t>());
        if (cursor.Failed())
        {
            ReportCorruptMetadata(path, "it ends before the target platform");
            return false;
        }
        if (m_TargetPlatform != kSerializedFileTargetPlatform)
        {
            ErrorFormat(
                "The file can not be loaded because it was created for another build target that is not "
                "compatible with this platform.\nPlease make sure to build AssetBundles using the build "
                "target platform that it is used by.\nFile's Build target is: %d\n",
                m_TargetPlatform);
            return false;
        }
    }

    int64_t typeCount = 0;
    if (version >= 13)
    {
        m_HasTypeTrees = cursor.Read<uint8_t>() != 0;
        typeCount = int64_t(cursor.Read<uint32_t>());
    }
    else
    {
        // Older files have no flag for type trees; every type record carries one, so a positive
        // count means they are present. A negative count is refused by CountFits.
        typeCount = cursor.Read<int32_t>();
        m_HasTypeTrees = typeCount > 0;
    }
    if (cursor.Failed() || !cursor.CountFits(typeCount, 4))
    {
        ReportCorruptMetadata(path, "the type count does not fit");
        return false;
    }
    for (int64_t i = 0; i < typeCount; ++i)
    {
        int32_t classID = cursor.Read<int32_t>();
        SerializedType type;
        bool readTree = true;
        if (version >= 13)
        {
            if (classID < 0)
                cursor.ReadWords(reinterpret_cast<uint32_t*>(type.scriptID.bytes), 4);
            cursor.ReadWords(reinterpret_cast<uint32_t*>(type.oldTypeHash.bytes), 4);
            readTree = m_HasTypeTrees;
        }
        if (cursor.Failed())
        {
            ReportCorruptMetadata(path, "it ends inside a type record");
            return false;
        }
        if (readTree)
        {
            TypeTree* tree = TavroNew<TypeTree>(kMemTypeTree, kMemTypeTree);
            if (!tree->Read(cursor.At(), cursor.End(), version, cursor.Swapped()))
            {
                TavroDelete(tree, kMemTypeTree);
                return false;
            }
            type.typeTree = tree;
        }
        // On success the map's entry owns the tree. On a duplicate key nothing was inserted, so
        // the tree is deleted here, or it would leak.
        auto inserted = m_Types.emplace(classID, type);
        if (!inserted.second)
        {
            if (type.typeTree != nullptr)
                TavroDelete(type.typeTree, kMemTypeTree);
            ReportCorruptMetadata(path, "a type is listed twice");
            return false;
        }
    }

    // Versions 7 to 13 hold four bytes here that are passed over; if they are missing, the test
    // after the object count catches it.
    if (version >= 7 && version <= 13)
        cursor.Skip(4);

    int32_t objectCount = cursor.Read<int32_t>();
    if (cursor.Failed() || !cursor.CountFits(objectCount, ObjectEntrySize(version)))
    {
        ReportCorruptMetadata(path, "the object count does not fit");
        return false;
    }
    m_Objects.resize_uninitialized(uint64_t(objectCount));
    SerializedObjectInfo* entries = m_Objects.data();
    // Entries of the current layout in this machine's byte order may be
    // decoded straight from the bytes.
    const bool direct = version >= 14 && !cursor.Swapped();
    const uint64_t directBytes = version >= 15 ? 25 : 24;
    const uint8_t* const metadataBegin = metadata;
    int64_t previousIdentifier = 0;
    m_NeedsClassPatch = false;
    // Entries of one class mostly follow each other: the patch test runs once per run of them.
    int32_t testedClassID = -1;
    // Once the first entry is aligned, each one starts a whole number of words
    // after the one before: the entries that fit whole are counted once and
    // decoded straight from the bytes; the rest (and every other layout) go
    // through the cursor, so that a table cut short fails the same way.
    const uint64_t stride = (directBytes + 3) & ~uint64_t(3);
    const uint8_t* aligned = cursor.At() + ((4 - uint64_t(cursor.At() - metadataBegin) % 4) % 4);
    int32_t directCount = 0;
    if (direct && aligned <= cursor.End() && uint64_t(cursor.End() - aligned) >= directBytes)
    {
        // The last entry needs no padding after it, hence whole strides plus one. In version 15,
        // entries of 25 bytes start 28 apart, so 100 bytes left give (100 - 25) / 28 + 1 = 3
        // entries; the third ends at byte 81 and a fourth would need 109.
        uint64_t fitting = (uint64_t(cursor.End() - aligned) - directBytes) / stride + 1;
        directCount = int32_t(std::min(fitting, uint64_t(objectCount)));
        // Leaves the cursor just after the last direct entry's bytes, not after its padding: the
        // cursor loop aligns for itself, and the script count is read from this position without
        // alignment.
        if (directCount != 0)
            cursor.At() = aligned + uint64_t(directCount - 1) * stride + directBytes;
    }
    // An entry's data must end within the object data and within 4 GiB (a
    // start past either fails with it: a start and a size never wrap).
    const uint64_t dataEnd = std::min<uint64_t>(0xFFFFFFFFu, dataLimit);
    // What every entry must pass, however it was decoded; false: reported, and
    // the table is cut before the entry. Inline in both loops: it is most of
    // the work an entry costs.
    auto accept = [&](int32_t i, SerializedObjectInfo & info) __attribute__((always_inline))->bool
    {
        // The sum is 64-bit. With a data offset of 4096, a start of 100 and a size of 50, the data
        // ends at 4246, which must not exceed dataEnd.
        uint64_t start = uint64_t(info.byteStart) + dataOffset;
        if (start + info.byteSize > dataEnd)
        {
            m_Objects.resize_uninitialized(uint64_t(i));
            ReportCorruptMetadata(path, "an object's data lies beyond the object data");
            return false;
        }
        // Equal identifiers fail too, so each identifier appears once. The binary search in
        // FindBySearch and GetHighestLocalIdentifier depend on this order.
        if (i != 0 && previousIdentifier >= info.localIdentifier)
        {
            m_Objects.resize_uninitialized(uint64_t(i));
            ReportCorruptMetadata(path, "the object table is not in ascending order");
            return false;
        }
        previousIdentifier = info.localIdentifier;
        // From here on byteStart counts from the start of the serialized file, so readers add only
        // m_BaseOffset.
        info.byteStart = uint32_t(start);
        if (int32_t(info.classID) != testedClassID)
        {
            testedClassID = info.classID;
            m_NeedsClassPatch = m_NeedsClassPatch || NeedsClassPatch(info.classID);
        }
        return true;
    };
    // The stored entry's first 24 bytes are the entry's own fields as this
    // machine lays them out, so they are copied as one block.
    static_assert(offsetof(SerializedObjectInfo, localIdentifier) == 0 &&
                      offsetof(SerializedObjectInfo, byteStart) == 8 &&
                      offsetof(SerializedObjectInfo, byteSize) == 12 &&
                      offsetof(SerializedObjectInfo, typeID) == 16 &&
                      offsetof(SerializedObjectInfo, classID) == 20 &&
                      offsetof(SerializedObjectInfo, scriptTypeIndex) == 22 &&
                      offsetof(SerializedObjectInfo, stripped) == 24,
                  "the stored entry's layout");
    auto decodeDirect = [&]<bool kStripped>() -> bool
    {
        for (int32_t i = 0; i < directCount; ++i, aligned += stride)
        {
            SerializedObjectInfo& info = entries[i];
            std::memcpy(static_cast<void*>(&info), aligned, 24);
            // Byte 24 belongs to the entry only from version 15; in version 14 the next entry
            // starts there, so the field is set to 0.
            info.stripped = kStripped ? aligned[24] : 0;
            if (!accept(i, info))
                return false;
        }
        return true;
    };
    if (!(version >= 15 ? decodeDirect.template operator()<true>()
                        : decodeDirect.template operator()<false>()))
        return false;
    // Takes what the direct loop left: all entries of older or swapped files, otherwise those that
    // do not fit whole. Four version 15 entries announced in 100 bytes pass CountFits, which
    // ignores padding, and the fourth fails here.
    for (int32_t i = directCount; i < objectCount; ++i)
    {
        SerializedObjectInfo& info = entries[i];
        info = SerializedObjectInfo();
        if (version >= 14)
        {
            cursor.Align4();
            info.localIdentifier = cursor.Read<int64_t>();
        }
        else
        {
            info.localIdentifier = cursor.Read<int32_t>();
        }
        info.byteStart = cursor.Read<uint32_t>();
        info.byteSize = cursor.Read<uint32_t>();
        info.typeID = cursor.Read<uint32_t>();
        info.classID = cursor.Read<uint16_t>();
        int16_t scriptTypeIndex = cursor.Read<int16_t>();
        // The two bytes are read in every version to keep the position right, but before version
        // 11 the index is set to -1, which ExtractScriptTypes then replaces for script behaviours.
        info.scriptTypeIndex = version >= 11 ? scriptTypeIndex : int16_t(-1);
        if (version >= 15)
            info.stripped = cursor.Read<uint8_t>();
        if (cursor.Failed())
        {
            m_Objects.resize_uninitialized(uint64_t(i));
            ReportCorruptMetadata(path, "it ends inside the object table");
            return false;
        }
        if (!accept(i, info))
            return false;
    }

    // Without type trees a changed layout cannot be detected or converted, so the engine version
    // must match. A file with no objects has nothing to misread, and built-in resources are
    // exempt.
    if (!m_Objects.empty() && !m_HasTypeTrees && (m_Options & kSerializedFileOptionBuiltinResources) == 0)
    {
        const char* stored = m_EngineVersion.c_str();
        const char* lineBreak = std::strchr(stored, '\n');
        // A stored version with a line break is accepted when exactly "2" follows the first break,
        // whatever stands before it; without one the whole text must equal the running version.
        bool matches = lineBreak != nullptr ? std::strcmp(lineBreak + 1, "2") == 0
                                            : std::strcmp(stored, GetTavroVersionString()) == 0;
        if (!matches)
        {
            ErrorFormat(
                "Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                path.c_str(), GetTavroVersionString(), stored);
            return false;
        }
    }

    if (version >= 11)
    {
        int32_t scriptCount = cursor.Read<int32_t>();
        // Padding between the fields is not counted, so a table that passes may still end early.
        // The cursor then stays failed, and the test after the external count reports it.
        if (cursor.Failed() || !cursor.CountFits(scriptCount, version >= 14 ? 12 : 8))
        {
            ReportCorruptMetadata(path, "the script type count does not fit");
            return false;
        }
        m_ScriptTypes.reserve(uint64_t(scriptCount));
        for (int32_t i = 0; i < scriptCount; ++i)
        {
            LocalSerializedObjectIdentifier script;
            script.localFileIndex = cursor.Read<int32_t>();
            if (version >= 14)
            {
                cursor.Align4();
                script.localIdentifier = cursor.Read<int64_t>();
            }
            else
            {
                script.localIdentifier = cursor.Read<int32_t>();
            }
            m_ScriptTypes.push_back(script);
        }
    }

    int32_t externalCount = cursor.Read<int32_t>();
    // Version 6 needs the zero bytes of two empty strings plus 16 and 4 bytes, 22 in all; version
    // 5 lacks the first string and needs 21; older records are one string.
    uint64_t externalSize = version >= 6 ? 22 : (version >= 5 ? 21 : 1); // strings' zero bytes, guid and type
    if (cursor.Failed() || !cursor.CountFits(externalCount, externalSize))
    {
        ReportCorruptMetadata(path, "the external count does not fit");
        return false;
    }
    for (int32_t i = 0; i < externalCount && !cursor.Failed(); ++i)
    {
        FileIdentifier external;
        if (version >= 6)
            cursor.ReadString();
        if (version >= 5)
        {
            cursor.ReadWords(external.guid.data, 4);
            external.type = cursor.Read<int32_t>();
        }
        external.pathName = cursor.ReadString();
        m_Externals.push_back(external);
    }
    if (version >= 5)
        cursor.ReadString();
    if (cursor.Failed())
    {
        ReportCorruptMetadata(path, "it ends inside the externals");
        return false;
    }
    return true;
}

// Rebuilds the script table for files up to version 10 by reading each script behaviour's m_Script
// reference out of its object data. The field's offset is not stored, so it is summed from the
// sizes of the fields before it in the type tree.
bool SerializedFile::ExtractScriptTypes()
{
    for (SerializedObjectInfo& info : m_Objects)
    {
        if (info.classID != ClassID::kPravikBehaviour)
            continue;
        auto type = m_Types.find(int32_t(info.typeID));
        if (type == m_Types.end() || type->second.typeTree == nullptr)
        {
            ErrorString(kScriptExtractionFailure);
            return false;
        }
        TypeTreeIterator root = type->second.typeTree->Root();
        int64_t offset = 0;
        bool found = false;
        for (TypeTreeIterator child = root.FirstChild(); child; child = child.NextSibling())
        {
            const TypeTreeNode& node = child.GetNode();
            // A field without a fixed size ends the walk, since offsets behind it cannot be
            // summed; found stays false and extraction fails.
            if (node.m_ByteSize == -1)
                break;
            if (std::strcmp(child.GetFieldName(), "m_Script") == 0)
            {
                found = true;
                break;
            }
            offset += node.m_ByteSize;
            // Flagged fields are followed by padding to four bytes: after fields of 4 and 1 bytes,
            // the second flagged, the next one starts at 8 instead of 5.
            if (node.m_MetaFlag & 0x4000)
                offset = (offset + 3) & ~int64_t(3);
        }
        if (!found || offset + 8 > int64_t(info.byteSize))
        {
            ErrorString(kScriptExtractionFailure);
            return false;
        }
        uint32_t words[2];
        m_Cache->DirectRead(words, uint64_t(m_BaseOffset) + info.byteStart + uint64_t(offset), 8);
        LocalSerializedObjectIdentifier script;
        script.localFileIndex = int32_t(m_Endianness ? __builtin_bswap32(words[0]) : words[0]);
        script.localIdentifier = int32_t(m_Endianness ? __builtin_bswap32(words[1]) : words[1]);
        uint64_t index = 0;
        // Scripts are listed once each: a known one gives its existing index, and a new one is
        // appended and gets the next index.
        while (index < m_ScriptTypes.size() && !(m_ScriptTypes[index] == script))
            ++index;
        if (index == m_ScriptTypes.size())
            m_ScriptTypes.push_back(script);
        info.scriptTypeIndex = int16_t(index);
    }
    return true;
}

// Runs last in opening, since it needs the script types and externals in place. Changing class IDs
// leaves typeID alone, so type lookups still use the stored key.
void SerializedFile::PatchClassIDs()
{
    if (!m_NeedsClassPatch)
        return;
    for (SerializedObjectInfo& info : m_Objects)
    {
        if (info.classID == ClassID::kPravikBehaviour && info.scriptTypeIndex >= 0 &&
            uint64_t(info.scriptTypeIndex) < m_ScriptTypes.size())
        {
            const LocalSerializedObjectIdentifier& script = m_ScriptTypes[uint64_t(info.scriptTypeIndex)];
            // localFileIndex counts externals from 1: 1 names m_Externals[0], while 0 or less
            // names none and is left alone.
            if (script.localFileIndex > 0 && uint64_t(script.localFileIndex) <= m_Externals.size() &&
                script.localIdentifier == 12000)
            {
                const FileIdentifier& external = m_Externals[uint64_t(script.localFileIndex - 1)];
                const uint32_t* g = external.guid.data;
                if (external.pathName == "library/tavro default resources" ||
                    (g[0] == 0 && g[1] == 0 && g[2] == 14 && g[3] == 0))
                {
                    info.classID = 218;
                    // The entry is no longer a script behaviour, so GetObjectInfo must not report
                    // a script for it.
                    info.scriptTypeIndex = -1;
                }
            }
        }
        // No new number in the table also appears as an old one, so this loop changes an entry at
        // most once: 243 becomes 273 and stays there.
        for (const auto& row : kRenumbered)
            if (info.classID == row.from)
                info.classID = row.to;
    }
}

const SerializedObjectInfo* SerializedFile::FindBySearch(int64_t localIdentifier) const
{
    const SerializedObjectInfo* begin = m_Objects.begin();
    const SerializedObjectInfo* end = m_Objects.end();
    const SerializedObjectInfo* found = std::lower_bound(begin, end, localIdentifier,
                                                         [](const SerializedObjectInfo& info, int64_t id)
                                                         { return info.localIdentifier < id; });
    if (found == end || found->localIdentifier != localIdentifier)
        return nullptr;
    // Stores the index just after the entry found: a hit at index 4 stores 5. Relaxed order
    // suffices because no other data is published through this value.
    m_FindHint.store(uint64_t(found - begin) + 1, std::memory_order_relaxed);
    return found;
}

int32_t SerializedFile::GetClassID(int64_t localIdentifier) const
{
    const SerializedObjectInfo* info = Find(localIdentifier);
    return info != nullptr ? info->classID : 0;
}

TypeTree* SerializedFile::GetTypeTree(int64_t localIdentifier)
{
    const SerializedObjectInfo* info = Find(localIdentifier);
    if (info == nullptr)
        return nullptr;
    auto type = m_Types.find(int32_t(info->typeID));
    // Looked up by typeID, the key the type records were stored under, because classID may have
    // been patched. The tree stays owned by the file.
    return type != m_Types.end() ? type->second.typeTree : nullptr;
}

void SerializedFile::GetObjectIdentifiers(dynamic_array<int64_t>& identifiers) const
{
    GetObjectIdentifiers(identifiers,
                         [](int32_t classID)
                         {
                             const RTTI* record = GetObjectRegistry().FindClassRecord(classID);
                             return record != nullptr && record->factory != nullptr;
                         });
}

void SerializedFile::GetObjectIdentifiers(dynamic_array<int64_t>& identifiers,
                                          bool (*classFilter)(int32_t)) const
{
    // Appends in ascending order without clearing the array first; a null filter keeps all
    // objects.
    for (const SerializedObjectInfo& info : m_Objects)
        if (classFilter == nullptr || classFilter(info.classID))
            identifiers.push_back(info.localIdentifier);
}

int64_t SerializedFile::GetHighestLocalIdentifier() const
{
    // The table is ascending, so the last entry holds the highest identifier. An empty table gives
    // 0.
    return m_Objects.empty() ? 0 : m_Objects.back().localIdentifier;
}

bool SerializedFile::GetObjectInfo(int64_t localIdentifier, int32_t& classID,
                                   LocalSerializedObjectIdentifier& scriptType, MemLabelId& label) const
{
    const SerializedObjectInfo* info = Find(localIdentifier);
    if (info == nullptr)
        return false;
    classID = info->classID;
    // An object without a script, or with an index outside the table, reports the pair -1 and 0.
    if (info->scriptTypeIndex >= 0 && uint64_t(info->scriptTypeIndex) < m_ScriptTypes.size())
        scriptType = m_ScriptTypes[uint64_t(info->scriptTypeIndex)];
    else
        scriptType = LocalSerializedObjectIdentifier{-1, 0};
    label = m_ObjectLabel;
    return true;
}

void SerializedFile::AddExternal(const FileIdentifier& external)
{
    m_Externals.push_back(external);
}

SerializedType& SerializedFile::GetOrCreateType(int32_t typeKey)
{
    return m_Types[typeKey];
}

void SerializedFile::PinOtherBlockAt(uint64_t position)
{
    UnpinBlock();
    uint64_t blockSize = m_Cache->GetCacheSize();
    // No block is held after this return: a size of 0 would divide by zero, and block indices are
    // 32-bit. With blocks of 65536 bytes, position 70000 lies in block 1.
    if (blockSize == 0 || position / blockSize > uint64_t(INT32_MAX))
        return;
    m_Held.blockSize = blockSize;
    m_Held.index = int32_t(position / blockSize);
    m_Cache->LockCacheBlock(m_Held.index, m_Held.start, m_Held.end);
}

void SerializedFile::UnpinBlock()
{
    // A negative index means no block is held. Resetting the record afterwards keeps the same lock
    // from being released twice.
    if (m_Held.index >= 0 && m_Cache != nullptr)
        m_Cache->UnlockCacheBlock(m_Held.index);
    m_Held = HeldCacheBlock();
}

// Only reports: the callers take their result from whether the reader left the object's bounds, so
// a size that merely differs does not make a read fail.
void SerializedFile::ReportSizeMismatch(SerializedObjectTarget& target, uint32_t expected,
                                        uint64_t read) const
{
    if (target.GetClassID() == ClassID::kPravikBehaviour)
    {
        std::string script = "script unknown or not yet loaded";
        if (const char* name = target.GetScriptClassName())
            script = std::string("probably ") + name + "?";
        ErrorFormat(
            "A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes but "
            "expected %d bytes)\nDid you #ifdef TAVRO_EDITOR a section of your serialized properties in any "
            "of your scripts?",
            script.c_str(), int(read), int(expected));
        return;
    }
    ErrorFormat("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                target.GetClassName(), int(read), int(expected));
}

// Once per type record: whether the stored layout is the class's current one.
void SerializedFile::CompareWithCurrentLayout(SerializedType& type, const SerializedObjectInfo& info,
                                              SerializedObjectTarget& target)
{
    // Returning here leaves compareState at -1, which the read treats like a difference, so such
    // objects go through the tolerant transfer.
    if (!m_HasTypeTrees || target.GetClassID() != int32_t(info.typeID))
        return;
    TypeTree current(kMemTypeTree);
    target.GenerateTypeTree(current, m_Options | 0x2000);
    type.compareState = TypeTree::Equals(type.typeTree->Root(), current.Root()) ? 0 : 1;
}

// The reads that convert: a stored layout that differs from the current one,
// or bytes in the other order.
bool SerializedFile::ReadConverted(const SerializedObjectInfo& info, const SerializedType& type,
                                   uint32_t flags, uint64_t start, bool* didTolerantRead,
                                   SerializedObjectTarget& target)
{
    // A differing layout takes precedence over byte order, so files that need both conversions
    // come this way.
    if (type.typeTree != nullptr && type.compareState != 0)
    {
        // Fields the stored layout does not have are not filled by the transfer, so the object is
        // put in its reset state first.
        target.Reset();
        TolerantReadTransfer transfer;
        transfer.Setup(type.typeTree->Root(), int64_t(start), int64_t(info.byteSize), flags,
                       target.GetMemoryLabel());
        transfer.GetReader().InitRead(*m_Cache, start, info.byteSize);
        transfer.BeginField("Base", target.GetClassName(), nullptr, true);
        target.ReadTolerant(transfer);
        transfer.EndField();
        if (didTolerantRead != nullptr)
            *didTolerantRead = true;
        return !transfer.IsCorrupted();
    }
    SwappedReadTransfer transfer(flags, target.GetMemoryLabel());
    transfer.GetReader().InitRead(*m_Cache, start, info.byteSize);
    target.ReadSwapped(transfer);
    bool clean = !transfer.GetReader().IsOutOfBounds();
    uint64_t read = transfer.GetReader().EndRead() - start;
    if (read != info.byteSize)
        ReportSizeMismatch(target, info.byteSize, read);
    return clean;
}

// The target's type is known here, so a final adapter's calls need no virtual
// hop; the reads that convert, and the layout comparison once per type, are
// out of line, and what stays is the native read of one object.
template <class Target>
[[gnu::always_inline]] inline bool SerializedFile::ReadInto(int64_t localIdentifier, bool persistent,
                                                            int32_t threadedMode, TypeTree** storedTree,
                                                            bool* didTolerantRead, Target& target)
{
    if (didTolerantRead != nullptr)
        *didTolerantRead = false;
    if (storedTree != nullptr)
        *storedTree = nullptr;
    const SerializedObjectInfo* info = Find(localIdentifier);
    // A missing object is not a failure: the target stays untouched and the result is true, so
    // callers that care must look it up themselves.
    if (info == nullptr)
        return true;

    SerializedType& type = TypeOf(*info);
    // -1 means not compared yet. The answer is kept in the type record, which later objects of the
    // same type reuse.
    if (type.compareState == -1 && type.typeTree != nullptr) [[unlikely]]
        CompareWithCurrentLayout(type, *info, target);
    target.SetPersistent(persistent);

    uint32_t flags = m_ReadFlags | (threadedMode == 1 ? 0x800000u : 0u);
    uint64_t start = uint64_t(m_BaseOffset) + info->byteStart;
    bool clean = true;
    // The test is for anything but 0, so a type still at -1 is converted too. Without a type tree
    // only byte order matters, and the bytes are otherwise read as the current layout.
    if ((type.typeTree != nullptr && type.compareState != 0) || m_Endianness) [[unlikely]]
    {
        clean = ReadConverted(*info, type, flags, start, didTolerantRead, target);
    }
    else
    {
        // What ends a native read: its bounds state and a size that differs, reported.
        auto finish = [&](BinaryReadTransfer & transfer) __attribute__((always_inline))
        {
            clean = !transfer.GetReader().IsOutOfBounds();
            uint64_t read = transfer.GetReader().EndRead() - start;
            if (read != info->byteSize)
                ReportSizeMismatch(target, info->byteSize, read);
        };
        if (PinBlockAt(start, info->byteSize))
        {
            // The object lies whole in the block held: its reader starts there
            // at once, and a read that stops at the object's end without
            // leaving that block has nothing left to check.
            const int64_t endInBlock = int64_t(start + info->byteSize - m_Held.Base());
            BinaryReadTransfer transfer(flags, target.GetMemoryLabel(), *m_Cache, start, info->byteSize,
                                        m_Held);
            transfer.GetReader().AttachResourceImages(m_ResourceImages);
            target.ReadNative(transfer);
            // With the block based at 65536, an object of 100 bytes at 70000 must stop at 4564;
            // any other stop goes through the full check.
            if (!transfer.GetReader().StoppedInBorrowedBlockAt(endInBlock)) [[unlikely]]
                finish(transfer);
        }
        else
        {
            BinaryReadTransfer transfer(flags, target.GetMemoryLabel());
            transfer.GetReader().InitReadInLockedBlock(*m_Cache, start, info->byteSize, m_Held);
            transfer.GetReader().AttachResourceImages(m_ResourceImages);
            target.ReadNative(transfer);
            finish(transfer);
        }
    }
    // Handed out for an object that was found even if its read failed; the file keeps ownership.
    if (storedTree != nullptr)
        *storedTree = type.typeTree;
    if (m_Options & kSerializedFileOptionBuiltinResources)
        target.SetAllHideFlags();
    return clean;
}

bool SerializedFile::ReadObject(int64_t localIdentifier, bool persistent, int32_t threadedMode,
                                TypeTree** storedTree, bool* didTolerantRead, SerializedObjectTarget& target)
{
    return ReadInto(localIdentifier, persistent, threadedMode, storedTree, didTolerantRead, target);
}

bool SerializedFile::ReadObject(int64_t localIdentifier, bool persistent, int32_t threadedMode,
                                TypeTree** storedTree, bool* didTolerantRead, Object& object)
{
    ObjectReadTarget target(object);
    return ReadInto(localIdentifier, persistent, threadedMode, storedTree, didTolerantRead, target);
}

// Silent on success, so it can be called with any open result.
void ReportSerializedFileOpenFailure(int32_t result, const char* path)
{
    if (result == SerializedFile::kOpenVersionTooNew)
        ErrorFormat(
            "Failed to load '%s' because its serialized file version is higher than what this version of "
            "Tavro supports.",
            path);
    else if (result != SerializedFile::kOpenSucceeded)
        ErrorFormat("Unknown error occurred while loading '%s'.", path);
}
