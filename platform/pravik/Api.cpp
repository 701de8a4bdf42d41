// The pravik_* operations over classes, types, fields, methods, objects,
// invocation, strings, arrays, exceptions and GC handles.
#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "platform/pravik/Exception.h"
#include "platform/pravik/GCHandle.h"
#include "platform/pravik/Gc.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Type.h"

using namespace pravik;

namespace
{

char* CopyText(const std::string& s)
{
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// Runs managed code for a native caller: a managed exception (or a C++
// failure, reported as System.Exception) goes to `exception`.
template <typename F> Object* Guarded(PravikObject** exception, F&& body)
{
    if (exception)
        *exception = nullptr;
    try
    {
        return body();
    }
    catch (const ManagedException& e)
    {
        if (exception)
            *exception = e.Get();
    }
    catch (const std::bad_alloc&)
    {
        if (exception)
            *exception =
                pravik_exception_from_name_msg(CorlibImage(), "System", "OutOfMemoryException", nullptr);
    }
    catch (const std::exception& e)
    {
        if (exception)
            *exception = pravik_exception_from_name_msg(CorlibImage(), "System", "Exception", e.what());
    }
    return nullptr;
}

} // namespace

// ---- classes -------------------------------------------------------------------

PravikClass* pravik_class_from_name(PravikImage* image, const char* nameSpace, const char* name)
{
    return FindClass(image, nameSpace, name);
}
PravikImage* pravik_class_get_image(PravikClass* k)
{
    return k ? Linked(k)->image : nullptr;
}
const char* pravik_class_get_assemblyname(PravikClass* k)
{
    return k ? k->decl.image : nullptr;
}
const char* pravik_class_get_name(PravikClass* k)
{
    return k ? k->decl.name : nullptr;
}
const char* pravik_class_get_namespace(PravikClass* k)
{
    return k ? k->decl.nameSpace : nullptr;
}
PravikClass* pravik_class_get_parent(PravikClass* k)
{
    return k ? Linked(k)->parent : nullptr;
}
PravikClass* pravik_class_get_declaring_type(PravikClass* k)
{
    return k ? Linked(k)->declaringType : nullptr;
}
PravikType* pravik_class_get_type(PravikClass* k)
{
    return k ? &Linked(k)->byval : nullptr;
}
PravikClass* pravik_class_from_type(PravikType* t)
{
    return t ? t->klass : nullptr;
}
uint32_t pravik_class_get_flags(PravikClass* k)
{
    return k ? k->decl.flags : 0;
}
int32_t pravik_class_instance_size(PravikClass* k)
{
    return k ? static_cast<int32_t>(Linked(k)->shape.instanceSize) : 0;
}
int32_t pravik_class_array_element_size(PravikClass* k)
{
    return k ? static_cast<int32_t>(ArrayElementSize(k)) : 0;
}

PravikType* pravik_class_enum_basetype(PravikClass* k)
{
    if (!k)
        return nullptr;
    Linked(k);
    if (k->shape.kind == ClassKind::Enum)
        return k->decl.enumBase ? &Linked(k->decl.enumBase())->byval : nullptr;
    if (k->shape.kind == ClassKind::Array)
        return &k->elementClass->byval;
    return nullptr;
}

bool pravik_class_is_valuetype(PravikClass* k)
{
    return k && IsValueType(Linked(k));
}
bool pravik_class_is_enum(PravikClass* k)
{
    return k && k->shape.kind == ClassKind::Enum;
}
bool pravik_class_is_abstract(PravikClass* k)
{
    return k && (k->decl.flags & kTypeAbstract) != 0;
}
bool pravik_class_is_interface(PravikClass* k)
{
    return k && (k->shape.kind == ClassKind::Interface || k->shape.kind == ClassKind::GenericParameter);
}
bool pravik_class_is_generic(PravikClass* k)
{
    return k && k->shape.isGenericDefinition;
}
bool pravik_class_is_inflated(PravikClass* k)
{
    return k && k->shape.genericDefinition != nullptr;
}
bool pravik_class_is_runtime_generated(PravikClass* k)
{
    return k && k->decl.runtimeGenerated;
}

bool pravik_class_is_subclass_of(PravikClass* k, PravikClass* parent, bool checkInterfaces)
{
    if (!k || !parent)
        return false;
    return checkInterfaces ? IsAssignableFrom(parent, k) : HasParent(k, parent);
}
bool pravik_class_has_parent(PravikClass* k, PravikClass* parent)
{
    return k && parent && HasParent(k, parent);
}
bool pravik_class_has_attribute(PravikClass* k, PravikClass* a)
{
    return k && a && HasAttribute(k->decl.attributes, a);
}

PravikField* pravik_class_get_fields(PravikClass* k, void** iter)
{
    if (!k || !iter)
        return nullptr;
    Linked(k);
    auto i = reinterpret_cast<uintptr_t>(*iter);
    if (i >= k->decl.fields.size())
        return nullptr;
    *iter = reinterpret_cast<void*>(i + 1);
    return &k->decl.fields[i];
}

PravikMethod* pravik_class_get_methods(PravikClass* k, void** iter)
{
    if (!k || !iter)
        return nullptr;
    Linked(k);
    auto i = reinterpret_cast<uintptr_t>(*iter);
    if (i >= k->decl.methods.size())
        return nullptr;
    *iter = reinterpret_cast<void*>(i + 1);
    return &k->decl.methods[i];
}

PravikField* pravik_class_get_field_from_name(PravikClass* k, const char* name)
{
    if (!k || !name)
        return nullptr;
    for (FieldInfo& f : Linked(k)->decl.fields)
    {
        if (std::strcmp(f.name, name) == 0)
            return &f;
    }
    return nullptr;
}

PravikMethod* pravik_class_get_method_from_name(PravikClass* k, const char* name, int paramCount)
{
    for (; k && name; k = Linked(k)->parent)
    {
        for (MethodInfo& m : Linked(k)->decl.methods)
        {
            if (std::strcmp(m.name, name) == 0 && (paramCount < 0 || m.paramCount == paramCount))
                return &m;
        }
    }
    return nullptr;
}

bool pravik_class_get_enum_value(PravikClass* k, int index, const char** name, int64_t* value)
{
    if (!k || index < 0 || static_cast<size_t>(index) >= k->decl.enumValues.size())
        return false;
    if (name)
        *name = k->decl.enumValues[index].name;
    if (value)
        *value = k->decl.enumValues[index].value;
    return true;
}

// ---- types ---------------------------------------------------------------------

int pravik_type_get_type(PravikType* t)
{
    if (!t)
        return 0;
    if (t->byRef)
        return kTypeByRef;
    return ElementTypeOf(Linked(t->klass));
}

PravikClass* pravik_type_get_class_or_element_class(PravikType* t)
{
    if (!t)
        return nullptr;
    ClassInfo* k = Linked(t->klass);
    return k->shape.kind == ClassKind::Array ? k->elementClass : k;
}

bool pravik_type_is_byref(PravikType* t)
{
    return t && t->byRef;
}

char* pravik_type_get_name(PravikType* t)
{
    char name[2048] = "";
    AppendTypeName(t, name, sizeof(name), '/');
    return CopyText(name);
}

PravikObject* pravik_type_get_object(PravikDomain*, PravikType* t)
{
    return t ? System::Type::Of(t->klass, t->byRef) : nullptr;
}

PravikClass* pravik_class_from_system_type(PravikObject* systemType)
{
    if (!systemType || systemType->GetClass() != ClassOf<System::Type>())
        return nullptr;
    return static_cast<System::Type*>(systemType)->Class();
}

// ---- fields --------------------------------------------------------------------

const char* pravik_field_get_name(PravikField* f)
{
    return f ? f->name : nullptr;
}
PravikType* pravik_field_get_type(PravikField* f)
{
    return f ? const_cast<PravikType*>(f->type()) : nullptr;
}
PravikClass* pravik_field_get_parent(PravikField* f)
{
    return f ? f->parent : nullptr;
}
uint32_t pravik_field_get_flags(PravikField* f)
{
    return f ? f->flags : 0;
}
uint32_t pravik_field_get_offset(PravikField* f)
{
    return f ? f->offset : 0;
}
bool pravik_field_has_attribute(PravikField* f, PravikClass* a)
{
    return f && a && HasAttribute(f->attributes, a);
}

PravikObject* pravik_field_get_attribute(PravikField* f, PravikClass* a)
{
    if (f == nullptr || a == nullptr)
        return nullptr;
    for (const AttributeDecl& decl : f->attributes)
        if (IsAssignableFrom(a, decl.klass()))
            return decl.create != nullptr ? decl.create() : nullptr;
    return nullptr;
}

namespace
{
uint32_t FieldValueSize(PravikField* f)
{
    return ArrayElementSize(Linked(f->type()->klass));
}
} // namespace

void pravik_field_get_value(PravikObject* obj, PravikField* f, void* value)
{
    if (!obj || !f || !value)
        return;
    std::memcpy(value, reinterpret_cast<char*>(obj) + f->offset, FieldValueSize(f));
}
void pravik_field_set_value(PravikObject* obj, PravikField* f, void* value)
{
    if (!obj || !f || !value)
        return;
    std::memcpy(reinterpret_cast<char*>(obj) + f->offset, value, FieldValueSize(f));
}
void pravik_field_static_get_value(PravikField* f, void* value)
{
    if (!f || !f->staticAddress || !value)
        return;
    if (f->parent)
        EnsureClassConstructed(f->parent);
    std::memcpy(value, f->staticAddress, FieldValueSize(f));
}
void pravik_field_static_set_value(PravikField* f, void* value)
{
    if (!f || !f->staticAddress || !value)
        return;
    if (f->parent)
        EnsureClassConstructed(f->parent);
    std::memcpy(f->staticAddress, value, FieldValueSize(f));
}

// ---- methods -------------------------------------------------------------------

const char* pravik_method_get_name(PravikMethod* m)
{
    return m ? m->name : nullptr;
}
PravikClass* pravik_method_get_class(PravikMethod* m)
{
    return m ? m->klass : nullptr;
}
PravikType* pravik_method_get_return_type(PravikMethod* m)
{
    return m ? const_cast<PravikType*>(m->returnType()) : nullptr;
}
int pravik_method_get_param_count_api(PravikMethod* m)
{
    return m ? m->paramCount : 0;
}
PravikType* pravik_method_get_param(PravikMethod* m, int index)
{
    if (!m || index < 0 || index >= m->paramCount)
        return nullptr;
    return const_cast<PravikType*>(m->params[index]());
}
uint32_t pravik_method_get_flags(PravikMethod* m)
{
    return m ? m->flags : 0;
}
bool pravik_method_is_instance(PravikMethod* m)
{
    return m && !(m->flags & kMethodStatic);
}
bool pravik_method_is_generic(PravikMethod* m)
{
    return m && m->isGeneric;
}
bool pravik_method_is_inflated(PravikMethod* m)
{
    return m && m->isInflated;
}
bool pravik_method_has_attribute(PravikMethod* m, PravikClass* a)
{
    return m && a && HasAttribute(m->attributes, a);
}

namespace
{

bool SameSignature(const MethodInfo* a, const MethodInfo* b)
{
    if (a->paramCount != b->paramCount)
        return false;
    for (int i = 0; i < a->paramCount; ++i)
    {
        if (a->params[i]() != b->params[i]())
            return false;
    }
    return true;
}

// An implementation's name may be the plain name or an explicit interface
// implementation ("System.Collections.IEnumerator.MoveNext").
bool ImplementsName(const char* candidate, const char* name)
{
    if (std::strcmp(candidate, name) == 0)
        return true;
    size_t c = std::strlen(candidate), n = std::strlen(name);
    return c > n + 1 && candidate[c - n - 1] == '.' && std::strcmp(candidate + c - n, name) == 0;
}

} // namespace

PravikMethod* pravik_object_get_virtual_method(PravikObject* obj, PravikMethod* method)
{
    if (!obj || !method)
        return nullptr;
    ClassInfo* declaring = method->klass;
    bool fromInterface = declaring && declaring->shape.kind == ClassKind::Interface;
    if (!fromInterface && !(method->flags & kMethodVirtual))
        return method;
    for (ClassInfo* k = obj->GetClass(); k; k = Linked(k)->parent)
    {
        if (k == declaring)
            return method;
        for (MethodInfo& m : Linked(k)->decl.methods)
        {
            if ((m.flags & kMethodStatic) || !ImplementsName(m.name, method->name) ||
                !SameSignature(&m, method))
                continue;
            if (fromInterface || (m.flags & kMethodVirtual))
                return &m;
        }
    }
    return fromInterface ? nullptr : method;
}

// ---- objects -------------------------------------------------------------------

PravikObject* pravik_object_new(PravikClass* klass)
{
    if (!klass)
        return nullptr;
    return Guarded(nullptr, [&] { return AllocateObject(klass); });
}

PravikClass* pravik_object_get_class(PravikObject* obj)
{
    return obj ? obj->GetClass() : nullptr;
}

PravikObject* pravik_object_isinst(PravikObject* obj, PravikClass* klass)
{
    return obj && klass && IsAssignableFrom(klass, obj->GetClass()) ? obj : nullptr;
}

PravikObject* pravik_value_box(PravikClass* klass, const void* value)
{
    if (!klass)
        return nullptr;
    Linked(klass);
    if (!IsValueType(klass))
        return static_cast<Object*>(const_cast<void*>(value)); // already a reference
    Object* box = AllocateObject(klass);
    if (value)
        std::memcpy(UnboxAddress(box), value, klass->shape.unboxedSize);
    return box;
}

void* pravik_object_unbox(PravikObject* obj)
{
    return obj ? UnboxAddress(obj) : nullptr;
}

namespace
{

MethodInfo* DefaultConstructor(ClassInfo* k)
{
    for (; k; k = Linked(k)->parent)
    {
        for (MethodInfo& m : Linked(k)->decl.methods)
        {
            if (m.paramCount == 0 && !(m.flags & kMethodStatic) && std::strcmp(m.name, ".ctor") == 0)
                return &m;
        }
    }
    return nullptr;
}

} // namespace

void pravik_runtime_object_init_direct(PravikObject* obj)
{
    if (!obj)
        ThrowNullReference();
    if (MethodInfo* ctor = DefaultConstructor(obj->GetClass()))
        ctor->invoker(ctor, obj, nullptr);
}

void pravik_runtime_object_init(PravikObject* obj, PravikObject** exception)
{
    Guarded(exception,
            [&]() -> Object*
            {
                pravik_runtime_object_init_direct(obj);
                return nullptr;
            });
}

PravikObject* pravik_runtime_invoke(PravikMethod* method, void* obj, void** params, PravikObject** exception)
{
    return Guarded(exception,
                   [&]() -> Object*
                   {
                       if (!method)
                           ThrowArgumentNull("method");
                       if (method->klass)
                           EnsureClassConstructed(method->klass);
                       return method->invoker(method, obj, params);
                   });
}

void pravik_runtime_invoke_unboxed(PravikMethod* method, void* obj, void** params, void* result,
                                   PravikObject** exception)
{
    Guarded(exception,
            [&]() -> Object*
            {
                if (!method)
                    ThrowArgumentNull("method");
                if (method->klass)
                    EnsureClassConstructed(method->klass);
                if (method->valueInvoker)
                {
                    method->valueInvoker(method, obj, params, result);
                    return nullptr;
                }
                Object* boxed = method->invoker(method, obj, params);
                ClassInfo* type = Linked(method->returnType()->klass);
                if (type == ClassOf<void>())
                    return nullptr;
                if (IsValueType(type))
                    std::memcpy(result, UnboxAddress(boxed), type->shape.unboxedSize);
                else
                    *static_cast<Object**>(result) = boxed;
                return nullptr;
            });
}

namespace
{

// Converts a boxed primitive to another primitive class (C# Convert rules for
// the numeric types; out-of-range integers raise OverflowException).
void ConvertPrimitive(Object* box, ClassInfo* target, void* out)
{
    ClassInfo* source = box->GetClass();
    const void* p = UnboxAddress(box);
    if (source->shape.kind == ClassKind::Enum && source->decl.enumBase)
        source = Linked(source->decl.enumBase());
    ClassInfo* to = target;
    if (to->shape.kind == ClassKind::Enum && to->decl.enumBase)
        to = Linked(to->decl.enumBase());
    double d = 0;
    int64_t i = 0;
    bool isFloat = false;
    switch (ElementTypeOf(source))
    {
    case kTypeBoolean:
        i = *static_cast<const bool*>(p);
        break;
    case kTypeChar:
        i = *static_cast<const char16_t*>(p);
        break;
    case kTypeI1:
        i = *static_cast<const int8_t*>(p);
        break;
    case kTypeU1:
        i = *static_cast<const uint8_t*>(p);
        break;
    case kTypeI2:
        i = *static_cast<const int16_t*>(p);
        break;
    case kTypeU2:
        i = *static_cast<const uint16_t*>(p);
        break;
    case kTypeI4:
        i = *static_cast<const int32_t*>(p);
        break;
    case kTypeU4:
        i = *static_cast<const uint32_t*>(p);
        break;
    case kTypeI8:
        i = *static_cast<const int64_t*>(p);
        break;
    case kTypeU8:
        i = static_cast<int64_t>(*static_cast<const uint64_t*>(p));
        break;
    case kTypeR4:
        d = *static_cast<const float*>(p);
        isFloat = true;
        break;
    case kTypeR8:
        d = *static_cast<const double*>(p);
        isFloat = true;
        break;
    default:
        ThrowInvalidCast(box->GetClass(), target);
    }
    if (!isFloat)
        d = static_cast<double>(i);
    auto integer = [&](int64_t lo, int64_t hi) -> int64_t
    {
        if (isFloat)
        {
            if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)))
                ThrowOverflow("Value was either too large or too small.");
            return static_cast<int64_t>(d);
        }
        if (i < lo || i > hi)
            ThrowOverflow("Value was either too large or too small.");
        return i;
    };
    switch (ElementTypeOf(to))
    {
    case kTypeBoolean:
        *static_cast<bool*>(out) = isFloat ? d != 0 : i != 0;
        break;
    case kTypeChar:
        *static_cast<char16_t*>(out) = static_cast<char16_t>(integer(0, 0xFFFF));
        break;
    case kTypeI1:
        *static_cast<int8_t*>(out) = static_cast<int8_t>(integer(INT8_MIN, INT8_MAX));
        break;
    case kTypeU1:
        *static_cast<uint8_t*>(out) = static_cast<uint8_t>(integer(0, UINT8_MAX));
        break;
    case kTypeI2:
        *static_cast<int16_t*>(out) = static_cast<int16_t>(integer(INT16_MIN, INT16_MAX));
        break;
    case kTypeU2:
        *static_cast<uint16_t*>(out) = static_cast<uint16_t>(integer(0, UINT16_MAX));
        break;
    case kTypeI4:
        *static_cast<int32_t*>(out) = static_cast<int32_t>(integer(INT32_MIN, INT32_MAX));
        break;
    case kTypeU4:
        *static_cast<uint32_t*>(out) = static_cast<uint32_t>(integer(0, UINT32_MAX));
        break;
    case kTypeI8:
        *static_cast<int64_t*>(out) = integer(INT64_MIN, INT64_MAX);
        break;
    case kTypeU8:
        *static_cast<uint64_t*>(out) = static_cast<uint64_t>(integer(0, INT64_MAX));
        break;
    case kTypeR4:
        *static_cast<float*>(out) = static_cast<float>(d);
        break;
    case kTypeR8:
        *static_cast<double*>(out) = d;
        break;
    default:
        ThrowInvalidCast(box->GetClass(), target);
    }
}

} // namespace

