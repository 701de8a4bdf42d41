#include "runtime/scripting/Coroutine.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <new>

#include "platform/pravik/Exception.h"
#include "platform/pravik/Routine.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/persistence/loading/AsyncOperation.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingExceptionLog.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingManager.h"

namespace
{
constexpr const char* kOperationYieldedTwiceMessage =
    "This asynchronous operation is already being yielded from another coroutine. An asynchronous "
    "operation can only be yielded once.";

int32_t g_LiveCount = 0;
Coroutine::IDownloadWait g_NoDownloadWait;
Coroutine::IDownloadWait* g_DownloadWait = &g_NoDownloadWait;

// Releases of managed Coroutine objects that arrived on other threads (the
// collector finalizes wherever it runs); the counts are main-thread state.
struct PendingReleases
{
    Mutex mutex;
    dynamic_array<Coroutine*> records{kMemNewDelete};
    std::atomic<bool> any{false};
};
PendingReleases& Pending()
{
    static PendingReleases* pending = TavroNew<PendingReleases>(kMemNewDelete);
    return *pending;
}

int32_t InstanceIDOf(const PravikBehaviour* behaviour)
{
    return behaviour != nullptr ? behaviour->GetInstanceID() : 0;
}

bool IsOfClass(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && ScriptingClassHasParent(klass, base);
}

// Steps run now: above the outermost one native code called from the frame
// loop; any deeper one (and every first step) may sit on managed frames.
int32_t g_StepDepth = 0;

struct StepDepth
{
    StepDepth() { ++g_StepDepth; }
    ~StepDepth() { --g_StepDepth; }
    StepDepth(const StepDepth&) = delete;
    StepDepth& operator=(const StepDepth&) = delete;
};

// The runtime's own routine object behind an enumerator, or null.
pravik::RoutineObject* AsRoutine(ScriptingObjectPtr enumerator)
{
    PravikObject* object = ToPravik(enumerator);
    if (object == nullptr || object->GetClass() != pravik::ClassOf<pravik::RoutineObject>())
        return nullptr;
    return static_cast<pravik::RoutineObject*>(object);
}

// What a routine's step threw, as a managed exception; anything else goes on up.
[[gnu::noinline]] PravikObject* CaughtByStep()
{
    try
    {
        throw;
    }
    catch (const pravik::ManagedException& e)
    {
        return e.Get();
    }
    catch (const std::bad_alloc&)
    {
        return pravik_exception_from_name_msg(pravik_get_corlib(), "System", "OutOfMemoryException", nullptr);
    }
    catch (const std::exception& e)
    {
        return pravik_exception_from_name_msg(pravik_get_corlib(), "System", "Exception", e.what());
    }
}

// How a step of the enumerator ended.
enum class StepOutcome : uint8_t
{
    kEnded, // MoveNext answered false
    kMore,  // MoveNext answered true
    kThrew,
};

// MoveNext of a routine resumed straight from the frame loop, without the
// managed call of the engine assembly's helper (or of the routine's own
// MoveNext): the helper's frame only ends the stack traces of what the step
// throws, and nothing managed lies under a step of the frame loop, so the
// traces read the same. A failure is reported as a managed call reports it.
// The handling of a failure stays out of line: every frame's step of every
// routine comes through here.
[[gnu::always_inline]] inline StepOutcome StepRoutineDirectly(pravik::RoutineObject* routine,
                                                              int32_t instanceID)
{
    bool more = false;
    PravikObject* thrown = nullptr;
    try
    {
        more = routine->MoveNext();
    }
    catch (...)
    {
        thrown = CaughtByStep();
    }
    if (thrown != nullptr) [[unlikely]]
    {
        LogScriptingException(FromPravik(thrown), instanceID);
        return StepOutcome::kThrew;
    }
    return more ? StepOutcome::kMore : StepOutcome::kEnded;
}

// One MoveNext through the engine assembly's helper (or, without it, the
// enumerator's own MoveNext); the result byte is set only when MoveNext
// returned true.
[[gnu::noinline]] StepOutcome InvokeManagedMoveNext(ScriptingObjectPtr enumerator,
                                                    ScriptingMethodHandle moveNext, int32_t instanceID)
{
    ScriptingExceptionPtr exception = nullptr;
    bool more;
    const EngineScriptingClassTable& table = GetEngineScriptingClassTable();
    if (table.setupCoroutineInvokeMoveNext)
    {
        uint8_t result = 0;
        ScriptingInvocation invocation(table.setupCoroutineInvokeMoveNext);
        invocation.AddObject(enumerator);
        invocation.AddPointer(&result);
        invocation.SetObjectInstanceIDContextForException(instanceID);
        invocation.Invoke(&exception);
        more = result != 0;
    }
    else
    {
        ScriptingInvocation invocation(moveNext);
        invocation.SetTarget(enumerator);
        invocation.SetObjectInstanceIDContextForException(instanceID);
        more = invocation.InvokeBool(&exception);
    }
    if (exception != nullptr)
        return StepOutcome::kThrew;
    return more ? StepOutcome::kMore : StepOutcome::kEnded;
}

// The enumerator's Current through a managed call; not read when it threw.
struct CurrentValue
{
    ScriptingObjectPtr value;
    bool read;
};
[[gnu::noinline]] CurrentValue InvokeCurrent(ScriptingObjectPtr enumerator, ScriptingMethodHandle current,
                                             int32_t instanceID)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocationNoArgs invocation(current);
    invocation.SetTarget(enumerator);
    invocation.SetObjectInstanceIDContextForException(instanceID);
    ScriptingObjectPtr value = invocation.Invoke(&exception);
    return {value, exception == nullptr};
}
} // namespace

