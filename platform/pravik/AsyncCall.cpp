#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include "platform/pravik/AsyncCall.h"

#include <gc/gc.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/GCHandle.h"
#include "platform/pravik/Pravik.h"

namespace System
{

namespace
{
constexpr uint16_t kAbstract =
    pravik::kMethodPublic | pravik::kMethodVirtual | pravik::kMethodAbstract | pravik::kMethodNewSlot;
pravik::MethodInfo kAsyncResultMethods[] = {
    PRAVIK_METHOD(IAsyncResult, get_AsyncState, kAbstract | pravik::kMethodSpecialName),
    PRAVIK_METHOD(IAsyncResult, get_IsCompleted, kAbstract | pravik::kMethodSpecialName),
    PRAVIK_METHOD(IAsyncResult, get_CompletedSynchronously, kAbstract | pravik::kMethodSpecialName),
};
pravik::MethodInfo kAsyncCallbackMethods[] = {
    PRAVIK_DELEGATE_METHODS(pravik::kMethodPublic | pravik::kMethodVirtual,
                            pravik::DelegateOf<void(IAsyncResult*)>),
};
} // namespace

PRAVIK_DEFINE_CLASS(IAsyncResult,
                    {.nameSpace = "System", .name = "IAsyncResult", .methods = kAsyncResultMethods});
PRAVIK_DEFINE_CLASS(AsyncCallback, {.nameSpace = "System",
                                    .name = "AsyncCallback",
                                    .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                    .methods = kAsyncCallbackMethods});

} // namespace System

namespace pravik
{

namespace
{
constexpr uint16_t kImpl = kMethodPublic | kMethodVirtual | kMethodFinal;
MethodInfo kCallMethods[] = {
    PRAVIK_METHOD(AsyncDelegateCall, get_AsyncState, kImpl | kMethodSpecialName),
    PRAVIK_METHOD(AsyncDelegateCall, get_IsCompleted, kImpl | kMethodSpecialName),
    PRAVIK_METHOD(AsyncDelegateCall, get_CompletedSynchronously, kImpl | kMethodSpecialName),
};
const ClassGetter kCallInterfaces[] = {&ClassOf<System::IAsyncResult>};

// A callback's exception has no caller to go to: it goes to the domain's
// unhandled-exception event, or to standard error when nothing listens.
void ReportCallbackException(System::Exception* exception)
{
    if (pravik_raise_unhandled_exception(exception, false))
        return;
    std::fprintf(stderr, "Unhandled exception in an asynchronous callback: %s\n",
                 System::String::ToUtf8(exception->ToString()).c_str());
}

void Complete(AsyncDelegateCall* call)
{
    call->m_Completed.store(1, std::memory_order_release);
    call->m_Completed.notify_all();
}

// Runs the call; true when its end is still to be announced (no callback:
// the worker announces it once marked blocked again, so the caller it
// releases never collects while the worker still has to be marked).
bool RunOnWorker(AsyncDelegateCall* call)
{
    try
    {
        call->m_Run(call->m_Call);
    }
    catch (const ManagedException& escaped)
    {
        call->m_Exception = escaped.Get();
    }
    if (!call->m_Callback)
        return true;
    Complete(call);
    try
    {
        call->m_Callback->Invoke(call);
    }
    catch (const ManagedException& escaped)
    {
        ReportCallbackException(escaped.Get());
    }
    return false;
}
// The workers. Each stays attached for the life of the process, so no
// worker ever leaves the collector's thread list while a collection may run;
// a call that finds no worker free starts one, so calls that wait for each
// other never wait for a worker. Every section under the lock runs marked as
// blocked: a thread stopped for a collection never holds it while another
// waits for it.
struct Workers
{
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<uint32_t> calls; // GC handles of the calls not yet taken
    size_t available = 0;       // workers waiting or starting
};
Workers& TheWorkers()
{
    static Workers* workers = new Workers; // outlives the workers it serves
    return *workers;
}

template <class Section> void WhileBlocked(Section section)
{
    GC_do_blocking(
        [](void* s) -> void*
        {
            (*static_cast<Section*>(s))();
            return nullptr;
        },
        &section);
}

void WorkerLoop()
{
    pravik_thread_attach(pravik_domain_get());
    Workers& workers = TheWorkers();
    bool finished = false;
    AsyncDelegateCall* unannounced = nullptr; // on this stack, so still scanned
    for (;;)
    {
        uint32_t handle = 0;
        WhileBlocked(
            [&]
            {
                if (unannounced)
                    Complete(unannounced);
                std::unique_lock lock(workers.mutex);
                if (finished)
                    ++workers.available;
                workers.queued.wait(lock, [&] { return !workers.calls.empty(); });
                handle = workers.calls.front();
                workers.calls.pop_front();
                --workers.available;
            });
        auto* call = static_cast<AsyncDelegateCall*>(GCHandleTarget(handle));
        GCHandleFree(handle);
        unannounced = RunOnWorker(call) ? call : nullptr;
        finished = true;
    }
}

void Queue(uint32_t handle)
{
    Workers& workers = TheWorkers();
    WhileBlocked(
        [&]
        {
            std::lock_guard lock(workers.mutex);
            workers.calls.push_back(handle);
            if (workers.available < workers.calls.size())
            {
                ++workers.available;
                std::thread(WorkerLoop).detach();
            }
            workers.queued.notify_one();
        });
}

} // namespace

PRAVIK_DEFINE_CLASS(AsyncDelegateCall, {.nameSpace = "System.Runtime.CompilerServices",
                                        .name = "AsyncDelegateCall",
                                        .flags = kTypeNotPublic | kTypeSealed,
                                        .interfaces = kCallInterfaces,
                                        .methods = kCallMethods});

namespace detail
{

System::IAsyncResult* BeginAsyncCall(System::Delegate* delegate, void* call, void (*run)(void* call),
                                     System::AsyncCallback* callback, Object* state)
{
    auto* record = static_cast<AsyncDelegateCall*>(AllocateObject(ClassOf<AsyncDelegateCall>()));
    record->m_Delegate = delegate;
    record->m_Call = call;
    record->m_Run = run;
    record->m_Callback = callback;
    record->m_State = state;
    // The queue is native memory: a handle keeps the call until a worker
    // holds it on its stack.
    Queue(GCHandleNew(record, GCHandleKind::Normal));
    return record;
}

void* EndAsyncCall(System::Delegate* delegate, System::IAsyncResult* result)
{
    if (!result)
        ThrowArgumentNull("result");
    auto* record = As<AsyncDelegateCall>(result);
    if (!record || record->m_Delegate != delegate)
        ThrowInvalidOperation("The IAsyncResult object provided does not match this delegate.");
    if (record->m_Ended.exchange(1, std::memory_order_acq_rel) != 0)
        ThrowInvalidOperation("EndInvoke can only be called once for each asynchronous operation.");
    // Waiting marked as blocked, so that a collection on another thread
    // does not wait for this one; nothing managed is touched meanwhile.
    GC_do_blocking(
        [](void* waited) -> void*
        {
            auto& completed = *static_cast<std::atomic<int32_t>*>(waited);
            while (completed.load(std::memory_order_acquire) == 0)
                completed.wait(0, std::memory_order_acquire);
            return nullptr;
        },
        &record->m_Completed);
    if (record->m_Exception)
        ThrowManaged(record->m_Exception);
    return record->m_Call;
}

} // namespace detail

} // namespace pravik
