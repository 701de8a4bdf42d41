/*
 * Implements the shared lifetime and the one-time completion of asynchronous operations.
 * InvokeCompletionCallback and CancelCompletionCallback each use up the registration and run its
 * release callback, and both take a null m_CompletionCallback to mean that nothing is registered.
 */
#include "runtime/persistence/loading/AsyncOperation.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"

AsyncOperation::~AsyncOperation() = default;

void AsyncOperation::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void AsyncOperation::Release()
{
    // fetch_sub returns the count before the drop, so just one thread sees 1 - 1 and deletes.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) - 1 != 0)
        return;
    TavroDelete(this, m_MemLabel);
}

void AsyncOperation::SetCompletionCallback(CompletionCallback completion, Object* result, void* userData,
                                           ReleaseCallback release)
{
    // Replaces an earlier registration without running its release callback.
    m_CompletionCallback = completion;
    m_ReleaseCallback = release;
    m_UserData = userData;
    // Kept as an ID, not a pointer, so a result destroyed before completion is found missing
    // instead of dangling.
    m_ResultInstanceID = result != nullptr ? result->GetInstanceID() : 0;
}

void AsyncOperation::InvokeCompletionCallback()
{
    if (m_CompletionCallback == nullptr)
        return;
    // Copied to locals because the callback may register a new completion and overwrite the
    // members.
    CompletionCallback completion = m_CompletionCallback;
    ReleaseCallback release = m_ReleaseCallback;
    void* userData = m_UserData;
    // Cleared first: a callback that waits on the operation again must not run twice.
    m_CompletionCallback = nullptr;
    Object* result = InstanceIDToObject(m_ResultInstanceID);
    if (result != nullptr)
        completion(result, userData);
    if (release != nullptr)
        release(userData);
}

void AsyncOperation::CancelCompletionCallback()
{
    if (m_CompletionCallback == nullptr)
        return;
    m_CompletionCallback = nullptr;
    if (m_ReleaseCallback != nullptr)
        m_ReleaseCallback(m_UserData);
}

int32_t PriorityFromScript(int32_t priority)
{
    if (priority >= 0)
        return priority;
    ErrorString("Priority can't be set to negative value");
    return 0;
}

void SetPriorityFromScript(AsyncOperation& operation, int32_t priority)
{
    operation.SetPriority(PriorityFromScript(priority));
}
