/*
 * Answers questions about attributes and methods from the static class records, and calls methods
 * by name. The queries on Type start at its class, follow parent towards the root where asked to,
 * filter the rows and wrap the matches in new managed objects. MethodBase only points at its
 * MethodInfo record and reads it again on each call. Attribute queries pass through
 * CreateAttributes, which picks the declarations and has CreateAttribute build each one;
 * InvokeMember instead hands the record it chose to the runtime and rethrows what the call raised.
 */
#include "platform/pravik/Reflection.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Pravik.h"

namespace System
{

namespace
{
using pravik::kMethodPublic;
using pravik::kMethodSpecialName;

// These pairs repeat the BindingFlags enumerators by hand, so a change to the enum has to be made
// here as well.
const pravik::EnumValue kBindingFlagsNames[] = {
    {"Default", 0}, {"IgnoreCase", 1}, {"DeclaredOnly", 2}, {"Instance", 4},
    {"Static", 8},  {"Public", 16},    {"NonPublic", 32},   {"InvokeMethod", 256},
};

pravik::MethodInfo kAttributeMethods[] = {PRAVIK_CTOR(Attribute, pravik::kMethodFamily)};
pravik::FieldInfo kObsoleteAttributeFields[] = {
    PRAVIK_FIELD(ObsoleteAttribute, _message, pravik::kFieldPrivate),
    PRAVIK_FIELD(ObsoleteAttribute, _error, pravik::kFieldPrivate),
};
// The casts pick one Ctor overload each; a bare &ObsoleteAttribute::Ctor would be ambiguous as a
// template argument.
pravik::MethodInfo kObsoleteAttributeMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (ObsoleteAttribute::*)(String*)>(&ObsoleteAttribute::Ctor),
                     kMethodPublic | kMethodSpecialName),
    PRAVIK_METHOD_AS(".ctor",
                     static_cast<void (ObsoleteAttribute::*)(String*, bool)>(&ObsoleteAttribute::Ctor),
                     kMethodPublic | kMethodSpecialName),
    PRAVIK_METHOD(ObsoleteAttribute, get_Message, kMethodPublic | kMethodSpecialName),
    PRAVIK_METHOD(ObsoleteAttribute, get_IsError, kMethodPublic | kMethodSpecialName),
};
pravik::MethodInfo kParameterInfoMethods[] = {
    PRAVIK_METHOD(Reflection::ParameterInfo, get_ParameterType, kMethodPublic | kMethodSpecialName),
    PRAVIK_METHOD(Reflection::ParameterInfo, get_Position, kMethodPublic | kMethodSpecialName),
};
// These are managed classes, so kFieldBase adds nothing and offsetof alone gives the place of a
// field within the object.
pravik::FieldInfo kParameterInfoFields[] = {
    PRAVIK_FIELD(Reflection::ParameterInfo, m_ParameterType, pravik::kFieldPrivate),
    PRAVIK_FIELD(Reflection::ParameterInfo, m_Position, pravik::kFieldPrivate),
};
pravik::MethodInfo kMethodBaseMethods[] = {
    PRAVIK_METHOD(Reflection::MethodBase, get_Name, kMethodPublic | kMethodSpecialName),
    PRAVIK_METHOD(Reflection::MethodBase, get_DeclaringType, kMethodPublic | kMethodSpecialName),
    PRAVIK_METHOD(Reflection::MethodBase, GetParameters, kMethodPublic),
    PRAVIK_METHOD(Reflection::MethodBase, get_IsStatic, kMethodPublic | kMethodSpecialName),
    PRAVIK_METHOD(Reflection::MethodBase, IsDefined, kMethodPublic),
};
} // namespace

// kTypeAbstract is spelled out because WithParent adds it only for classes that are abstract in
// C++, and Attribute has no pure virtual function. The parent is left out, as WithParent takes it
// from PRAVIK_OBJECT.
PRAVIK_DEFINE_CLASS(Attribute,
                    {.nameSpace = "System",
                     .name = "Attribute",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSerializable,
                     .methods = kAttributeMethods});
