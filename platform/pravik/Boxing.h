#pragma once
// Boxed values: a value type's class record describes its boxed form, an
// object holding the raw value at byte 16.
#include <concepts>
#include <cstring>

#include "platform/pravik/Object.h"
#include "platform/pravik/Throw.h"

namespace pravik
{

// Value helpers for primitives and enums, by class (Boxing.cpp).
System::String* FormatValue(ClassInfo* klass, const void* value);
bool ValueEquals(ClassInfo* klass, const void* a, const void* b);
int32_t ValueHash(ClassInfo* klass, const void* value);

template <typename T> class Boxed final : public Object
{
public:
    T m_Value;

    System::String* ToString() override
    {
        if constexpr (requires(T & v) { v.ToString(); })
        {
            return m_Value.ToString();
        }
        else
        {
            return FormatValue(GetClass(), &m_Value);
        }
    }
    bool Equals(Object* other) override
    {
        if (!other || other->GetClass() != GetClass())
            return false;
        const T& theirs = static_cast<Boxed*>(other)->m_Value;
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        {
            return ValueEquals(GetClass(), &m_Value, &theirs);
        }
        else if constexpr (requires(T & v, Object * o) {
                               {
                                   v.Equals(o)
                                   } -> std::same_as<bool>;
                           })
        {
            // A value type's own Equals(object) (its == may mean something else).
            return m_Value.Equals(other);
        }
        else if constexpr (requires(const T& a) { a == a; })
        {
            return m_Value == theirs;
        }
        else
        {
            return std::memcmp(&m_Value, &theirs, sizeof(T)) == 0;
        }
    }
    int32_t GetHashCode() override
    {
        if constexpr (requires(T & v) { v.GetHashCode(); })
        {
            return m_Value.GetHashCode();
        }
        else
        {
            return ValueHash(GetClass(), &m_Value);
        }
    }
};

// A boxed copy of a value (C# boxing conversion).
template <typename T> Object* Box(const T& value)
{
    auto* box = static_cast<Boxed<T>*>(AllocateObject(ClassOf<T>()));
    box->m_Value = value;
    return box;
}

// Whether a box of class `boxClass` may be unboxed as `target`: the same
// class, or an enum and its underlying type either way round.
bool CanUnbox(ClassInfo* boxClass, ClassInfo* target);

// C# unboxing: null raises NullReferenceException, a box of another type
// InvalidCastException.
template <typename T> T Unbox(Object* obj)
{
    if (!obj)
        ThrowNullReference();
    ClassInfo* target = ClassOf<T>();
    if (obj->GetClass() != target && !CanUnbox(obj->GetClass(), target))
    {
        ThrowInvalidCast(obj->GetClass(), target);
    }
    T value;
    std::memcpy(static_cast<void*>(&value), reinterpret_cast<char*>(obj) + 16, sizeof(T));
    return value;
}

// Address of a boxed value (object + 16).
inline void* UnboxAddress(Object* obj)
{
    return reinterpret_cast<char*>(obj) + 16;
}

} // namespace pravik