PravikObject* pravik_runtime_invoke_convert_args(PravikMethod* method, void* obj, void** params, int count,
                                                 PravikObject** exception)
{
    return Guarded(exception,
                   [&]() -> Object*
                   {
                       if (!method)
                           ThrowArgumentNull("method");
                       if (count != method->paramCount)
                       {
                           ThrowArgument("Parameter count mismatch.");
                       }
                       // Value arguments are unboxed into this block (16 bytes per value unless
                       // a struct is larger; those are passed in place).
                       alignas(16) unsigned char storage[16 * 16];
                       void* converted[16];
                       if (count > 16)
                           ThrowArgument("Too many arguments.");
                       for (int i = 0; i < count; ++i)
                       {
                           const TypeInfo* t = method->params[i]();
                           ClassInfo* pk = Linked(t->klass);
                           auto* arg = static_cast<Object*>(params ? params[i] : nullptr);
                           if (!IsValueType(pk) && !t->byRef)
                           {
                               if (arg && !IsAssignableFrom(pk, arg->GetClass()))
                               {
                                   std::string text =
                                       std::string("Object of type '") + arg->GetClass()->decl.name +
                                       "' cannot be converted to type '" + pk->decl.name + "'.";
                                   ThrowArgument(text.c_str());
                               }
                               converted[i] = arg;
                               continue;
                           }
                           void* slot = storage + 16 * i;
                           if (!arg)
                           {
                               if (pk->shape.unboxedSize > 16)
                                   ThrowArgument("A value argument is missing.");
                               std::memset(slot, 0, 16);
                               converted[i] = slot;
                           }
                           else if (arg->GetClass() == pk || CanUnbox(arg->GetClass(), pk))
                           {
                               converted[i] = UnboxAddress(arg);
                           }
                           else if (pk->shape.elementType || pk->shape.kind == ClassKind::Enum)
                           {
                               ConvertPrimitive(arg, pk, slot);
                               converted[i] = slot;
                           }
                           else
                           {
                               std::string text = std::string("Object of type '") +
                                                  arg->GetClass()->decl.name +
                                                  "' cannot be converted to type '" + pk->decl.name + "'.";
                               ThrowArgument(text.c_str());
                           }
                       }
                       if (method->klass)
                           EnsureClassConstructed(method->klass);
                       return method->invoker(method, obj, converted);
                   });
}

