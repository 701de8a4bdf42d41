/*
 * Packs native values into the pointer array the managed runtime takes, runs methods with it and
 * hands thrown managed exceptions back as plain out values. An argument block claims one slot per
 * argument, and both invocation classes route Invoke through Call, which runs the method, records
 * an exception and logs it if asked. The typed forms unbox a result only after seeing that no
 * exception came back. The plain runtime call is given no argument count, so Check belongs before
 * Invoke wherever the count may not fit.
 */
#include "runtime/scripting/ScriptingInvocation.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingExceptionLog.h"
#include "runtime/scripting/ScriptingLookups.h"

// ---- arguments -----------------------------------------------------------------

uint64_t* ManagedCallArguments::NextValueSlot()
{
    // A refusal leaves m_Count and the ten stored arguments as they are. The flag keeps the error
    // to one report per block.
    if (m_Count >= kMaxArguments)
    {
        if (!m_Overflowed)
            ErrorString("A managed call takes at most 10 arguments; the extra argument is refused.");
        m_Overflowed = true;
        return nullptr;
    }
    uint64_t* slot = &m_Values[m_Count];
    // The entry points into this block's own m_Values, so it is good only while the block lives
    // and stays at its address.
    m_Arguments[m_Count++] = slot;
    return slot;
}

// Claims a slot for its index and the limit check, then replaces the slot's address with the
// reference. For the third argument slot - m_Values is 2, so m_Arguments[2] is overwritten.
void ManagedCallArguments::AddReference(void* reference)
{
    if (uint64_t* slot = NextValueSlot())
        m_Arguments[slot - m_Values] = reference;
}

void ManagedCallArguments::AddBoolean(bool value)
{
    // A managed Boolean is one byte wide, so just the first byte of the slot is written.
    if (uint64_t* slot = NextValueSlot())
        *reinterpret_cast<uint8_t*>(slot) = value ? 1 : 0;
}

void ManagedCallArguments::AddInt(int32_t value)
{
    if (uint64_t* slot = NextValueSlot())
        std::memcpy(slot, &value, sizeof(value));
}

// Nothing is widened: the four bytes suit a Single parameter, not a Double.
void ManagedCallArguments::AddFloat(float value)
{
    if (uint64_t* slot = NextValueSlot())
        std::memcpy(slot, &value, sizeof(value));
}

void ManagedCallArguments::AddString(const char* utf8)
{
    // Tested before the string is made, so a refused argument allocates nothing on the managed
    // side. NextValueSlot is called here just to report and set the overflow flag.
    if (m_Count >= kMaxArguments)
    {
        NextValueSlot();
        return;
    }
    AddReference(ScriptingNewString(utf8));
}

void ManagedCallArguments::AddObject(ScriptingObjectPtr object)
{
    AddReference(object);
}

// The data is not copied; it must stay valid until the call has returned.
void ManagedCallArguments::AddStruct(void* address)
{
    AddReference(address);
}

void ManagedCallArguments::AddArray(ScriptingArrayPtr array)
{
    AddReference(array);
}

void ManagedCallArguments::AddEnum(int32_t value)
{
    AddInt(value);
}

void ManagedCallArguments::AddInt64(int64_t value)
{
    if (uint64_t* slot = NextValueSlot())
        std::memcpy(slot, &value, sizeof(value));
}

// The slot holds the pointer value and the runtime gets the slot's address, whereas AddStruct
// passes the address itself.
void ManagedCallArguments::AddPointer(void* address)
{
    if (uint64_t* slot = NextValueSlot())
        std::memcpy(slot, &address, sizeof(address));
}

// Trims from the end: three arguments for a one-parameter method leave the first. Too few are not
// filled up, and an overflow stays recorded, so MatchesMethod still fails.
void ManagedCallArguments::AdjustToMethod(ScriptingMethodPtr method)
{
    if (method == nullptr)
        return;
    int parameters = ScriptingMethodGetParamCount(method);
    if (m_Count > parameters)
        m_Count = parameters;
}

