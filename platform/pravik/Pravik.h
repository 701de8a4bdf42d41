#pragma once
// The flat interface the engine's scripting bridge calls: every operation is
// a free function named pravik_*. Handles are pointers to runtime records
// that live for the process lifetime (classes, methods, fields, types,
// images, assemblies, the domain, threads) or to garbage-collected objects
// (objects, strings, arrays), which native code holds only on its stack, in
// GC handles or in managed fields.
//
// Lookups that find nothing return null and print nothing. Operations that
// run managed code and take an `exception` out-parameter never let a managed
// exception escape: it is stored there (null when none) and the result is
// null.
#include <cstddef>
#include <cstdint>

#include "platform/pravik/Metadata.h"

namespace pravik
{
class Object;
struct DomainInfo;
struct ThreadInfo;
struct LivenessState;
} // namespace pravik
namespace System
{
class String;
class Array;
} // namespace System

using PravikObject = pravik::Object;
using PravikString = System::String;
using PravikArray = System::Array;
using PravikClass = pravik::ClassInfo;
using PravikMethod = pravik::MethodInfo;
using PravikField = pravik::FieldInfo;
using PravikType = pravik::TypeInfo;
using PravikImage = pravik::ImageInfo;
using PravikAssembly = pravik::ImageInfo; // an assembly is its single image here
using PravikDomain = pravik::DomainInfo;
using PravikThread = pravik::ThreadInfo;
using PravikLivenessState = pravik::LivenessState;

// ---- lifecycle ----------------------------------------------------------------
void pravik_set_commandline_arguments(int argc, const char* const* argv);
void pravik_set_config_dir(const char* path);
void pravik_set_data_dir(const char* path);
// Sets the character-classification locale from the environment, initialises
// the collector, the core library and the root domain (runtime version
// "v2.0.50727"), and attaches the calling thread. Returns the root domain.
PravikDomain* pravik_init(const char* rootDomainName);
void pravik_shutdown();
const char* pravik_get_runtime_version();
PravikDomain* pravik_domain_get();
PravikAssembly* pravik_domain_assembly_open(PravikDomain* domain, const char* assemblyName);
PravikImage* pravik_assembly_get_image(PravikAssembly* assembly);
PravikImage* pravik_get_corlib();
const char* pravik_image_get_name(PravikImage* image);
void pravik_free(void* p);

// ---- threads ------------------------------------------------------------------
PravikThread* pravik_thread_current();                    // null when the thread is not attached
PravikThread* pravik_thread_attach(PravikDomain* domain); // idempotent
void pravik_thread_detach(PravikThread* thread);          // on the thread itself

// ---- classes ------------------------------------------------------------------
PravikClass* pravik_class_from_name(PravikImage* image, const char* nameSpace, const char* name);
PravikImage* pravik_class_get_image(PravikClass* klass);
const char* pravik_class_get_assemblyname(PravikClass* klass);
const char* pravik_class_get_name(PravikClass* klass);
const char* pravik_class_get_namespace(PravikClass* klass);
PravikClass* pravik_class_get_parent(PravikClass* klass);
PravikClass* pravik_class_get_declaring_type(PravikClass* klass);
PravikType* pravik_class_get_type(PravikClass* klass);
PravikClass* pravik_class_from_type(PravikType* type);
uint32_t pravik_class_get_flags(PravikClass* klass);
int32_t pravik_class_instance_size(PravikClass* klass);
int32_t pravik_class_array_element_size(PravikClass* klass);
PravikType* pravik_class_enum_basetype(PravikClass* klass);
bool pravik_class_is_valuetype(PravikClass* klass);
bool pravik_class_is_enum(PravikClass* klass);
bool pravik_class_is_abstract(PravikClass* klass);
bool pravik_class_is_interface(PravikClass* klass);
bool pravik_class_is_generic(PravikClass* klass);
bool pravik_class_is_inflated(PravikClass* klass);
bool pravik_class_is_runtime_generated(PravikClass* klass); // ClassDecl::runtimeGenerated
bool pravik_class_is_subclass_of(PravikClass* klass, PravikClass* parent, bool checkInterfaces = true);
bool pravik_class_has_parent(PravikClass* klass, PravikClass* parent);
bool pravik_class_has_attribute(PravikClass* klass, PravikClass* attributeClass);
// Iterators: start with *iter = nullptr; each call returns the next member
// declared by the class itself (declaration order) or null at the end.
PravikField* pravik_class_get_fields(PravikClass* klass, void** iter);
PravikMethod* pravik_class_get_methods(PravikClass* klass, void** iter);
PravikField* pravik_class_get_field_from_name(PravikClass* klass, const char* name);
PravikMethod* pravik_class_get_method_from_name(PravikClass* klass, const char* name, int paramCount);
// Enum names and values in declaration order; false past the end.
bool pravik_class_get_enum_value(PravikClass* klass, int index, const char** name, int64_t* value);

