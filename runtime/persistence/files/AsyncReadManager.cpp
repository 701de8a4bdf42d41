/*
 * Carries out file reads on one worker thread that keeps a small set of files open between
 * requests. Request queues a pointer and wakes the thread; Run takes the whole queue as a batch,
 * and Perform ends each request through Complete, which publishes the status and wakes a waiter.
 * m_Mutex guards the queue and the waiting flags, while the cached files belong to the worker as
 * long as it runs. That is why closing a cached file is itself a request. A data request still in
 * the queue can be taken back with TryPerformHere or Withdraw.
 */
#include "runtime/persistence/files/AsyncReadManager.h"

#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/persistence/files/File.h"
#include "runtime/persistence/files/FileSystemTypes.h"

namespace
{
AsyncReadManager* g_Manager = nullptr;
const char kThreadName[] = "AsyncReadManager";
} // namespace

AsyncReadManager::AsyncReadManager() : m_Queue(kMemDynamicArray), m_UseCounter(0)
{
    m_Queue.reserve(16);
    for (int i = 0; i < kCachedFileCount; ++i)
    {
        m_Files[i] = TavroNew<File>(kMemFile);
        m_Stamps[i] = 0;
    }
    m_Thread.SetName(kThreadName);
    // Started last, because the thread may use the queue and the file slots at once.
    m_Thread.Run(&AsyncReadManager::ThreadEntry, this);
}

AsyncReadManager::~AsyncReadManager()
{
    // The quit flag must be set before the wake-up; otherwise the worker could wake, see no quit
    // and sleep again while WaitForExit blocks. A worker woken here still carries out what is
    // queued before it leaves.
    m_Thread.SignalQuit();
    m_RequestSemaphore.Signal();
    m_Thread.WaitForExit();
    // Requests queued after the thread's last batch are never carried out;
    // the ones the manager made are its own to free.
    for (AsyncReadRequest* request : m_Queue)
        if (request->ownedByManager)
            TavroDelete(request, kMemFile);
    m_Queue.clear();
    // The worker has exited, so this thread may now touch the cached files.
    CloseAllCached();
    for (int i = 0; i < kCachedFileCount; ++i)
        TavroDelete(m_Files[i], kMemFile);
}

void* AsyncReadManager::ThreadEntry(void* self)
{
    static_cast<AsyncReadManager*>(self)->Run();
    return nullptr;
}

void AsyncReadManager::Request(AsyncReadRequest& request)
{
    {
        AutoLock lock(m_Mutex);
        request.status = kAsyncReadQueued;
        // Only the pointer is queued, so the request and its buffer must stay alive until it is
        // completed or withdrawn.
        m_Queue.push_back(&request);
    }
    m_RequestSemaphore.Signal();
}

void AsyncReadManager::WaitForRequest(AsyncReadRequest& request)
{
    if (__atomic_load_n(&request.status, __ATOMIC_ACQUIRE) != kAsyncReadQueued)
        return;
    m_Mutex.Lock();
    // Checked again under the lock that Complete holds when it changes the status. If it is still
    // queued, Complete is bound to see the waiting flag and signal.
    if (request.status != kAsyncReadQueued)
    {
        m_Mutex.Unlock();
        return;
    }
    request.waiting = true;
    m_Mutex.Unlock();
    request.completion.WaitForSignal();
    // Complete signals while holding the mutex, so taking it here also makes sure Complete is done
    // with the request before the caller may free it.
    AutoLock lock(m_Mutex);
    request.waiting = false;
}

// The caller must hold m_Mutex. The queue is searched because the status stays kAsyncReadQueued
// while the worker is carrying a request out. Close requests are refused, since they act on the
// worker's files.
bool AsyncReadManager::TakeQueuedData(AsyncReadRequest& request)
{
    AsyncReadRequest** it = std::find(m_Queue.begin(), m_Queue.end(), &request);
    if (it == m_Queue.end() || request.kind != kAsyncReadData)
        return false;
    m_Queue.erase(it);
    return true;
}

bool AsyncReadManager::TryPerformHere(AsyncReadRequest& request)
{
    {
        AutoLock lock(m_Mutex);
        if (!TakeQueuedData(request))
            return false;
    }
    // A file of its own, because the cached ones are the worker's. True means the request was
    // handled here, even if the read failed; the status tells which.
    File file;
    if (!file.Open(request.path.c_str(), kFileOpenRead, 0))
    {
        ReportCouldNotOpen(request.path);
        Complete(request, kAsyncReadFailed);
        return true;
    }
    // The request may be gone once Complete returns, so nothing after this uses it.
    Complete(request, ReadInto(file, request));
    file.Close();
    return true;
}

bool AsyncReadManager::Withdraw(AsyncReadRequest& request)
{
    AutoLock lock(m_Mutex);
    if (!TakeQueuedData(request))
        return false;
    __atomic_store_n(&request.status, int32_t(kAsyncReadIdle), __ATOMIC_RELEASE);
    return true;
}

// Blocks until the worker has closed the file, which keeps the request on the stack valid. Must
// not be called on the worker thread, which would wait for itself.
void AsyncReadManager::CloseCachedFile(const char* path)
{
    AsyncReadRequest request;
    request.path.assign(path != nullptr ? path : "");
    request.kind = kAsyncReadCloseFile;
    Request(request);
    WaitForRequest(request);
}

void AsyncReadManager::CloseCachedFileLater(const char* path)
{
    AsyncReadRequest* request = TavroNew<AsyncReadRequest>(kMemFile);
    request->path.assign(path != nullptr ? path : "");
    request->kind = kAsyncReadCloseFile;
    // Set before queuing, as the worker may carry out and free the request at once.
    request->ownedByManager = true;
    Request(*request);
}

