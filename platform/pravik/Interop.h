#pragma once
// Platform interop: the native records of managed values, as opposed to the
// managed memory a binding reads by reference.
//
// Every value type and every class with sequential layout (kTypeSequentialLayout)
// has three marshaling routines, derived once from its field metadata:
//   - to native: the instance fields in declaration order (a class's inherited
//     fields first, read after the object header) copied into a C record with
//     the same field sequence and natural alignment; a managed bool (one byte)
//     becomes a 32-bit 0 or 1, a string a NUL-terminated UTF-8 copy, a string
//     array a null-terminated array of such copies (no array for null), a
//     nested value type goes through its own routine;
//   - from native: the reverse; a non-zero 32-bit bool comes back as 1;
//   - clean-up: frees the string copies and string arrays the record holds
//     (nested value types clean up their own).
// A field of any other reference type has no native form: both conversions
// raise MarshalDirectiveException "Cannot marshal field 'f' of type 'T':
// Reference type field marshaling is not supported." naming the first such
// field, and a value-type field whose type has no native form makes its outer
// type fail with "Cannot marshal field 'f' of type 'T'.". The fields before
// the failing one are converted first, as the routines go in order; string
// copies made on the way are released again before the exception leaves.
#include <cstdint>

#include "platform/pravik/Exception.h"

namespace System::Runtime::InteropServices
{
PRAVIK_EXCEPTION_CLASS(MarshalDirectiveException, SystemException, "Marshaling directives are invalid.");
} // namespace System::Runtime::InteropServices

namespace pravik
{

// `managed` is the raw value for a value type (as a binding sees it) and the
// object for a class. Classes without sequential layout, interfaces and
// arrays raise ArgumentException.
uint32_t NativeSizeOf(ClassInfo* klass);
void StructureToNative(ClassInfo* klass, const void* managed, void* native);
void StructureFromNative(ClassInfo* klass, const void* native, void* managed);
void StructureCleanup(ClassInfo* klass, void* native);

template <typename T> void StructureToNative(const T& value, void* native)
{
    if constexpr (kIsManagedClass<T>)
        StructureToNative(value.GetClass(), &value, native);
    else
        StructureToNative(ClassOf<T>(), &value, native);
}
template <typename T> void StructureFromNative(const void* native, T& value)
{
    if constexpr (kIsManagedClass<T>)
        StructureFromNative(value.GetClass(), native, &value);
    else
        StructureFromNative(ClassOf<T>(), native, &value);
}

} // namespace pravik
