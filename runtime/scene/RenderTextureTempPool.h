#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>

#include "runtime/foundation/statics/FixedSizePool.h"

// How a temporary render texture was asked for; equal descriptions may share
// a texture. The render textures own what the fields mean.
struct RenderTextureCreationDesc
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t depthBits = 0;
    int32_t format = 0;
    int32_t antiAliasing = 1;
    int32_t dimension = 0;
    int32_t volumeDepth = 1;
    uint32_t flags = 0;

    bool operator==(const RenderTextureCreationDesc&) const = default;
};

// Container nodes from one fixed-size pool per node type ("mempoolalloc",
// 32,768-byte blocks, label 72, alignment 16), made and registered with the
// pool registry on first use.
template <class T> class PoolNodeAllocator
{
public:
    using value_type = T;
    template <class U> struct rebind
    {
        using other = PoolNodeAllocator<U>;
    };

    PoolNodeAllocator() noexcept = default;
    template <class U> PoolNodeAllocator(const PoolNodeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (count != 1)
            return static_cast<T*>(TAVRO_MALLOC(kMemPoolAlloc, count * sizeof(T)));
        return static_cast<T*>(Pool().Allocate());
    }
    void deallocate(T* ptr, std::size_t count) noexcept
    {
        if (count != 1)
            LabelledFreeNoExcept(kMemPoolAlloc, ptr);
        else
            Pool().Deallocate(ptr);
    }

    template <class U> bool operator==(const PoolNodeAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const PoolNodeAllocator<U>&) const noexcept { return false; }

private:
    static FixedSizePool& Pool()
    {
        static FixedSizePool* pool = nullptr;
        if (pool == nullptr)
        {
            pool = TavroNew<FixedSizePool>(kMemPoolAlloc, "mempoolalloc", uint32_t(sizeof(T)), 32768u,
                                           kMemPoolAlloc, 16u);
            RegisterFixedSizePool(pool);
        }
        return *pool;
    }
};

// The process-wide record of temporary render textures: the ones returned
// and free to lend again (oldest return first) and the ones lent out. Main
// thread only. Lending and returning come with the render textures; this
// record keeps the containers, the counters and their clean-up.
class RenderTextureTempPool
{
public:
    struct FreeEntry
    {
        int32_t frameReturned;
        int32_t textureInstanceID;
        RenderTextureCreationDesc desc;
    };
    using FreeList = std::list<FreeEntry, PoolNodeAllocator<FreeEntry>>;
    using LentMap = std::map<int32_t, RenderTextureCreationDesc, std::less<int32_t>,
                             PoolNodeAllocator<std::pair<const int32_t, RenderTextureCreationDesc>>>;

    // Once per frame (limit 15) and after a level load (limit 0): advances the
    // frame counter, then destroys every free texture idle for longer than
    // the limit (or whose age went negative).
    void CleanupUnused(int32_t limit);
    // Destroys every texture of both containers and empties them.
    void DestroyAll();

    FreeList& GetFreeList() { return m_Free; }
    LentMap& GetLentOut() { return m_LentOut; }
    int32_t GetCreatedCount() const { return m_CreatedCount; }
    int32_t GetFrameCounter() const { return m_FrameCounter; }
    // The name of the next texture the pool creates ("TempBuffer %d %ix%i").
    int32_t NextCreatedNumber() { return ++m_CreatedCount; }

private:
    FreeList m_Free;
    LentMap m_LentOut;
    int32_t m_CreatedCount = 0;
    int32_t m_FrameCounter = 0;
};

RenderTextureTempPool* CreateRenderTextureTempPool();
void DestroyRenderTextureTempPool();
// Null before creation and after destruction.
RenderTextureTempPool* GetRenderTextureTempPool();
