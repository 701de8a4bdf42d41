#pragma once
// Managed exceptions. A managed exception is a System.Exception object thrown
// as the C++ exception pravik::ManagedException; every entry from native code
// into managed code (pravik_runtime_invoke and its kin) catches it and hands
// the object back through its exception out-parameter.
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"
#include "platform/pravik/Throw.h"

namespace System
{

class Array;

class Exception : public pravik::Object
{
    PRAVIK_OBJECT(Exception, pravik::Object)
public:
    void Ctor() {}
    void Ctor(String* message) { m_Message = message; }
    void Ctor(String* message, Exception* inner)
    {
        m_Message = message;
        m_InnerException = inner;
    }

    // The message given, else the class's default message.
    virtual String* get_Message();
    // Made from the frames the exception was thrown through (null when it
    // was never thrown).
    String* get_StackTrace();
    Exception* get_InnerException() { return m_InnerException; }
    // "Namespace.Class: message" (then the inner exception's text).
    String* ToString() override;
    // The text used when the exception was created without a message.
    virtual const char* DefaultMessage() { return "Exception of type 'System.Exception' was thrown."; }

    String* m_Message;
    Exception* m_InnerException;
    String* m_StackTrace;
    int32_t m_HResult;
    // The return addresses at the throw, turned into m_StackTrace on first read.
    System::Array* m_ThrowAddresses;
};

#define PRAVIK_EXCEPTION_CLASS(Name, Base, Default)                                                          \
    class Name : public Base                                                                                 \
    {                                                                                                        \
        PRAVIK_OBJECT(Name, Base)                                                                            \
    public:                                                                                                  \
        const char* DefaultMessage() override { return Default; }                                            \
    }

PRAVIK_EXCEPTION_CLASS(SystemException, Exception, "System error.");
PRAVIK_EXCEPTION_CLASS(ArgumentException, SystemException, "Value does not fall within the expected range.");
PRAVIK_EXCEPTION_CLASS(ArgumentNullException, ArgumentException, "Value cannot be null.");
PRAVIK_EXCEPTION_CLASS(ArgumentOutOfRangeException, ArgumentException,
                       "Specified argument was out of the range of valid values.");
PRAVIK_EXCEPTION_CLASS(NullReferenceException, SystemException,
                       "Object reference not set to an instance of an object.");
PRAVIK_EXCEPTION_CLASS(InvalidOperationException, SystemException,
                       "Operation is not valid due to the current state of the object.");
PRAVIK_EXCEPTION_CLASS(ObjectDisposedException, InvalidOperationException,
                       "Cannot access a disposed object.");
PRAVIK_EXCEPTION_CLASS(IndexOutOfRangeException, SystemException,
                       "Index was outside the bounds of the array.");
PRAVIK_EXCEPTION_CLASS(InvalidCastException, SystemException, "Specified cast is not valid.");
PRAVIK_EXCEPTION_CLASS(FormatException, SystemException, "Invalid format.");
PRAVIK_EXCEPTION_CLASS(ArithmeticException, SystemException,
                       "Overflow or underflow in the arithmetic operation.");
PRAVIK_EXCEPTION_CLASS(OverflowException, ArithmeticException,
                       "Arithmetic operation resulted in an overflow.");
PRAVIK_EXCEPTION_CLASS(DivideByZeroException, ArithmeticException, "Attempted to divide by zero.");
PRAVIK_EXCEPTION_CLASS(NotSupportedException, SystemException, "Specified method is not supported.");
PRAVIK_EXCEPTION_CLASS(NotImplementedException, SystemException,
                       "The method or operation is not implemented.");
PRAVIK_EXCEPTION_CLASS(OutOfMemoryException, SystemException, "Out of memory.");
PRAVIK_EXCEPTION_CLASS(MemberAccessException, SystemException, "Cannot access member.");
PRAVIK_EXCEPTION_CLASS(MissingMemberException, MemberAccessException, "Cannot find member.");
PRAVIK_EXCEPTION_CLASS(MissingMethodException, MissingMemberException, "Cannot find method.");
PRAVIK_EXCEPTION_CLASS(TypeInitializationException, SystemException,
                       "The type initializer threw an exception.");

namespace Collections::Generic
{
PRAVIK_EXCEPTION_CLASS(KeyNotFoundException, SystemException,
                       "The given key was not present in the dictionary.");
}
namespace IO
{
PRAVIK_EXCEPTION_CLASS(IOException, SystemException, "I/O error occurred.");
PRAVIK_EXCEPTION_CLASS(EndOfStreamException, IOException, "Attempted to read past the end of the stream.");
} // namespace IO
namespace Security
{
PRAVIK_EXCEPTION_CLASS(SecurityException, SystemException, "Security error.");
}

} // namespace System

namespace pravik
{

// The C++ exception that carries a managed exception. It holds the object
// through a GC handle: the C++ runtime keeps thrown objects in memory the
// collector does not scan.
class ManagedException
{
public:
    explicit ManagedException(System::Exception* exception);
    ManagedException(const ManagedException& other);
    ManagedException& operator=(const ManagedException&) = delete;
    ~ManagedException();

    System::Exception* Get() const;
    template <typename T> T* As() const
    {
        System::Exception* e = Get();
        return e && IsAssignableFrom(ClassOf<T>(), e->GetClass()) ? static_cast<T*>(e) : nullptr;
    }

private:
    uint32_t m_Handle;
};

// C#'s `throw e`.
[[noreturn]] void Throw(System::Exception* exception);

// C#'s `try { body(); } finally { after(); }` for managed exceptions: after
// runs once in both cases and a managed exception from body then propagates.
template <typename Body, typename After> void TryFinally(Body&& body, After&& after)
{
    try
    {
        body();
    }
    catch (const ManagedException&)
    {
        after();
        throw;
    }
    after();
}

// A new exception of class T with a UTF-8 message (null: the default).
template <typename T> T* NewException(const char* message = nullptr)
{
    T* e = New<T>();
    if (message)
        e->m_Message = System::String::New(message);
    return e;
}

} // namespace pravik
