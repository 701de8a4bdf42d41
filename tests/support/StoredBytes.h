#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/streams/MemoryCacheReader.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"

// A value's stored bytes through its own transfer, and back: the round trips
// and truncations of the stored-form tests.
using StoredBytes = std::vector<uint8_t>;

template <class T> StoredBytes WriteStoredBytes(T& value)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer(0);
    transfer.SetupWrite(cache);
    value.Transfer(transfer);
    EXPECT_TRUE(transfer.EndWriting());
    return StoredBytes(bytes.begin(), bytes.end());
}

// False when the bytes ran out before the value was read.
template <class T> bool ReadStoredBytes(T& value, const StoredBytes& bytes)
{
    MemoryCacheReader cache(bytes.data(), bytes.size());
    BinaryReadTransfer transfer(0);
    transfer.GetReader().InitRead(cache, 0, bytes.size());
    value.Transfer(transfer);
    const bool sound = !transfer.GetReader().IsOutOfBounds();
    transfer.GetReader().EndRead();
    return sound;
}
