/*
 * Decodes one ASTC level to 8-bit RGBA through AstcCodecKit and copies the part that fits into the
 * destination. The decode goes into a temporary image of the full source size, since the
 * destination may be smaller or larger than the level.
 */
#include <algorithm>
#include <atomic>
#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/graphics/image/AstcCodecKit.h"
#include "runtime/graphics/image/TextureDecompression.h"

namespace
{
// The kit's tables are set up once, by the first decode of any thread.
std::atomic<bool> g_ASTCInitialized{false};
Mutex g_ASTCInitMutex;
// A plain bool is enough: it is written before the release store and read after the acquire load
// or under the mutex.
bool g_ASTCReady = false;

bool InitASTCDecoder()
{
    if (g_ASTCInitialized.load(std::memory_order_acquire))
        return g_ASTCReady;
    AutoLock lock(g_ASTCInitMutex);
    // Checked again under the lock, because another thread may have finished the set-up while this
    // one waited.
    if (!g_ASTCInitialized.load(std::memory_order_relaxed))
    {
        g_ASTCReady = AstcCodecKit::InitializeTables();
        g_ASTCInitialized.store(true, std::memory_order_release);
    }
    return g_ASTCReady;
}
} // namespace

bool DecompressASTC(int blockWidth, int blockHeight, int width, int height, const uint8_t* source,
                    int64_t sourceSize, int dstWidth, int dstHeight, uint8_t* destination)
{
    InitASTCDecoder();
    // Partial blocks count as whole: 10 x 10 texels in 4 x 4 blocks need 3 x 3 = 9 blocks, or 144
    // bytes. Bytes beyond that are ignored.
    int64_t blocks =
        int64_t((width + blockWidth - 1) / blockWidth) * ((height + blockHeight - 1) / blockHeight);
    int64_t needed = blocks * 16;
    // A short level decodes its missing blocks from zero bytes.
    const uint8_t* data = source;
    uint8_t* padded = nullptr;
    if (sourceSize < needed)
    {
        padded = static_cast<uint8_t*>(TAVRO_MALLOC_ALIGNED(kMemTempAlloc, uint64_t(needed), 16));
        std::memset(padded, 0, size_t(needed));
        if (sourceSize > 0)
            std::memcpy(padded, source, size_t(sourceSize));
        data = padded;
    }
    AstcCodecKit::Image* image = AstcCodecKit::CreateImage(width, height);
    if (AstcCodecKit::DecodeBlocks(blockWidth, blockHeight, data, needed, image))
    {
        int rows = std::min(height, dstHeight);
        size_t rowBytes = size_t(std::min(width, dstWidth)) * 4;
        // Destination rows are dstWidth x 4 bytes apart; texels outside the source's size keep
        // their old contents.
        for (int y = 0; y < rows; ++y)
            std::memcpy(destination + int64_t(y) * dstWidth * 4, AstcCodecKit::GetImageRow(image, y),
                        rowBytes);
    }
    AstcCodecKit::DestroyImage(image);
    if (padded != nullptr)
        TAVRO_FREE(kMemTempAlloc, padded);
    return true;
}
