#pragma once

#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/persistence/streams/MemoryCacheReader.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"

// Runs the variants over a plain value (a struct with a Transfer template)
// rather than an engine object: the value's fields are wrapped in a root
// "Base" of the given type name, as an object's are.

template <class T> void GenerateTypeTreeOf(T& data, const char* typeName, TypeTree& tree, uint32_t flags = 0)
{
    tree.Reset();
    TypeTreeBuildTransfer transfer(tree, flags, &data, int32_t(sizeof(T)));
    transfer.BeginField("Base", typeName, &data, 0);
    data.Transfer(transfer);
    transfer.EndField();
}

// Replaces out with the value's binary form; false when the stream could not be completed.
template <class T> bool WriteValueToBytes(T& data, dynamic_array<uint8_t>& out, uint32_t flags = 0)
{
    out.clear_dealloc();
    MemoryCacheWriter cache(out);
    BinaryWriteTransfer transfer(flags);
    transfer.SetupWrite(cache);
    data.Transfer(transfer);
    uint64_t position = transfer.GetWriter().GetPosition();
    return transfer.EndWriting() && position == out.size();
}

// Reads a value's binary form (native or the other byte order); false when the
// bytes were corrupted or not consumed exactly.
template <class T>
bool ReadValueFromBytes(T& data, const uint8_t* bytes, uint64_t size, uint32_t flags = 0,
                        bool swapped = false, MemLabelId label = kMemDefault)
{
    MemoryCacheReader cache(bytes, size);
    if (swapped)
    {
        SwappedReadTransfer transfer(flags, label);
        transfer.GetReader().InitRead(cache, 0, size);
        data.Transfer(transfer);
        bool corrupted = transfer.GetReader().IsOutOfBounds();
        return transfer.GetReader().EndRead() == size && !corrupted;
    }
    BinaryReadTransfer transfer(flags, label);
    transfer.GetReader().InitRead(cache, 0, size);
    data.Transfer(transfer);
    bool corrupted = transfer.GetReader().IsOutOfBounds();
    return transfer.GetReader().EndRead() == size && !corrupted;
}

// Reads a value stored with the layout storedTree describes, matching fields by
// name; false when the stored bytes were corrupted.
template <class T>
bool ReadValueTolerant(T& data, const char* typeName, TypeTree& storedTree, const uint8_t* bytes,
                       uint64_t size, uint32_t flags = 0, MemLabelId label = kMemDefault)
{
    MemoryCacheReader cache(bytes, size);
    TolerantReadTransfer transfer;
    transfer.Setup(storedTree.Root(), 0, int64_t(size), flags, label);
    transfer.GetReader().InitRead(cache, 0, size);
    transfer.BeginField("Base", typeName, nullptr, true);
    data.Transfer(transfer);
    transfer.EndField();
    return !transfer.IsCorrupted();
}