PRAVIK_DEFINE_CLASS(ObsoleteAttribute, {.nameSpace = "System",
                                        .name = "ObsoleteAttribute",
                                        .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                        .fields = kObsoleteAttributeFields,
                                        .methods = kObsoleteAttributeMethods});
namespace Reflection
{
PRAVIK_DEFINE_CLASS(TargetException, {.nameSpace = "System.Reflection",
                                      .name = "TargetException",
                                      .flags = pravik::kTypePublic | pravik::kTypeSerializable});
// This stands inside the namespace because the macro defines the PravikClassOf overload that the
// header declared there. The int32_t base is what makes the value helpers read the flags as a
// four-byte integer.
PRAVIK_DEFINE_ENUM(BindingFlags, {.nameSpace = "System.Reflection",
                                  .name = "BindingFlags",
                                  .enumBase = &pravik::ClassOf<int32_t>,
                                  .enumValues = kBindingFlagsNames});
} // namespace Reflection
PRAVIK_DEFINE_CLASS(Reflection::ParameterInfo, {.nameSpace = "System.Reflection",
                                                .name = "ParameterInfo",
                                                .fields = kParameterInfoFields,
                                                .methods = kParameterInfoMethods});
PRAVIK_DEFINE_CLASS(Reflection::MethodBase,
                    {.nameSpace = "System.Reflection", .name = "MethodBase", .methods = kMethodBaseMethods});

namespace Reflection
{

// Makes a new wrapper on each call, so two wrappers of one method are different objects; compare
// their Method() records instead.
MethodBase* MethodBase::For(const pravik::MethodInfo* method)
{
    if (!method)
        return nullptr;
    auto* object = pravik::New<MethodBase>();
    object->m_Method = method;
    return object;
}

String* MethodBase::get_Name()
{
    return String::New(m_Method->name);
}

Type* MethodBase::get_DeclaringType()
{
    // A record not tied to a class has no declaring type, and callers get null for it.
    return m_Method->klass ? Type::Of(m_Method->klass) : nullptr;
}

pravik::Array<ParameterInfo*>* MethodBase::GetParameters()
{
    auto* parameters = pravik::Array<ParameterInfo*>::New(static_cast<uint32_t>(m_Method->paramCount));
    for (int32_t i = 0; i < m_Method->paramCount; ++i)
    {
        // Each params entry is a function that returns the type record. byRef is passed on
        // separately because the class alone would not tell a by-reference parameter from a
        // by-value one.
        const pravik::TypeInfo* type = m_Method->params[i]();
        auto* parameter = pravik::New<ParameterInfo>();
        parameter->m_ParameterType = Type::Of(type->klass, type->byRef);
        parameter->m_Position = i;
        parameters->Data()[i] = parameter;
    }
    return parameters;
}

bool MethodBase::get_IsStatic()
{
    return (m_Method->flags & pravik::kMethodStatic) != 0;
}

bool MethodBase::IsDefined(Type* attributeType, bool inherit)
{
    (void)inherit;
    // The check has to come before m_Class is read through the pointer.
    pravik::NotNull(attributeType);
    return pravik::HasAttribute(m_Method->attributes, attributeType->m_Class);
}

} // namespace Reflection

// ---- Type: attributes and late-bound calls ----------------------------------

pravik::Array<Object*>* Type::GetCustomAttributes(bool inherit)
{
    return GetCustomAttributes(nullptr, inherit);
}

pravik::Array<Object*>* Type::GetCustomAttributes(Type* attributeType, bool inherit)
{
    // A null wanted class means no filter, which is how the overload without a type asks for every
    // attribute.
    pravik::ClassInfo* wanted = attributeType ? attributeType->m_Class : nullptr;
    if (!inherit)
        return reinterpret_cast<pravik::Array<Object*>*>(
            pravik::CreateAttributes(m_Class->decl.attributes, wanted));
    // The number of matches along the parent chain is not known beforehand, so they are gathered
    // first and the managed array is made at its final length. The class's own attributes come
    // before those of its bases.
    std::vector<Object*> found;
    for (pravik::ClassInfo* k = m_Class; k; k = k->parent)
    {
        System::Array* own = pravik::CreateAttributes(k->decl.attributes, wanted);
        for (uint32_t i = 0; i < own->Length(); ++i)
            found.push_back(static_cast<pravik::Array<Object*>*>(own)->Data()[i]);
    }
    // The element type is the requested class, or Attribute without a filter, the same rule
    // CreateAttributes uses, so both branches return the same kind of array.
    auto* result = static_cast<pravik::Array<Object*>*>(System::Array::New(
        wanted ? wanted : pravik::ClassOf<Attribute>(), static_cast<uint32_t>(found.size())));
    for (size_t i = 0; i < found.size(); ++i)
        result->Data()[i] = found[i];
    return result;
}

