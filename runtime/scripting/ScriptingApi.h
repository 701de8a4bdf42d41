#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/scripting/ScriptingTypes.h"

// The one flat layer through which every native part of the engine reaches the
// managed runtime. Most operations forward to one pravik_* operation; the
// method lookup, wrapper allocation by class ID, exception raising, string
// conversion, the class-library list support and the counted thread
// attachment have logic of their own.
//
// Null-safe operations give null, 0 or false for a null argument without
// calling the runtime. Lookups that find nothing return null and print
// nothing (the logging lookups of ScriptingLookups.h add the messages).

// ---- managed engine objects ---------------------------------------------------
// A managed object whose class derives from TavroEngine.Object holds its native
// object's instance ID at byte 16 and the native pointer at byte 24.
constexpr int32_t kScriptingObjectInstanceIDOffset = 16;
constexpr int32_t kScriptingObjectCachedPtrOffset = 24;

// Read by every instance binding before it does anything: inline.
inline void* ScriptingObjectGetCachedPtr(ScriptingObjectPtr object) // null-safe (null)
{
    if (object == nullptr)
        return nullptr;
    void* pointer;
    std::memcpy(&pointer, reinterpret_cast<const char*>(object) + kScriptingObjectCachedPtrOffset,
                sizeof(pointer));
    return pointer;
}
void ScriptingObjectSetCachedPtr(ScriptingObjectPtr object, void* pointer);
int32_t ScriptingObjectGetInstanceID(ScriptingObjectPtr object); // null-safe (0)
void ScriptingObjectSetInstanceID(ScriptingObjectPtr object, int32_t instanceID);
// A new, unconstructed object of the class the script manager's class table
// has for the class ID or, failing that, for its nearest base; null when none.
ScriptingObjectPtr ScriptingNewWrapperForClassID(int32_t classID);
inline ScriptingObjectPtr ScriptingNullObject()
{
    return nullptr;
}

// ---- exceptions raised into managed code ---------------------------------------
// Each formats its message printf-style (cut to at most 5119 bytes, never
// inside a UTF-8 sequence), creates the exception and throws it; none returns.
// The throw unwinds the native frames up to the managed caller, so a binding
// keeps whatever it must release in objects with destructors.
constexpr int kScriptingExceptionMessageCapacity = 5120;

[[noreturn]] void ScriptingRaiseException(const char* nameSpace, const char* className, const char* format,
                                          ...) __attribute__((format(printf, 3, 4)));
// "TavroEngine"."TavroException" of the engine's managed assembly.
[[noreturn]] void ScriptingRaiseEngineException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptingRaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptingRaiseArgumentException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptingRaiseInvalidOperationException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptingRaiseSecurityException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
// An empty NullReferenceException; the offending object is not used.
[[noreturn]] void ScriptingRaiseNullExceptionObject(ScriptingObjectPtr object);
// The argument when it is non-null, else a NullReferenceException "(null)".
void* ScriptingCheckNotNullPtr(void* pointer);
uint32_t ScriptingCheckNotNullHandle(uint32_t handle);

// Writes the message as the raising operations do: at most
// kScriptingExceptionMessageCapacity - 1 bytes and a terminator, a cut made
// before any UTF-8 sequence it would split. Returns the byte length.
int ScriptingFormatExceptionMessage(char* buffer, const char* format, va_list arguments);