void AsyncReadManager::Run()
{
    dynamic_array<AsyncReadRequest*> batch(kMemFile);
    batch.reserve(16);
    while (!m_Thread.IsQuitSignaled())
    {
        m_RequestSemaphore.WaitForSignal();
        {
            // The lock covers only the copy, so callers can queue while files are being read. One
            // batch may use up several signals' worth of requests; the later wake-ups then find an
            // empty queue and do nothing.
            AutoLock lock(m_Mutex);
            batch.assign(m_Queue.begin(), m_Queue.end());
            m_Queue.clear();
        }
        for (AsyncReadRequest* request : batch)
        {
            // Nobody waits for a request the manager made, so it is freed as
            // soon as it is carried out.
            bool owned = request->ownedByManager;
            // The owner flag is copied beforehand because a caller may free its own request as
            // soon as this completes it.
            Perform(*request);
            if (owned)
                TavroDelete(request, kMemFile);
        }
        batch.clear();
    }
}

void AsyncReadManager::Perform(AsyncReadRequest& request)
{
    switch (request.kind)
    {
    case kAsyncReadCloseAllFiles:
        CloseAllCached();
        Complete(request, kAsyncReadDone);
        return;
    case kAsyncReadCloseFile:
        CloseCached(request.path);
        Complete(request, kAsyncReadDone);
        return;
    case kAsyncReadData:
    {
        File* file = CachedFile(request.path);
        Complete(request, file != nullptr ? ReadInto(*file, request) : kAsyncReadFailed);
        return;
    }
    // An unknown kind is completed as failed, so a waiter is not left blocked.
    default:
        Complete(request, kAsyncReadFailed);
        return;
    }
}

int32_t AsyncReadManager::ReadInto(File& file, AsyncReadRequest& request)
{
    uint64_t count = file.ReadAt(request.offset, request.buffer, request.size);
    if (int32_t(count) == int32_t(request.size))
        return kAsyncReadDone;
    ReportMessageFormat(kLogModeError, 0, __LINE__,
                        "Read of %s failed: %llu of %llu bytes at offset %llu (the file is too short)",
                        request.path.c_str(), (unsigned long long)count, (unsigned long long)request.size,
                        (unsigned long long)request.offset);
    return kAsyncReadFailed;
}

void AsyncReadManager::ReportCouldNotOpen(const EngineString& path)
{
    ReportMessageFormat(kLogModeError, 0, __LINE__, "Could not open file %s for read", path.c_str());
}

void AsyncReadManager::Complete(AsyncReadRequest& request, int32_t status)
{
    // An owner that polls the status may free the request as soon as it sees
    // the new value, so the waiting flag is read first; a waiter cannot leave
    // before the signal.
    AutoLock lock(m_Mutex);
    bool waiting = request.waiting;
    // The release store pairs with the acquire load in WaitForRequest: whoever sees the new status
    // there also sees the buffer contents written before it.
    __atomic_store_n(&request.status, status, __ATOMIC_RELEASE);
    if (waiting)
        request.completion.Signal();
}

File* AsyncReadManager::CachedFile(const EngineString& path)
{
    // Stamps start at 1, which leaves 0 to mark a free slot.
    int32_t stamp = ++m_UseCounter;
    for (int i = 0; i < kCachedFileCount; ++i)
        if (m_Stamps[i] != 0 && m_Paths[i] == path)
        {
            m_Stamps[i] = stamp;
            return m_Files[i];
        }
    // Picks the least recently used slot: stamps 7, 3, 9 give slot 1, and a free slot's 0 comes
    // before them all.
    int slot = 0;
    for (int i = 1; i < kCachedFileCount; ++i)
        if (m_Stamps[i] < m_Stamps[slot])
            slot = i;
    if (m_Files[slot]->IsOpen())
        m_Files[slot]->Close();
    if (m_Files[slot]->Open(path.c_str(), kFileOpenRead, 0))
    {
        m_Stamps[slot] = stamp;
        m_Paths[slot] = path;
        return m_Files[slot];
    }
    ReportCouldNotOpen(path);
    // The slot's former file is already closed, so the slot must be marked free; its old path
    // would otherwise still match a closed file.
    m_Stamps[slot] = 0;
    m_Paths[slot].clear();
    return nullptr;
}

void AsyncReadManager::CloseCached(const EngineString& path)
{
    for (int i = 0; i < kCachedFileCount; ++i)
        if (m_Stamps[i] != 0 && m_Paths[i] == path)
        {
            m_Files[i]->Close();
            m_Paths[i].clear();
            m_Stamps[i] = 0;
            // CachedFile opens a path only when no slot holds it, so there is no second match to
            // look for.
            return;
        }
}

void AsyncReadManager::CloseAllCached()
{
    for (int i = 0; i < kCachedFileCount; ++i)
        if (m_Files[i]->IsOpen())
        {
            m_Files[i]->Close();
            m_Paths[i].clear();
            m_Stamps[i] = 0;
        }
}

void CreateAsyncReadManager()
{
    if (g_Manager == nullptr)
        g_Manager = TavroNew<AsyncReadManager>(kMemFile);
}

void DestroyAsyncReadManager()
{
    // Waits for the worker to finish its current batch and exit, so this can block on file reads.
    TavroDelete(g_Manager, kMemFile);
    g_Manager = nullptr;
}

AsyncReadManager* GetAsyncReadManager()
{
    return g_Manager;
}
