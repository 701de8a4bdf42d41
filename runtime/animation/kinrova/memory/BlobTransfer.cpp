/*
 * Copies a written blob into a caller's block, with InPlaceAllocator deciding where it goes.
 */
#include "runtime/animation/kinrova/memory/BlobTransfer.h"

#include <cstring>

#include "runtime/animation/kinrova/memory/InPlaceAllocator.h"

namespace kinrova::memory
{
void* PlaceBlobInPlace(const dynamic_array<uint8_t>& bytes, void* block, size_t blockSize)
{
    InPlaceAllocator allocator(block, blockSize);
    void* target = allocator.Allocate(bytes.size(), 16);
    // memcpy needs valid pointers even for zero bytes, so empty input skips it.
    if (target != nullptr && !bytes.empty())
        std::memcpy(target, bytes.data(), bytes.size());
    return target;
}
} // namespace kinrova::memory