Coroutine::Coroutine()
{
    ++g_LiveCount;
}

Coroutine::~Coroutine()
{
    --g_LiveCount;
}

int32_t Coroutine::GetLiveCount()
{
    return g_LiveCount;
}

Coroutine* Coroutine::Create(PravikBehaviour& behaviour, ScriptingObjectPtr enumerator,
                             ScriptingMethodHandle startMethod)
{
    ProcessPendingManagedReleases();
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingMethodHandle moveNext;
    ScriptingMethodHandle current;
    if (manager != nullptr && enumerator != nullptr)
    {
        const CoreScriptingClasses& core = manager->GetCoreScriptingClasses();
        moveNext = ScriptingObjectGetVirtualMethod(enumerator, core.ienumeratorMoveNext.method);
        current = ScriptingObjectGetVirtualMethod(enumerator, core.ienumeratorGetCurrent.method);
    }
    if (!moveNext || !current)
    {
        if (startMethod)
            ReportMessageFormat(kLogModeLog, behaviour.GetInstanceID(), 0,
                                "Coroutine '%s' couldn't be started!",
                                ScriptingMethodGetName(startMethod.method));
        else
            ReportMessage("Coroutine couldn't be started!", 0, "", 0, kLogModeLog, behaviour.GetInstanceID());
        return nullptr;
    }

    StepDepth depth;
    Coroutine* coroutine = TavroNew<Coroutine>(kMemNewDelete);
    coroutine->m_Enumerator = enumerator;
    coroutine->m_Routine = AsRoutine(enumerator);
    coroutine->m_EnumeratorHandle = ScriptingGCHandleNew(enumerator);
    coroutine->m_StartMethod = startMethod;
    coroutine->m_MoveNext = moveNext;
    coroutine->m_Current = current;
    coroutine->m_Behaviour = &behaviour;
    behaviour.GetCoroutines().push_front(coroutine->m_ListNode);

    Run(coroutine);
    int32_t remembered = coroutine->m_RefCount;
    Release(coroutine);
    return remembered < 2 ? nullptr : coroutine;
}

