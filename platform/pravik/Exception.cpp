/*
 * Registers the exception classes, formats their text and carries managed exceptions through C++
 * throw. The Throw helpers build a message, and Raise turns it into an exception object for Throw,
 * which records the stack and throws a ManagedException holding a collector handle to it. Stack
 * addresses are captured at the throw but turned into text only when get_StackTrace is first
 * asked. Exhausted memory takes a separate path: PrepareOutOfMemory must have run beforehand,
 * because ThrowOutOfMemory reuses the exception made there.
 */
#include "platform/pravik/Exception.h"

#include <mutex>
#include <new>
#include <string>

#include "platform/pravik/GCHandle.h"
#include "platform/pravik/StackTrace.h"

namespace System
{

namespace
{

using pravik::kMethodPublic;
using pravik::kMethodSpecialName;
using pravik::kMethodVirtual;

pravik::FieldInfo kExceptionFields[] = {
    PRAVIK_FIELD(Exception, m_Message, pravik::kFieldPrivate),
    PRAVIK_FIELD(Exception, m_InnerException, pravik::kFieldPrivate),
    PRAVIK_FIELD(Exception, m_StackTrace, pravik::kFieldPrivate),
    PRAVIK_FIELD(Exception, m_HResult, pravik::kFieldPrivate),
    PRAVIK_FIELD(Exception, m_ThrowAddresses, pravik::kFieldPrivate),
};
pravik::MethodInfo kExceptionMethods[] = {
    PRAVIK_CTOR(Exception, kMethodPublic),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (Exception::*)(String*)>(&Exception::Ctor),
                     kMethodPublic | kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(Exception, get_Message, kMethodPublic | kMethodVirtual | kMethodSpecialName),
    PRAVIK_METHOD(Exception, get_StackTrace, kMethodPublic | kMethodSpecialName),
    PRAVIK_METHOD(Exception, get_InnerException, kMethodPublic | kMethodSpecialName),
    PRAVIK_METHOD(Exception, ToString, kMethodPublic | kMethodVirtual),
};

} // namespace

PRAVIK_DEFINE_CLASS(Exception, {.nameSpace = "System",
                                .name = "Exception",
                                .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                .fields = kExceptionFields,
                                .methods = kExceptionMethods});

// One row per class-library exception: C++ class, namespace, name.
#define PRAVIK_EXCEPTION_ROW(Type, Ns, Name)                                                                 \
    PRAVIK_DEFINE_CLASS(                                                                                     \
        Type, {.nameSpace = Ns, .name = Name, .flags = pravik::kTypePublic | pravik::kTypeSerializable});
// These rows list no fields or methods of their own; the message, trace and inner exception are
// described once, on Exception.
PRAVIK_EXCEPTION_ROW(SystemException, "System", "SystemException")
PRAVIK_EXCEPTION_ROW(ArgumentException, "System", "ArgumentException")
PRAVIK_EXCEPTION_ROW(ArgumentNullException, "System", "ArgumentNullException")
PRAVIK_EXCEPTION_ROW(ArgumentOutOfRangeException, "System", "ArgumentOutOfRangeException")
PRAVIK_EXCEPTION_ROW(NullReferenceException, "System", "NullReferenceException")
PRAVIK_EXCEPTION_ROW(InvalidOperationException, "System", "InvalidOperationException")
PRAVIK_EXCEPTION_ROW(ObjectDisposedException, "System", "ObjectDisposedException")
PRAVIK_EXCEPTION_ROW(IndexOutOfRangeException, "System", "IndexOutOfRangeException")
PRAVIK_EXCEPTION_ROW(InvalidCastException, "System", "InvalidCastException")
PRAVIK_EXCEPTION_ROW(FormatException, "System", "FormatException")
PRAVIK_EXCEPTION_ROW(ArithmeticException, "System", "ArithmeticException")
PRAVIK_EXCEPTION_ROW(OverflowException, "System", "OverflowException")
PRAVIK_EXCEPTION_ROW(DivideByZeroException, "System", "DivideByZeroException")
PRAVIK_EXCEPTION_ROW(NotSupportedException, "System", "NotSupportedException")
PRAVIK_EXCEPTION_ROW(NotImplementedException, "System", "NotImplementedException")
PRAVIK_EXCEPTION_ROW(OutOfMemoryException, "System", "OutOfMemoryException")
PRAVIK_EXCEPTION_ROW(MemberAccessException, "System", "MemberAccessException")
PRAVIK_EXCEPTION_ROW(MissingMemberException, "System", "MissingMemberException")
PRAVIK_EXCEPTION_ROW(MissingMethodException, "System", "MissingMethodException")
PRAVIK_EXCEPTION_ROW(TypeInitializationException, "System", "TypeInitializationException")
PRAVIK_EXCEPTION_ROW(Collections::Generic::KeyNotFoundException, "System.Collections.Generic",
                     "KeyNotFoundException")
PRAVIK_EXCEPTION_ROW(IO::IOException, "System.IO", "IOException")
PRAVIK_EXCEPTION_ROW(IO::EndOfStreamException, "System.IO", "EndOfStreamException")
PRAVIK_EXCEPTION_ROW(Security::SecurityException, "System.Security", "SecurityException")
#undef PRAVIK_EXCEPTION_ROW

String* Exception::get_Message()
{
    // The default text is built anew on each call and not stored, so m_Message stays null for an
    // exception without a message.
    return m_Message ? m_Message : String::New(DefaultMessage());
}

String* Exception::get_StackTrace()
{
    // Formats the addresses once and caches the text. An exception that was never thrown has
    // neither, and the result is null.
    if (!m_StackTrace && m_ThrowAddresses)
        m_StackTrace = pravik::FormatStackAddresses(m_ThrowAddresses);
    return m_StackTrace;
}

// Joins type name, message, inner exception and trace, leaving out the parts that are absent. An
// outer exception with message "a" around an inner one with message "b" reads "Outer: a --->
// Inner: b", then the end marker, then the outer trace on a new line.
String* Exception::ToString()
{
    char name[512] = "";
    pravik::AppendTypeName(&GetClass()->byval, name, sizeof(name), '+');
    std::string text = name;
    String* message = get_Message();
    if (!String::IsNullOrEmpty(message))
        text += ": " + message->ToUtf8();
    if (m_InnerException)
    {
        // The inner ToString adds its own inner exception in turn, so a whole chain is written
        // out, each with its own trace before its end marker.
        text += " ---> " + String::ToUtf8(m_InnerException->ToString());
        text += "\n  --- End of inner exception stack trace ---";
    }
    String* trace = get_StackTrace();
    if (!String::IsNullOrEmpty(trace))
        text += "\n" + trace->ToUtf8();
    return String::New(text);
}

} // namespace System