bool ManagedCallArguments::MatchesMethod(ScriptingMethodPtr method) const
{
    return method != nullptr && !m_Overflowed && m_Count == ScriptingMethodGetParamCount(method);
}

// The exception pointer is written on every call and must not be null. Nothing is logged or
// remembered here, unlike in Call.
ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                         ManagedCallArguments& arguments, ScriptingExceptionPtr* exception)
{
    PravikObject* thrown = nullptr;
    PravikObject* result = pravik_runtime_invoke(method, target, arguments.GetArgumentPointers(), &thrown);
    *exception = FromPravik(thrown);
    return thrown != nullptr ? nullptr : FromPravik(result);
}

ScriptingObjectPtr ScriptingMethodInvokeWith(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                             void** arguments, ScriptingExceptionPtr* exception)
{
    PravikObject* thrown = nullptr;
    PravikObject* result = pravik_runtime_invoke(method, target, arguments, &thrown);
    *exception = FromPravik(thrown);
    return thrown != nullptr ? nullptr : FromPravik(result);
}

// ---- invocations ---------------------------------------------------------------

ScriptingObjectPtr ScriptingInvocationNoArgs::Call(void** arguments, int count, bool convertArguments,
                                                   ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    if (m_Method.method == nullptr)
        return nullptr;
    // The count reaches only the converting call; the plain one relies on the array having an
    // entry for each parameter.
    PravikObject* thrown = nullptr;
    PravikObject* result =
        convertArguments
            ? pravik_runtime_invoke_convert_args(m_Method.method, m_Target, arguments, count, &thrown)
            : pravik_runtime_invoke(m_Method.method, m_Target, arguments, &thrown);
    if (thrown == nullptr)
        return FromPravik(result);
    *exception = FromPravik(thrown);
    // Written only on a throw, so a later successful call leaves the earlier exception in place.
    m_LastException = *exception;
    if (m_LogException)
        LogScriptingException(*exception, m_InstanceID);
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* exception)
{
    return Call(nullptr, 0, false, exception);
}

ScriptingInvocation::ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className,
                                         const char* methodName)
    : ScriptingInvocationNoArgs(ScriptingFindMethodByNames(assembly, nameSpace, className, methodName))
{
}

// The parameter count is not part of the search. To pick a particular overload, pass a method
// handle instead.
ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : ScriptingInvocationNoArgs(klass != nullptr ? ScriptingFindMethod(klass, methodName, -1) : nullptr)
{
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception, bool convertArguments)
{
    return Call(m_Arguments.GetArgumentPointers(), m_Arguments.GetCount(), convertArguments, exception);
}

bool ScriptingInvocation::InvokeBool(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingObjectPtr result = Invoke(exception, convertArguments);
    // A void method or a null result also gives false, so the exception slot alone tells a failure
    // from a real false.
    if (*exception != nullptr || result == nullptr)
        return false;
    return *static_cast<const uint8_t*>(ScriptingUnboxValue(result)) != 0;
}

int32_t ScriptingInvocation::InvokeInt(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingObjectPtr result = Invoke(exception, convertArguments);
    if (*exception != nullptr || result == nullptr)
        return 0;
    int32_t value;
    // Copies four bytes out of the box without checking its type, so the method must return an
    // Int32 or something laid out like it.
    std::memcpy(&value, ScriptingUnboxValue(result), sizeof(value));
    return value;
}

bool ScriptingInvocation::Check() const
{
    return m_Arguments.MatchesMethod(m_Method.method);
}

ScriptingObjectPtr InvokeChecked(ScriptingInvocationNoArgs& invocation)
{
    // Check is virtual: for a call with arguments it compares counts, otherwise it only asks for a
    // method.
    if (!invocation.Check())
        return nullptr;
    ScriptingExceptionPtr exception = nullptr;
    return invocation.Invoke(&exception);
}

void InvokeIgnoringException(ScriptingInvocationNoArgs& invocation)
{
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}
