/*
 * Deletes objects in batches, leaving the destructors and the freeing to a worker thread when one
 * exists. A batch gathers pointers; flushing it prepares the objects on the calling thread and
 * then sends a count and that many pointers through a command stream. A count of zero tells the
 * worker to end. Without the thread, the flush frees the objects itself.
 */
#include "runtime/scene/BatchDelete.h"

#include <atomic>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/threads/CommandStreamBuffer.h"
#include "runtime/foundation/threads/Thread.h"

namespace
{
constexpr int kBatchDeleteThreadPriority = 1;

struct BatchDeleteThread
{
    Thread thread;
    CommandStreamBuffer stream;
};

BatchDeleteThread* g_BatchDelete = nullptr;
// Atomic because the worker reads it while another thread may replace it.
std::atomic<DeleteBatchObserver> g_Observer{nullptr};

void* BatchDeleteThreadMain(void* userData)
{
    CommandStreamBuffer& stream = static_cast<BatchDeleteThread*>(userData)->stream;
    for (;;)
    {
        uint32_t count = *static_cast<const uint32_t*>(stream.GetReadDataPointer(sizeof(uint32_t), 4));
        if (count == 0)
            break;
        Object* const* objects =
            static_cast<Object* const*>(stream.GetReadDataPointer(count * uint32_t(sizeof(Object*)), 8));
        uint32_t freed = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Empty slots are normal, as a block is as long as the batch's capacity.
            if (objects[i] == nullptr)
                continue;
            DestructAndFreeObject(objects[i]);
            ++freed;
        }
        // Called on the worker after the frees; count includes empty slots, so 5 slots with 3
        // objects report 5 and 3.
        if (DeleteBatchObserver observer = g_Observer.load(std::memory_order_acquire))
            observer(count, freed);
        // Published only now because objects points into the stream, and the writer may reuse the
        // space afterwards.
        stream.PublishReadPosition();
    }
    stream.PublishReadPosition();
    return nullptr;
}
} // namespace

void CreateBatchDeleteThread()
{
    if (g_BatchDelete != nullptr)
        return;
    g_BatchDelete = TavroNew<BatchDeleteThread>(kMemGarbageCollector);
    g_BatchDelete->stream.Create(CommandStreamBuffer::kModeThreaded, kBatchDeleteStreamSize);
    g_BatchDelete->thread.SetName("BatchDeleteObjects");
    g_BatchDelete->thread.SetPriority(kBatchDeleteThreadPriority);
    g_BatchDelete->thread.Run(&BatchDeleteThreadMain, g_BatchDelete);
}

void DestroyBatchDeleteThread()
{
    if (g_BatchDelete == nullptr)
        return;
    *static_cast<uint32_t*>(g_BatchDelete->stream.GetWriteDataPointer(sizeof(uint32_t), 4)) = 0;
    // The zero follows all published batches, so the worker frees those first. The stream may go
    // only after the thread has exited.
    g_BatchDelete->stream.PublishWritePosition();
    g_BatchDelete->thread.WaitForExit();
    g_BatchDelete->stream.Destroy();
    TavroDelete(g_BatchDelete, kMemGarbageCollector);
    g_BatchDelete = nullptr;
}

bool HasBatchDeleteThread()
{
    return g_BatchDelete != nullptr;
}

void AllocateDeleteBatch(DeleteBatch& batch, uint32_t wanted)
{
    batch.capacity = wanted < DeleteBatch::kMaxObjects ? wanted : DeleteBatch::kMaxObjects;
    batch.count = 0;
}

void AddToDeleteBatch(DeleteBatch& batch, Object* object)
{
    // Also true for a batch of capacity 0: the flush does nothing and a full-sized batch starts.
    // The caller must flush the last batch itself.
    if (batch.count == batch.capacity)
    {
        FlushDeleteBatch(batch);
        AllocateDeleteBatch(batch, DeleteBatch::kMaxObjects);
    }
    batch.objects[batch.count++] = object;
}

// The batch is staged beside the stream and written into it only here, after
// the deletion steps: those steps can destroy further objects, whose batches
// must not land inside a block reserved but not yet published.
void FlushDeleteBatch(DeleteBatch& batch)
{
    // Keeps a zero count, the stop signal, out of the stream.
    if (batch.capacity == 0)
        return;
    {
        // Held for the preparation only and released before anything is freed or sent.
        ObjectMapLock lock;
        for (uint32_t i = 0; i < batch.count; ++i)
            PrepareObjectForDeletion(batch.objects[i]);
    }
    if (g_BatchDelete == nullptr)
    {
        for (uint32_t i = 0; i < batch.count; ++i)
            DestructAndFreeObject(batch.objects[i]);
    }
    else
    {
        CommandStreamBuffer& stream = g_BatchDelete->stream;
        *static_cast<uint32_t*>(stream.GetWriteDataPointer(sizeof(uint32_t), 4)) = batch.capacity;
        Object** block =
            static_cast<Object**>(stream.GetWriteDataPointer(batch.capacity * uint32_t(sizeof(Object*)), 8));
        // The announced length is the capacity, so unused slots are filled with null for the
        // worker to skip.
        for (uint32_t i = 0; i < batch.capacity; ++i)
            block[i] = i < batch.count ? batch.objects[i] : nullptr;
        stream.PublishWritePosition();
    }
    // Makes a repeated flush harmless.
    batch.capacity = 0;
    batch.count = 0;
}

void DeleteObjectsByInstanceID(const int32_t* instanceIDs, int count)
{
    int position = 0;
    while (position < count)
    {
        uint32_t left = uint32_t(count - position);
        DeleteBatch batch;
        AllocateDeleteBatch(batch, left);
        while (batch.count < batch.capacity && position < count)
        {
            // IDs without a live object take no slot. Lookups precede the flush, so an ID listed
            // twice in one batch would enter it twice; callers must pass distinct IDs.
            Object* object = FindLiveObjectByInstanceID(instanceIDs[position++]);
            if (object != nullptr)
                batch.objects[batch.count++] = object;
        }
        FlushDeleteBatch(batch);
    }
}

void SetDeleteBatchObserver(DeleteBatchObserver observer)
{
    g_Observer.store(observer, std::memory_order_release);
}
