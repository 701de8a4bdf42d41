/*
 * Hands loaded objects to the main thread in slices of time. The loading thread pushes fixed-size
 * records; Integrate takes the plain IDs first and the uploads after them, passing each ID to the
 * persistent manager. A record is consumed only after that, so every early return leaves it at the
 * head for the next call.
 */
#include "runtime/persistence/persistentmanager/IntegrationQueue.h"

#include <cstring>

#include "runtime/foundation/threads/MonotonicClock.h"
#include "runtime/persistence/persistentmanager/IAsyncResourceUploader.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"

namespace
{
IAsyncResourceUploader g_DefaultUploader;
// Never null, since the setter replaces null with the default; users dereference it without a
// test.
IAsyncResourceUploader* g_Uploader = &g_DefaultUploader;

// Copied in and out of the queue as raw bytes, so its size must be the one the reader counts in.
struct UploadRecord
{
    AsyncUploadHandle handle;
    int32_t instanceID;
    int32_t padding;
};
static_assert(sizeof(UploadRecord) == IntegrationQueue::kUploadRecordSize, "an upload record fills its slot");

} // namespace

IAsyncResourceUploader& GetLoadingAsyncUploader()
{
    return *g_Uploader;
}

void SetLoadingAsyncUploader(IAsyncResourceUploader* uploader)
{
    g_Uploader = uploader != nullptr ? uploader : &g_DefaultUploader;
}

IntegrationQueue::IntegrationQueue()
{
    m_Objects.Initialize(kObjectQueueFirstBlock, kMemSerialization);
    m_Uploads.Initialize(kUploadQueueFirstBlock, kMemSerialization);
}

IntegrationQueue::~IntegrationQueue()
{
    Free();
}

void IntegrationQueue::Free()
{
    m_Objects.Free();
    m_Uploads.Free();
}

bool IntegrationQueue::PushObject(int32_t instanceID)
{
    return m_Objects.Push(&instanceID, sizeof(instanceID));
}

bool IntegrationQueue::PushUpload(const AsyncUploadHandle& handle, int32_t instanceID)
{
    UploadRecord record{handle, instanceID, 0};
    return m_Uploads.Push(&record, sizeof(record));
}

// False means there is more to do and the caller should come back. With a budget of 0 nothing is
// taken, and the result only tells whether the queues were empty.
bool IntegrationQueue::Integrate(double budgetMs)
{
    if (IsEmpty())
        return true;
    if (m_Objects.GetHead() == nullptr)
        return false;

    PersistentManager& manager = GetPersistentManager();
    Mutex& threaded = manager.GetThreadedObjectMutex();
    double start = GetMonotonicTimeSeconds();
    auto elapsedMs = [start] { return (GetMonotonicTimeSeconds() - start) * 1000.0; };

    if (elapsedMs() < budgetMs)
    {
        for (;;)
        {
            uint32_t readable = m_Objects.ReadableBytes();
            if (readable >= sizeof(int32_t))
            {
                // Only tries the lock, so the main thread does not wait here while another thread
                // holds it.
                if (!threaded.TryLock())
                    return false;
                int32_t instanceID;
                std::memcpy(&instanceID, m_Objects.ReadPointer(), sizeof(instanceID));
                manager.TakeCompletedThreadedObject(instanceID);
                m_Objects.Consume(sizeof(int32_t));
                // Tested after the object is taken, so one slow object can overrun the budget but
                // cannot stall the queue for good.
                if (elapsedMs() >= budgetMs)
                    break;
            }
            else if (readable == 0)
            {
                // A head that was read to its end before its successor was
                // linked is let go now, or the queue would stall on it.
                if (!m_Objects.AdvancePastEmptyHead())
                    break;
            }
            else
            {
                m_Objects.Consume(readable);
            }
        }
    }

    // Uploads get only the time the plain objects left over.
    while (elapsedMs() < budgetMs)
    {
        uint32_t readable = m_Uploads.ReadableBytes();
        if (readable == 0)
        {
            if (!m_Uploads.AdvancePastEmptyHead())
                break;
            continue;
        }
        // Too short for a record, so it is filler before the block's end. The first block of 32768
        // bytes holds 1365 records, 32760 bytes, and its last 8 are skipped here.
        if (readable < kUploadRecordSize)
        {
            m_Uploads.Consume(readable);
            continue;
        }
        UploadRecord record;
        std::memcpy(&record, m_Uploads.ReadPointer(), sizeof(record));
        // Records leave strictly in order: an unfinished upload also holds back finished ones
        // behind it.
        if (!g_Uploader->IsUploadFinished(record.handle))
            return false;
        if (!threaded.TryLock())
            return false;
        manager.TakeCompletedThreadedObject(record.instanceID);
        m_Uploads.Consume(kUploadRecordSize);
    }
    return IsEmpty();
}
