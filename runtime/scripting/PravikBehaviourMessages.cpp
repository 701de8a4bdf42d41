// Calls of a script behaviour's methods from native code, with their argument
// conversions, and the delivery of engine messages to scripts.
#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/MessageHandler.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptBehaviourHooks.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingExceptionLog.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingLookups.h"
#include "runtime/scripting/ScriptingManager.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// Asks the managed object rather than the behaviour, whose memory may already be gone after a
// script call.
bool MessageTargetLives(ScriptingObjectPtr instance)
{
    return ScriptingObjectGetCachedPtr(instance) != nullptr;
}

// Relies on the type codes from boolean to R8 being contiguous, with the string, object and class
// codes outside that range.
bool IsPrimitive(int code)
{
    return code >= pravik::kTypeBoolean && code <= pravik::kTypeR8;
}

int TypeCodeOfClass(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingTypeGetTypeCode(ScriptingClassGetType(klass)) : 0;
}

// Reads a boxed number as a double, which holds every int32 and float exactly. A code other than
// R8 or R4 is read as a four-byte int32, so the caller must have checked the code first, as
// PrepareArgument does with isNumber.
double ReadNumber(ScriptingObjectPtr boxed, int code)
{
    const void* value = ScriptingUnboxValue(boxed);
    if (code == pravik::kTypeR8)
    {
        double d;
        std::memcpy(&d, value, sizeof(d));
        return d;
    }
    if (code == pravik::kTypeR4)
    {
        float f;
        std::memcpy(&f, value, sizeof(f));
        return f;
    }
    int32_t i;
    std::memcpy(&i, value, sizeof(i));
    return i;
}

// Toward zero, and a value the range cannot hold stops at its end (NaN is 0).
int32_t SaturatingTruncate(double value)
{
    // NaN must be caught first: it fails both range comparisons below, and converting it to
    // int32_t is undefined.
    if (std::isnan(value))
        return 0;
    // Both limits are exact as doubles. So 3e9 gives 2147483647, -3e9 gives -2147483648, and
    // whatever reaches the final cast fits, such as -2.9 giving -2.
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// The storage a converted argument lives in during the call.
union ConvertedArgument
{
    double d;
    float f;
    int32_t i;
};

// The argument as the parameter takes it, or null when nothing matches.
void* PrepareArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument, ConvertedArgument& storage)
{
    // Looks at parameter 0 alone; CallMethodWithArgument gets here with exactly one parameter and
    // a non-null argument.
    ScriptingTypePtr parameterType = ScriptingMethodGetParamType(method, 0);
    int parameterCode = ScriptingTypeGetTypeCode(parameterType);
    ScriptingClassPtr parameterClass = ScriptingClassFromType(parameterType);
    ScriptingClassPtr argumentClass = ScriptingObjectGetClass(argument);
    int argumentCode = TypeCodeOfClass(argumentClass);
    auto isNumber = [](int code)
    { return code == pravik::kTypeR8 || code == pravik::kTypeR4 || code == pravik::kTypeI4; };

    if (IsPrimitive(parameterCode))
    {
        if (argumentCode == parameterCode)
            return ScriptingUnboxValue(argument);
        // Boxed booleans, chars and other integer widths are not converted here; null sends the
        // call to the managed fallback in CallMethodWithArgument.
        if (!isNumber(argumentCode))
            return nullptr;
        // An int 3 for a float parameter becomes 3.0f in storage, and a float 2.9 for an int
        // parameter becomes 2. The returned pointer refers to the caller's storage, which has to
        // live until the invocation is over.
        double value = ReadNumber(argument, argumentCode);
        if (parameterCode == pravik::kTypeR8 && argumentCode != pravik::kTypeR8)
        {
            storage.d = value;
            return &storage.d;
        }
        if (parameterCode == pravik::kTypeR4 && argumentCode != pravik::kTypeR4)
        {
            storage.f = float(value);
            return &storage.f;
        }
        if (parameterCode == pravik::kTypeI4 && argumentCode != pravik::kTypeI4)
        {
            storage.i = SaturatingTruncate(value);
            return &storage.i;
        }
        return nullptr;
    }
    // Reference types are passed as the object itself, value types as a pointer to the unboxed
    // data.
    switch (parameterCode)
    {
    case pravik::kTypeString:
        return argumentCode == pravik::kTypeString ? argument : nullptr;
    case pravik::kTypeObject:
        return argument;
    case pravik::kTypeValueType:
        // Value types need the very same class, since their raw bytes are handed over as they are.
        return argumentClass == parameterClass ? ScriptingUnboxValue(argument) : nullptr;
    case pravik::kTypeClass:
        return ScriptingClassIsSubclassOf(argumentClass, parameterClass) ? argument : nullptr;
    default:
        return nullptr;
    }
}

const MessageIdentifier* MessageOf(int messageID)
{
    MessageHandlerRegistry* registry = GetMessageHandlerRegistry();
    return registry != nullptr ? registry->GetMessageIdentifier(messageID) : nullptr;
}
} // namespace

