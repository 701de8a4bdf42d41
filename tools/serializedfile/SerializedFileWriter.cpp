/*
 * Collects objects with their type trees and writes them as a serialized file in a chosen format
 * version and byte order. AddEngineObject and AddObject fill the type and object lists, and
 * SetTypeHashes amends types already added. Write lays out the object data first, because the
 * metadata needs the starts and sizes, then has WriteMetadata produce the tables and joins both
 * behind the header. Version 9 is the dividing line: from there on the metadata comes before the
 * data, earlier it closes the file.
 */
#include "tools/serializedfile/SerializedFileWriter.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/utility/EndianSwap.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "tools/serializedfile/TypeTreeByteSwap.h"

namespace
{
// Appends values in the file's byte order.
class ByteSink
{
public:
    ByteSink(dynamic_array<uint8_t>& out, bool swapped) : m_Out(out), m_Swapped(swapped) {}

    // The type of the argument decides how many bytes are written, which is why callers cast each
    // value to its stored width. The value is a copy, so swapping leaves the caller's untouched.
    template <class T> void Put(T value)
    {
        if (m_Swapped)
            SwapEndianBytes(value);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_Out.insert(m_Out.end(), bytes, bytes + sizeof(T));
    }
    // Swaps within each 4-byte word and keeps the word order: bytes 00 01 02 03 become 03 02 01 00
    // in a swapped file.
    void PutWords(const uint8_t* sixteen)
    {
        uint32_t words[4];
        std::memcpy(words, sixteen, 16);
        for (uint32_t word : words)
            Put(word);
    }
    // Written with its terminating zero and no length, and never swapped: "ab" takes three bytes.
    void PutString(const char* text)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
        m_Out.insert(m_Out.end(), bytes, bytes + std::strlen(text) + 1);
    }
    // Zero bytes up to a multiple of 4 from base.
    void Align4(uint64_t base)
    {
        while ((m_Out.size() - base) % 4 != 0)
            m_Out.push_back(0);
    }
    uint64_t Size() const { return m_Out.size(); }

private:
    dynamic_array<uint8_t>& m_Out;
    bool m_Swapped;
};

// Header fields are big-endian whatever the byte order of the rest. The unconditional swap assumes
// a little-endian host.
void PutBigEndian(uint8_t* at, uint32_t value)
{
    value = __builtin_bswap32(value);
    std::memcpy(at, &value, 4);
}
} // namespace

SerializedFileWriter::SerializedFileWriter(const Settings& settings) : m_Settings(settings) {}

// The first tree given for a type ID stays; a later object with the same ID does not replace it,
// so its bytes must fit that first tree. The reference holds only until another type is added.
SerializedFileWriter::Type& SerializedFileWriter::TypeFor(int32_t typeID, const TypeTree& tree)
{
    for (Type& type : m_Types)
        if (type.typeID == typeID)
            return type;
    m_Types.push_back(Type{typeID, tree, Hash128(), Hash128()});
    return m_Types.back();
}

const SerializedFileWriter::Type* SerializedFileWriter::FindType(int32_t typeID) const
{
    for (const Type& type : m_Types)
        if (type.typeID == typeID)
            return &type;
    return nullptr;
}

// Runs the object's own transfer twice, first to record the tree and then to write the bytes, so
// that the two describe the same fields in the same order. Write relies on that match when it
// swaps or strips padding.
void SerializedFileWriter::AddEngineObject(int64_t localIdentifier, ::Object& object)
{
    TypeTree tree;
    TypeTreeBuildTransfer builder(tree, 0, &object, 4096);
    builder.BeginField("Base", GetObjectRegistry().ClassNameOf(object.GetClassID()), &object, 0);
    object.VirtualRedirectTransfer(builder);
    builder.EndField();

    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer writer(kReadWriteFromSerializedFile);
    writer.SetupWrite(cache);
    object.VirtualRedirectTransfer(writer);
    writer.EndWriting();
    AddObject(localIdentifier, object.GetClassID(), tree, bytes);
}

void SerializedFileWriter::AddObject(int64_t localIdentifier, int32_t classID, const TypeTree& tree,
                                     const dynamic_array<uint8_t>& bytes, int16_t scriptTypeIndex,
                                     int32_t typeID)
{
    // This value means that the type ID is the class ID.
    if (typeID == 0x7FFFFFFF)
        typeID = classID;
    TypeFor(typeID, tree);
    Object object{localIdentifier, classID, typeID, scriptTypeIndex, bytes};
    // Keeps the objects sorted by identifier whatever the order of the calls: adding 5, 2, 9
    // stores 2, 5, 9. A repeated identifier is not rejected; the newer object lands in front of
    // the older.
    auto at = std::lower_bound(m_Objects.begin(), m_Objects.end(), localIdentifier,
                               [](const Object& o, int64_t id) { return o.localIdentifier < id; });
    m_Objects.insert(at, std::move(object));
}

