#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>

#include "runtime/foundation/statics/FixedSizePool.h"
#include "runtime/foundation/statics/StaticInitialization.h"

class RenderTexture;

// What a temporary render texture was asked for; a released texture is lent
// again only for an equal key (every field compared).
struct RenderTextureCreationKey
{
    int32_t depthFormat = 0; // 0 none, 1 16-bit, 2 24-bit
    int32_t format = 0;      // render-texture format after replacing the defaults (7, 9)
    int32_t dimension = 2;   // 2, or 4 for a cube
    uint8_t sRGB = 0;
    int32_t antiAliasing = 1;
    uint8_t depthSurfaceHint = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const RenderTextureCreationKey&) const = default;
};

// Container nodes from one fixed-size pool per node type ("mempoolalloc",
// 32,768-byte blocks, label 72, alignment 16), made and registered with the
// pool registry on first use, so that the per-frame churn of temporary
// textures does not reach the general allocator.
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
        // The registry frees its pools at shutdown: a later start makes this one anew.
        static StaticInitAndCleanupRegistration forget(nullptr, [](void*) { pool = nullptr; });
        if (pool == nullptr)
        {
            pool = TavroNew<FixedSizePool>(kMemPoolAlloc, "mempoolalloc", uint32_t(sizeof(T)), 32768u,
                                           kMemPoolAlloc, 16u);
            RegisterFixedSizePool(pool);
        }
        return *pool;
    }
};

// The engine's one pool of short-lived render textures (image effects, grab
// passes, shadow maps, scripts): a released texture with exactly the asked-for
// description is lent again instead of making a new one, and released
// textures nobody asks for are destroyed after the ageing limit. Main thread.
class RenderTextureTempPool
{
public:
    // Request flags.
    static constexpr uint32_t kCubemap = 1;
    static constexpr uint32_t kCreateOnFirstUse = 2; // also discards a reused texture's contents
    static constexpr uint32_t kDepthSurfaceHint = 4;

    struct FreeEntry
    {
        int32_t frameReturned;
        int32_t textureInstanceID;
        RenderTextureCreationKey key;
    };
    using FreeList = std::list<FreeEntry, PoolNodeAllocator<FreeEntry>>;
    using LentMap = std::map<int32_t, RenderTextureCreationKey, std::less<int32_t>,
                             PoolNodeAllocator<std::pair<const int32_t, RenderTextureCreationKey>>>;

    // Sizes below 1 take the current camera's size (-n: divided by n). Null
    // for sizes that cannot be had, sample counts other than 1, 2, 4 and 8,
    // and cube requests that are not square powers of two, without a message.
    // readWrite 1 is linear; other values follow the colour space.
    RenderTexture* GetTemporary(int width, int height, int depthFormat, int format, uint32_t flags,
                                int readWrite, int antiAliasing);
    // Null is ignored; a texture the pool did not lend is reported.
    void ReleaseTemporary(RenderTexture* texture);
    // Once per frame (limit 15) and after a level load (limit 0): advances the
    // frame counter, then destroys every free texture idle for longer than
    // the limit (or whose age went negative).
    void CollectUnused(int32_t maxAge);
    // Destroys every texture of both containers and empties them.
    void DestroyAll();

    FreeList& GetFreeList() { return m_Free; }
    LentMap& GetLentOut() { return m_LentOut; }
    int32_t GetCreatedCount() const { return m_CreatedCount; }
    int32_t GetFrameCounter() const { return m_FrameCounter; }
    void SetFrameCounter(int32_t counter) { m_FrameCounter = counter; }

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
