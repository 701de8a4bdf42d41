#pragma once

#include <cstdint>
#include <string>

// A sink of fixed-size blocks for BufferedStreamWriter.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;

    // Tells the cache the final size of the data; false when it cannot keep it.
    virtual bool CompleteWriting(uint64_t size) = 0;
    // Every writer answers 0.
    virtual int32_t GetPendingCount() { return 0; }
    virtual void LockCacheBlock(int32_t block, uint8_t*& start, uint8_t*& end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual uint64_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual uint64_t GetStreamLength() const = 0;
    virtual uint8_t* GetAddressOfMemory();
};
