#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "runtime/foundation/memory/LabelAllocator.h"

class CallLayerGLES;
class DataBufferPoolGLES;

// One GL buffer object of the device (vertex, index, uniform, compute and
// atomic-counter data). Callers never delete one: Release hands it back to the
// pool, which keeps it until the GPU is done with it.
class DataBufferGLES
{
public:
    // Usage kinds: 0..3 vertex (static, dynamic, stream, GPU-skinning output),
    // 4..6 index (static, dynamic, stream), 7 unused, 8 uniform, 9 compute,
    // 10 atomic counters.
    static constexpr int kUsageKindCount = 11;

    DataBufferGLES(DataBufferPoolGLES& pool, int size, int usageKind, bool clear);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void Allocate(int size, const void* data);
    void EnsureStorage(int size);
    void Upload(size_t offset, size_t size, const void* data);
    // Null when GL refuses the mapping.
    void* Map(size_t offset, size_t size, uint32_t access);
    void FlushMapped(size_t offset, size_t size);
    void Unmap();
    void CopyFrom(const DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset, size_t size);
    void MarkUsed();
    bool IsInFlight() const;
    void Release();

    uint32_t GetName() const { return m_Name; }
    int GetSize() const { return m_Size; }
    int GetUsageKind() const { return m_UsageKind; }
    uint32_t GetUsageHint() const { return m_UsageHint; }
    bool HasStorage() const { return m_StorageValid; }
    uint32_t GetLastUseFrame() const { return m_LastUseFrame; }
    // The buffer target index every data operation on the buffer uses.
    int GetBindTarget() const;

private:
    friend class DataBufferPoolGLES;

    DataBufferPoolGLES& m_Pool;
    uint32_t m_Name = 0;
    int32_t m_Size = 0;
    int32_t m_UsageKind = 0;
    uint32_t m_UsageHint = 0;
    bool m_StorageValid = false;
    uint32_t m_LastUseFrame = 0;
};

// The process-wide pool of released data buffers: in flight until the frames
// that used them finished on the GPU (GL fences where available, else four
// frames), then offered again to callers of the same usage kind and a similar
// size, and deleted after staying idle. Used only on the device's GL thread.
class DataBufferPoolGLES
{
public:
    static DataBufferPoolGLES& Get();
    // Destroys the pool and every buffer in it (device shutdown).
    static void Destroy();
    static bool Exists();

    // A buffer of at least size bytes: a free one of the kind smaller than
    // 1.5 times size, or a new one.
    DataBufferGLES* Acquire(int size, int usageKind, bool clear);
    void Release(DataBufferGLES* buffer);
    void EndFrame();
    // Deletes every pooled buffer, in flight or free (device reset).
    void DestroyAll();

    uint32_t GetFrame() const { return m_Frame; }
    uint32_t GetCompletedFrame() const { return m_CompletedFrame; }
    size_t GetInFlightCount() const { return m_InFlight.size(); }
    size_t GetFreeCount(int usageKind) const;
    // The layer whose GL the pool's buffers use (the current one).
    CallLayerGLES& Layer() const;

    // Made through Get only.
    DataBufferPoolGLES() = default;
    ~DataBufferPoolGLES();
    DataBufferPoolGLES(const DataBufferPoolGLES&) = delete;
    DataBufferPoolGLES& operator=(const DataBufferPoolGLES&) = delete;

private:
    struct Fence
    {
        void* sync;
        uint32_t frame;
    };
    using FreeList = std::multimap<int32_t, DataBufferGLES*, std::less<int32_t>,
                                   LabelAllocator<std::pair<const int32_t, DataBufferGLES*>, kMemGfxDevice>>;

    void Trim();
    void DeleteBuffer(DataBufferGLES* buffer);

    uint32_t m_Frame = 4;
    uint32_t m_CompletedFrame = 0;
    std::vector<DataBufferGLES*, LabelAllocator<DataBufferGLES*, kMemGfxDevice>> m_InFlight;
    FreeList m_Free[DataBufferGLES::kUsageKindCount];
    std::vector<Fence, LabelAllocator<Fence, kMemGfxDevice>> m_Fences;
};
