#pragma once
// Reflection type objects (System.Type): one per class (and one per
// by-reference form), made on first use and kept for the process lifetime.
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace System
{

namespace Reflection
{
enum class BindingFlags : int32_t;
class MethodBase;
} // namespace Reflection

class Type final : public pravik::Object
{
    PRAVIK_OBJECT(Type, pravik::Object)
public:
    // The type object of a class (never null for a non-null class).
    static Type* Of(pravik::ClassInfo* klass, bool byRef = false);
    template <typename T> static Type* Of() { return Of(pravik::ClassOf<T>()); }
    // Type.GetType: "Namespace.Name", nested classes as "Outer+Inner", an
    // optional ", Assembly" suffix ignored; null when unknown.
    static Type* GetType(String* name);
    static Type* GetTypeFromHandle(Type* t) { return t; }

    pravik::ClassInfo* Class() const { return m_Class; }

    String* get_Name();
    String* get_FullName();
    String* get_Namespace();
    Type* get_BaseType();
    Type* get_DeclaringType();
    bool get_IsValueType();
    bool get_IsEnum();
    bool get_IsInterface();
    bool get_IsAbstract();
    bool get_IsArray();
    bool get_IsGenericType();
    bool get_IsByRef() { return m_ByRef; }
    Type* GetElementType();
    bool IsAssignableFrom(Type* other);
    bool IsSubclassOf(Type* other);
    bool IsInstanceOfType(pravik::Object* obj);
    pravik::Array<Type*>* GetGenericArguments();
    pravik::Array<Type*>* GetInterfaces();
    String* ToString() override { return get_FullName(); }

    // The class's own attributes (with `inherit`, its base classes' too),
    // built afresh; with a type, only those of it, as an array of that type.
    pravik::Array<pravik::Object*>* GetCustomAttributes(bool inherit);
    pravik::Array<pravik::Object*>* GetCustomAttributes(Type* attributeType, bool inherit);
    bool IsDefined(Type* attributeType, bool inherit);
    // Calls the method `name` of this class or a base class whose parameter
    // count is that of `args` (null: none) and whose kind (Instance, Static)
    // and access (Public, NonPublic) the flags allow; the first declared
    // match wins. None: MissingMethodException. The method's own exception
    // propagates unwrapped. `binder` is not used.
    // The methods the flags select (constructors aside): with DeclaredOnly
    // this class's own, else its base classes' too (their private ones
    // aside), each class's in declaration order, nearest class first; the
    // kind (Instance, Static) and access (Public, NonPublic) as the flags
    // allow. A new array on every call.
    pravik::Array<Reflection::MethodBase*>* GetMethods(Reflection::BindingFlags bindingAttr);
    pravik::Object* InvokeMember(String* name, Reflection::BindingFlags invokeAttr, pravik::Object* binder,
                                 pravik::Object* target, pravik::Array<pravik::Object*>* args);

    static bool op_Equality(Type* a, Type* b) { return a == b; }
    static bool op_Inequality(Type* a, Type* b) { return a != b; }

    pravik::ClassInfo* m_Class;
    bool m_ByRef;
};

} // namespace System

namespace pravik
{
// C#'s typeof(T).
template <typename T> System::Type* Typeof()
{
    return System::Type::Of<T>();
}
// C#'s obj.GetType() (null raises NullReferenceException).
inline System::Type* GetType(Object* obj)
{
    if (!obj)
        ThrowNullReference();
    return System::Type::Of(obj->GetClass());
}
} // namespace pravik
