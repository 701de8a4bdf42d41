#pragma once

#include "platform/gikit/EnlightenTypes.h"
#include "runtime/foundation/containers/dynamic_array.h"

class Thread;
class Semaphore;

// The threads the GI kit spreads a solve over: "EnlightenWorker" engine
// threads, each woken by its start semaphore for one task and answering on its
// done semaphore.
class HLRTThreadGroup : public Enlighten::IThreadGroup
{
public:
    // A worker's state; its thread reads the task after the start signal.
    struct Worker
    {
        Thread* thread = nullptr;
        Enlighten::ThreadGroupTask* task = nullptr; // null when idle
        Semaphore* start = nullptr;
        Semaphore* done = nullptr;
    };

    static HLRTThreadGroup* Create(int32_t threadCount);

    void Release() override;
    ~HLRTThreadGroup() override;
    void Start() override;
    void Stop() override;
    int32_t GetThreadCount() const override { return m_ThreadCount; }
    void Execute(Enlighten::ThreadGroupTask* tasks) override;

private:
    explicit HLRTThreadGroup(int32_t threadCount) : m_ThreadCount(threadCount < 1 ? 1 : threadCount) {}
    static void* WorkerEntry(void* userData);

    int32_t m_ThreadCount;
    dynamic_array<Thread*> m_Threads{kMemDynamicArray};
    dynamic_array<Worker*> m_Workers{kMemDynamicArray};
};