// ---- types --------------------------------------------------------------------
int pravik_type_get_type(PravikType* type); // ECMA-335 element type
PravikClass* pravik_type_get_class_or_element_class(PravikType* type);
bool pravik_type_is_byref(PravikType* type);
// Full name ("System.Collections.Generic.List`1<System.Int32>", "A/B",
// "T[]"), malloc'd; free with pravik_free.
char* pravik_type_get_name(PravikType* type);
PravikObject* pravik_type_get_object(PravikDomain* domain, PravikType* type); // System.Type
PravikClass* pravik_class_from_system_type(PravikObject* systemType);

// ---- fields -------------------------------------------------------------------
const char* pravik_field_get_name(PravikField* field);
PravikType* pravik_field_get_type(PravikField* field);
PravikClass* pravik_field_get_parent(PravikField* field);
uint32_t pravik_field_get_flags(PravikField* field);
uint32_t pravik_field_get_offset(PravikField* field);
bool pravik_field_has_attribute(PravikField* field, PravikClass* attributeClass);
// A new instance of the field's first attribute of that class (or a class
// derived from it), or null when the field has none.
PravikObject* pravik_field_get_attribute(PravikField* field, PravikClass* attributeClass);
void pravik_field_get_value(PravikObject* obj, PravikField* field, void* value);
void pravik_field_set_value(PravikObject* obj, PravikField* field, void* value);
void pravik_field_static_get_value(PravikField* field, void* value);
void pravik_field_static_set_value(PravikField* field, void* value);

// ---- methods ------------------------------------------------------------------
const char* pravik_method_get_name(PravikMethod* method);
PravikClass* pravik_method_get_class(PravikMethod* method);
PravikType* pravik_method_get_return_type(PravikMethod* method);
int pravik_method_get_param_count_api(PravikMethod* method);
PravikType* pravik_method_get_param(PravikMethod* method, int index);
uint32_t pravik_method_get_flags(PravikMethod* method);
bool pravik_method_is_instance(PravikMethod* method);
bool pravik_method_is_generic(PravikMethod* method);
bool pravik_method_is_inflated(PravikMethod* method);
bool pravik_method_has_attribute(PravikMethod* method, PravikClass* attributeClass);
// The implementation of a virtual or interface method for the object's class.
PravikMethod* pravik_object_get_virtual_method(PravikObject* obj, PravikMethod* method);

// ---- objects ------------------------------------------------------------------
// Zeroed fields, no constructor. A managed exception gives null.
PravikObject* pravik_object_new(PravikClass* klass);
PravikClass* pravik_object_get_class(PravikObject* obj);
PravikObject* pravik_object_isinst(PravikObject* obj, PravikClass* klass);
PravikObject* pravik_value_box(PravikClass* klass, const void* value);
void* pravik_object_unbox(PravikObject* obj); // obj + 16

// Runs the parameterless constructor; a managed exception propagates.
void pravik_runtime_object_init_direct(PravikObject* obj);
// Runs the parameterless constructor; a managed exception is returned.
void pravik_runtime_object_init(PravikObject* obj, PravikObject** exception);
// Calls the method (see Metadata.h, Invoker, for `params`); the result is
// boxed for value results and null for void.
PravikObject* pravik_runtime_invoke(PravikMethod* method, void* obj, void** params, PravikObject** exception);
// As pravik_runtime_invoke, without boxing: the result is written to `result`
// (the raw value for a value result, the reference for a reference result,
// nothing for void), which must have room for it. On a managed exception the
// result is left unwritten.
void pravik_runtime_invoke_unboxed(PravikMethod* method, void* obj, void** params, void* result,
                                   PravikObject** exception);