// Inline in Run, Continue and StepForPass, through which the frame's pass
// resumes every waiting step. With kPassQueues the step is the frame pass's
// own run of its record, which queues it again when the answer is true.
template <bool kPassQueues> [[gnu::always_inline]] inline bool Coroutine::RunStep(Coroutine* coroutine)
{
    StepDepth depth;
    // A step the frame's pass runs through StepForPass is held by its wait's
    // reference, which the pass gives up only after the step (the wait's
    // record left the list before the step, so no cancel reaches it); any
    // other step holds a reference of its own.
    if constexpr (!kPassQueues)
        coroutine->AddReference();
    // The routine object is the record's until its last reference goes,
    // which the step's reference holds off: it is the same after the step.
    pravik::RoutineObject* const routine = coroutine->m_Routine;
    const StepOutcome outcome = g_StepDepth == 1 && routine != nullptr
                                    ? StepRoutineDirectly(routine, InstanceIDOf(coroutine->m_Behaviour))
                                    : InvokeManagedMoveNext(coroutine->m_Enumerator, coroutine->m_MoveNext,
                                                            InstanceIDOf(coroutine->m_Behaviour));
    if constexpr (!kPassQueues)
    {
        int32_t noted = coroutine->m_RefCount;
        Release(coroutine);
        // Nothing but this step held the record: it is gone now.
        if (noted == 1)
            return false;
    }
    if (outcome == StepOutcome::kThrew)
        return false;

    if (outcome == StepOutcome::kEnded)
    {
        Ended(coroutine);
        return false;
    }
    PravikBehaviour* const behaviour = coroutine->m_Behaviour;
    if (behaviour == nullptr)
        return false;

    ScriptingObjectPtr value;
    if (routine != nullptr)
    {
        // A routine's Current is a plain read that cannot throw.
        value = FromPravik(routine->get_Current());
    }
    else
    {
        const CurrentValue current =
            InvokeCurrent(coroutine->m_Enumerator, coroutine->m_Current, behaviour->GetInstanceID());
        if (!current.read)
            return false;
        value = current.value;
    }
    if (value == nullptr)
    {
        // Most steps wait for the next frame. A step that the frame's pass
        // runs hands its reference on to the pass, which queues the step
        // again once it returns.
        if constexpr (kPassQueues)
            return true;
        if (!DelayedCallManager::RequeueRunningCall(&Continue, behaviour->GetInstanceID(), coroutine,
                                                    &Release, &StepForPass))
            coroutine->QueueNextFrame();
        return false;
    }
    coroutine->ProcessYieldedValue(value);
    return false;
}

void Coroutine::Run(Coroutine* coroutine)
{
    RunStep<false>(coroutine);
}

void Coroutine::Ended(Coroutine* coroutine)
{
    if (Coroutine* waiter = coroutine->m_Waiter)
    {
        waiter->m_WaitingFor = nullptr;
        coroutine->m_Waiter = nullptr;
        if (waiter->m_Behaviour != nullptr)
            Run(waiter);
        Release(waiter);
    }
}