void pravik_runtime_class_init(PravikClass* klass, PravikObject** exception)
{
    Guarded(exception,
            [&]() -> Object*
            {
                if (klass)
                    EnsureClassConstructed(klass);
                return nullptr;
            });
}

// ---- strings -------------------------------------------------------------------

PravikString* pravik_string_new(const char* utf8)
{
    return System::String::New(utf8);
}
PravikString* pravik_string_new_len(const char* utf8, uint32_t length)
{
    return utf8 ? System::String::New(utf8, length) : System::String::Empty();
}
PravikString* pravik_string_new_utf16(const char16_t* text, int32_t length)
{
    return System::String::NewUtf16(text, length);
}
int32_t pravik_string_length(PravikString* s)
{
    return s ? s->Length() : 0;
}
char16_t* pravik_string_chars(PravikString* s)
{
    return s ? s->MutableChars() : nullptr;
}
char* pravik_string_to_utf8(PravikString* s)
{
    return CopyText(System::String::ToUtf8(s));
}

// ---- arrays --------------------------------------------------------------------

PravikArray* pravik_array_new(PravikClass* elementClass, uintptr_t length)
{
    if (!elementClass || length > 0x7FFFFFC7u)
        return nullptr;
    return System::Array::New(elementClass, static_cast<uint32_t>(length));
}
uintptr_t pravik_array_length(PravikArray* a)
{
    return a ? a->Length() : 0;
}
PravikClass* pravik_array_class_get(PravikClass* elementClass, uint32_t rank)
{
    return elementClass && rank == 1 ? ArrayClassOf(elementClass) : nullptr;
}
int32_t pravik_array_element_size(PravikClass* arrayClass)
{
    return arrayClass && arrayClass->elementClass
               ? static_cast<int32_t>(ArrayElementSize(arrayClass->elementClass))
               : 0;
}
char* pravik_array_addr_with_size(PravikArray* a, int32_t size, uintptr_t index)
{
    return a ? reinterpret_cast<char*>(a) + 32 + static_cast<uintptr_t>(size) * index : nullptr;
}

