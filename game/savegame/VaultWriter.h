#pragma once
// VaultWriter: builds one new data set and stores it. Entries are written
// into the stream's buffer; Save merges the old entries whose tags were not
// written (with tag checking) and only then stores, so nothing reaches the
// destination before the whole data set is built.
//
// Typed writes come in five forms per shape: the core form (data and
// serialisers, the data section only), the untagged form (serialisers looked
// up by type), the tagged form (a whole entry), the tagged form with given
// serialisers, and the encrypted companion, which the core form switches to
// when the settings ask for encryption.
#include "game/savegame/VaultHeader.h"
#include "game/savegame/VaultSettings.h"
#include "game/savegame/VaultStream.h"
#include "game/savegame/VaultTypeManager.h"
#include "game/savegame/VaultValues.h"
#include "platform/pravik/Array2D.h"
#include "platform/pravik/Interfaces.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/HashSet.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/collections/Queue.h"
#include "platform/pravik/io/BinaryWriter.h"

namespace game
{

class VaultWriter final : public pravik::Object, public System::IDisposable
{
    PRAVIK_OBJECT(VaultWriter, pravik::Object)
public:
    static VaultWriter* Create(VaultSettings* settings);
    // Location Memory, no encryption: the writer of an encrypted body.
    static VaultWriter* CreateMemoryWriter();
    void Ctor(VaultSettings* settings);
    void Dispose() override;

    // ---- the format ----
    void WriteHeader(System::String* tag, VaultCollectionKind kind, VaultType* valueSerialiser,
                     VaultType* keySerialiser);
    void WriteTerminator() { m_BinaryWriter->Write(vault::kTerminator); }
    void WriteLength();
    // Appends the bytes as they are (null or empty: nothing).
    void WriteRaw(pravik::Array<uint8_t>* bytes);
    // Lists the tag as written, so a save with tag checking drops its entry.
    void Delete(System::String* tag);
    // Copies the destination with the old tag's entry under the new tag;
    // false (nothing copied) when the old tag is absent.
    bool RenameTag(System::String* oldTag, System::String* newTag);
    void Save(bool checkTags);
    // The bytes written so far to this memory writer, encrypted.
    pravik::Array<uint8_t>* GetEncryptedBytes(System::String* password);
    static pravik::Array<uint8_t>* GetEncryptedBytes(VaultWriter* memoryWriter, System::String* password)
    {
        return pravik::NotNull(memoryWriter)->GetEncryptedBytes(password);
    }
    // What the store kept (memory and web destinations), else null.
    pravik::Array<uint8_t>* GetStoredBytes() { return m_Stream->get_StoredBytes(); }

    System::IO::BinaryWriter* get_binaryWriter() { return m_BinaryWriter; }
    VaultSettings* get_settings() { return m_Settings; }

    // ---- single values ----
    template <typename T> void Write(T value, VaultType* serialiser);
    template <typename T> void Write(T value) { Write(value, Lookup(vault::RuntimeType(value))); }
    template <typename T> void Write(T value, System::String* tag)
    {
        Write(value, tag, VaultTypeManager::GetByType(vault::RuntimeType(value)));
    }
    template <typename T> void Write(T value, System::String* tag, VaultType* serialiser);
    template <typename T> void WriteEncrypted(T value, VaultType* serialiser)
    {
        Encrypted([&](VaultWriter* plain) { plain->Write(value, serialiser); });
    }

    // ---- one-dimensional arrays ----
    template <typename T> void WriteArray(pravik::Array<T>* array, VaultType* serialiser);
    template <typename T> void WriteArray(pravik::Array<T>* array)
    {
        WriteArray(array, Lookup(ElementType(array)));
    }
    template <typename T> void WriteArray(pravik::Array<T>* array, System::String* tag)
    {
        WriteArray(array, tag, VaultTypeManager::GetByType(ElementType(array)));
    }
    template <typename T> void WriteArray(pravik::Array<T>* array, System::String* tag, VaultType* serialiser)
    {
        TaggedEntry(tag, VaultCollectionKind::Array, serialiser, nullptr, ElementType(array),
                    [&] { WriteArray(array, serialiser); });
    }
    template <typename T> void WriteArrayEncrypted(pravik::Array<T>* array, VaultType* serialiser)
    {
        Encrypted([&](VaultWriter* plain) { plain->WriteArray(array, serialiser); });
    }

