#pragma once
// The class library's reflection beyond System.Type: custom attributes,
// binding flags, methods and their parameters as objects (what stack frames
// and Type.InvokeMember hand out).
//
// Attributes are declared next to the class, field or method that carries
// them; one built with constructor arguments names them:
//
//   const pravik::AttributeDecl kEnemyAttributes[] = {
//       PRAVIK_ATTRIBUTE(TavroEngine::UniqueComponentAttribute),
//       PRAVIK_ATTRIBUTE(TavroEngine::RequiresComponentAttribute, pravik::Typeof<Rigidbody>()),
//   };
//
// Each query builds fresh instances, as the managed runtime does.
#include "platform/pravik/Array.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Type.h"

namespace System
{

class Attribute : public pravik::Object
{
    PRAVIK_OBJECT(Attribute, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }
};

// Marks a deprecated member with the text that tells its users what to do
// instead.
class ObsoleteAttribute final : public Attribute
{
    PRAVIK_OBJECT(ObsoleteAttribute, Attribute)
public:
    void Ctor(String* message) { Ctor(message, false); }
    // An error, not a warning: the member is no longer there to be used.
    void Ctor(String* message, bool error)
    {
        Attribute::Ctor();
        _message = message;
        _error = error;
    }
    String* get_Message() { return _message; }
    bool get_IsError() { return _error; }

    String* _message;
    bool _error;
};

namespace Reflection
{

PRAVIK_EXCEPTION_CLASS(TargetException, Exception, "Non-static method requires a target.");

enum class BindingFlags : int32_t
{
    Default = 0,
    IgnoreCase = 1,
    DeclaredOnly = 2,
    Instance = 4,
    Static = 8,
    Public = 16,
    NonPublic = 32,
    InvokeMethod = 256,
};
PRAVIK_ENUM(BindingFlags);

class ParameterInfo final : public pravik::Object
{
    PRAVIK_OBJECT(ParameterInfo, pravik::Object)
public:
    Type* get_ParameterType() { return m_ParameterType; }
    int32_t get_Position() { return m_Position; }

    Type* m_ParameterType;
    int32_t m_Position;
};

// A method or constructor of a registered class.
class MethodBase final : public pravik::Object
{
    PRAVIK_OBJECT(MethodBase, pravik::Object)
public:
    // A new object over the record (null for a null record).
    static MethodBase* For(const pravik::MethodInfo* method);

    String* get_Name();
    Type* get_DeclaringType();
    pravik::Array<ParameterInfo*>* GetParameters();
    bool get_IsStatic();
    // Whether the method carries an attribute of that class or of a class
    // derived from it. `inherit` is not used: declarations are per method.
    bool IsDefined(Type* attributeType, bool inherit);
    const pravik::MethodInfo* Method() const { return m_Method; }

    const pravik::MethodInfo* m_Method; // static metadata, never collected
};

} // namespace Reflection
} // namespace System

namespace pravik
{

// One new instance of a declared attribute.
Object* CreateAttribute(const AttributeDecl& attribute);
// The instances of the attributes in `attributes` that are of
// `attributeClass` (null: every one), as an array of that class.
System::Array* CreateAttributes(std::span<const AttributeDecl> attributes, ClassInfo* attributeClass);

} // namespace pravik

// An AttributeDecl row: the attribute class, built with the arguments given
// (none: its parameterless constructor).
#define PRAVIK_ATTRIBUTE(Type, ...)                                                                          \
    ::pravik::AttributeDecl                                                                                  \
    {                                                                                                        \
        &::pravik::ClassOf<Type>, +[]() -> ::pravik::Object* { return ::pravik::New<Type>(__VA_ARGS__); }    \
    }