// Changes only types already known, so it must follow the AddObject call that introduced the type;
// for an unknown ID it does nothing.
void SerializedFileWriter::SetTypeHashes(int32_t typeID, const Hash128& scriptID, const Hash128& oldTypeHash)
{
    for (Type& type : m_Types)
        if (type.typeID == typeID)
        {
            type.scriptID = scriptID;
            type.oldTypeHash = oldTypeHash;
        }
}

// Both vectors run parallel to m_Objects. The starts go out unchanged, so the caller must already
// have made them relative to the point the version expects.
void SerializedFileWriter::WriteMetadata(dynamic_array<uint8_t>& out, const std::vector<uint32_t>& byteStarts,
                                         const std::vector<uint32_t>& objectSizes) const
{
    const int32_t version = m_Settings.version;
    const bool swapped = m_Settings.bigEndian;
    // Alignment counts from where the metadata begins, not from the start of the vector.
    const uint64_t base = out.size();
    ByteSink sink(out, swapped);

    if (version >= 7)
        sink.PutString(m_Settings.engineVersion.c_str());
    if (version >= 8)
        sink.Put(uint32_t(m_Settings.targetPlatform));

    // Before version 13 a type record always carries its tree, so a file
    // without trees lists no types.
    bool withTrees = m_Settings.typeTrees;
    uint32_t typeCount = (version >= 13 || withTrees) ? uint32_t(m_Types.size()) : 0;
    if (version >= 13)
    {
        // From version 13 this byte says whether trees follow, so types can be listed without
        // them.
        sink.Put(uint8_t(withTrees ? 1 : 0));
        sink.Put(typeCount);
    }
    else
    {
        sink.Put(int32_t(typeCount));
    }
    for (uint32_t i = 0; i < typeCount; ++i)
    {
        const Type& type = m_Types[i];
        sink.Put(int32_t(type.typeID));
        if (version >= 13)
        {
            // Only negative type IDs carry a script ID, so these records are 16 bytes longer than
            // the others.
            if (type.typeID < 0)
                sink.PutWords(type.scriptID.bytes);
            sink.PutWords(type.oldTypeHash.bytes);
        }
        if (version < 13 || withTrees)
            type.tree.Write(out, version, swapped);
    }
    if (version >= 7 && version <= 13)
        sink.Put(uint32_t(0));

    sink.Put(int32_t(m_Objects.size()));
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        const Object& object = m_Objects[i];
        if (version >= 14)
        {
            // A version 15 record ends in a single byte: 8 + 4 + 4 + 4 + 2 + 2 + 1 = 25 bytes, so
            // three zeros come before the next identifier. The first record may need padding too,
            // after the strings and trees above.
            sink.Align4(base);
            sink.Put(int64_t(object.localIdentifier));
        }
        else
        {
            // Before version 14 identifiers are stored in 32 bits, so they have to fit.
            sink.Put(int32_t(object.localIdentifier));
        }
        sink.Put(byteStarts[i]);
        sink.Put(objectSizes[i]);
        sink.Put(uint32_t(object.typeID));
        sink.Put(uint16_t(object.classID));
        sink.Put(int16_t(version >= 11 ? object.scriptTypeIndex : 0));
        if (version >= 15)
            sink.Put(uint8_t(0));
    }
    if (version >= 11)
    {
        sink.Put(int32_t(m_ScriptTypes.size()));
        for (const LocalSerializedObjectIdentifier& script : m_ScriptTypes)
        {
            sink.Put(int32_t(script.localFileIndex));
            if (version >= 14)
            {
                sink.Align4(base);
                sink.Put(int64_t(script.localIdentifier));
            }
            else
            {
                sink.Put(int32_t(script.localIdentifier));
            }
        }
    }
    sink.Put(int32_t(m_Externals.size()));
    for (const FileIdentifier& external : m_Externals)
    {
        if (version >= 6)
            sink.PutString("");
        if (version >= 5)
        {
            for (uint32_t word : external.guid.data)
                sink.Put(word);
            sink.Put(int32_t(external.type));
        }
        sink.PutString(external.pathName.c_str());
    }
    if (version >= 5)
        sink.PutString(m_Settings.userInformation.c_str());
}

