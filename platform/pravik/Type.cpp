#include "platform/pravik/Type.h"

#include "platform/pravik/Reflection.h"

#include <cstring>
#include <string>

namespace System
{

namespace
{

using pravik::kMethodPublic;
using pravik::kMethodSpecialName;
constexpr uint16_t kGetter = kMethodPublic | kMethodSpecialName;

pravik::MethodInfo kTypeMethods[] = {
    PRAVIK_METHOD(Type, GetType, kMethodPublic),
    PRAVIK_METHOD(Type, GetTypeFromHandle, kMethodPublic),
    PRAVIK_METHOD(Type, get_Name, kGetter),
    PRAVIK_METHOD(Type, get_FullName, kGetter),
    PRAVIK_METHOD(Type, get_Namespace, kGetter),
    PRAVIK_METHOD(Type, get_BaseType, kGetter),
    PRAVIK_METHOD(Type, get_IsValueType, kGetter),
    PRAVIK_METHOD(Type, get_IsEnum, kGetter),
    PRAVIK_METHOD(Type, get_IsInterface, kGetter),
    PRAVIK_METHOD(Type, get_IsArray, kGetter),
    PRAVIK_METHOD(Type, GetElementType, kMethodPublic),
    PRAVIK_METHOD(Type, IsAssignableFrom, kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(Type, IsSubclassOf, kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(Type, IsInstanceOfType, kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(Type, op_Equality, kMethodPublic | kMethodSpecialName),
    PRAVIK_METHOD(Type, op_Inequality, kMethodPublic | kMethodSpecialName),
    PRAVIK_METHOD_AS("GetCustomAttributes",
                     static_cast<pravik::Array<pravik::Object*>* (Type::*)(bool)>(&Type::GetCustomAttributes),
                     kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD_AS(
        "GetCustomAttributes",
        static_cast<pravik::Array<pravik::Object*>* (Type::*)(Type*, bool)>(&Type::GetCustomAttributes),
        kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(Type, IsDefined, kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(Type, InvokeMember, kMethodPublic),
};

} // namespace

PRAVIK_DEFINE_CLASS(Type, {.nameSpace = "System",
                           .name = "Type",
                           .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                           .methods = kTypeMethods});

Type* Type::Of(pravik::ClassInfo* klass, bool byRef)
{
    if (!klass)
        return nullptr;
    pravik::Linked(klass);
    std::atomic<pravik::Object*>& slot = byRef ? klass->byrefTypeObject : klass->typeObject;
    if (pravik::Object* t = slot.load(std::memory_order_acquire))
        return static_cast<Type*>(t);
    auto* t = static_cast<Type*>(pravik::AllocateObject(pravik::ClassOf<Type>()));
    t->m_Class = klass;
    t->m_ByRef = byRef;
    pravik::Object* expected = nullptr;
    // Class records are static data or uncollectable scanned memory, so the
    // slot keeps the type object alive for the process lifetime.
    if (slot.compare_exchange_strong(expected, t, std::memory_order_acq_rel))
        return t;
    return static_cast<Type*>(expected);
}

Type* Type::GetType(String* name)
{
    if (!name)
        pravik::ThrowArgumentNull("typeName");
    std::string text = name->ToUtf8();
    size_t comma = text.find(',');
    if (comma != std::string::npos)
        text.resize(comma);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    bool array = text.size() > 2 && text.compare(text.size() - 2, 2, "[]") == 0;
    if (array)
        text.resize(text.size() - 2);
    for (char& c : text)
    {
        if (c == '+')
            c = '/';
    }
    // The namespace ends at the last '.' before any nested-class separator.
    size_t slash = text.find('/');
    size_t dot = text.rfind('.', slash == std::string::npos ? std::string::npos : slash);
    std::string ns = dot == std::string::npos ? "" : text.substr(0, dot);
    std::string simple = dot == std::string::npos ? text : text.substr(dot + 1);
    pravik::ClassInfo* k = pravik::FindClassAnywhere(ns.c_str(), simple.c_str());
    if (k && array)
        k = pravik::ArrayClassOf(k);
    return k ? Of(k) : nullptr;
}

String* Type::get_Name()
{
    std::string n = m_Class->decl.name;
    if (m_ByRef)
        n += '&';
    return String::New(n);
}

String* Type::get_FullName()
{
    char name[1024] = "";
    pravik::AppendTypeName(m_ByRef ? &m_Class->byref : &m_Class->byval, name, sizeof(name), '+');
    return String::New(name);
}

String* Type::get_Namespace()
{
    pravik::ClassInfo* k = m_Class;
    while (k->declaringType)
        k = k->declaringType;
    return String::New(k->decl.nameSpace);
}

Type* Type::get_BaseType()
{
    return m_Class->parent ? Of(m_Class->parent) : nullptr;
}
Type* Type::get_DeclaringType()
{
    return m_Class->declaringType ? Of(m_Class->declaringType) : nullptr;
}
bool Type::get_IsValueType()
{
    return !m_ByRef && pravik::IsValueType(m_Class);
}
bool Type::get_IsEnum()
{
    return !m_ByRef && m_Class->shape.kind == pravik::ClassKind::Enum;
}
bool Type::get_IsInterface()
{
    return m_Class->shape.kind == pravik::ClassKind::Interface;
}
bool Type::get_IsAbstract()
{
    return (m_Class->decl.flags & pravik::kTypeAbstract) != 0;
}
bool Type::get_IsArray()
{
    return m_Class->shape.kind == pravik::ClassKind::Array;
}
bool Type::get_IsGenericType()
{
    return m_Class->shape.genericDefinition != nullptr || m_Class->shape.isGenericDefinition;
}
Type* Type::GetElementType()
{
    if (m_ByRef)
        return Of(m_Class);
    return m_Class->elementClass ? Of(m_Class->elementClass) : nullptr;
}
bool Type::IsAssignableFrom(Type* other)
{
    return other && pravik::IsAssignableFrom(m_Class, other->m_Class);
}
bool Type::IsSubclassOf(Type* other)
{
    return other && other->m_Class != m_Class && pravik::HasParent(m_Class, other->m_Class);
}
bool Type::IsInstanceOfType(pravik::Object* obj)
{
    return obj && pravik::IsAssignableFrom(m_Class, obj->GetClass());
}

pravik::Array<Type*>* Type::GetGenericArguments()
{
    auto args = m_Class->shape.genericArguments;
    auto* out = pravik::Array<Type*>::New(static_cast<uint32_t>(args.size()));
    for (size_t i = 0; i < args.size(); ++i)
        out->Data()[i] = Of(args[i]());
    return out;
}

pravik::Array<Type*>* Type::GetInterfaces()
{
    auto list = m_Class->decl.interfaces;
    auto* out = pravik::Array<Type*>::New(static_cast<uint32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        out->Data()[i] = Of(list[i]());
    return out;
}

} // namespace System