void Coroutine::ProcessYieldedValue(ScriptingObjectPtr value)
{
    const EngineScriptingClassTable& table = GetEngineScriptingClassTable();
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr klass = ScriptingObjectGetClass(value);

    if (IsOfClass(klass, table.waitForSeconds))
    {
        float seconds;
        std::memcpy(&seconds, reinterpret_cast<const char*>(value) + 16, sizeof(seconds));
        AddReference();
        QueueContinuation(kCoroutineWaitNextFrame, seconds);
        return;
    }
    if (IsOfClass(klass, table.waitForFixedUpdate))
    {
        AddReference();
        QueueContinuation(kCoroutineWaitFixedUpdate, 0.0f);
        return;
    }
    if (IsOfClass(klass, table.waitForEndOfFrame))
    {
        AddReference();
        QueueContinuation(kCoroutineWaitEndOfFrame, -1.0f);
        return;
    }
    ScriptingClassPtr ienumerator =
        manager != nullptr ? manager->GetCoreScriptingClasses().ienumerator : nullptr;
    if (ienumerator != nullptr && ScriptingClassIsSubclassOf(klass, ienumerator))
    {
        // The reference this coroutine holds on itself while the nested one runs.
        AddReference();
        if (Coroutine* nested = Create(*m_Behaviour, value, ScriptingMethodHandle()))
        {
            nested->m_Waiter = this;
            m_WaitingFor = nested;
            return;
        }
        QueueContinuation(kCoroutineWaitNextFrame, 0.0f);
        return;
    }
    if (IsOfClass(klass, table.www))
    {
        // Without a download (disposed, or no web library) there is nothing
        // to wait for, and the coroutine is not continued.
        AddReference();
        DownloadWaitResult result =
            g_DownloadWait->WaitForDownload(value, &Continue, m_Behaviour, this, &Release);
        if (result == DownloadWaitResult::kNoDownload)
            --m_RefCount;
        else if (result == DownloadWaitResult::kAlreadyYielded)
        {
            ErrorString(kOperationYieldedTwiceMessage);
            QueueContinuation(kCoroutineWaitNextFrame, 0.0f);
        }
        return;
    }
    if (IsOfClass(klass, table.coroutine))
    {
        Coroutine* other = FromManaged(value);
        // A managed coroutine without record stands for one that has ended.
        if (other == nullptr || other->IsFinished())
        {
            Continue(m_Behaviour, this);
            return;
        }
        if (other->m_Waiter != nullptr)
        {
            ReportMessage(
                "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine "
                "can wait for another coroutine!",
                0, "", 0, kLogModeLog, InstanceIDOf(m_Behaviour));
            return;
        }
        AddReference();
        other->m_Waiter = this;
        m_WaitingFor = other;
        return;
    }
    if (IsOfClass(klass, table.asyncOperation))
    {
        AddReference();
        AsyncOperation* operation;
        std::memcpy(&operation, reinterpret_cast<const char*>(value) + 16, sizeof(operation));
        if (operation != nullptr && !operation->IsDone())
        {
            if (operation->HasCompletionCallback())
            {
                ErrorString(kOperationYieldedTwiceMessage);
                QueueContinuation(kCoroutineWaitNextFrame, 0.0f);
                return;
            }
            // The wait's reference travels with the registration: the
            // operation's completion continues and then releases this record.
            operation->SetCompletionCallback(&Continue, m_Behaviour, this, &Release);
            if (m_AsyncOperation != nullptr)
                m_AsyncOperation->Release();
            operation->Retain();
            m_AsyncOperation = operation;
            return;
        }
        QueueContinuation(kCoroutineWaitNextFrame, 0.0f);
        return;
    }
    AddReference();
    QueueContinuation(kCoroutineWaitNextFrame, 0.0f);
}

void Coroutine::SetDownloadWait(IDownloadWait* wait)
{
    g_DownloadWait = wait != nullptr ? wait : &g_NoDownloadWait;
}

void Coroutine::QueueContinuation(uint32_t modeFlags, float delaySeconds)
{
    QueueDelayedCall(&Continue, InstanceIDOf(m_Behaviour), this, &Release, modeFlags, delaySeconds, 0.0f);
}

void Coroutine::QueueNextFrame()
{
    // The manager's short form for a step that waits for the next frame.
    AddReference();
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->QueueNextFrameCall(&Continue, InstanceIDOf(m_Behaviour), this, &Release, &StepForPass);
    else
        Release(this);
}

void Coroutine::Continue(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (object != nullptr && object == coroutine->m_Behaviour) [[likely]]
    {
        RunStep<false>(coroutine);
        return;
    }
    ReportMessage("Coroutine continue failure", 0, "", 0, kLogModeError, 0);
}

bool Coroutine::StepForPass(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (object != nullptr && object == coroutine->m_Behaviour) [[likely]]
        return RunStep<true>(coroutine);
    ReportMessage("Coroutine continue failure", 0, "", 0, kLogModeError, 0);
    return false;
}

