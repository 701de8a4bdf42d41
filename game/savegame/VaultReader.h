#pragma once
// VaultReader: walks the entries of one stored data set. Every length and
// count read from the data is checked against the bytes left before
// anything is allocated for it (VaultInvalidDataException).
//
// Typed reads: the core reads take the serialisers and read one data section
// at the current position (through the encrypted companion when the current
// entry is encrypted); the untagged front ends look the serialisers up; the
// tagged front ends first find the entry and check its header, and give the
// type's default without reading when the check fails.
#include "game/savegame/VaultHeader.h"
#include "game/savegame/VaultSettings.h"
#include "game/savegame/VaultStream.h"
#include "game/savegame/VaultTypeManager.h"
#include "game/savegame/VaultValues.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/Array2D.h"
#include "platform/pravik/Interfaces.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/HashSet.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/collections/Queue.h"
#include "platform/pravik/io/BinaryReader.h"

namespace game
{

class VaultLoadedEntries;
class VaultWriter;

class VaultReader final : public pravik::Object, public System::IDisposable
{
    PRAVIK_OBJECT(VaultReader, pravik::Object)
public:
    static VaultReader* Create(VaultSettings* settings);
    static VaultReader* Create(pravik::Array<uint8_t>* bytes, VaultSettings* settings);
    void Ctor(VaultStream* stream, VaultSettings* settings);
    void Dispose() override;

    // ---- the format ----
    // The next entry's marker, tag and length; false at the end of the data
    // (its end, or a 0 byte where an entry would begin).
    bool NextEntry();
    void Reset();
    // The first entry with exactly that tag.
    bool ScanToTag(System::String* tag);
    VaultHeader ReadHeader();
    // Finds the tag and checks its header against what the typed read
    // expects; each mismatch is logged. False when the read must not go on.
    bool ProcessHeader(VaultCollectionKind expected, VaultType* valueSerialiser, VaultType* keySerialiser,
                       System::String* tag);
    // The current entry's bytes, marker to next entry, unchanged.
    void CopyEntry(VaultWriter* writer);
    bool TagExists(System::String* tag);
    pravik::Array<System::String*>* GetTags();
    System::Collections::Generic::Dictionary<System::String*, VaultHeader>* GetHeaders();
    // Copies every entry but those with the tag; whether the tag was met.
    bool DeleteTag(System::String* tag, VaultWriter* writer);
    pravik::Array<uint8_t>* ReadAllBytes();
    VaultLoadedEntries* ReadAll();
    void Cache();
    // int32 C and C bytes, decrypted with the settings' password: a reader
    // over the plain body (location Memory, no encryption).
    VaultReader* OpenEncryptedBlock();
    // The bytes before the tag's entry; the reader is left at its header.
    bool CopyBeforeTag(System::String* tag, VaultWriter* writer);
    void CopyRest(VaultWriter* writer);
    // Copies [start, end) in one block (bufferMode 0) or in blocks of the
    // buffer size (bufferMode 1).
    void CopyRange(int64_t start, int64_t end, VaultWriter* writer);

    // A count of items of at least `bytesEach` bytes that must fit what is
    // left of the current entry (or data); else VaultInvalidDataException.
    void RequireFits(int64_t count, int64_t bytesEach, const char* what);
    int64_t RemainingBytes();
    int64_t get_Length() { return m_BinaryReader->get_BaseStream()->get_Length(); }
    int64_t get_Position() { return m_BinaryReader->get_BaseStream()->get_Position(); }
    void Seek(int64_t position) { m_BinaryReader->get_BaseStream()->set_Position(position); }
    System::IO::BinaryReader* get_binaryReader() { return m_BinaryReader; }
    VaultSettings* get_settings() { return m_Settings; }
    const VaultTagInfo& get_current() const { return m_Current; }

