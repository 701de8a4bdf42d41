/*
 * Wraps a byte buffer in a block reader and hands that to SerializedFile in place of a cached file
 * on disk. The reader keeps its own copy of the bytes, so the caller may free the buffer once the
 * open call returns.
 */
#include "tools/serializedfile/MemorySerializedFile.h"

#include <cstring>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/streams/MemoryCacherReadBlocks.h"

namespace
{
// Block reader that owns its bytes and its block table.
class OwnedMemoryBlocks : public MemoryCacherReadBlocks
{
public:
    static OwnedMemoryBlocks* Create(const uint8_t* bytes, uint64_t size, uint32_t blockSize)
    {
        dynamic_array<uint8_t> copy(kMemFile);
        // At least one byte is allocated, so an empty input still has an address for its single
        // block.
        copy.resize_uninitialized(size == 0 ? 1 : size);
        if (size != 0)
            std::memcpy(copy.data(), bytes, size);
        dynamic_array<uint8_t*> blocks(kMemFile);
        // 10,000 bytes in blocks of 7,168 give two entries, at 0 and 7,168, the last one short.
        // blockSize must not be zero, as the loop advances by it.
        for (uint64_t at = 0; at < size || blocks.empty(); at += blockSize)
            blocks.push_back(copy.data() + at);
        return TavroNew<OwnedMemoryBlocks>(kMemFile, std::move(copy), std::move(blocks), size, blockSize);
    }

    OwnedMemoryBlocks(dynamic_array<uint8_t>&& bytes, dynamic_array<uint8_t*>&& blocks, uint64_t size,
                      uint32_t blockSize)
        : MemoryCacherReadBlocks(blocks.data(), int32_t(size), blockSize), m_Bytes(std::move(bytes)),
          m_Blocks(std::move(blocks))
    {
    }

private:
    dynamic_array<uint8_t> m_Bytes;
    dynamic_array<uint8_t*> m_Blocks;
};
} // namespace

SerializedFile* OpenSerializedFileFromMemory(const uint8_t* bytes, uint64_t size, uint32_t options,
                                             int32_t& result, uint32_t blockSize)
{
    SerializedFile* file = TavroNew<SerializedFile>(kMemSerialization);
    result = file->OpenCache(OwnedMemoryBlocks::Create(bytes, size, blockSize), nullptr, options);
    if (result != SerializedFile::kOpenSucceeded)
    {
        file->Release();
        return nullptr;
    }
    return file;
}
