#pragma once

#include <cstdint>

#include "runtime/scripting/ScriptingTypes.h"

// The arguments of one managed call (a stack record of the caller). Value
// arguments live in their slot and are passed by the slot's address; reference
// arguments are passed as the reference itself. Managed strings made by
// AddString are held by the block while it lives on the stack.
class ManagedCallArguments
{
public:
    static constexpr int kMaxArguments = 10;

    ManagedCallArguments() = default;

    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    void AddString(const char* utf8);
    void AddObject(ScriptingObjectPtr object); // may be null
    void AddStruct(void* address);             // the caller's value-type data
    void AddArray(ScriptingArrayPtr array);
    void AddEnum(int32_t value);
    void AddInt64(int64_t value);
    void AddPointer(void* address); // a native-sized integer parameter

    int32_t GetCount() const { return m_Count; }
    // An argument past the tenth is refused (and reported); a block that
    // refused one matches no method.
    bool Overflowed() const { return m_Overflowed; }
    // Drops the arguments the method does not take.
    void AdjustToMethod(ScriptingMethodPtr method);
    bool MatchesMethod(ScriptingMethodPtr method) const;
    void** GetArgumentPointers() { return m_Arguments; }

private:
    // The next slot, or null (reported) when all are taken.
    uint64_t* NextValueSlot();
    void AddReference(void* reference);

    uint64_t m_Values[kMaxArguments] = {};
    void* m_Arguments[kMaxArguments] = {};
    int32_t m_Count = 0;
    bool m_Overflowed = false;
};

// Runs a managed method with the argument pointers a block set up. The
// exception reference comes back null, or holding what the method threw (the
// result is then null); reporting it is the caller's business.
ScriptingObjectPtr ScriptingMethodInvoke(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                         ManagedCallArguments& arguments, ScriptingExceptionPtr* exception);
// The same on the caller's own argument pointers, one for each parameter the
// method takes (null when it takes none): for calls made so often that even
// an argument block's set-up shows.
ScriptingObjectPtr ScriptingMethodInvokeWith(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                             void** arguments, ScriptingExceptionPtr* exception);

// A call of a managed method without arguments. A managed exception the
// method throws never reaches the caller as a C++ exception: it comes back
// through the out argument, stays as the last exception and, while the log
// flag is set, is logged against the instance ID.
class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(ScriptingMethodHandle method) : m_Method(method) {}
    virtual ~ScriptingInvocationNoArgs() = default;

    // The result (boxed for value results, null for void and after an
    // exception). A null method answers null without calling the runtime.
    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception);
    virtual bool Check() const { return m_Method.method != nullptr; }

    ScriptingMethodHandle GetMethod() const { return m_Method; }
    void SetMethod(ScriptingMethodHandle method) { m_Method = method; }
    ScriptingObjectPtr GetTarget() const { return m_Target; }
    void SetTarget(ScriptingObjectPtr target) { m_Target = target; } // null for static methods
    int32_t GetObjectInstanceIDContextForException() const { return m_InstanceID; }
    void SetObjectInstanceIDContextForException(int32_t instanceID) { m_InstanceID = instanceID; }
    bool GetLogException() const { return m_LogException; }
    void SetLogException(bool log) { m_LogException = log; }
    ScriptingExceptionPtr GetLastException() const { return m_LastException; }

protected:
    ScriptingObjectPtr Call(void** arguments, int count, bool convertArguments,
                            ScriptingExceptionPtr* exception);

    ScriptingMethodHandle m_Method;
    ScriptingObjectPtr m_Target = nullptr;
    int32_t m_InstanceID = 0;
    bool m_LogException = true;
    ScriptingExceptionPtr m_LastException = nullptr;
};

// A call with up to ten arguments.
class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptingMethodHandle method) : ScriptingInvocationNoArgs(method) {}
    // The method by names, any parameter count; null (silently) when the class
    // or the method is missing.
    ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className,
                        const char* methodName);
    // The first method of that name in the class or its bases.
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);

    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception) override { return Invoke(exception, false); }
    // With convertArguments every argument is a managed object (boxed for value
    // parameters) that the runtime converts to the parameter type.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception, bool convertArguments);
    // False after an exception, else the boxed Boolean result.
    bool InvokeBool(ScriptingExceptionPtr* exception, bool convertArguments = false);
    // 0 after an exception, else the boxed Int32 result.
    int32_t InvokeInt(ScriptingExceptionPtr* exception, bool convertArguments = false);
    ScriptingObjectPtr InvokeObject(ScriptingExceptionPtr* exception, bool convertArguments = false)
    {
        return Invoke(exception, convertArguments);
    }
    // Whether the arguments match the method's parameter count.
    bool Check() const override;
    void AdjustArgumentsToMethod() { m_Arguments.AdjustToMethod(m_Method.method); }

    ManagedCallArguments& Arguments() { return m_Arguments; }
    void AddBoolean(bool value) { m_Arguments.AddBoolean(value); }
    void AddInt(int32_t value) { m_Arguments.AddInt(value); }
    void AddFloat(float value) { m_Arguments.AddFloat(value); }
    void AddString(const char* utf8) { m_Arguments.AddString(utf8); }
    void AddObject(ScriptingObjectPtr object) { m_Arguments.AddObject(object); }
    void AddStruct(void* address) { m_Arguments.AddStruct(address); }
    void AddArray(ScriptingArrayPtr array) { m_Arguments.AddArray(array); }
    void AddEnum(int32_t value) { m_Arguments.AddEnum(value); }
    void AddInt64(int64_t value) { m_Arguments.AddInt64(value); }
    void AddPointer(void* address) { m_Arguments.AddPointer(address); }

private:
    ManagedCallArguments m_Arguments;
};

// Null when Check fails, else the result of Invoke (exception taken locally).
ScriptingObjectPtr InvokeChecked(ScriptingInvocationNoArgs& invocation);
// Invoke with a local exception slot (still logged when the flag is set).
void InvokeIgnoringException(ScriptingInvocationNoArgs& invocation);
