#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/persistence/serializedfile/SerializedObjectTarget.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SerializedFileWriter.h"

// Reads into a value through its own transfer, as the reader's object adapter
// does, without the class registry (fuzz targets need not start the engine).
template <class T> class TransferredValueTarget : public SerializedObjectTarget
{
public:
    explicit TransferredValueTarget(T& value) : m_Value(value) {}
    int32_t GetClassID() const override { return T::kClassID; }
    const char* GetClassName() const override { return T::GetClassStringStatic(); }
    void GenerateTypeTree(TypeTree& tree, uint32_t) override
    {
        SerializedFileWriter::BuildValueTypeTree(m_Value, T::GetClassStringStatic(), tree);
    }
    void Reset() override { m_Value.Reset(); }
    void ReadNative(BinaryReadTransfer& transfer) override { m_Value.Transfer(transfer); }
    void ReadSwapped(SwappedReadTransfer& transfer) override { m_Value.Transfer(transfer); }
    void ReadTolerant(TolerantReadTransfer& transfer) override { m_Value.Transfer(transfer); }

private:
    T& m_Value;
};

// Stores arbitrary bytes as object 1 of a file under the layout tree (in the
// other byte order with bigEndian) and reads them into value. False when the
// file could not be made or opened, or the data was corrupt.
template <class T>
bool ReadStoredBytesInto(T& value, const TypeTree& tree, const uint8_t* data, size_t size, bool bigEndian)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.assign(data, data + size);
    SerializedFileWriter::Settings settings;
    settings.bigEndian = bigEndian;
    SerializedFileWriter writer(settings);
    writer.AddObject(1, T::kClassID, tree, bytes);
    dynamic_array<uint8_t> file(kMemSerialization);
    if (!writer.Write(file))
        return false;
    int32_t result = 0;
    SerializedFile* opened = OpenSerializedFileFromMemory(file.data(), file.size(), 0, result, 256);
    if (opened == nullptr)
        return false;
    TransferredValueTarget<T> target(value);
    bool clean = opened->ReadObject(1, true, 1, nullptr, nullptr, target);
    opened->Release();
    return clean;
}

// The bytes the value's write transfer produces.
template <class T> void WriteValueBack(T& value, dynamic_array<uint8_t>& written)
{
    MemoryCacheWriter cache(written);
    BinaryWriteTransfer writer;
    writer.SetupWrite(cache);
    value.Transfer(writer);
    writer.EndWriting();
}

// One fuzz step over an engine object: arbitrary bytes read as the stored
// form of T under its own layout; an object that reads is handed to exercise
// and written back; the object is released either way.
template <class T, class Exercise>
void FeedStoredObject(bool bigEndian, const uint8_t* data, size_t size, Exercise&& exercise)
{
    T layout(kMemBaseObject, kCreateObjectFromNonMainThread);
    TypeTree tree;
    SerializedFileWriter::BuildValueTypeTree(layout, T::GetClassStringStatic(), tree);
    T object(kMemBaseObject, kCreateObjectFromNonMainThread);
    if (ReadStoredBytesInto(object, tree, data, size, bigEndian))
    {
        exercise(object);
        dynamic_array<uint8_t> written(kMemSerialization);
        WriteValueBack(object, written);
    }
    object.ReleaseOnMainThread();
}