namespace pravik
{

// The handle keeps the managed object alive while the C++ exception is in flight, when no managed
// reference to it may remain.
ManagedException::ManagedException(System::Exception* exception)
    : m_Handle(GCHandleNew(exception, GCHandleKind::Normal))
{
}

// Each copy makes its own handle to the same object. Sharing the number would let the first
// destructor free it under the other copies, and the C++ runtime may copy an exception while
// throwing or catching it by value.
ManagedException::ManagedException(const ManagedException& other)
    : m_Handle(GCHandleNew(other.Get(), GCHandleKind::Normal))
{
}

ManagedException::~ManagedException()
{
    GCHandleFree(m_Handle);
}

System::Exception* ManagedException::Get() const
{
    // The cast needs no check, since the constructors accept only a System::Exception.
    return static_cast<System::Exception*>(GCHandleTarget(m_Handle));
}

namespace
{
// The trace starts again at every throw, as `throw e` does.
void RecordThrowSite(System::Exception* exception)
{
    // Must run before the C++ throw, as unwinding discards the frames to be recorded.
    exception->m_ThrowAddresses = CaptureStackAddresses();
    // Drops text cached from an earlier throw; otherwise get_StackTrace would go on returning the
    // old trace.
    exception->m_StackTrace = nullptr;
}
} // namespace

void Throw(System::Exception* exception)
{
    // Throwing null raises NullReferenceException instead. That call comes back through Throw with
    // a real object and does not return here.
    if (!exception)
        ThrowNullReference();
    RecordThrowSite(exception);
    throw ManagedException(exception);
}

// For callers that hold only an Object. The class is checked before the static_cast, which checks
// nothing itself; an object of another class raises InvalidCastException in place of the requested
// throw.
void ThrowManaged(Object* exception)
{
    if (!exception)
        ThrowNullReference();
    if (!IsAssignableFrom(ClassOf<System::Exception>(), exception->GetClass()))
    {
        ThrowInvalidCast(exception->GetClass(), ClassOf<System::Exception>());
    }
    RecordThrowSite(static_cast<System::Exception*>(exception));
    throw ManagedException(static_cast<System::Exception*>(exception));
}

namespace
{

// The common end of the named helpers below: creates a T and throws it, so the trace is recorded
// there and control never comes back.
template <typename T> [[noreturn]] void Raise(const char* message)
{
    Throw(NewException<T>(message));
}

// Adds the parameter name on a second line: "Argument cannot be null." with "ptr" gains "Parameter
// name: ptr". A null or empty name leaves the message unchanged.
std::string WithParam(const char* message, const char* paramName)
{
    std::string text = message;
    if (paramName && *paramName)
        text += std::string("\nParameter name: ") + paramName;
    return text;
}

} // namespace

void ThrowNullReference()
{
    Raise<System::NullReferenceException>(nullptr);
}
void ThrowIndexOutOfRange()
{
    Raise<System::IndexOutOfRangeException>(nullptr);
}
void ThrowArgumentOutOfRange(const char* paramName)
{
    // The temporary string lives until the full expression ends, so the c_str() pointer stays
    // valid while Raise builds the exception. The other helpers that compose text depend on the
    // same rule.
    Raise<System::ArgumentOutOfRangeException>(WithParam("Argument is out of range.", paramName).c_str());
}
void ThrowArgumentOutOfRange(const char* paramName, const char* message)
{
    Raise<System::ArgumentOutOfRangeException>(WithParam(message, paramName).c_str());
}
void ThrowArgument(const char* message, const char* paramName)
{
    Raise<System::ArgumentException>(WithParam(message, paramName).c_str());
}
void ThrowArgumentNull(const char* paramName)
{
    Raise<System::ArgumentNullException>(WithParam("Argument cannot be null.", paramName).c_str());
}
void ThrowInvalidOperation(const char* message)
{
    Raise<System::InvalidOperationException>(message);
}
void ThrowNotSupported(const char* message)
{
    Raise<System::NotSupportedException>(message);
}
void ThrowNotImplemented(const char* message)
{
    Raise<System::NotImplementedException>(message);
}
void ThrowFormat(const char* message)
{
    Raise<System::FormatException>(message);
}
void ThrowOverflow(const char* message)
{
    Raise<System::OverflowException>(message);
}
void ThrowKeyNotFound(const char* message)
{
    Raise<System::Collections::Generic::KeyNotFoundException>(message);
}
void ThrowObjectDisposed(const char* objectName)
{
    // A null name is shown as empty quotes, because building a std::string from a null pointer is
    // undefined.
    Raise<System::ObjectDisposedException>((std::string("Cannot access a disposed object.\nObject name: '") +
                                            (objectName ? objectName : "") + "'.")
                                               .c_str());
}
void ThrowMissingMethod(const char* fullName)
{
    // The method's name is the entire message.
    Raise<System::MissingMethodException>(fullName);
}
void ThrowDivideByZero()
{
    Raise<System::DivideByZeroException>(nullptr);
}

namespace
{
// Zero means that PrepareOutOfMemory has not run yet.
uint32_t g_outOfMemory = 0; // handle of the exception raised on exhaustion
} // namespace

void PrepareOutOfMemory()
{
    static std::once_flag once;
    // Repeated or concurrent calls allocate one exception and one handle. The handle is never
    // freed here, so the exception stays reachable for later use.
    std::call_once(once,
                   []
                   {
                       g_outOfMemory = GCHandleNew(AllocateObject(ClassOf<System::OutOfMemoryException>()),
                                                   GCHandleKind::Normal);
                   });
}

void ThrowOutOfMemory()
{
    // Allocating the exception now may fail as well: it was made at start-up.
    if (!g_outOfMemory)
        throw std::bad_alloc();
    // Goes around Throw, so no stack is captured at a moment when memory is short. Each exhaustion
    // throws the same object, which callers therefore share, and the ManagedException still takes
    // a handle of its own.
    throw ManagedException(static_cast<System::Exception*>(GCHandleTarget(g_outOfMemory)));
}

void ThrowInvalidCast(ClassInfo* from, ClassInfo* to)
{
    // Uses the bare class names without their namespaces, so two classes of the same name in
    // different namespaces read alike. A null class leaves its quotes empty.
    std::string text = std::string("Unable to cast object of type '") + (from ? from->decl.name : "") +
                       "' to type '" + (to ? to->decl.name : "") + "'.";
    Raise<System::InvalidCastException>(text.c_str());
}

void ThrowCollectionModified()
{
    // One fixed wording, raised as InvalidOperationException.
    ThrowInvalidOperation("Collection was modified; enumeration operation may not execute.");
}

} // namespace pravik