// As pravik_runtime_invoke, but each of the first `count` arguments is a
// managed object (boxed for value parameters, null meaning the default
// value) converted to the parameter type; a value that does not convert
// raises ArgumentException.
PravikObject* pravik_runtime_invoke_convert_args(PravikMethod* method, void* obj, void** params, int count,
                                                 PravikObject** exception);
// Runs the class's static constructor if it has not run yet.
void pravik_runtime_class_init(PravikClass* klass, PravikObject** exception);

// ---- strings ------------------------------------------------------------------
PravikString* pravik_string_new(const char* utf8);
PravikString* pravik_string_new_len(const char* utf8, uint32_t byteLength);
PravikString* pravik_string_new_utf16(const char16_t* text, int32_t length);
int32_t pravik_string_length(PravikString* s);
char16_t* pravik_string_chars(PravikString* s);
char* pravik_string_to_utf8(PravikString* s); // malloc'd; pravik_free

// ---- arrays -------------------------------------------------------------------
PravikArray* pravik_array_new(PravikClass* elementClass, uintptr_t length);
uintptr_t pravik_array_length(PravikArray* array);
PravikClass* pravik_array_class_get(PravikClass* elementClass, uint32_t rank);
int32_t pravik_array_element_size(PravikClass* arrayClass);
char* pravik_array_addr_with_size(PravikArray* array, int32_t size, uintptr_t index);

// ---- exceptions ---------------------------------------------------------------
// A new exception of the named class with the message (UTF-8); null when no
// such class exists.
PravikObject* pravik_exception_from_name_msg(PravikImage* image, const char* nameSpace, const char* name,
                                             const char* message);
[[noreturn]] void pravik_raise_exception(PravikObject* exception);
// Hands an exception that nothing caught to the domain's unhandled-exception
// event, on the calling thread; false when no handler is registered.
bool pravik_raise_unhandled_exception(PravikObject* exception, bool isTerminating);
PravikString* pravik_exception_get_message(PravikObject* exception);

// ---- GC handles and collection -------------------------------------------------
uint32_t pravik_gchandle_new(PravikObject* obj, bool pinned);
uint32_t pravik_gchandle_new_weakref(PravikObject* obj);
PravikObject* pravik_gchandle_get_target(uint32_t handle);
void pravik_gchandle_free(uint32_t handle);
void pravik_gc_collect(int generation = -1);
// Called with the exception that a Finalize let escape, on the thread that
// ran the finaliser; null (the default) drops it.
using PravikFinalizerExceptionHook = void (*)(PravikObject* exception);
void pravik_set_finalizer_exception_hook(PravikFinalizerExceptionHook hook);
int64_t pravik_gc_get_heap_size();

// Reachability walk: every object reachable from the roots handed in that is
// an instance of the filter class is reported, once per walk, in batches.
using PravikLivenessReport = void (*)(PravikObject** objects, int count, void* userData);
using PravikLivenessHook = void (*)(void* userData);
PravikLivenessState* pravik_liveness_calculation_begin(PravikClass* filter, int maxObjects,
                                                       PravikLivenessReport report, void* userData,
                                                       PravikLivenessHook endHook,
                                                       PravikLivenessHook beginHook);
void pravik_liveness_calculation_from_statics(PravikLivenessState* state);
void pravik_liveness_calculation_from_root(PravikObject* root, PravikLivenessState* state);
void pravik_liveness_calculation_end(PravikLivenessState* state);

// ---- internal calls -----------------------------------------------------------
// Registers (or replaces) a native function under "Namespace.Class::Method";
// usable before pravik_init.
void pravik_add_internal_call(const char* name, const void* function);
// The function registered under the exact name, else (when the name holds a
// parameter list) under the text before its first "(", else null.
const void* pravik_resolve_internal_call(const char* name);