// ---- arrays -------------------------------------------------------------------
// The element count, an unsigned 32-bit value at byte 24 of an array; read
// by every binding that takes one, so inline.
constexpr int32_t kScriptingArrayLengthOffset = 24;
inline uint32_t ScriptingArrayLengthNonNull(ScriptingArrayPtr array)
{
    uint32_t length;
    std::memcpy(&length, reinterpret_cast<const char*>(array) + kScriptingArrayLengthOffset, sizeof(length));
    return length;
}
inline uint32_t ScriptingArrayLength(ScriptingArrayPtr array) // null-safe (0)
{
    return array != nullptr ? ScriptingArrayLengthNonNull(array) : 0;
}
// Element index at 32 + index * elementSize; no bounds check.
inline void* ScriptingArrayElementPtr(ScriptingArrayPtr array, uint32_t index, int32_t elementSize)
{
    return reinterpret_cast<char*>(array) + 32 + uintptr_t(index) * uintptr_t(elementSize);
}
// The first element of an array of T.
template <class T> T* ScriptingArrayElements(ScriptingArrayPtr array)
{
    return static_cast<T*>(ScriptingArrayElementPtr(array, 0, int32_t(sizeof(T))));
}
inline void** ScriptingArrayPointerElementAddress(ScriptingArrayPtr array, uint32_t index)
{
    return static_cast<void**>(ScriptingArrayElementPtr(array, index, 8));
}
inline void ScriptingArraySetPointer(ScriptingArrayPtr array, uint32_t index, void* value)
{
    *ScriptingArrayPointerElementAddress(array, index) = value;
}
inline ScriptingStringPtr ScriptingArrayGetString(ScriptingArrayPtr array, uint32_t index)
{
    return static_cast<ScriptingStringPtr>(*ScriptingArrayPointerElementAddress(array, index));
}
inline ScriptingObjectPtr ScriptingArrayGetObject(ScriptingArrayPtr array, uint32_t index)
{
    return static_cast<ScriptingObjectPtr>(*ScriptingArrayPointerElementAddress(array, index));
}
// The element size is not used: the class knows it.
ScriptingArrayPtr ScriptingNewArray(ScriptingClassPtr elementClass, int32_t elementSize, uint32_t length);
ScriptingClassPtr ScriptingArrayClassOf(ScriptingClassPtr elementClass, uint32_t rank);
int32_t ScriptingArrayClassGetElementSize(ScriptingClassPtr arrayClass);

// ---- strings ------------------------------------------------------------------
ScriptingStringPtr ScriptingNewString(const char* utf8);
ScriptingStringPtr ScriptingNewStringFromBytes(const char* utf8, uint32_t byteLength);
// The UTF-8 text; null (and text that does not convert) gives the empty
// string. With replaceUnpaired an unpaired surrogate becomes U+FFFD instead.
EngineString ScriptingStringToStdString(ScriptingStringPtr string, bool replaceUnpaired = false);
EngineString ScriptingStringToUTF8(ScriptingStringPtr const* reference);
inline bool ScriptingStringIsNull(ScriptingStringPtr const* reference)
{
    return *reference == nullptr;
}
inline void ScriptingStoreStringRef(ScriptingStringPtr* out, ScriptingStringPtr string)
{
    *out = string;
}

// ---- classes and types --------------------------------------------------------
// By namespace and name: the core library first, then every loaded image of
// the script manager in the order of its assembly names; the assembly name
// does not narrow the search.
ScriptingClassPtr ScriptingFindClass(const char* assembly, const char* nameSpace, const char* name);
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name);
ScriptingImagePtr ScriptingGetCorlib();
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);
const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass);
const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetDeclaringType(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type);
ScriptingObjectPtr ScriptingClassGetTypeObject(ScriptingClassPtr klass);       // null-safe
ScriptingClassPtr ScriptingClassFromTypeObject(ScriptingObjectPtr typeObject); // null-safe
uint32_t ScriptingClassGetFlags(ScriptingClassPtr klass);
int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass); // header included
int32_t ScriptingClassArrayElementSize(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetEnumBaseType(ScriptingClassPtr klass);
bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
bool ScriptingClassIsInterface(ScriptingClassPtr klass);
bool ScriptingClassIsGeneric(ScriptingClassPtr klass);
bool ScriptingClassIsInflated(ScriptingClassPtr klass);
// Made by the runtime around its parent, with no methods of its own.
bool ScriptingClassIsRuntimeGenerated(ScriptingClassPtr klass);
// Equals, derives from, or implements the interface parent.
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr parent);
// Equals or derives from parent (no interfaces).
bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr parent);
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
// Append the members the class itself declares, in declaration order.
void ScriptingClassGetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& out);
ScriptingFieldPtr ScriptingClassGetFieldFromName(ScriptingClassPtr klass, const char* name);
void ScriptingClassGetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& out);
// "List`1" of the core library.
bool ScriptingClassIsGenericList(ScriptingClassPtr klass);
// The item array field of a generic list class; null for any other class.
ScriptingFieldPtr ScriptingListItemsField(ScriptingClassPtr klass);
int ScriptingTypeGetTypeCode(ScriptingTypePtr type); // ECMA-335 element type
ScriptingClassPtr ScriptingTypeGetClassOrElementClass(ScriptingTypePtr type);
// A runtime allocation; free it with pravik_free.
char* ScriptingTypeGetName(ScriptingTypePtr type);

// ---- fields -------------------------------------------------------------------
const char* ScriptingFieldGetName(ScriptingFieldPtr field);
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field);
uint32_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
// From the start of an object, header included.
uint32_t ScriptingFieldGetOffset(ScriptingFieldPtr field);
inline bool ScriptingFieldIsPublic(uint32_t flags)
{
    return (flags & 0xF) == 6;
}
// The class argument is not used.
bool ScriptingFieldHasAttribute(ScriptingClassPtr klass, ScriptingFieldPtr field,
                                ScriptingClassPtr attributeClass);
