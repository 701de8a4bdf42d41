#pragma once

#include <cstdint>

#include "runtime/persistence/persistentmanager/AsyncUploadHandle.h"
#include "runtime/persistence/persistentmanager/ChunkedQueue.h"

class Object;

// Objects a load operation read on the loading thread that the main thread
// still has to take over, a few every frame: plain instance IDs, and objects
// whose graphics upload must finish first. One writer (the loading thread),
// one reader (the main thread), no lock.
class IntegrationQueue
{
public:
    static constexpr uint32_t kObjectQueueFirstBlock = 4096;
    static constexpr uint32_t kUploadQueueFirstBlock = 32768;
    static constexpr uint32_t kUploadRecordSize = 24;

    IntegrationQueue();
    ~IntegrationQueue();
    IntegrationQueue(const IntegrationQueue&) = delete;
    IntegrationQueue& operator=(const IntegrationQueue&) = delete;

    // Writer.
    bool PushObject(int32_t instanceID);
    bool PushUpload(const AsyncUploadHandle& handle, int32_t instanceID);
    // Reader: integrates within budgetMs; true when both queues are empty.
    bool Integrate(double budgetMs);
    void Free();

    bool IsEmpty() const { return m_Objects.GetUsed() == 0 && m_Uploads.GetUsed() == 0; }
    ChunkedQueue& GetObjectQueue() { return m_Objects; }
    ChunkedQueue& GetUploadQueue() { return m_Uploads; }

private:
    ChunkedQueue m_Objects;
    ChunkedQueue m_Uploads;
};