// Every failure returns before file is cleared, so the caller's vector then keeps its old
// contents.
bool SerializedFileWriter::Write(dynamic_array<uint8_t>& file) const
{
    const int32_t version = m_Settings.version;
    if (version < kOldestSerializedFileVersion || version > kNewestSerializedFileVersion)
    {
        ErrorFormat("Serialized file version %d cannot be written (the reader opens %d to %d).", version,
                    int(kOldestSerializedFileVersion), int(kNewestSerializedFileVersion));
        return false;
    }

    // Object data in the file's byte order, each object starting on 8 bytes.
    dynamic_array<uint8_t> data(kMemSerialization);
    std::vector<uint32_t> relativeStarts;
    std::vector<uint32_t> objectSizes;
    for (const Object& object : m_Objects)
    {
        // Padding goes in front of an object and is not part of its size: after 13 bytes at 0 the
        // next object starts at 16, and the stored size stays 13.
        while (data.size() % 8 != 0)
            data.push_back(0);
        relativeStarts.push_back(uint32_t(data.size()));
        // An offset rather than a pointer, because the insert below may move the buffer.
        uint64_t at = data.size();
        // Not null, since AddObject registers the type before it stores the object.
        const Type* type = FindType(object.typeID);
        // A copy, because the meta flags may be cleared below and the writer's own tree must keep
        // them for later writes.
        TypeTree tree = type->tree;
        dynamic_array<uint8_t> stored = object.bytes;
        // Version 3 trees keep no meta flags, so data they describe carries no
        // alignment padding; without trees the data is the binary form as it is.
        const bool unpadded = version == 3 && m_Settings.typeTrees;
        if (unpadded &&
            !RemoveAlignmentWithTypeTree(tree.Root(), object.bytes.data(), object.bytes.size(), stored))
        {
            ErrorFormat("Object %lld does not fit its type tree.", (long long)object.localIdentifier);
            return false;
        }
        data.insert(data.end(), stored.begin(), stored.end());
        objectSizes.push_back(uint32_t(stored.size()));
        if (m_Settings.bigEndian)
        {
            // The padding is already gone from the bytes, so the alignment flags must go as well,
            // or the swap would skip bytes that are not there. Clearing them earlier would leave
            // the removal above nothing to go by.
            if (unpadded)
                for (TypeTreeNode& node : tree.GetNodes())
                    node.m_MetaFlag = 0;
            // Needs the tree to know the width of each field, even when typeTrees is off and the
            // tree itself is not written.
            if (!SwapByteOrderWithTypeTree(tree.Root(), data.data() + at, stored.size(), true))
            {
                ErrorFormat(
                    "Object %lld does not fit its type tree; it cannot be written in the other byte order.",
                    (long long)object.localIdentifier);
                return false;
            }
        }
    }

    file.clear();
    file.resize_initialized(kSerializedFileHeaderSize, 0);
    if (version >= 9)
    {
        // From version 9 object starts count from the data offset, so the relative ones are used
        // as they are.
        std::vector<uint32_t> starts = relativeStarts;
        dynamic_array<uint8_t> metadata(kMemSerialization);
        WriteMetadata(metadata, starts, objectSizes);
        uint64_t dataOffset = kSerializedFileHeaderSize + metadata.size();
        // Rounds up to a multiple of 16: 100 becomes 112, and 112 stays. This also keeps the
        // objects' 8-byte alignment true within the whole file.
        dataOffset = (dataOffset + 15) & ~uint64_t(15);
        file.insert(file.end(), metadata.begin(), metadata.end());
        while (file.size() < dataOffset)
            file.push_back(0);
        file.insert(file.end(), data.begin(), data.end());
        // Here the size covers the metadata alone; in the older layout below it also includes the
        // endianness byte.
        PutBigEndian(file.data() + 0, uint32_t(metadata.size()));
        PutBigEndian(file.data() + 4, uint32_t(file.size()));
        PutBigEndian(file.data() + 8, uint32_t(version));
        PutBigEndian(file.data() + 12, uint32_t(dataOffset));
        file[16] = m_Settings.bigEndian ? 1 : 0;
        return true;
    }

    // Older files: the data follows the header and the metadata closes the file,
    // its endianness byte first; object starts count from the file's start.
    std::vector<uint32_t> starts;
    for (uint32_t start : relativeStarts)
        starts.push_back(start + uint32_t(kSerializedFileHeaderSize));
    file.insert(file.end(), data.begin(), data.end());
    uint64_t blockStart = file.size();
    file.push_back(m_Settings.bigEndian ? 1 : 0);
    dynamic_array<uint8_t> metadata(kMemSerialization);
    WriteMetadata(metadata, starts, objectSizes);
    file.insert(file.end(), metadata.begin(), metadata.end());
    PutBigEndian(file.data() + 0, uint32_t(file.size() - blockStart));
    PutBigEndian(file.data() + 4, uint32_t(file.size()));
    PutBigEndian(file.data() + 8, uint32_t(version));
    return true;
}

// Builds the whole file in memory first, so a failed Write never touches the path.
bool SerializedFileWriter::WriteToFile(const char* path) const
{
    dynamic_array<uint8_t> file(kMemSerialization);
    if (!Write(file))
        return false;
    if (!WriteBytesToFile(file.data(), file.size(), path))
    {
        ErrorFormat("Could not write '%s'.", path);
        return false;
    }
    return true;
}
