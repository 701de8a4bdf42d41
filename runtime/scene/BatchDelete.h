#pragma once

#include <cstdint>

class Object;

// Freeing destroyed objects is handed to the thread "BatchDeleteObjects" in
// batches, so that destructors and frees do not stall the main thread: the
// main thread only unregisters the objects (they stop resolving when their
// batch is flushed) and the thread destroys and frees them afterwards. The two
// meet only in a 1 MiB ring stream (the main thread writes, the thread reads;
// a full ring makes the writer wait). Without the thread (before engine
// initialization creates it) a flushed batch is freed at once.

// A batch being filled on the main thread: at most 256 objects.
struct DeleteBatch
{
    static constexpr uint32_t kMaxObjects = 256;

    uint32_t capacity = 0;
    uint32_t count = 0;
    Object* objects[kMaxObjects];
};

constexpr uint32_t kBatchDeleteStreamSize = 1048576;

void CreateBatchDeleteThread();
// Ends the thread once it has freed everything flushed before.
void DestroyBatchDeleteThread();
bool HasBatchDeleteThread();

// Starts a batch of min(wanted, 256) objects.
void AllocateDeleteBatch(DeleteBatch& batch, uint32_t wanted);
// Adds an object; a full batch is flushed and a new one of 256 started.
void AddToDeleteBatch(DeleteBatch& batch, Object* object);
// Under the global object mutex, runs the deletion steps before the
// destructor on every object of the batch; then the batch goes to the thread
// with its unused places null. The batch is empty afterwards.
void FlushDeleteBatch(DeleteBatch& batch);

// Deletes the loaded objects among the IDs (nothing is loaded), in batches
// sized to what is left: 600 objects go as 256, 256 and 88.
void DeleteObjectsByInstanceID(const int32_t* instanceIDs, int count);

// Told of every batch the thread reads, on that thread: its pointer count
// and how many of them were objects. Null removes it.
using DeleteBatchObserver = void (*)(uint32_t capacity, uint32_t objects);
void SetDeleteBatchObserver(DeleteBatchObserver observer);
