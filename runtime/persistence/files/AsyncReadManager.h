#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/foundation/threads/Semaphore.h"
#include "runtime/foundation/threads/Thread.h"

class File;

enum AsyncReadStatus : int32_t
{
    kAsyncReadDone = 0,
    kAsyncReadQueued = 1, // queued or in progress
    kAsyncReadFailed = 2,
    kAsyncReadIdle = 3, // never queued
};

enum AsyncReadKind : int32_t
{
    kAsyncReadData = 0,
    kAsyncReadCloseFile = 1,     // close the cached open file of path
    kAsyncReadCloseAllFiles = 2, // close every cached open file
};

// One read for the manager's thread, owned by the requester. The buffer must
// hold size bytes and stay valid until the request completes: a queued
// request is always carried out.
struct AsyncReadRequest
{
    AsyncReadRequest() = default;
    AsyncReadRequest(const AsyncReadRequest&) = delete;
    AsyncReadRequest& operator=(const AsyncReadRequest&) = delete;

    EngineString path;
    void* buffer = nullptr;
    uint64_t size = 0; // below 2^31
    uint64_t offset = 0;
    int32_t status = kAsyncReadIdle;
    int32_t kind = kAsyncReadData;
    void* userData = nullptr; // the requester's own
    bool waiting = false;
    bool ownedByManager = false; // made by the manager, freed once carried out
    Semaphore completion;
};

// The request's status as the owner must read it: the manager's thread stores
// it last, with release order, so an acquire load that sees the request done
// also sees the bytes read into its buffer.
inline int32_t LoadRequestStatus(const AsyncReadRequest& request)
{
    return __atomic_load_n(&request.status, __ATOMIC_ACQUIRE);
}

// The thread "AsyncReadManager" that reads files for other threads, first in
// first out, keeping up to five files open between requests (the least
// recently used is closed to make room). Any thread may queue requests and
// wait for them.
class AsyncReadManager
{
public:
    static constexpr int kCachedFileCount = 5;

    // Marks the request queued and hands it to the thread; returns at once.
    void Request(AsyncReadRequest& request);
    // Blocks until the request is no longer queued (at once when it never was
    // or has completed).
    void WaitForRequest(AsyncReadRequest& request);
    // A data request the thread has not picked up yet is taken off the queue
    // and carried out on the calling thread, with the results and messages the
    // thread would give (true). False when the thread already has it, or it is
    // no longer queued: it is then the thread's to carry out. Waiting for a
    // thread that a busy machine has not scheduled costs more than the read.
    bool TryPerformHere(AsyncReadRequest& request);
    // A data request the thread has not picked up yet is taken off the queue
    // and left idle, unread (true), for a caller that can read it more
    // cheaply itself. False when the thread already has it, or it is no
    // longer queued: it is then the thread's to carry out.
    bool Withdraw(AsyncReadRequest& request);
    // Returns when the thread has closed its open file of that path (call it
    // before the file is deleted or rewritten).
    void CloseCachedFile(const char* path);
    // Queues the closing of the thread's open file of that path and returns
    // at once: every request queued after it opens the file anew, so a file
    // rewritten at its path is never read through the old one, and a caller
    // that is done with a file does not wait for a thread that a busy machine
    // may not schedule for milliseconds.
    void CloseCachedFileLater(const char* path);

    AsyncReadManager();
    ~AsyncReadManager();
    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

private:
    static void* ThreadEntry(void* self);
    void Run();
    // Takes a data request the thread has not picked up off the queue (under m_Mutex).
    bool TakeQueuedData(AsyncReadRequest& request);
    void Perform(AsyncReadRequest& request);
    void Complete(AsyncReadRequest& request, int32_t status);
    static int32_t ReadInto(File& file, AsyncReadRequest& request);
    static void ReportCouldNotOpen(const EngineString& path);
    File* CachedFile(const EngineString& path);
    void CloseCached(const EngineString& path);
    void CloseAllCached();

    dynamic_array<AsyncReadRequest*> m_Queue;
    Mutex m_Mutex;
    Thread m_Thread;
    Semaphore m_RequestSemaphore;

    // The open-file cache; only the manager's thread touches it.
    File* m_Files[kCachedFileCount];
    EngineString m_Paths[kCachedFileCount];
    int32_t m_Stamps[kCachedFileCount];
    int32_t m_UseCounter;
};

// The one manager: created at engine initialisation, destroyed at the end of
// the persistent-data shutdown.
void CreateAsyncReadManager();
void DestroyAsyncReadManager();
// Null before creation and after destruction.
AsyncReadManager* GetAsyncReadManager();