void Coroutine::Release(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (--coroutine->m_RefCount > 0)
        return;
    coroutine->m_Finished = 1;
    if (Coroutine* waiter = coroutine->m_Waiter)
    {
        coroutine->m_Waiter = nullptr;
        if (waiter->m_WaitingFor == coroutine)
            waiter->m_WaitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* awaited = coroutine->m_WaitingFor)
    {
        if (awaited->m_Waiter == coroutine)
            awaited->m_Waiter = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    coroutine->m_ListNode.RemoveFromList();
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        coroutine->m_AsyncOperation = nullptr;
        operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    ScriptingGCHandleFree(coroutine->m_EnumeratorHandle);
    coroutine->m_EnumeratorHandle = 0;
    coroutine->m_Enumerator = nullptr;
    coroutine->m_Routine = nullptr;
    if (!coroutine->m_HeldByManagedObject)
        Free(coroutine);
}

void Coroutine::Stop(Coroutine* coroutine)
{
    coroutine->m_ListNode.RemoveFromList();
    coroutine->m_Behaviour = nullptr;
    if (Coroutine* awaited = coroutine->m_WaitingFor)
    {
        awaited->m_Waiter = nullptr;
        coroutine->m_WaitingFor = nullptr;
        Release(coroutine);
    }
    else if (coroutine->m_AsyncOperation != nullptr && coroutine->m_AsyncOperation->HasCompletionCallback())
    {
        // The wait's reference is given up here, so the operation must not
        // give it up again when it completes.
        coroutine->m_AsyncOperation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
        Release(coroutine);
    }
}

void Coroutine::ReleaseFromManaged(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    if (!CurrentThreadIsMainThread())
    {
        PendingReleases& pending = Pending();
        AutoLock lock(pending.mutex);
        pending.records.push_back(coroutine);
        pending.any.store(true, std::memory_order_release);
        return;
    }
    ProcessPendingManagedReleases();
    if (!coroutine->m_HeldByManagedObject)
        return;
    if (coroutine->m_RefCount != 0)
    {
        coroutine->m_HeldByManagedObject = false;
        return;
    }
    if (coroutine->IsInList())
    {
        ReportMessage("coroutine->IsInList()", 0, "", 0, kLogModeError, 0);
        coroutine->m_ListNode.RemoveFromList();
    }
    Free(coroutine);
}

void Coroutine::ProcessPendingManagedReleases()
{
    PendingReleases& pending = Pending();
    if (!pending.any.load(std::memory_order_acquire))
        return;
    dynamic_array<Coroutine*> records(kMemNewDelete);
    {
        AutoLock lock(pending.mutex);
        records.swap(pending.records);
        pending.any.store(false, std::memory_order_release);
    }
    for (Coroutine* coroutine : records)
        ReleaseFromManaged(coroutine);
}

ScriptingObjectPtr Coroutine::CreateManagedCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    ScriptingClassPtr klass = GetEngineScriptingClassTable().coroutine;
    ScriptingObjectPtr managed = klass != nullptr ? ScriptingNewObject(klass) : nullptr;
    if (managed == nullptr)
        return nullptr;
    coroutine->m_HeldByManagedObject = true;
    std::memcpy(reinterpret_cast<char*>(managed) + 16, &coroutine, sizeof(coroutine));
    return managed;
}

Coroutine* Coroutine::FromManaged(ScriptingObjectPtr managed)
{
    if (managed == nullptr)
        return nullptr;
    Coroutine* coroutine;
    std::memcpy(&coroutine, reinterpret_cast<const char*>(managed) + 16, sizeof(coroutine));
    return coroutine;
}

void Coroutine::Free(Coroutine* coroutine)
{
    coroutine->m_ListNode.RemoveFromList();
    TavroDelete(coroutine, kMemNewDelete);
}
