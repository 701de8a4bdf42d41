#pragma once
// Declaring managed classes to the runtime, once, next to their definition.
//
//   // Enemy.h
//   namespace game {
//   class Enemy : public Behaviour {
//     PRAVIK_OBJECT(Enemy, Behaviour)
//    public:
//     int32_t m_Health;
//     void Ctor();
//     void TakeDamage(int32_t amount);
//   };
//   }
//
//   // Enemy.cpp
//   namespace {
//   pravik::FieldInfo kEnemyFields[] = {
//       PRAVIK_FIELD(game::Enemy, m_Health, pravik::kFieldPublic),
//   };
//   pravik::MethodInfo kEnemyMethods[] = {
//       PRAVIK_CTOR(game::Enemy, pravik::kMethodPublic),
//       PRAVIK_METHOD(game::Enemy, TakeDamage, pravik::kMethodPublic),
//   };
//   }
//   PRAVIK_DEFINE_CLASS(game::Enemy, {.image = "Assembly - Game.dll", .name = "Enemy",
//                                     .fields = kEnemyFields, .methods = kEnemyMethods});
//
// Fields are listed in declaration order, methods in the order the managed
// class declares them (the first declared overload wins lookups). The parent
// comes from the C++ base named in PRAVIK_OBJECT.
#include "platform/pravik/Marshal.h"

namespace pravik
{

// Registers a class with the runtime at start-up (no allocation).
struct ClassRegistrar
{
    explicit ClassRegistrar(ClassInfo* klass) { RegisterClass(klass); }
};

template <typename T> constexpr uint32_t kFieldBase = kIsManagedClass<T> ? 0u : 16u;

template <typename T> constexpr ClassShape ShapeOfClass()
{
    ClassShape s;
    if constexpr (kIsManagedClass<T>)
    {
        s.kind = ClassKind::Class;
        s.instanceSize = sizeof(T);
        if constexpr (!std::is_abstract_v<T>)
            s.construct = &ConstructInPlace<T>;
    }
    else if constexpr (std::is_enum_v<T>)
    {
        s.kind = ClassKind::Enum;
        s.instanceSize = 16 + sizeof(T);
        s.unboxedSize = sizeof(T);
        s.pointerFree = true;
        s.construct = &ConstructInPlace<Boxed<T>>;
    }
    else if constexpr (std::is_polymorphic_v<T>)
    {
        s.kind = ClassKind::Interface;
    }
    else
    {
        s.kind = ClassKind::ValueType;
        s.instanceSize = 16 + sizeof(T);
        s.unboxedSize = sizeof(T);
        s.construct = &ConstructInPlace<Boxed<T>>;
    }
    return s;
}

template <typename T> constexpr ClassDecl WithParent(ClassDecl d)
{
    if constexpr (requires { typename T::PravikBase; })
    {
        if (!d.parent)
            d.parent = &ClassOf<typename T::PravikBase>;
    }
    if constexpr (!kIsManagedClass<T> && !std::is_enum_v<T> && std::is_polymorphic_v<T>)
    {
        d.flags |= kTypeInterface | kTypeAbstract;
    }
    if constexpr (kIsManagedClass<T>)
    {
        if constexpr (std::is_abstract_v<T>)
            d.flags |= kTypeAbstract;
    }
    return d;
}

ClassInfo* ValueTypeBaseClass(); // System.ValueType
ClassInfo* EnumBaseClass();      // System.Enum

template <typename T> constexpr ClassDecl ValueDecl(ClassDecl d)
{
    if (!d.parent)
        d.parent = std::is_enum_v<T> ? &EnumBaseClass : &ValueTypeBaseClass;
    d.flags |= kTypeSealed;
    return d;
}

} // namespace pravik

#define PRAVIK_CAT_(a, b) a##b
#define PRAVIK_CAT(a, b) PRAVIK_CAT_(a, b)

// Inside a managed class: its class record and its managed base.
#define PRAVIK_OBJECT(Type, Base)                                                                            \
public:                                                                                                      \
    using PravikBase = Base;                                                                                 \
    static ::pravik::ClassInfo s_Class;                                                                      \
    friend ::pravik::ClassInfo* PravikClassOf(Type const*)                                                   \
    {                                                                                                        \
        return &Type::s_Class;                                                                               \
    }                                                                                                        \
                                                                                                             \
private:

// Inside a managed interface (an abstract C++ class with no data).
#define PRAVIK_INTERFACE(Type)                                                                               \
public:                                                                                                      \
    static ::pravik::ClassInfo s_Class;                                                                      \
    friend ::pravik::ClassInfo* PravikClassOf(Type const*)                                                   \
    {                                                                                                        \
        return &Type::s_Class;                                                                               \
    }                                                                                                        \
    virtual ~Type() = default;                                                                               \
                                                                                                             \
private:

// In a .cpp file, at namespace scope: the class record of a class or interface.
#define PRAVIK_DEFINE_CLASS(Type, ...)                                                                       \
    ::pravik::ClassInfo Type::s_Class{::pravik::WithParent<Type>(::pravik::ClassDecl __VA_ARGS__),           \
                                      ::pravik::ShapeOfClass<Type>()};                                       \
    static ::pravik::ClassRegistrar PRAVIK_CAT(s_pravikRegistrar, __COUNTER__)(&Type::s_Class)

// Next to a value type or enum, in its own namespace (header).
#define PRAVIK_VALUE_TYPE(Type) ::pravik::ClassInfo* PravikClassOf(Type const*)
#define PRAVIK_ENUM(Type) ::pravik::ClassInfo* PravikClassOf(Type const*)

// In a .cpp file, inside the value type's namespace. The records are named by
// a number of the unit's own (__COUNTER__, not the line: several sources can
// make one unit of compilation, see tavro_unity).
#define PRAVIK_DEFINE_VALUE_TYPE(Type, ...) PRAVIK_DEFINE_VALUE_TYPE_(__COUNTER__, Type, __VA_ARGS__)
#define PRAVIK_DEFINE_VALUE_TYPE_(id, Type, ...)                                                             \
    static ::pravik::ClassInfo PRAVIK_CAT(s_pravikValueClass, id){                                           \
        ::pravik::ValueDecl<Type>(::pravik::ClassDecl __VA_ARGS__), ::pravik::ShapeOfClass<Type>()};         \
    ::pravik::ClassInfo* PravikClassOf(Type const*)                                                          \
    {                                                                                                        \
        return &PRAVIK_CAT(s_pravikValueClass, id);                                                          \
    }                                                                                                        \
    static ::pravik::ClassRegistrar PRAVIK_CAT(s_pravikRegistrar, id)(&PRAVIK_CAT(s_pravikValueClass, id))
#define PRAVIK_DEFINE_ENUM(Type, ...) PRAVIK_DEFINE_VALUE_TYPE(Type, __VA_ARGS__)

// Field and method rows.
#define PRAVIK_FIELD(Type, field, flags)                                                                     \
    ::pravik::FieldInfo                                                                                      \
    {                                                                                                        \
#field, &::pravik::TypeOf < decltype(Type::field)>,                                                  \
            static_cast < uint32_t>(::pravik::kFieldBase <Type> + offsetof(Type, field)),                    \
            static_cast < uint16_t>(flags), nullptr                                                          \
    }
#define PRAVIK_FIELD_ATTR(Type, field, flags, attrs)                                                         \
    ::pravik::FieldInfo                                                                                      \
    {                                                                                                        \
#field, &::pravik::TypeOf < decltype(Type::field)>,                                                  \
            static_cast < uint32_t>(::pravik::kFieldBase <Type> + offsetof(Type, field)),                    \
            static_cast < uint16_t>(flags), nullptr, attrs                                                   \
    }
#define PRAVIK_STATIC_FIELD(Type, field, flags)                                                              \
    ::pravik::FieldInfo                                                                                      \
    {                                                                                                        \
#field, &::pravik::TypeOf < decltype(Type::field)>, 0u,                                              \
            static_cast < uint16_t>((flags) | ::pravik::kFieldStatic),                                       \
            const_cast < void*>(static_cast <const void*>(&Type::field))                                     \
    }
// A method whose managed name is its C++ name.
#define PRAVIK_METHOD(Type, method, flags) ::pravik::MakeMethod<&Type::method>(#method, flags)
// A method under another managed name, or an overload picked by signature:
//   PRAVIK_METHOD_AS("get_health", &Enemy::get_health, kMethodPublic)
//   PRAVIK_METHOD_AS("Hit", static_cast<void (Enemy::*)(int32_t)>(&Enemy::Hit), ...)
#define PRAVIK_METHOD_AS(name, fn, flags) ::pravik::MakeMethod<(fn)>(name, flags)
#define PRAVIK_METHOD_ATTR(name, fn, flags, attrs) ::pravik::MakeMethod<(fn)>(name, flags, attrs)
// The parameterless managed constructor (".ctor"): the class's `Ctor()`.
#define PRAVIK_CTOR(Type, flags) ::pravik::MakeConstructor<Type>(flags)
