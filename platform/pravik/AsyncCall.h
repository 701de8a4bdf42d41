#pragma once
// Asynchronous delegate calls: BeginInvoke runs the call on a worker thread
// of its own, attached to the runtime (so the collector scans its stack and
// the managed references it holds), and returns the call's IAsyncResult;
// EndInvoke waits for the call, then returns its result or raises the
// exception that escaped it. The callback given to BeginInvoke runs on the
// worker once the call is over, after EndInvoke can already return.
#include <atomic>

#include "platform/pravik/Delegate.h"
#include "platform/pravik/Interfaces.h"

namespace System
{

class Exception;

class IAsyncResult
{
    PRAVIK_INTERFACE(IAsyncResult)
public:
    virtual pravik::Object* get_AsyncState() = 0;
    virtual bool get_IsCompleted() = 0;
    virtual bool get_CompletedSynchronously() = 0;
};

class AsyncCallback final : public pravik::DelegateOf<void(IAsyncResult*)>
{
    PRAVIK_OBJECT(AsyncCallback, pravik::DelegateOf<void(IAsyncResult*)>)
};

} // namespace System

namespace pravik
{

// One asynchronous call: its delegate, the block with its arguments and
// result (collector memory, laid out by the delegate type), and how it ended.
class AsyncDelegateCall final : public Object, public System::IAsyncResult
{
    PRAVIK_OBJECT(AsyncDelegateCall, Object)
public:
    Object* get_AsyncState() override { return m_State; }
    bool get_IsCompleted() override { return m_Completed.load(std::memory_order_acquire) != 0; }
    bool get_CompletedSynchronously() override { return false; }

    System::Delegate* m_Delegate;
    void* m_Call;
    void (*m_Run)(void* call);
    System::AsyncCallback* m_Callback;
    Object* m_State;
    System::Exception* m_Exception; // what escaped the call, once completed
    std::atomic<int32_t> m_Completed;
    std::atomic<int32_t> m_Ended; // EndInvoke has taken the call
};

} // namespace pravik
