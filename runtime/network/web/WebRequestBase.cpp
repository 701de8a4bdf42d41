/*
 * Sets up and tears down the part of a web request that does not depend on the transport; the
 * mutex is the one thing allocated here, and cleanup returns it under the same memory label.
 */
#include "runtime/network/web/WebRequestBase.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/Mutex.h"

namespace
{
constexpr int32_t kInitialRequestState = 2;
} // namespace

void InitWebRequestBase(WebRequestBase& request, uint8_t flag, uint64_t firstValue, uint64_t secondValue,
                        uint32_t code)
{
    request.errorText.clear();
    request.flags = 0;
    request.mutex = TavroNew<Mutex>(kMemWebRequest);
    request.creationFlag = flag;
    request.creationValues[0] = firstValue;
    request.creationValues[1] = secondValue;
    request.creationCode = code;
    request.state = kInitialRequestState;
    request.uploadProgress = 0.0f;
    request.downloadProgress = 0.0f;
    request.referenceCount.store(1, std::memory_order_relaxed);
}

void CleanupWebRequestBase(WebRequestBase& request)
{
    if (request.mutex != nullptr)
        TavroDelete(request.mutex, kMemWebRequest);
    // A second cleanup then finds nothing to free.
    request.mutex = nullptr;
}
