#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "runtime/foundation/memory/MemoryManager.h"

class Object;

// Base of every operation that runs over several frames and that scripts can
// wait on or poll: scene loads, bundle loads, unloading unused assets. Whoever
// holds a reference keeps the operation alive; the last Release deletes it, on
// whichever thread that happens (the loading thread and the main thread both
// hold references, so the count changes only atomically). The completion
// callback is set, run and cancelled on the main thread only, and runs at most
// once.
class AsyncOperation
{
public:
    // Called with the result object and the user data when the operation completes.
    using CompletionCallback = void (*)(Object* result, void* userData);
    // Releases the user data; called after the completion callback, or alone
    // when the completion is abandoned.
    using ReleaseCallback = void (*)(void* userData);

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;
    virtual ~AsyncOperation();

    // Virtual operations, in slot order after the destructor.
    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int32_t GetPriority() { return 0; }
    virtual void SetPriority(int32_t priority) { (void)priority; }
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool allow) { (void)allow; }

    void Retain();
    // The thread that drops the last reference deletes the operation.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

    // All nulls clear the registration (a routine that stops waiting does so).
    void SetCompletionCallback(CompletionCallback completion, Object* result, void* userData,
                               ReleaseCallback release);
    // Runs the registered completion once: the callback with the result object
    // when it still exists, then the release callback; nothing when none is set.
    void InvokeCompletionCallback();
    // Abandons a registered completion: only the release callback runs.
    void CancelCompletionCallback();
    bool HasCompletionCallback() const { return m_CompletionCallback != nullptr; }
    int32_t GetResultInstanceID() const { return m_ResultInstanceID; }

    // The label the operation was allocated under (set by CreateAsyncOperation).
    MemLabelId GetMemoryLabel() const { return m_MemLabel; }

private:
    template <class T, class... Args> friend T* CreateAsyncOperation(MemLabelId label, Args&&... args);

    std::atomic<int32_t> m_RefCount{1};
    CompletionCallback m_CompletionCallback = nullptr;
    ReleaseCallback m_ReleaseCallback = nullptr;
    void* m_UserData = nullptr;
    int32_t m_ResultInstanceID = 0;
    MemLabelId m_MemLabel = kMemDefault;
};

// Makes an operation under a label; it starts with the creator's reference.
template <class T, class... Args> T* CreateAsyncOperation(MemLabelId label, Args&&... args)
{
    T* operation = TavroNew<T>(label, std::forward<Args>(args)...);
    operation->m_MemLabel = label;
    return operation;
}

// What the script binding's priority setter does before SetPriority: a
// negative priority becomes 0 and is reported.
void SetPriorityFromScript(AsyncOperation& operation, int32_t priority);
// The priority SetPriorityFromScript passes on, reported as it does (for a
// binding that must report before it looks at its operation).
int32_t PriorityFromScript(int32_t priority);
