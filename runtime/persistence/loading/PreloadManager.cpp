/*
 * Moves each load through two lists: AddToQueue puts it in m_Queue, the loading thread shifts it
 * to m_Processing and performs it, and a main-thread step integrates and releases it.
 * UpdatePreloading, WaitForAllOperations and Stop all drive the same single step, differing in
 * flags and budget. The work semaphore wakes the thread once per queued operation, and the
 * integration semaphore holds it back after an operation that must be integrated first. Since that
 * hold ends only in a main-thread step, waiting or stopping has to keep stepping rather than just
 * join the thread.
 */
#include "runtime/persistence/loading/PreloadManager.h"

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/MonotonicClock.h"
#include "runtime/persistence/loading/LoadingProcedurals.h"
#include "runtime/persistence/loading/PreloadManagerOperation.h"
#include "runtime/persistence/persistentmanager/IAsyncResourceUploader.h"

namespace
{
PreloadManager* g_PreloadManager = nullptr;

// Per-frame budget by the loading thread's priority value.
// clang-format off
const int32_t kBudgetByPriority[] = {
    2,  // 0 lowest
    4,  // 1 below normal (the default)
    10, // 2 normal
    4,  // 3
    50, // 4 highest (while the main thread waits)
};
// clang-format on
constexpr int32_t kDefaultBudget = 4;
// Index 1 of the table, so a frame gets 4 ms until the priority changes.
constexpr int kInitialThreadPriority = 1;
constexpr int kWaitingThreadPriority = 4;
} // namespace

PreloadManager::PreloadManager()
{
    m_Thread.SetName("TavroPreload");
    m_Thread.SetPriority(kInitialThreadPriority);
}

PreloadManager::~PreloadManager()
{
    Stop();
}

int32_t PreloadManager::GetBudgetForPriority(int priority)
{
    // The table has five entries, so -1 or 5 falls back to 4 ms instead of reading outside it.
    if (priority < 0 || priority >= int(sizeof(kBudgetByPriority) / sizeof(kBudgetByPriority[0])))
        return kDefaultBudget;
    return kBudgetByPriority[priority];
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    AutoLock lock(m_QueueMutex);
    // This reference keeps the operation alive across both threads; the step that finishes it, or
    // Stop, gives it back.
    operation->Retain();
    m_Queue.push_back(operation);
    m_WorkSemaphore.Signal();
}

bool PreloadManager::IsLoadingOrQueued()
{
    AutoLock lock(m_QueueMutex);
    return !m_Queue.empty() || !m_Processing.empty();
}

void PreloadManager::StartThreadIfNeeded(bool stopping)
{
    // While stopping, a thread that has already exited must not be started again for operations
    // Stop is about to discard.
    if (m_Thread.IsRunning() || stopping)
        return;
    {
        AutoLock lock(m_QueueMutex);
        if (m_Queue.empty())
            return;
    }
    m_Thread.Run(&PreloadManager::LoadingThreadMain, this, kThreadStackSize);
}

void* PreloadManager::LoadingThreadMain(void* self)
{
    PreloadManager& manager = *static_cast<PreloadManager*>(self);
    GetMemoryManager().SetTempAllocatorSize(kThreadTempAllocatorSize);
    for (;;)
    {
        // One signal stands for one queued operation. Quit is tested after waking and before
        // taking work, so an operation still queued at that point stays in m_Queue for Stop to
        // release.
        manager.m_WorkSemaphore.WaitForSignal();
        GlobalCallbacks::Get().loadingThreadWakeUp.Invoke();
        if (manager.m_Thread.IsQuitSignaled())
            return nullptr;
        manager.ProcessSingleOperation();
        GetMemoryManager().ThreadTempFrameMaintenance();
    }
}

PreloadManagerOperation* PreloadManager::TakeNextOperation()
{
    AutoLock lock(m_QueueMutex);
    if (m_Queue.empty())
        return nullptr;
    uint64_t best = 0;
    int32_t bestPriority = m_Queue[0]->GetPriority();
    for (uint64_t i = 1; i < m_Queue.size(); ++i)
    {
        int32_t priority = m_Queue[i]->GetPriority();
        // Strictly greater keeps the earliest of equals: priorities 0, 5, 5 select index 1, not 2.
        if (priority > bestPriority)
        {
            best = i;
            bestPriority = priority;
        }
    }
    PreloadManagerOperation* operation = m_Queue[best];
    m_Queue.erase(m_Queue.begin() + best);
    // Done under the same lock as the erase, so IsLoadingOrQueued can't find the operation in
    // neither list and end a wait too early.
    m_Processing.push_back(operation);
    return operation;
}

void PreloadManager::ProcessSingleOperation()
{
    PreloadManagerOperation* operation = TakeNextOperation();
    if (operation == nullptr)
        return;
    operation->Perform();
    bool continues = operation->ThreadContinuesBeforeIntegration();
    // From here on the main thread may integrate and release the operation.
    operation->SetState(PreloadManagerOperation::kPerformed);
    if (!continues)
        m_IntegrationSemaphore.WaitForSignal();
}

PreloadManagerOperation* PreloadManager::GetProcessingHead()
{
    AutoLock lock(m_QueueMutex);
    return m_Processing.empty() ? nullptr : m_Processing[0];
}