    // ---- two-dimensional arrays: rank 2, both upper bounds, rows in order ----
    template <typename T> void Write2DArray(pravik::Array2D<T>* array, VaultType* serialiser);
    template <typename T> void Write2DArray(pravik::Array2D<T>* array)
    {
        pravik::NotNull(array);
        Write2DArray(array, Lookup(vault::TypeOf<T>()));
    }
    template <typename T> void Write2DArray(pravik::Array2D<T>* array, System::String* tag)
    {
        pravik::NotNull(array);
        Write2DArray(array, tag, VaultTypeManager::GetByType(vault::TypeOf<T>()));
    }
    template <typename T>
    void Write2DArray(pravik::Array2D<T>* array, System::String* tag, VaultType* serialiser)
    {
        TaggedEntry(tag, VaultCollectionKind::Array, serialiser, nullptr, vault::TypeOf<T>(),
                    [&] { Write2DArray(array, serialiser); });
    }
    template <typename T> void Write2DArrayEncrypted(pravik::Array2D<T>* array, VaultType* serialiser)
    {
        Encrypted([&](VaultWriter* plain) { plain->Write2DArray(array, serialiser); });
    }

    // ---- dictionaries: the key then the value of each pair ----
    template <typename K, typename V>
    void WriteDictionary(System::Collections::Generic::Dictionary<K, V>* dictionary, VaultType* keySerialiser,
                         VaultType* valueSerialiser);
    template <typename K, typename V>
    void WriteDictionary(System::Collections::Generic::Dictionary<K, V>* dictionary)
    {
        VaultType* key = Lookup(vault::TypeOf<K>());
        WriteDictionary(dictionary, key, Lookup(vault::TypeOf<V>()));
    }
    template <typename K, typename V>
    void WriteDictionary(System::Collections::Generic::Dictionary<K, V>* dictionary, System::String* tag)
    {
        VaultType* key = VaultTypeManager::GetByType(vault::TypeOf<K>());
        WriteDictionary(dictionary, tag, key, VaultTypeManager::GetByType(vault::TypeOf<V>()));
    }
    template <typename K, typename V>
    void WriteDictionary(System::Collections::Generic::Dictionary<K, V>* dictionary, System::String* tag,
                         VaultType* keySerialiser, VaultType* valueSerialiser)
    {
        if (!keySerialiser)
            RaiseNoSerialiser(vault::TypeOf<K>());
        TaggedEntry(tag, VaultCollectionKind::Dictionary, valueSerialiser, keySerialiser, vault::TypeOf<V>(),
                    [&] { WriteDictionary(dictionary, keySerialiser, valueSerialiser); });
    }
    template <typename K, typename V>
    void WriteDictionaryEncrypted(System::Collections::Generic::Dictionary<K, V>* dictionary,
                                  VaultType* keySerialiser, VaultType* valueSerialiser)
    {
        Encrypted([&](VaultWriter* plain)
                  { plain->WriteDictionary(dictionary, keySerialiser, valueSerialiser); });
    }

