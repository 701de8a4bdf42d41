#include "platform/pravik/MemberReflection.h"

#include <cstring>
#include <vector>

#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/Throw.h"

namespace System
{

PRAVIK_DEFINE_CLASS(MissingFieldException, {.nameSpace = "System",
                                            .name = "MissingFieldException",
                                            .flags = pravik::kTypePublic | pravik::kTypeSerializable});

namespace Reflection
{

PRAVIK_DEFINE_CLASS(AmbiguousMatchException, {.nameSpace = "System.Reflection",
                                              .name = "AmbiguousMatchException",
                                              .flags = pravik::kTypePublic | pravik::kTypeSerializable});
PRAVIK_DEFINE_CLASS(TargetInvocationException, {.nameSpace = "System.Reflection",
                                                .name = "TargetInvocationException",
                                                .flags = pravik::kTypePublic | pravik::kTypeSerializable});
PRAVIK_DEFINE_CLASS(FieldInfo, {.nameSpace = "System.Reflection",
                                .name = "FieldInfo",
                                .flags = pravik::kTypePublic | pravik::kTypeSealed});

FieldInfo* FieldInfo::For(const pravik::FieldInfo* field)
{
    if (field == nullptr)
        return nullptr;
    auto* info = pravik::New<FieldInfo>();
    info->m_Field = field;
    return info;
}

String* FieldInfo::get_Name()
{
    return String::New(m_Field->name);
}

Type* FieldInfo::get_FieldType()
{
    const pravik::TypeInfo* type = m_Field->type();
    return Type::Of(type->klass, type->byRef);
}

Type* FieldInfo::get_DeclaringType()
{
    return Type::Of(m_Field->parent);
}

bool FieldInfo::get_IsStatic()
{
    return (m_Field->flags & pravik::kFieldStatic) != 0;
}

bool FieldInfo::get_IsPublic()
{
    return (m_Field->flags & pravik::kFieldAccessMask) == pravik::kFieldPublic;
}

namespace
{
// Where the field's value lives on the target.
void* Address(const pravik::FieldInfo* field, pravik::Object* target)
{
    if ((field->flags & pravik::kFieldStatic) != 0)
    {
        pravik_runtime_class_init(field->parent, nullptr);
        return field->staticAddress;
    }
    if (target == nullptr)
        pravik::ThrowNullReference();
    if (!pravik::IsAssignableFrom(field->parent, target->GetClass()))
        pravik::ThrowArgument("The target is no instance of the field's class.", "obj");
    return reinterpret_cast<char*>(target) + field->offset;
}
} // namespace

pravik::Object* FieldInfo::GetValue(pravik::Object* target)
{
    void* address = Address(m_Field, target);
    pravik::ClassInfo* klass = m_Field->type()->klass;
    if (pravik::IsValueType(klass))
        return pravik_value_box(klass, address);
    return *static_cast<pravik::Object**>(address);
}

void FieldInfo::SetValue(pravik::Object* target, pravik::Object* value)
{
    void* address = Address(m_Field, target);
    pravik::ClassInfo* klass = m_Field->type()->klass;
    if (value != nullptr && !pravik::IsAssignableFrom(klass, value->GetClass()))
        pravik::ThrowArgument("The value's type does not fit the field.", "value");
    if (pravik::IsReferenceType(klass))
    {
        *static_cast<pravik::Object**>(address) = value;
        return;
    }
    size_t size = pravik::ArrayElementSize(klass);
    if (value == nullptr)
        std::memset(address, 0, size);
    else
        std::memcpy(address, pravik_object_unbox(value), size);
}

} // namespace Reflection
} // namespace System

namespace pravik
{

namespace
{
using System::Reflection::BindingFlags;

bool Allowed(uint16_t memberFlags, bool isStatic, bool isPublic, BindingFlags flags)
{
    auto has = [flags](BindingFlags f)
    { return (static_cast<int32_t>(flags) & static_cast<int32_t>(f)) != 0; };
    bool kindOk = isStatic ? has(BindingFlags::Static) : has(BindingFlags::Instance);
    bool accessOk = isPublic ? has(BindingFlags::Public) : has(BindingFlags::NonPublic);
    (void)memberFlags;
    return kindOk && accessOk;
}
} // namespace

System::Reflection::FieldInfo* FindDeclaredField(ClassInfo* klass, System::String* name, BindingFlags flags)
{
    if (name == nullptr)
        ThrowArgumentNull("name");
    Linked(klass);
    std::string wanted = name->ToUtf8();
    for (const FieldInfo& field : klass->decl.fields)
    {
        bool isStatic = (field.flags & kFieldStatic) != 0;
        bool isPublic = (field.flags & kFieldAccessMask) == kFieldPublic;
        if (wanted == field.name && Allowed(field.flags, isStatic, isPublic, flags))
            return System::Reflection::FieldInfo::For(&field);
    }
    return nullptr;
}

System::Reflection::MethodBase* FindDeclaredMethod(ClassInfo* klass, System::String* name, BindingFlags flags,
                                                   Array<System::Type*>* parameterTypes)
{
    if (name == nullptr)
        ThrowArgumentNull("name");
    Linked(klass);
    std::string wanted = name->ToUtf8();
    const MethodInfo* found = nullptr;
    for (const MethodInfo& method : klass->decl.methods)
    {
        bool isStatic = (method.flags & kMethodStatic) != 0;
        bool isPublic = (method.flags & kMethodAccessMask) == kMethodPublic;
        if (wanted != method.name || !Allowed(method.flags, isStatic, isPublic, flags))
            continue;
        if (parameterTypes != nullptr)
        {
            if (static_cast<uint32_t>(method.paramCount) != parameterTypes->Length())
                continue;
            bool same = true;
            for (int32_t i = 0; i < method.paramCount && same; ++i)
            {
                System::Type* given = parameterTypes->Data()[i];
                const TypeInfo* declared = method.params[i]();
                same = given != nullptr && given->Class() == declared->klass &&
                       given->get_IsByRef() == declared->byRef;
            }
            if (same)
                return System::Reflection::MethodBase::For(&method);
            continue;
        }
        if (found != nullptr)
            Throw(NewException<System::Reflection::AmbiguousMatchException>(nullptr));
        found = &method;
    }
    return System::Reflection::MethodBase::For(found);
}

Object* InvokeMethod(System::Reflection::MethodBase* method, Object* target, Array<Object*>* arguments)
{
    const MethodInfo* record = NotNull(method)->Method();
    int32_t count = arguments != nullptr ? static_cast<int32_t>(arguments->Length()) : 0;
    if (count != record->paramCount)
        ThrowArgument("The argument count does not fit the method.", "parameters");
    std::vector<void*> params(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        params[static_cast<size_t>(i)] = arguments->Data()[i];
    Object* exception = nullptr;
    Object* result = pravik_runtime_invoke_convert_args(const_cast<MethodInfo*>(record), target,
                                                        params.data(), count, &exception);
    if (exception != nullptr)
    {
        auto* wrapped = NewException<System::Reflection::TargetInvocationException>(nullptr);
        wrapped->m_InnerException = static_cast<System::Exception*>(exception);
        Throw(wrapped);
    }
    return result;
}

} // namespace pravik
