#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/foundation/threads/Semaphore.h"
#include "runtime/foundation/threads/Thread.h"

class PreloadManagerOperation;

// Runs the engine's background loads. One thread, "TavroPreload", takes the
// queued operations one at a time, highest priority first (the earliest among
// equals), and performs them; the main thread integrates what was performed,
// in the order it was taken, a time budget's worth per frame. The queue mutex
// guards both lists and is never held while an operation performs or
// integrates. Created on first use; the thread starts with the first step that
// finds work.
class PreloadManager
{
public:
    static constexpr uint32_t kThreadStackSize = 131072;
    static constexpr uint64_t kThreadTempAllocatorSize = 262144;
    static constexpr int32_t kUnlimitedBudget = 2147483647;

    // Flags of UpdatePreloadingSingleStep.
    enum StepFlags : int
    {
        kStepStopping = 1,      // do not start the thread; integrate without scene activation
        kStepWaitingForAll = 2, // integrate without scene activation
    };

    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Takes a reference of its own on the operation.
    void AddToQueue(PreloadManagerOperation* operation);
    // The per-frame step (right after the frame begins).
    void UpdatePreloading();
    // One main-thread step; true when an operation was integrated.
    bool UpdatePreloadingSingleStep(int flags, int32_t budgetMs);
    // Main thread: returns when nothing is queued or being processed.
    void WaitForAllOperations();
    bool IsLoadingOrQueued();
    // Stops the thread; what is still queued is discarded unperformed.
    void Stop();

    // The per-frame budget of the loading thread's priority value (ms).
    static int32_t GetBudgetForPriority(int priority);
    int GetThreadPriority() const { return m_Thread.GetPriority(); }
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }

private:
    static void* LoadingThreadMain(void* self);
    void StartThreadIfNeeded(bool stopping);
    void ProcessSingleOperation();
    PreloadManagerOperation* TakeNextOperation();
    PreloadManagerOperation* GetProcessingHead();

    Thread m_Thread;
    Semaphore m_WorkSemaphore;
    Semaphore m_IntegrationSemaphore;
    Mutex m_QueueMutex;
    dynamic_array<PreloadManagerOperation*> m_Queue{kMemDynamicArray};
    dynamic_array<PreloadManagerOperation*> m_Processing{kMemDynamicArray};
};

// Runs an operation's steps in the order the two threads would, on the
// calling thread and without any time budget, for tools and checks that
// must not start the loading thread. No completion callback runs.
void RunOperationOnCallingThread(PreloadManagerOperation& operation);

// The process-wide manager, made on first use (main thread only).
PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
// At the application-quit message: stops the manager if one exists.
void StopPreloadManager();
// Player clean-up: stops and frees the manager.
void DestroyPreloadManager();
