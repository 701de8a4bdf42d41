#pragma once

#include <cstdint>
#include <string>

// A source of fixed-size blocks for BufferedStreamReader. The cache decides
// where the bytes live (a file read ahead, separate blocks, one array); the
// reader only ever asks for one block at a time or for a direct copy.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;

    // Copies size bytes from the absolute position, bypassing the blocks.
    virtual void DirectRead(void* destination, uint64_t position, uint64_t size) = 0;
    // Makes block `block` available; [start, end) bounds its readable bytes.
    // A block that lies wholly beyond the data gives null for both.
    virtual void LockCacheBlock(int32_t block, uint8_t*& start, uint8_t*& end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual uint64_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual uint64_t GetStreamLength() const = 0;
    // Start of the data when it is one contiguous block; the base reports that
    // it has none and returns null.
    virtual const uint8_t* GetAddressOfMemory();
};