bool Type::IsDefined(Type* attributeType, bool inherit)
{
    pravik::NotNull(attributeType);
    // Without inherit the step yields null, so only the class itself is looked at. No attribute
    // object is built for this test.
    for (pravik::ClassInfo* k = m_Class; k; k = inherit ? k->parent : nullptr)
    {
        if (pravik::HasAttribute(k->decl.attributes, attributeType->m_Class))
            return true;
    }
    return false;
}

// Bits from both pairs are needed: Instance or Static, and Public or NonPublic. Instance | Public,
// 20, lists public instance methods, while Default, Instance alone or Public alone gives an empty
// array.
pravik::Array<Reflection::MethodBase*>* Type::GetMethods(Reflection::BindingFlags bindingAttr)
{
    const auto flags = static_cast<int32_t>(bindingAttr);
    const bool wantInstance = (flags & static_cast<int32_t>(Reflection::BindingFlags::Instance)) != 0;
    const bool wantStatic = (flags & static_cast<int32_t>(Reflection::BindingFlags::Static)) != 0;
    const bool wantPublic = (flags & static_cast<int32_t>(Reflection::BindingFlags::Public)) != 0;
    const bool wantNonPublic = (flags & static_cast<int32_t>(Reflection::BindingFlags::NonPublic)) != 0;
    const bool declaredOnly = (flags & static_cast<int32_t>(Reflection::BindingFlags::DeclaredOnly)) != 0;
    std::vector<const pravik::MethodInfo*> found;
    for (pravik::ClassInfo* k = m_Class; k; k = declaredOnly ? nullptr : k->parent)
    {
        pravik::Linked(k);
        for (const pravik::MethodInfo& m : k->decl.methods)
        {
            // Names that start with a dot, such as .ctor, belong to constructors, which are not
            // listed as methods.
            if (m.name == nullptr || m.name[0] == '.')
                continue;
            const bool isStatic = (m.flags & pravik::kMethodStatic) != 0;
            const uint16_t access = m.flags & pravik::kMethodAccessMask;
            // Everything that is not exactly public, protected methods included, counts as
            // NonPublic.
            const bool isPublic = access == pravik::kMethodPublic;
            if ((isStatic ? !wantStatic : !wantInstance) || (isPublic ? !wantPublic : !wantNonPublic))
                continue;
            // A base class's private methods are not part of the derived type, so they are dropped
            // even when NonPublic is asked for.
            if (k != m_Class && access == pravik::kMethodPrivate)
                continue;
            found.push_back(&m);
        }
    }
    auto* methods = pravik::Array<Reflection::MethodBase*>::New(static_cast<uint32_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        methods->Data()[i] = Reflection::MethodBase::For(found[i]);
    return methods;
}

// Finds a method by name, argument count and flags, then calls it with converted arguments.
// Argument types play no part in the choice: of two overloads with one parameter each, the one
// declared first is called.
Object* Type::InvokeMember(String* name, Reflection::BindingFlags invokeAttr, Object* binder, Object* target,
                           pravik::Array<Object*>* args)
{
    (void)binder;
    pravik::NotNull(name);
    const auto flags = static_cast<int32_t>(invokeAttr);
    const bool wantInstance = (flags & static_cast<int32_t>(Reflection::BindingFlags::Instance)) != 0;
    const bool wantStatic = (flags & static_cast<int32_t>(Reflection::BindingFlags::Static)) != 0;
    const bool wantPublic = (flags & static_cast<int32_t>(Reflection::BindingFlags::Public)) != 0;
    const bool wantNonPublic = (flags & static_cast<int32_t>(Reflection::BindingFlags::NonPublic)) != 0;
    // Only an instance-only request can be refused this early; once Static is allowed too, a
    // missing target may be legitimate.
    if (wantInstance && !wantStatic && !target)
        pravik::ThrowNullReference();
    const std::string wantedName = name->ToUtf8();
    const int32_t count = args ? args->get_Length() : 0;

    const pravik::MethodInfo* found = nullptr;
    // The search starts at the most derived class and stops at the first match, so a derived
    // method hides a base method of the same name and argument count.
    for (pravik::ClassInfo* k = m_Class; k && !found; k = k->parent)
    {
        pravik::Linked(k);
        for (const pravik::MethodInfo& m : k->decl.methods)
        {
            const bool isStatic = (m.flags & pravik::kMethodStatic) != 0;
            const bool isPublic = (m.flags & pravik::kMethodAccessMask) == pravik::kMethodPublic;
            // Generic methods are passed over, since the call has no type arguments to give them.
            if (m.paramCount != count || m.isGeneric || wantedName != m.name)
                continue;
            if ((isStatic ? !wantStatic : !wantInstance) || (isPublic ? !wantPublic : !wantNonPublic))
                continue;
            found = &m;
            break;
        }
    }
    if (!found)
    {
        std::string text = "Method '" + get_FullName()->ToUtf8() + "." + wantedName + "' not found.";
        pravik::ThrowMissingMethod(text.c_str());
    }
    PravikObject* exception = nullptr;
    // A null args array stands for no arguments and matches the count of 0 above.
    void** values = args ? reinterpret_cast<void**>(args->Data()) : nullptr;
    Object* result = reinterpret_cast<Object*>(pravik_runtime_invoke_convert_args(
        reinterpret_cast<PravikMethod*>(const_cast<pravik::MethodInfo*>(found)), target, values, count,
        &exception));
    // The runtime call reports a managed exception through the out parameter instead of throwing,
    // so it has to be raised again here or the caller would take the result as valid.
    if (exception)
        pravik::ThrowManaged(reinterpret_cast<Object*>(exception));
    return result;
}

} // namespace System

