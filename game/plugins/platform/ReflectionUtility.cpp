/*
 * Reads, writes and calls members that are known only by name at run time. Two helpers do the
 * searching: they ask each type for the members it declares itself and climb the base types until
 * one answers. The public methods choose the binding flags, run a helper and apply the result to
 * the target, or to null for static members. They differ in how a miss ends: a missing method
 * raises, while a missing field raises, returns null or is ignored, depending on the method.
 */
#include "game/plugins/platform/ReflectionUtility.h"

#include "platform/pravik/Throw.h"

namespace game
{

namespace
{
pravik::MethodInfo kReflectionUtilityMethods[] = {
    PRAVIK_METHOD_AS("GetStaticFieldValue", &ReflectionUtility::GetStaticFieldValue, game::kStaticMethod),
    PRAVIK_METHOD_AS("SetStaticFieldValue", &ReflectionUtility::SetStaticFieldValue, game::kStaticMethod),
    PRAVIK_METHOD_AS("InvokeStaticMethod", &ReflectionUtility::InvokeStaticMethod, game::kStaticMethod),
    PRAVIK_METHOD_AS("FindField", &ReflectionUtility::FindField, game::kStaticMethod),
};

using System::Reflection::FieldInfo;
using System::Reflection::MethodBase;

// The declaration nearest to the starting type wins, so a field in a derived type hides one of the
// same name further up. Climbing by hand also reaches fields declared privately in a base type.
// Null means no type in the chain has it, and each caller decides what that means.
FieldInfo* FieldInChain(System::Type* type, System::String* name, ReflectionUtility::BindingFlags flags)
{
    for (System::Type* at = type; at != nullptr; at = at->get_BaseType())
        if (FieldInfo* field = pravik::FindDeclaredField(at->Class(), name, flags))
            return field;
    return nullptr;
}

// Unlike FieldInChain it does not return null: a miss raises MissingMethodException, so callers
// use the result unchecked. If a derived type has the name but no match for the parameter types,
// the search goes on in its base.
MethodBase* MethodInChain(System::Type* type, System::String* name, ReflectionUtility::BindingFlags flags,
                          pravik::Array<pravik::Object*>* arguments,
                          pravik::Array<System::Type*>* parameterTypes)
{
    for (System::Type* at = type; at != nullptr; at = at->get_BaseType())
    {
        // Null arguments switch off matching by type, even if parameterTypes was given; an empty
        // array keeps it on.
        MethodBase* method = pravik::FindDeclaredMethod(at->Class(), name, flags,
                                                        arguments != nullptr ? parameterTypes : nullptr);
        if (method != nullptr)
            return method;
    }
    pravik::Throw(pravik::NewException<System::MissingMethodException>());
}

[[noreturn]] void ThrowMissingField(System::String* name)
{
    System::String* message = System::String::Format(ReflectionUtility::kMissingFieldFormat, name);
    pravik::Throw(pravik::NewException<System::MissingFieldException>(message->ToUtf8().c_str()));
}
} // namespace

PRAVIK_DEFINE_CLASS(ReflectionUtility,
                    {.image = kGameImage, .name = "ReflectionUtility", .methods = kReflectionUtilityMethods});

void ReflectionUtility::SetFieldValue(pravik::Object* target, System::String* name, pravik::Object* value)
{
    SetFieldValue(target, pravik::GetType(target), name, value);
}

// The search starts at the given type, not at the target's own. Passing a base type therefore
// reaches a field that a derived type hides.
void ReflectionUtility::SetFieldValue(pravik::Object* target, System::Type* type, System::String* name,
                                      pravik::Object* value)
{
    if (target == nullptr)
        pravik::ThrowNullReference();
    FieldInfo* field = FieldInChain(pravik::NotNull(type), name, kInstanceField);
    if (field == nullptr)
        ThrowMissingField(name);
    field->SetValue(target, value);
}

// Raises MissingFieldException when the field is not found, whereas SetStaticFieldValue lets the
// same miss pass.
pravik::Object* ReflectionUtility::GetStaticFieldValue(System::Type* type, System::String* name)
{
    FieldInfo* field = FieldInChain(pravik::NotNull(type), name, kStaticField);
    if (field == nullptr)
        ThrowMissingField(name);
    return field->GetValue(nullptr);
}

void ReflectionUtility::SetStaticFieldValue(System::Type* type, System::String* name, pravik::Object* value)
{
    if (FieldInfo* field = FieldInChain(pravik::NotNull(type), name, kStaticField))
        field->SetValue(nullptr, value);
}

// Null here means "no argument", so this overload cannot pass a null to a method with one
// parameter; the array overloads can, since they take the types separately.
pravik::Object* ReflectionUtility::InvokeMethod(pravik::Object* target, System::String* name,
                                                pravik::Object* argument)
{
    if (target == nullptr)
        pravik::Throw(pravik::NewException<System::NullReferenceException>(kNullTargetMessage));
    // Both arrays exist even at length 0. Null arguments would make the search go by name alone
    // and could pick an overload that expects parameters.
    auto* arguments = pravik::Array<pravik::Object*>::New(argument != nullptr ? 1u : 0u);
    auto* types = pravik::Array<System::Type*>::New(argument != nullptr ? 1u : 0u);
    if (argument != nullptr)
    {
        arguments->Data()[0] = argument;
        types->Data()[0] = pravik::GetType(argument);
    }
    return InvokeMethod(target, pravik::GetType(target), name, arguments, types);
}

pravik::Object* ReflectionUtility::InvokeMethod(pravik::Object* target, System::String* name,
                                                pravik::Array<pravik::Object*>* arguments,
                                                pravik::Array<System::Type*>* parameterTypes)
{
    return InvokeMethod(target, pravik::GetType(target), name, arguments, parameterTypes);
}

// The other two InvokeMethod overloads end here, starting from the target's run-time type. A
// caller that names a base type instead skips whatever the derived types declare.
pravik::Object* ReflectionUtility::InvokeMethod(pravik::Object* target, System::Type* type,
                                                System::String* name,
                                                pravik::Array<pravik::Object*>* arguments,
                                                pravik::Array<System::Type*>* parameterTypes)
{
    MethodBase* method =
        MethodInChain(pravik::NotNull(type), name, kInstanceMethod, arguments, parameterTypes);
    return pravik::InvokeMethod(method, target, arguments);
}

pravik::Object* ReflectionUtility::InvokeStaticMethod(System::Type* type, System::String* name,
                                                      pravik::Array<pravik::Object*>* arguments,
                                                      pravik::Array<System::Type*>* parameterTypes)
{
    MethodBase* method = MethodInChain(pravik::NotNull(type), name, kStaticMethod, arguments, parameterTypes);
    return pravik::InvokeMethod(method, nullptr, arguments);
}

// Searches either public or non-public instance fields, not both, and returns null on a miss, so
// the caller has to check.
FieldInfo* ReflectionUtility::FindField(System::Type* type, System::String* name, bool isPublic)
{
    return FieldInChain(pravik::NotNull(type), name,
                        isPublic ? kPublicInstanceField : kNonPublicInstanceField);
}

} // namespace game