    // ---- lists, hash sets, queues (front first), stacks (bottom first) ----
#define VAULT_WRITER_SEQUENCE(Name, Collection, Kind)                                                        \
    template <typename T> void Write##Name(Collection<T>* data, VaultType* serialiser)                       \
    {                                                                                                        \
        if (m_Settings->m_Encrypt)                                                                           \
        {                                                                                                    \
            Write##Name##Encrypted(data, serialiser);                                                        \
            return;                                                                                          \
        }                                                                                                    \
        WriteSequence<T>(data, serialiser);                                                                  \
    }                                                                                                        \
    template <typename T> void Write##Name(Collection<T>* data)                                              \
    {                                                                                                        \
        Write##Name(data, Lookup(vault::TypeOf<T>()));                                                       \
    }                                                                                                        \
    template <typename T> void Write##Name(Collection<T>* data, System::String* tag)                         \
    {                                                                                                        \
        Write##Name(data, tag, VaultTypeManager::GetByType(vault::TypeOf<T>()));                             \
    }                                                                                                        \
    template <typename T> void Write##Name(Collection<T>* data, System::String* tag, VaultType* serialiser)  \
    {                                                                                                        \
        TaggedEntry(tag, Kind, serialiser, nullptr, vault::TypeOf<T>(),                                      \
                    [&] { Write##Name(data, serialiser); });                                                 \
    }                                                                                                        \
    template <typename T> void Write##Name##Encrypted(Collection<T>* data, VaultType* serialiser)            \
    {                                                                                                        \
        Encrypted([&](VaultWriter* plain) { plain->Write##Name(data, serialiser); });                        \
    }
    VAULT_WRITER_SEQUENCE(List, System::Collections::Generic::List, VaultCollectionKind::List)
    VAULT_WRITER_SEQUENCE(HashSet, System::Collections::Generic::HashSet, VaultCollectionKind::HashSet)
    VAULT_WRITER_SEQUENCE(Queue, System::Collections::Generic::Queue, VaultCollectionKind::Queue)
    VAULT_WRITER_SEQUENCE(Stack, System::Collections::Generic::Stack, VaultCollectionKind::Stack)
#undef VAULT_WRITER_SEQUENCE

    // Logs that the type has no serialiser and raises ArgumentException.
    [[noreturn]] static void RaiseNoSerialiser(System::Type* type);
    static void LogNoSerialiser(System::Type* type);

    VaultSettings* m_Settings;
    VaultStream* m_Stream;
    System::Collections::Generic::List<System::String*>* m_TagsWritten;
    System::IO::BinaryWriter* m_BinaryWriter;
    int64_t m_LengthPosition;
    // Where an entry's header is gathered before it is written (made on first use).
    pravik::Array<uint8_t>* m_HeaderScratch;

    // The tag list of the last writer disposed, kept (emptied) for the next,
    // as the file stream keeps its buffer: repeated saves of many entries
    // grow neither again.
    static System::Collections::Generic::List<System::String*>* s_SpareTags;

private:
    static VaultType* Lookup(System::Type* type)
    {
        return VaultTypeManager::GetByType(type);
    }
    template <typename T> static System::Type* ElementType(pravik::Array<T>* array)
    {
        return System::Type::Of(pravik::NotNull(array)->ElementClass());
    }
    // Header, body, terminator, length, tag. Without a value serialiser
    // nothing is written: an entry without a type cannot be read back, and
    // it must not replace the stored one.
    template <typename Body>
    void TaggedEntry(System::String* tag, VaultCollectionKind kind, VaultType* valueSerialiser,
                     VaultType* keySerialiser, System::Type* valueType, Body&& body)
    {
        if (!valueSerialiser)
            RaiseNoSerialiser(valueType);
        WriteHeader(tag, kind, valueSerialiser, keySerialiser);
        body();
        WriteTerminator();
        WriteLength();
        m_TagsWritten->Add(tag);
    }
    template <typename Body> void Encrypted(Body&& body)
    {
        VaultWriter* plain = CreateMemoryWriter();
        pravik::TryFinally(
            [&]
            {
                body(plain);
                pravik::Array<uint8_t>* cipher = plain->GetEncryptedBytes(m_Settings->m_Password);
                m_BinaryWriter->Write(pravik::NotNull(cipher)->get_Length());
                m_BinaryWriter->Write(cipher);
            },
            [&] { plain->Dispose(); });
    }
    template <typename T, typename Collection> void WriteSequence(Collection* data, VaultType* serialiser);
    void WriteElement(pravik::Object* element, VaultType* serialiser);
    template <typename T> void WriteValue(const T& value, VaultType* serialiser)
    {
        if constexpr (!std::is_pointer_v<T>)
        {
            if (serialiser && serialiser->WriteUnboxed(&value, pravik::ClassOf<T>(), this))
                return;
        }
        WriteElement(vault::ToObject(value), serialiser);
    }
};

// ---- definitions ------------------------------------------------------------------------

inline void VaultWriter::WriteElement(pravik::Object* element, VaultType* serialiser)
{
    if (!serialiser)
    {
        if (!element)
            pravik::ThrowNullReference();
        LogNoSerialiser(pravik::GetType(element));
        return;
    }
    serialiser->Write(element, this);
}

template <typename T> void VaultWriter::Write(T value, VaultType* serialiser)
{
    if (m_Settings->m_Encrypt)
    {
        WriteEncrypted(value, serialiser);
        return;
    }
    WriteValue(value, serialiser);
}

template <typename T> void VaultWriter::Write(T value, System::String* tag, VaultType* serialiser)
{
    System::Type* type = vault::RuntimeType(value);
    TaggedEntry(tag, VaultCollectionKind::Single, serialiser, nullptr, type,
                [&] { Write(value, serialiser); });
}

template <typename T> void VaultWriter::WriteArray(pravik::Array<T>* array, VaultType* serialiser)
{
    if (m_Settings->m_Encrypt)
    {
        WriteArrayEncrypted(array, serialiser);
        return;
    }
    pravik::NotNull(array);
    m_BinaryWriter->Write(array->get_Length());
    for (uint32_t i = 0; i < array->Length(); ++i)
        WriteValue(array->Data()[i], serialiser);
}

template <typename T> void VaultWriter::Write2DArray(pravik::Array2D<T>* array, VaultType* serialiser)
{
    if (m_Settings->m_Encrypt)
    {
        Write2DArrayEncrypted(array, serialiser);
        return;
    }
    pravik::NotNull(array);
    m_BinaryWriter->Write(int32_t{2});
    m_BinaryWriter->Write(array->GetUpperBound(0));
    m_BinaryWriter->Write(array->GetUpperBound(1));
    for (int32_t i = 0; i < array->GetLength(0); ++i)
        for (int32_t j = 0; j < array->GetLength(1); ++j)
            WriteValue(array->At(i, j), serialiser);
}

template <typename K, typename V>
void VaultWriter::WriteDictionary(System::Collections::Generic::Dictionary<K, V>* dictionary,
                                  VaultType* keySerialiser, VaultType* valueSerialiser)
{
    if (m_Settings->m_Encrypt)
    {
        WriteDictionaryEncrypted(dictionary, keySerialiser, valueSerialiser);
        return;
    }
    m_BinaryWriter->Write(static_cast<uint8_t>(0));
    m_BinaryWriter->Write(static_cast<uint8_t>(0));
    pravik::NotNull(dictionary);
    m_BinaryWriter->Write(dictionary->get_Count());
    for (auto pair : *dictionary)
    {
        WriteValue(pair.key, keySerialiser);
        WriteValue(pair.value, valueSerialiser);
    }
}

template <typename T, typename Collection>
void VaultWriter::WriteSequence(Collection* data, VaultType* serialiser)
{
    m_BinaryWriter->Write(static_cast<uint8_t>(0));
    pravik::NotNull(data);
    m_BinaryWriter->Write(data->get_Count());
    if constexpr (std::is_same_v<Collection, System::Collections::Generic::Stack<T>>)
    {
        // The stack enumerates from the top; the file holds the bottom first,
        // so pushing in reading order rebuilds it.
        pravik::Array<T>* topFirst = data->ToArray();
        for (int32_t i = topFirst->get_Length() - 1; i >= 0; --i)
            WriteValue(topFirst->Data()[i], serialiser);
    }
    else
    {
        for (auto element : *data)
            WriteValue(static_cast<T>(element), serialiser);
    }
}

} // namespace game
