#pragma once
// The class library's field objects and the member searches of one class
// (never its bases: callers that want the base chain walk it themselves),
// with the errors reflection raises: a missing field, an ambiguous name, and
// an invoked method's own failure wrapped in an invocation error.
#include "platform/pravik/Array.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Reflection.h"

namespace System
{

PRAVIK_EXCEPTION_CLASS(MissingFieldException, MissingMemberException, "Cannot find field.");

namespace Reflection
{

PRAVIK_EXCEPTION_CLASS(AmbiguousMatchException, SystemException, "Ambiguous match found.");
PRAVIK_EXCEPTION_CLASS(TargetInvocationException, Exception,
                       "Exception has been thrown by the target of an invocation.");

// A field of a registered class.
class FieldInfo final : public pravik::Object
{
    PRAVIK_OBJECT(FieldInfo, pravik::Object)
public:
    // A new object over the record (null for a null record).
    static FieldInfo* For(const pravik::FieldInfo* field);

    String* get_Name();
    Type* get_FieldType();
    Type* get_DeclaringType();
    bool get_IsStatic();
    bool get_IsPublic();
    // The value, boxed for a value field; the target is ignored for a static
    // field and must be an instance of the declaring class otherwise.
    pravik::Object* GetValue(pravik::Object* target);
    // A value of another type raises ArgumentException; none stores the
    // field's zero value.
    void SetValue(pravik::Object* target, pravik::Object* value);

    const pravik::FieldInfo* m_Field; // static metadata, never collected
};

} // namespace Reflection
} // namespace System

namespace pravik
{

// The field of that name the class itself declares whose kind (Instance,
// Static) and access (Public, NonPublic) the flags allow; null when none.
System::Reflection::FieldInfo* FindDeclaredField(ClassInfo* klass, System::String* name,
                                                 System::Reflection::BindingFlags flags);
// The method of that name the class itself declares that the flags allow:
// with parameter types, the one whose parameters are exactly those; without
// (null), the only one of that name, several raising AmbiguousMatchException.
// Null when none.
System::Reflection::MethodBase* FindDeclaredMethod(ClassInfo* klass, System::String* name,
                                                   System::Reflection::BindingFlags flags,
                                                   Array<System::Type*>* parameterTypes);
// Calls the method with boxed arguments (null: none), converted to its
// parameters; what the method raises arrives as TargetInvocationException
// with it inside.
Object* InvokeMethod(System::Reflection::MethodBase* method, Object* target, Array<Object*>* arguments);

} // namespace pravik