bool PravikBehaviour::CallMethod(ScriptingMethodHandle method)
{
    ScriptingObjectPtr instance = GetInstance();
    ScriptingInvocationNoArgs invocation(method);
    invocation.SetTarget(instance);
    invocation.SetObjectInstanceIDContextForException(ScriptingObjectGetInstanceID(instance));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

bool PravikBehaviour::CallMethodByName(const char* name)
{
    ScriptingMethodPtr method =
        ScriptingFindMethodInHierarchy(GetScriptClass(), name, kScriptingMethodNoParameters);
    if (method == nullptr)
        return false;
    CallMethod(ScriptingMethodHandle(method));
    // True means the method was found and called; an exception inside it does not change the
    // result.
    return true;
}

// Finds instance methods without asking for a parameter count, which CallMethodWithArgument checks
// later. Without a managed instance the handle is empty and tests false.
ScriptingMethodHandle PravikBehaviour::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr)
        return ScriptingMethodHandle();
    return ScriptingMethodHandle(
        ScriptingFindMethodInHierarchy(GetScriptClass(), name, kScriptingMethodInstanceOnly));
}

// Calls a method that takes no parameter or one. An argument offered to a method without
// parameters is ignored. A count mismatch is reported and returns null with the exception left
// null, so the caller cannot tell it from a method that returned null.
ScriptingObjectPtr PravikBehaviour::CallMethodWithArgument(ScriptingMethodHandle method,
                                                           ScriptingObjectPtr argument,
                                                           ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = GetInstance();
    int parameters = ScriptingMethodGetParamCount(method.method);
    const char* methodName = ScriptingMethodGetName(method.method);
    if (parameters > 0 && (argument == nullptr || parameters > 1))
    {
        EngineString className = GetScriptClassName();
        if (argument == nullptr)
            ReportMessageFormat(
                kLogModeError, GetInstanceID(), __LINE__,
                "Failed to call function %s of class %s\nCalling function %s with no parameters "
                "but the function requires %d.",
                methodName, className.c_str(), methodName, parameters);
        else
            ReportMessageFormat(
                kLogModeError, GetInstanceID(), __LINE__,
                "Failed to call function %s of class %s\nCalling function %s with 1 parameter but "
                "the function requires %d.",
                methodName, className.c_str(), methodName, parameters);
        return nullptr;
    }

    ScriptingInvocation invocation(method);
    invocation.SetTarget(instance);
    // Logging is off because the exception goes back to the caller; CallMethodStartCoroutine logs
    // it itself.
    invocation.SetLogException(false);
    if (parameters == 0)
        return invocation.Invoke(exception);

    ConvertedArgument storage;
    if (void* prepared = PrepareArgument(method.method, argument, storage))
    {
        // The slot takes whatever pointer the parameter needs: an object reference, or the address
        // of unboxed data. The cast does not turn a value in storage into a managed object.
        invocation.Arguments().AddObject(static_cast<ScriptingObjectPtr>(prepared));
        return invocation.Invoke(exception);
    }
    // The managed side converts what native code cannot.
    ScriptingInvocation member(GetEngineScriptingClassTable().setupCoroutineInvokeMember);
    member.SetLogException(false);
    member.AddObject(instance);
    member.AddString(methodName);
    member.AddObject(argument);
    return member.Invoke(exception);
}

Coroutine* PravikBehaviour::CallMethodStartCoroutine(ScriptingMethodHandle method,
                                                     ScriptingObjectPtr argument)
{
    // Kept in a local because the call may destroy this behaviour; from then on the code goes by
    // the managed object, down to the ID used for logging.
    ScriptingObjectPtr instance = GetInstance();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr returned = CallMethodWithArgument(method, argument, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, ScriptingObjectGetInstanceID(instance));
        return nullptr;
    }
    // A method that destroyed its own behaviour starts nothing.
    if (returned == nullptr || !MessageTargetLives(instance))
        return nullptr;
    return StartCoroutineFromReturnValue(method, returned);
}

// Decides by the declared return type, not by the object: it must be exactly the core enumerator
// class, so a method declared to return object starts nothing even if it hands back an enumerator.
Coroutine* PravikBehaviour::StartCoroutineFromReturnValue(ScriptingMethodHandle method,
                                                          ScriptingObjectPtr returned)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr ienumerator =
        manager != nullptr ? manager->GetCoreScriptingClasses().ienumerator : nullptr;
    ScriptingTypePtr returnType = ScriptingMethodGetReturnType(method.method);
    if (ienumerator == nullptr || returnType == nullptr || ScriptingClassFromType(returnType) != ienumerator)
        return nullptr;
    return Coroutine::Create(*this, returned, method);
}