namespace pravik
{

Object* CreateAttribute(const AttributeDecl& attribute)
{
    // Rows written with PRAVIK_ATTRIBUTE carry a create function that already holds the
    // constructor arguments; the rest of this function serves rows without one.
    if (attribute.create)
        return attribute.create();
    ClassInfo* klass = Linked(attribute.klass());
    // The class must be ready before its first instance exists, because the constructor run below
    // may use its statics.
    EnsureClassConstructed(klass);
    Object* instance = AllocateObject(klass);
    for (const MethodInfo& m : klass->decl.methods)
    {
        // Only a constructor without parameters can be run, as there are no arguments to pass. A
        // class whose constructors all need some has to be declared with a create function.
        if (m.paramCount == 0 && std::strcmp(m.name, ".ctor") == 0)
        {
            m.invoker(&m, instance, nullptr);
            break;
        }
    }
    return instance;
}

// Counts the matches first because a managed array cannot grow, then fills it. Both passes must
// apply the same test, or the second would overrun the array or leave null entries. Constructors
// run only for the attributes that match.
System::Array* CreateAttributes(std::span<const AttributeDecl> attributes, ClassInfo* attributeClass)
{
    uint32_t count = 0;
    for (const AttributeDecl& a : attributes)
        count += !attributeClass || IsAssignableFrom(attributeClass, a.klass()) ? 1 : 0;
    ClassInfo* element = attributeClass ? attributeClass : ClassOf<System::Attribute>();
    auto* result = static_cast<Array<Object*>*>(System::Array::New(element, count));
    uint32_t i = 0;
    for (const AttributeDecl& a : attributes)
    {
        if (!attributeClass || IsAssignableFrom(attributeClass, a.klass()))
            result->Data()[i++] = CreateAttribute(a);
    }
    return result;
}

} // namespace pravik
