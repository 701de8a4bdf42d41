#pragma once
// Raising the class library's exceptions from anywhere in the runtime. Each
// creates the managed exception and throws it as a C++ exception
// (pravik::ManagedException, Exception.h); none returns.
#include <cstdint>

namespace pravik
{

struct ClassInfo;
class Object;

[[noreturn]] void ThrowManaged(Object* exception); // null raises NullReferenceException
[[noreturn]] void ThrowNullReference();
[[noreturn]] void ThrowIndexOutOfRange();
[[noreturn]] void ThrowArgumentOutOfRange(const char* paramName);
[[noreturn]] void ThrowArgumentOutOfRange(const char* paramName, const char* message);
[[noreturn]] void ThrowArgument(const char* message, const char* paramName = nullptr);
[[noreturn]] void ThrowArgumentNull(const char* paramName);
[[noreturn]] void ThrowInvalidOperation(const char* message);
[[noreturn]] void ThrowNotSupported(const char* message = nullptr);
[[noreturn]] void ThrowNotImplemented(const char* message = nullptr);
[[noreturn]] void ThrowFormat(const char* message);
[[noreturn]] void ThrowOverflow(const char* message);
[[noreturn]] void ThrowKeyNotFound(const char* message = nullptr);
[[noreturn]] void ThrowObjectDisposed(const char* objectName);
[[noreturn]] void ThrowMissingMethod(const char* fullName);
[[noreturn]] void ThrowDivideByZero();
[[noreturn]] void ThrowOutOfMemory();
// Makes the exception ThrowOutOfMemory raises (pravik_init calls it).
void PrepareOutOfMemory();
// "Unable to cast object of type 'From' to type 'To'."
[[noreturn]] void ThrowInvalidCast(ClassInfo* from, ClassInfo* to);
// The enumerated collection changed under its enumerator.
[[noreturn]] void ThrowCollectionModified();

} // namespace pravik