// Delivers one engine message: finds the script's method for it, builds at most one argument,
// makes the call, and starts a coroutine if the method returned an enumerator.
void PravikBehaviour::HandleMessage(Object* receiver, int messageID, MessageData& data)
{
    PravikBehaviour& behaviour = *static_cast<PravikBehaviour*>(receiver);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (instance == nullptr || behaviour.IsDormant())
        return;
    // Message methods sit in the cache's slots from kScriptMessageSlotBase on, offset by message
    // ID. An empty slot means the script has no method for this message.
    ScriptingMethodHandle method = behaviour.m_ScriptCache->GetMethod(kScriptMessageSlotBase + messageID);
    if (!method)
        return;
    const MessageIdentifier* message = MessageOf(messageID);
    // A disabled behaviour still receives messages that lack the skip option, and also those whose
    // ID has no identifier.
    if (!behaviour.GetEnabled() && message != nullptr &&
        (message->options & MessageIdentifier::kSkipDisabledBehaviours) != 0)
        return;

    ScriptingInvocation invocation(method);
    invocation.SetTarget(instance);
    invocation.SetObjectInstanceIDContextForException(behaviour.GetInstanceID());
    if (ScriptingMethodGetParamCount(method.method) == 1)
    {
        switch (data.type)
        {
        case MessageIdentifier::kNoParameter:
            break;
        case MessageIdentifier::kIntParameter:
            invocation.AddInt(data.intValue);
            break;
        case MessageIdentifier::kBoolParameter:
            invocation.AddBoolean(data.intValue != 0);
            break;
        case MessageIdentifier::kFloatParameter:
            invocation.AddFloat(data.floatValue);
            break;
        case MessageIdentifier::kManagedObjectParameter:
        {
            ScriptingObjectPtr object = static_cast<ScriptingObjectPtr>(data.pointerValue);
            ScriptingTypePtr parameterType = ScriptingMethodGetParamType(method.method, 0);
            ScriptingClassPtr parameterClass =
                parameterType != nullptr ? ScriptingClassFromType(parameterType) : nullptr;
            // A mismatched object is reported and the call dropped, because the script may declare
            // a parameter of an unrelated class. A null object skips the check and is passed on.
            if (object != nullptr && parameterClass != nullptr &&
                !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(object), parameterClass))
            {
                ReportMessageFormat(
                    kLogModeError, behaviour.GetInstanceID(), __LINE__,
                    "%s couldn't be called because the expected parameter %s doesn't match %s.",
                    ScriptingMethodGetName(method.method), ScriptingClassGetName(parameterClass),
                    ScriptingClassGetName(ScriptingObjectGetClass(object)));
                return;
            }
            invocation.AddObject(object);
            break;
        }
        case MessageIdentifier::kCollisionParameter:
            // The managed collision is built at this point, so a method declared without
            // parameters does not cause one to be made.
            invocation.AddObject(GetPhysicsMessages().MakeCollision(data.pointerValue));
            break;
        case MessageIdentifier::kCollision2DParameter:
            invocation.AddObject(GetPhysicsMessages().MakeCollision2D(data.pointerValue));
            break;
        default:
            invocation.AddObject(ScriptingWrapperForObject(static_cast<Object*>(data.pointerValue)));
            break;
        }
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr returned = invocation.Invoke(&exception);
    // The handler may have destroyed the behaviour, so the liveness test must pass before the
    // reference is used again.
    if (returned != nullptr && exception == nullptr && MessageTargetLives(instance))
        behaviour.StartCoroutineFromReturnValue(method, returned);
}

// Unlike HandleMessage, this ignores the enabled and dormant states: it answers whether the script
// has a method for the message.
bool PravikBehaviour::CanHandleMessage(Object* receiver, int messageID, MessageData&)
{
    PravikBehaviour& behaviour = *static_cast<PravikBehaviour*>(receiver);
    return behaviour.GetInstance() != nullptr && behaviour.m_ScriptCache != nullptr &&
           behaviour.m_ScriptCache->GetMethod(kScriptMessageSlotBase + messageID);
}

// Works out which of the listed messages the script handles, one bit per row or group of rows, and
// stores the result in the script cache so that later calls return it at once.
uint32_t PravikBehaviour::GetMessageMask() const
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr)
        return 0;
    // Asked each time a component joins the behaviour's game object.
    const uint32_t known = m_ScriptCache->GetMessageMask();
    if (known != PravikScriptCache::kMessageMaskUnknown)
        return known;
    struct MaskRow
    {
        // An address, so the message ID is read when a mask is built and not when the table is
        // initialised.
        const MessageIdentifier* message;
        uint32_t bit;
    };
    static const MaskRow kRows[] = {
        {&kOnCollisionStay, 0x001},    {&kOnCollisionEnter, 0x002},  {&kOnCollisionExit, 0x002},
        {&kOnWillRenderObject, 0x010}, {&kOnAnimatorMove, 0x040},    {&kOnAnimatorIK, 0x080},
        {&kOnCollisionEnter2D, 0x100}, {&kOnCollisionExit2D, 0x100}, {&kOnCollisionStay2D, 0x100},
        {&kOnTriggerStay, 0x200},
    };
    uint32_t mask = 0;
    // Rows can share a bit: a script with methods for kOnCollisionExit and kOnTriggerStay gets
    // 0x002 | 0x200 = 0x202. A negative ID is skipped because it would address a slot below the
    // message slots.
    for (const MaskRow& row : kRows)
        if (row.message->messageID >= 0 &&
            m_ScriptCache->GetMethod(kScriptMessageSlotBase + row.message->messageID))
            mask |= row.bit;
    m_ScriptCache->SetMessageMask(mask);
    return mask;
}
