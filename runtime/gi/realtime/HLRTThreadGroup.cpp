/*
 * Runs the GI kit's tasks on a fixed number of threads. Start makes a thread and a worker record
 * per slot, Execute gives task i to worker i and blocks until all have answered, and Stop wakes,
 * joins and frees them. The two semaphores order access to the task pointer, which has no lock, so
 * Execute must not overlap Start, Stop or another Execute.
 */
#include "runtime/gi/realtime/HLRTThreadGroup.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/Semaphore.h"
#include "runtime/foundation/threads/Thread.h"

HLRTThreadGroup* HLRTThreadGroup::Create(int32_t threadCount)
{
    void* memory =
        LabelledAlloc(kMemGI, sizeof(HLRTThreadGroup), AlignmentFor<HLRTThreadGroup>(), 0, "", __LINE__);
    return new (memory) HLRTThreadGroup(threadCount);
}

void HLRTThreadGroup::Release()
{
    TavroDelete(this, kMemGI);
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    Stop();
    m_Threads.clear_dealloc();
    m_Workers.clear_dealloc();
}

void HLRTThreadGroup::Start()
{
    Stop();
    m_Threads.resize_initialized(uint64_t(m_ThreadCount), nullptr);
    m_Workers.resize_initialized(uint64_t(m_ThreadCount), nullptr);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        m_Threads[i] = TavroNew<Thread>(kMemGI);
        Worker* worker = TavroNew<Worker>(kMemGI);
        worker->start = TavroNew<Semaphore>(kMemGI);
        worker->done = TavroNew<Semaphore>(kMemGI);
        m_Workers[i] = worker;
    }
    ConsolePrintf("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        Worker* worker = m_Workers[i];
        worker->task = nullptr;
        worker->thread = m_Threads[i];
        worker->start->Reset();
        m_Threads[i]->SetName("EnlightenWorker");
        m_Threads[i]->Run(&HLRTThreadGroup::WorkerEntry, worker, 0, -1);
    }
}

void HLRTThreadGroup::Stop()
{
    for (uint64_t i = 0; i < m_Threads.size(); ++i)
    {
        Thread* thread = m_Threads[i];
        if (!thread)
            continue;
        // The quit flag must be set before the wake-up: the worker tests it right after its wait,
        // and would otherwise go back to sleep while this thread waits for its exit.
        thread->SignalQuit();
        m_Workers[i]->start->Signal();
        thread->WaitForExit(1);
    }
    // Semaphores and records are freed only after the joins above, because a running worker still
    // uses them.
    for (uint64_t i = 0; i < m_Threads.size(); ++i)
    {
        if (m_Threads[i])
            TavroDelete(m_Threads[i], kMemGI);
        if (Worker* worker = m_Workers[i])
        {
            TavroDelete(worker->start, kMemGI);
            TavroDelete(worker->done, kMemGI);
            TavroDelete(worker, kMemGI);
        }
        m_Threads[i] = nullptr;
        m_Workers[i] = nullptr;
    }
}

void HLRTThreadGroup::Execute(Enlighten::ThreadGroupTask* tasks)
{
    // The tasks array needs one entry per worker, since its length is not passed in.
    for (uint64_t i = 0; i < m_Workers.size(); ++i)
    {
        Worker* worker = m_Workers[i];
        worker->task = &tasks[i];
        // Resetting after the start signal could erase the answer of a fast worker and leave the
        // wait below hanging.
        worker->done->Reset();
        worker->start->Signal();
    }
    for (uint64_t i = 0; i < m_Workers.size(); ++i)
        m_Workers[i]->done->WaitForSignal();
}

void* HLRTThreadGroup::WorkerEntry(void* userData)
{
    Worker* worker = static_cast<Worker*>(userData);
    Thread* thread = worker->thread;
    thread->SetPriority(1);
    ConsolePrintf("  Thread -> id: %lx -> priority: %d \n",
                  static_cast<unsigned long>(Thread::GetCurrentThreadID()), thread->GetPriority());
    while (!thread->IsQuitSignaled())
    {
        worker->start->WaitForSignal();
        if (thread->IsQuitSignaled())
            break;
        if (Enlighten::ThreadGroupTask* task = worker->task)
        {
            bool more = true;
            while (more)
            {
                more = Enlighten::ExecuteWorkerJob(task->m_Worker, task->m_WorkerIndex);
                // Cancelling is checked between jobs, so a job already begun runs to its end.
                if (task->m_Cancel && task->m_Cancel->IsStopRequested())
                    break;
            }
        }
        worker->task = nullptr;
        worker->start->Reset();
        // Done is signalled last: Execute may send the next start signal as soon as it arrives,
        // and a Reset after that would lose it.
        worker->done->Signal();
    }
    return nullptr;
}
