// Delayed and repeated calls of a script's methods by name: one delayed call
// per request, owned by the behaviour's instance ID, so requests die with it.
#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
// Invokes run after fixed steps and after Update and LateUpdate.
constexpr uint32_t kInvokeMode = 3;
// Strict lower limit: a rate equal to it is refused as well.
constexpr float kSmallestRepeatRate = 0.00001f;

void InvokeCallback(Object* object, void* userData)
{
    PravikBehaviour* behaviour = static_cast<PravikBehaviour*>(object);
    // The managed instance can be gone while the native behaviour still exists; the call is then
    // dropped.
    if (behaviour->GetInstance() != nullptr)
        behaviour->CallMethodByName(static_cast<const char*>(userData));
}

void FreeInvokeName(void* userData)
{
    TAVRO_FREE(kMemDefault, userData);
}

bool NameMatches(void* userData, void* name)
{
    return std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(name)) == 0;
}
} // namespace

void PravikBehaviour::InvokeDelayed(const char* name, float delaySeconds, float repeatRate)
{
    // Written as a negated acceptance so that NaN, which fails both comparisons, is refused along
    // with negative rates. Zero is accepted.
    if (!(repeatRate > kSmallestRepeatRate || repeatRate == 0.0f))
        ScriptingRaiseEngineException("Invoke repeat rate has to be larger than 0.00001F)");
    size_t length = std::strlen(name);
    // The request outlives this function, so it gets its own copy of the name, terminator
    // included; FreeInvokeName is handed over with it as the clean-up.
    char* copy = static_cast<char*>(TAVRO_MALLOC(kMemDefault, length + 1));
    std::memcpy(copy, name, length + 1);
    QueueDelayedCall(&InvokeCallback, GetInstanceID(), copy, &FreeInvokeName, kInvokeMode, delaySeconds,
                     repeatRate);
}

void PravikBehaviour::CancelInvokeByName(const char* name)
{
    // The callback address separates these requests from coroutine waits, which belong to the same
    // instance ID but use Coroutine::Continue.
    CancelDelayedCalls(GetInstanceID(), &InvokeCallback, &NameMatches, const_cast<char*>(name));
}

void PravikBehaviour::CancelAllInvokes()
{
    // With no test function, requests are picked by ID and callback alone, whatever method they
    // name.
    CancelDelayedCalls(GetInstanceID(), &InvokeCallback, nullptr, nullptr);
}

bool PravikBehaviour::IsInvokingByName(const char* name) const
{
    return HasDelayedCall(GetInstanceID(), &InvokeCallback, &NameMatches, const_cast<char*>(name));
}

bool PravikBehaviour::IsInvokingAny() const
{
    return HasDelayedCall(GetInstanceID(), &InvokeCallback, nullptr, nullptr);
}
