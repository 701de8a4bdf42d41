/*
 * Presents one borrowed array as 256-byte blocks and also gives out its start address, so a caller
 * can read the data without locking blocks. Besides the address and size taken at construction,
 * its only state is the count of open locks.
 */
#pragma once

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/streams/CacheReaderBase.h"

// Blocks of 256 bytes over one contiguous byte array that the reader does not own.
class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    // The address and size are taken once, so the array must not be resized or destroyed while the
    // reader is in use.
    explicit MemoryCacheReader(const dynamic_array<uint8_t>& bytes)
        : MemoryCacheReader(bytes.data(), bytes.size())
    {
    }
    MemoryCacheReader(const uint8_t* data, uint64_t size) : m_Data(data), m_Size(size) {}

    void DirectRead(void* destination, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t*& start, uint8_t*& end) override;
    void UnlockCacheBlock(int32_t block) override;
    uint64_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    uint64_t GetStreamLength() const override { return m_Size; }
    const uint8_t* GetAddressOfMemory() override { return m_Data; }

    int32_t GetLockCount() const { return m_LockCount; }

private:
    const uint8_t* m_Data;
    uint64_t m_Size;
    // Locks minus unlocks; back at 0 once they are paired.
    int32_t m_LockCount = 0;
};