// A new instance of the field's attribute of that class, or null.
ScriptingObjectPtr ScriptingFieldGetAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
EngineString ScriptingUnsupportedEnumMessage(ScriptingFieldPtr field);

// ---- methods ------------------------------------------------------------------
// Method lookup filter bits.
enum ScriptingMethodLookupFlags : int
{
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodNoParameters = 4,
    kScriptingMethodNoBaseClasses = 8,
};
// The first method the class declares with the name and parameter count
// (-1 = any) that is not an open generic method and passes the flags; then
// the same on the base classes unless kScriptingMethodNoBaseClasses is set.
ScriptingMethodPtr ScriptingFindMethodWithFlags(ScriptingClassPtr klass, const char* name, int argCount,
                                                int flags);
inline ScriptingMethodPtr ScriptingFindMethod(ScriptingClassPtr klass, const char* name, int argCount)
{
    return ScriptingFindMethodWithFlags(klass, name, argCount, 0);
}
const char* ScriptingMethodGetName(ScriptingMethodPtr method);
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr method);
int ScriptingMethodGetParamCount(ScriptingMethodPtr method);
ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr method, int index); // null past the count
bool ScriptingMethodIsInstance(ScriptingMethodPtr method);
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
inline ScriptingMethodHandle ScriptingMakeMethodHandle(ScriptingMethodPtr method)
{
    return ScriptingMethodHandle(method);
}
ScriptingMethodPtr ScriptingObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);

// ---- objects and calls --------------------------------------------------------
// Zeroed fields, no constructor; null when allocation raises.
ScriptingObjectPtr ScriptingNewObject(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object);
// The parameterless constructor; an exception propagates to the managed caller.
void ScriptingRunConstructor(ScriptingObjectPtr object);
// The parameterless constructor; an exception comes back through the out argument.
void ScriptingRunConstructorCatch(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
// Null-safe; an exception is logged and the object kept as the constructor left it.
void ScriptingRunDefaultConstructor(ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingBoxValue(ScriptingClassPtr klass, const void* value);
void* ScriptingUnboxValue(ScriptingObjectPtr object); // object + 16
// arguments: one pointer per parameter (see ManagedCallArguments). The result
// is boxed for value results and null for void or when the method threw.
ScriptingObjectPtr ScriptingInvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                         void** arguments, ScriptingExceptionPtr* exception);

// ---- GC handles and collection -------------------------------------------------
// A strong, pinned handle: the object stays alive until the handle is freed.
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object);
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle); // null for 0 or freed
void ScriptingGCHandleFree(ScriptingGCHandle handle);                    // 0 is ignored
// The object a native GC-handle slot keeps: the live target, else a new
// unconstructed object of the class whose first field (byte 16) holds the
// slot's address. Null for a null slot.
ScriptingObjectPtr ScriptingGetOrCreateHandleObject(ScriptingGCHandle* slot, ScriptingClassPtr klass);
void ScriptingGCCollect();

using ScriptingLivenessReport = PravikLivenessReport;
using ScriptingLivenessHook = PravikLivenessHook;
PravikLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filterClass, int maxObjects,
                                            ScriptingLivenessReport report, void* userData,
                                            ScriptingLivenessHook endHook, ScriptingLivenessHook beginHook);
void ScriptingLivenessFromStatics(PravikLivenessState* state);
void ScriptingLivenessFromRoot(ScriptingObjectPtr root, PravikLivenessState* state);
void ScriptingLivenessEnd(PravikLivenessState* state);

// ---- domain and threads -------------------------------------------------------
ScriptingDomainPtr ScriptingGetDomain();
ScriptingThreadPtr ScriptingCurrentThread(); // null when the thread is not attached
ScriptingThreadPtr ScriptingAttachCurrentThread(ScriptingDomainPtr domain);
void ScriptingDetachThread(ScriptingThreadPtr thread);
// Counted attachment for threads that call managed code now and then: at
// most kScriptingCountedAttachSlots threads hold one at a time. Null when
// every slot belongs to another thread (nothing is attached then).
constexpr int kScriptingCountedAttachSlots = 4;
ScriptingThreadPtr ScriptingAttachThreadCounted(ScriptingDomainPtr domain);
// False when the calling thread holds no slot.
bool ScriptingDetachThreadCounted();
