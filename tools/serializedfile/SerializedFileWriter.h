#pragma once

#include <vector>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/persistence/serializedfile/SerializedFileFormat.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/persistence/typetree/TypeTree.h"

class Object;

// Writes serialized files in any format version the reader opens (2 to 15), in
// either byte order, with or without type trees: the header, the metadata, the
// type trees and the objects' data, produced by the engine's own write transfer
// and type-tree builder. Tests and the data builder make their files with it.
class SerializedFileWriter
{
public:
    struct Settings
    {
        int32_t version = kNewestSerializedFileVersion;
        bool bigEndian = false;
        bool typeTrees = true;
        EngineString engineVersion = EngineString(GetTavroVersionString());
        uint32_t targetPlatform = kSerializedFileTargetPlatform;
        EngineString userInformation;
    };

    explicit SerializedFileWriter(const Settings& settings);

    // An object whose layout tree describes its native-order bytes. Objects are
    // stored in ascending local identifier order whatever the order of adding.
    void AddObject(int64_t localIdentifier, int32_t classID, const TypeTree& tree,
                   const dynamic_array<uint8_t>& bytes, int16_t scriptTypeIndex = -1,
                   int32_t typeID = 0x7FFFFFFF);
    // A plain value with a Transfer template, written through the engine's transfers.
    template <class T>
    void AddValue(int64_t localIdentifier, int32_t classID, const char* className, T& value,
                  int16_t scriptTypeIndex = -1);
    // The layout tree AddValue stores for a value: its fields under a root
    // "Base" of the class name.
    template <class T> static void BuildValueTypeTree(T& value, const char* className, TypeTree& tree);

    // An engine object, written through its own transfers under its class's name.
    void AddEngineObject(int64_t localIdentifier, ::Object& object);

    void AddScriptType(const LocalSerializedObjectIdentifier& script) { m_ScriptTypes.push_back(script); }
    void AddExternal(const FileIdentifier& external) { m_Externals.push_back(external); }
    // Hashes stored with a type record (version 13 and later).
    void SetTypeHashes(int32_t typeID, const Hash128& scriptID, const Hash128& oldTypeHash);

    // The whole file; false when an object's bytes did not fit its tree for a
    // byte-order change, or the settings name a version the reader refuses.
    bool Write(dynamic_array<uint8_t>& file) const;
    bool WriteToFile(const char* path) const;

    const Settings& GetSettings() const { return m_Settings; }

private:
    struct Type
    {
        int32_t typeID;
        TypeTree tree;
        Hash128 scriptID;
        Hash128 oldTypeHash;
    };
    struct Object
    {
        int64_t localIdentifier;
        int32_t classID;
        int32_t typeID;
        int16_t scriptTypeIndex;
        dynamic_array<uint8_t> bytes;
    };

    Type& TypeFor(int32_t typeID, const TypeTree& tree);
    const Type* FindType(int32_t typeID) const;
    void WriteMetadata(dynamic_array<uint8_t>& out, const std::vector<uint32_t>& byteStarts,
                       const std::vector<uint32_t>& objectSizes) const;

    Settings m_Settings;
    std::vector<Type> m_Types;
    std::vector<Object> m_Objects;
    std::vector<LocalSerializedObjectIdentifier> m_ScriptTypes;
    std::vector<FileIdentifier> m_Externals;
};

template <class T>
void SerializedFileWriter::AddValue(int64_t localIdentifier, int32_t classID, const char* className, T& value,
                                    int16_t scriptTypeIndex)
{
    TypeTree tree;
    BuildValueTypeTree(value, className, tree);

    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer writer(kReadWriteFromSerializedFile);
    writer.SetupWrite(cache);
    value.Transfer(writer);
    writer.EndWriting();
    AddObject(localIdentifier, classID, tree, bytes, scriptTypeIndex);
}

template <class T>
void SerializedFileWriter::BuildValueTypeTree(T& value, const char* className, TypeTree& tree)
{
    TypeTreeBuildTransfer builder(tree, 0, &value, int32_t(sizeof(T)));
    builder.BeginField("Base", className, &value, 0);
    value.Transfer(builder);
    builder.EndField();
}