// ---- exceptions ----------------------------------------------------------------

PravikObject* pravik_exception_from_name_msg(PravikImage* image, const char* nameSpace, const char* name,
                                             const char* message)
{
    ClassInfo* k = FindClass(image, nameSpace, name);
    if (!k || !IsAssignableFrom(ClassOf<System::Exception>(), k))
        return nullptr;
    auto* e = static_cast<System::Exception*>(AllocateObject(k));
    if (message)
        e->m_Message = System::String::New(message);
    return e;
}

void pravik_raise_exception(PravikObject* exception)
{
    ThrowManaged(exception);
}

PravikString* pravik_exception_get_message(PravikObject* exception)
{
    if (!exception || !IsAssignableFrom(ClassOf<System::Exception>(), exception->GetClass()))
        return nullptr;
    return static_cast<System::Exception*>(exception)->get_Message();
}

// ---- GC handles ----------------------------------------------------------------

uint32_t pravik_gchandle_new(PravikObject* obj, bool pinned)
{
    return GCHandleNew(obj, pinned ? GCHandleKind::Pinned : GCHandleKind::Normal);
}
uint32_t pravik_gchandle_new_weakref(PravikObject* obj)
{
    return GCHandleNew(obj, GCHandleKind::Weak);
}
PravikObject* pravik_gchandle_get_target(uint32_t handle)
{
    return GCHandleTarget(handle);
}
void pravik_gchandle_free(uint32_t handle)
{
    GCHandleFree(handle);
}
void pravik_gc_collect(int)
{
    gc::Collect();
}
int64_t pravik_gc_get_heap_size()
{
    return static_cast<int64_t>(gc::HeapSize());
}