// Works on the oldest taken operation only, even while it is still being performed, so a slow head
// holds back those behind it. False means nothing was completed, which ends the caller's frame
// loop.
bool PreloadManager::UpdatePreloadingSingleStep(int flags, int32_t budgetMs)
{
    StartThreadIfNeeded((flags & kStepStopping) != 0);
    GetLoadingAsyncUploader().ApplyQualitySettings();
    ILoadingProcedurals& procedurals = GetLoadingProcedurals();
    if (procedurals.HasWork())
        procedurals.Update(uint32_t(flags & kStepStopping));

    PreloadManagerOperation* operation = GetProcessingHead();
    if (operation == nullptr)
        return false;
    // Read before the slice on purpose. If the thread finishes performing during the slice,
    // records may have been added after the integration queue looked empty; the old state leaves
    // completion to the next step, which integrates them first.
    PreloadManagerOperation::State state = operation->GetState();
    if (!operation->IntegrateTimeSliced(budgetMs))
        return false;
    bool allow = operation->GetAllowSceneActivation();
    if (state != PreloadManagerOperation::kPerformed ||
        !(allow || (flags & (kStepStopping | kStepWaitingForAll)) != 0))
        return false;
    {
        AutoLock lock(m_QueueMutex);
        // The head is still this operation: the thread only appends, and removal happens only
        // here.
        m_Processing.erase(m_Processing.begin());
    }
    // Completion runs in a fixed order: integrate, let a held thread go on, publish kDone so the
    // callback sees a finished operation, and release last because that may free it.
    operation->IntegrateMainThread();
    if (!operation->ThreadContinuesBeforeIntegration())
        m_IntegrationSemaphore.Signal();
    operation->SetState(PreloadManagerOperation::kDone);
    operation->InvokeCompletionCallback();
    operation->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    // One operation that must complete turns the frame into a full wait for everything queued, not
    // just for itself.
    bool mustComplete = false;
    {
        AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete |= operation->MustCompleteNextFrame();
        for (PreloadManagerOperation* operation : m_Processing)
            mustComplete |= operation->MustCompleteNextFrame();
    }
    if (mustComplete)
    {
        WaitForAllOperations();
        return;
    }
    int32_t budget = GetBudgetForPriority(m_Thread.GetPriority());
    double start = GetMonotonicTimeSeconds();
    int32_t remaining = budget;
    for (;;)
    {
        if (!UpdatePreloadingSingleStep(0, remaining))
            return;
        // Elapsed time is cut to whole milliseconds. With a budget of 4, 1.5 ms spent counts as 1
        // and leaves 3 for the next operation; from 4 ms on nothing is left and the frame ends.
        uint64_t elapsedNanoseconds = uint64_t((GetMonotonicTimeSeconds() - start) * 1e9);
        int64_t elapsedMs = int64_t(elapsedNanoseconds / 1000000u);
        remaining = int32_t(budget - elapsedMs);
        if (remaining < 1)
            return;
    }
}

void PreloadManager::WaitForAllOperations()
{
    int saved = m_Thread.GetPriority();
    // Raised so that the thread gets through the reads the main thread is blocked on; the previous
    // value also sets the frame budget, hence the restore below.
    m_Thread.SetPriority(kWaitingThreadPriority);
    while (IsLoadingOrQueued())
    {
        // The flag overrides a disallowed scene activation, which would otherwise keep the
        // operation in m_Processing and this loop running forever.
        UpdatePreloadingSingleStep(kStepWaitingForAll, kUnlimitedBudget);
        // The player loop's ten-millisecond pause between rounds, then a
        // millisecond's sleep that leaves the loading thread the processor.
        Thread::Sleep(0.01);
        Thread::Sleep(0.001);
    }
    m_Thread.SetPriority(saved);
}

void PreloadManager::Stop()
{
    // Quit has to be set before the signal, or the thread could wake, miss it and go back to
    // waiting.
    m_Thread.SignalQuit();
    m_WorkSemaphore.Signal();
    for (;;)
    {
        bool processing;
        {
            AutoLock lock(m_QueueMutex);
            processing = !m_Processing.empty();
        }
        if (!m_Thread.IsRunning() && !processing)
            break;
        // The thread may be held on the integration semaphore or still performing, so stepping
        // goes on until it has exited and all it took is integrated.
        UpdatePreloadingSingleStep(kStepStopping, kUnlimitedBudget);
        Thread::Sleep(0.01);
    }
    m_Thread.WaitForExit();
    // Signals belonging to operations discarded below would otherwise remain and wake a later
    // thread for nothing.
    m_WorkSemaphore.Reset();

    AutoLock lock(m_QueueMutex);
    for (PreloadManagerOperation* operation : m_Queue)
    {
        // Cancelled before the release, as these operations were never performed and must not
        // report completion.
        operation->CancelCompletionCallback();
        operation->Release();
    }
    m_Queue.clear_dealloc();
}

void RunOperationOnCallingThread(PreloadManagerOperation& operation)
{
    operation.Perform();
    operation.SetState(PreloadManagerOperation::kPerformed);
    while (!operation.IntegrateTimeSliced(PreloadManager::kUnlimitedBudget))
    {
    }
    operation.IntegrateMainThread();
    operation.SetState(PreloadManagerOperation::kDone);
}

PreloadManager& GetPreloadManager()
{
    if (g_PreloadManager == nullptr)
        g_PreloadManager = TavroNew<PreloadManager>(kMemNewDelete);
    return *g_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    // Unlike GetPreloadManager, creates nothing, so it is null before first use and after
    // destruction.
    return g_PreloadManager;
}

void StopPreloadManager()
{
    if (g_PreloadManager != nullptr)
        g_PreloadManager->Stop();
}

void DestroyPreloadManager()
{
    TavroDelete(g_PreloadManager, kMemNewDelete);
    // Cleared so that a later GetPreloadManager makes a new manager.
    g_PreloadManager = nullptr;
}