    // ---- core reads ----
    template <typename T> T Read(VaultType* serialiser);
    template <typename T> void ReadInto(VaultType* serialiser, T target);
    template <typename T> pravik::Array<T>* ReadArray(VaultType* serialiser);
    template <typename T> void ReadArrayInto(VaultType* serialiser, pravik::Array<T>* target);
    // A rank other than 2 is logged and read as 2.
    template <typename T> pravik::Array2D<T>* Read2DArray(VaultType* serialiser);
    template <typename K, typename V>
    System::Collections::Generic::Dictionary<K, V>* ReadDictionary(VaultType* keySerialiser,
                                                                   VaultType* valueSerialiser);
    template <typename T> System::Collections::Generic::List<T>* ReadList(VaultType* serialiser)
    {
        return ReadSequence<T, System::Collections::Generic::List<T>>(serialiser);
    }
    template <typename T> System::Collections::Generic::HashSet<T>* ReadHashSet(VaultType* serialiser)
    {
        return ReadSequence<T, System::Collections::Generic::HashSet<T>>(serialiser);
    }
    template <typename T> System::Collections::Generic::Queue<T>* ReadQueue(VaultType* serialiser)
    {
        return ReadSequence<T, System::Collections::Generic::Queue<T>>(serialiser);
    }
    template <typename T> System::Collections::Generic::Stack<T>* ReadStack(VaultType* serialiser)
    {
        return ReadSequence<T, System::Collections::Generic::Stack<T>>(serialiser);
    }
    // The encrypted companion of any core read: `read` runs on the block's reader.
    template <typename Body> auto ReadEncrypted(Body&& read) -> decltype(read(this));

    // ---- front ends: untagged (here) and tagged (the tag first) ----
    template <typename T> T Read() { return Read<T>(Lookup(vault::TypeOf<T>())); }
    template <typename T> T Read(System::String* tag)
    {
        VaultType* s = Lookup(vault::TypeOf<T>());
        return ProcessHeader(VaultCollectionKind::Single, s, nullptr, tag) ? Read<T>(s) : T{};
    }
    template <typename T> void ReadInto(System::String* tag, T target)
    {
        VaultType* s = Lookup(vault::TypeOf<T>());
        if (ProcessHeader(VaultCollectionKind::Single, s, nullptr, tag))
            ReadInto<T>(s, target);
    }
    template <typename T> pravik::Array<T>* ReadArray() { return ReadArray<T>(Lookup(vault::TypeOf<T>())); }
    template <typename T> pravik::Array<T>* ReadArray(System::String* tag)
    {
        VaultType* s = Lookup(vault::TypeOf<T>());
        return ProcessHeader(VaultCollectionKind::Array, s, nullptr, tag) ? ReadArray<T>(s) : nullptr;
    }
    template <typename T> void ReadArrayInto(System::String* tag, pravik::Array<T>* target)
    {
        VaultType* s = Lookup(vault::TypeOf<T>());
        if (ProcessHeader(VaultCollectionKind::Array, s, nullptr, tag))
            ReadArrayInto<T>(s, target);
    }
    template <typename T> pravik::Array2D<T>* Read2DArray()
    {
        return Read2DArray<T>(Lookup(vault::TypeOf<T>()));
    }
    template <typename T> pravik::Array2D<T>* Read2DArray(System::String* tag)
    {
        VaultType* s = Lookup(vault::TypeOf<T>());
        return ProcessHeader(VaultCollectionKind::Array, s, nullptr, tag) ? Read2DArray<T>(s) : nullptr;
    }
    template <typename K, typename V>
    System::Collections::Generic::Dictionary<K, V>* ReadDictionary(System::String* tag)
    {
        VaultType* key = Lookup(vault::TypeOf<K>());
        VaultType* value = Lookup(vault::TypeOf<V>());
        return ProcessHeader(VaultCollectionKind::Dictionary, value, key, tag)
                   ? ReadDictionary<K, V>(key, value)
                   : nullptr;
    }
#define VAULT_READER_SEQUENCE(Name, Collection, Kind)                                                        \
    template <typename T> Collection<T>* Read##Name()                                                        \
    {                                                                                                        \
        return Read##Name<T>(Lookup(vault::TypeOf<T>()));                                                    \
    }                                                                                                        \
    template <typename T> Collection<T>* Read##Name(System::String* tag)                                     \
    {                                                                                                        \
        VaultType* s = Lookup(vault::TypeOf<T>());                                                           \
        return ProcessHeader(Kind, s, nullptr, tag) ? Read##Name<T>(s) : nullptr;                            \
    }
    VAULT_READER_SEQUENCE(List, System::Collections::Generic::List, VaultCollectionKind::List)
    VAULT_READER_SEQUENCE(HashSet, System::Collections::Generic::HashSet, VaultCollectionKind::HashSet)
    VAULT_READER_SEQUENCE(Queue, System::Collections::Generic::Queue, VaultCollectionKind::Queue)
    VAULT_READER_SEQUENCE(Stack, System::Collections::Generic::Stack, VaultCollectionKind::Stack)
#undef VAULT_READER_SEQUENCE

    static void LogNoSerialiser(System::Type* type);
    static void LogRank(int32_t rank);
    // A component of the type on a new game object: the one it has (its
    // transform) or one added.
    template <typename T> static T* CreateComponentOnNewObject()
    {
        auto* holder = pravik::New<TavroEngine::GameObject>();
        T* found = holder->GetComponent<T>();
        if (!TavroEngine::Object::op_Equality(found, nullptr))
            return found;
        return holder->AddComponent<T>();
    }

    VaultStream* m_Stream;
    VaultSettings* m_Settings;
    System::Collections::Generic::Dictionary<System::String*, VaultTagInfo>* m_Cache; // may be null
    VaultTagInfo m_Current;
    System::IO::BinaryReader* m_BinaryReader;
    // The current entry's body is encrypted: set by each header check, for
    // that entry alone.
    bool m_Encrypted;

private:
    static VaultType* Lookup(System::Type* type)
    {
        return VaultTypeManager::GetByType(type);
    }
    template <typename T> T ReadElement(VaultType* serialiser);
    template <typename T, typename Collection> Collection* ReadSequence(VaultType* serialiser);
    int32_t ReadCount(int64_t bytesEach, const char* what);
};

// ---- definitions ------------------------------------------------------------------------

template <typename Body> auto VaultReader::ReadEncrypted(Body&& read) -> decltype(read(this))
{
    VaultReader* block = OpenEncryptedBlock();
    using Result = decltype(read(this));
    if constexpr (std::is_void_v<Result>)
    {
        pravik::TryFinally([&] { read(block); }, [&] { block->Dispose(); });
    }
    else
    {
        Result result{};
        pravik::TryFinally([&] { result = read(block); }, [&] { block->Dispose(); });
        return result;
    }
}

template <typename T> T VaultReader::ReadElement(VaultType* serialiser)
{
    if (!serialiser)
    {
        LogNoSerialiser(vault::TypeOf<T>());
        return T{};
    }
    if constexpr (!std::is_pointer_v<T>)
    {
        T value{};
        if (serialiser->ReadUnboxed(this, &value, pravik::ClassOf<T>()))
            return value;
    }
    return vault::FromObject<T>(serialiser->Read(this));
}

template <typename T> T VaultReader::Read(VaultType* serialiser)
{
    if (m_Encrypted)
        return ReadEncrypted([&](VaultReader* plain) { return plain->Read<T>(serialiser); });
    return ReadElement<T>(serialiser);
}

template <typename T> void VaultReader::ReadInto(VaultType* serialiser, T target)
{
    if (m_Encrypted)
    {
        ReadEncrypted([&](VaultReader* plain) { plain->ReadInto<T>(serialiser, target); });
        return;
    }
    if (!serialiser)
    {
        LogNoSerialiser(vault::TypeOf<T>());
        return;
    }
    serialiser->ReadInto(this, vault::ToObject(target));
}

template <typename T> pravik::Array<T>* VaultReader::ReadArray(VaultType* serialiser)
{
    if (m_Encrypted)
        return ReadEncrypted([&](VaultReader* plain) { return plain->ReadArray<T>(serialiser); });
    int32_t n = m_BinaryReader->ReadInt32();
    if (n < 0)
        pravik::ThrowOverflow("Arithmetic operation resulted in an overflow.");
    RequireFits(n, 1, "array");
    auto* array = pravik::Array<T>::New(static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i)
        array->Data()[i] = ReadElement<T>(serialiser);
    return array;
}

template <typename T> void VaultReader::ReadArrayInto(VaultType* serialiser, pravik::Array<T>* target)
{
    if (m_Encrypted)
    {
        ReadEncrypted([&](VaultReader* plain) { plain->ReadArrayInto<T>(serialiser, target); });
        return;
    }
    int32_t n = m_BinaryReader->ReadInt32();
    if (n < 1)
        return;
    pravik::NotNull(target);
    for (int32_t i = 0; i < n; ++i)
    {
        if (i >= target->get_Length())
            pravik::ThrowIndexOutOfRange();
        ReadInto<T>(serialiser, target->Data()[i]);
    }
}

template <typename T> pravik::Array2D<T>* VaultReader::Read2DArray(VaultType* serialiser)
{
    if (m_Encrypted)
        return ReadEncrypted([&](VaultReader* plain) { return plain->Read2DArray<T>(serialiser); });
    int32_t rank = m_BinaryReader->ReadInt32();
    if (rank != 2)
        LogRank(rank);
    int32_t u0 = m_BinaryReader->ReadInt32();
    int32_t u1 = m_BinaryReader->ReadInt32();
    int64_t rows = static_cast<int64_t>(u0) + 1;
    int64_t columns = static_cast<int64_t>(u1) + 1;
    if (rows < 0 || columns < 0)
        pravik::ThrowOverflow("Arithmetic operation resulted in an overflow.");
    RequireFits(rows * columns, 1, "a two-dimensional array");
    auto* array = pravik::New<pravik::Array2D<T>>(static_cast<int32_t>(rows), static_cast<int32_t>(columns));
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
            array->At(i, j) = ReadElement<T>(serialiser);
    return array;
}

template <typename K, typename V>
System::Collections::Generic::Dictionary<K, V>* VaultReader::ReadDictionary(VaultType* keySerialiser,
                                                                            VaultType* valueSerialiser)
{
    if (m_Encrypted)
        return ReadEncrypted([&](VaultReader* plain)
                             { return plain->ReadDictionary<K, V>(keySerialiser, valueSerialiser); });
    auto* dictionary = pravik::New<System::Collections::Generic::Dictionary<K, V>>();
    m_BinaryReader->ReadByte();
    m_BinaryReader->ReadByte();
    int32_t n = ReadCount(2, "dictionary");
    for (int32_t i = 0; i < n; ++i)
    {
        K key = ReadElement<K>(keySerialiser);
        V value = ReadElement<V>(valueSerialiser);
        dictionary->Add(key, value);
    }
    return dictionary;
}

template <typename T, typename Collection> Collection* VaultReader::ReadSequence(VaultType* serialiser)
{
    if (m_Encrypted)
        return ReadEncrypted([&](VaultReader* plain)
                             { return plain->ReadSequence<T, Collection>(serialiser); });
    auto* collection = pravik::New<Collection>();
    m_BinaryReader->ReadByte();
    int32_t n = ReadCount(1, "collection");
    for (int32_t i = 0; i < n; ++i)
    {
        T element = ReadElement<T>(serialiser);
        if constexpr (std::is_same_v<Collection, System::Collections::Generic::Queue<T>>)
            collection->Enqueue(element);
        else if constexpr (std::is_same_v<Collection, System::Collections::Generic::Stack<T>>)
            collection->Push(element);
        else
            collection->Add(element);
    }
    return collection;
}

} // namespace game
