#pragma once
// Default equality and hashing of collection elements, as the class
// library's default comparer does: references by their virtual Equals and
// GetHashCode, values by value.
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

#include "platform/pravik/Boxing.h"
#include "platform/pravik/Gc.h"
#include "platform/pravik/String.h"

namespace System::Collections::Generic
{

// The equality a keyed collection uses in place of the default one.
template <typename T> class IEqualityComparer
{
public:
    virtual bool Equals(T x, T y) = 0;
    virtual int32_t GetHashCode(T value) = 0;

protected:
    ~IEqualityComparer() = default;
};

} // namespace System::Collections::Generic

namespace pravik
{

template <typename T> bool DefaultEquals(const T& a, const T& b)
{
    if constexpr (std::is_pointer_v<T>)
    {
        if (a == b)
            return true;
        if (!a || !b)
            return false;
        // A string is sealed: its own equality, without the virtual call
        // (name tables look strings up in their hot paths).
        if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, System::String>)
            return System::String::Equals(a, b);
        else
            return ToObject(a)->Equals(ToObject(b));
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        return a == b || (a != a && b != b);
    }
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
    {
        return a == b;
    }
    else if constexpr (requires { a == b; })
    {
        return a == b;
    }
    else
    {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
}

template <typename T> int32_t DefaultHash(const T& v)
{
    if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, System::String> &&
                  std::is_pointer_v<T>)
    {
        return v ? const_cast<System::String*>(v)->GetHashCode() : 0;
    }
    else if constexpr (std::is_pointer_v<T>)
    {
        return v ? ToObject(v)->GetHashCode() : 0;
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        // The boxed value's hash, worked out here: integer and enum keys are
        // hashed on every dictionary look-up.
        if (v == T(0))
            return 0; // +0 and -0 are equal
        if constexpr (sizeof(T) == 4)
        {
            int32_t bits;
            std::memcpy(&bits, &v, 4);
            return bits;
        }
        else
        {
            int64_t bits;
            std::memcpy(&bits, &v, 8);
            return static_cast<int32_t>(bits) ^ static_cast<int32_t>(bits >> 32);
        }
    }
    else if constexpr (std::is_enum_v<T>)
    {
        const auto wide = static_cast<int64_t>(static_cast<std::underlying_type_t<T>>(v));
        return static_cast<int32_t>(wide) ^ static_cast<int32_t>(wide >> 32);
    }
    else if constexpr (std::is_arithmetic_v<T>)
    {
        const auto wide = static_cast<int64_t>(v);
        return static_cast<int32_t>(wide) ^ static_cast<int32_t>(wide >> 32);
    }
    else if constexpr (requires(T & t) { t.GetHashCode(); })
    {
        return const_cast<T&>(v).GetHashCode();
    }
    else
    {
        return ValueHash(ClassOf<T>(), &v);
    }
}

template <typename T> bool IsNullReference(const T& v)
{
    if constexpr (std::is_pointer_v<T>)
    {
        return v == nullptr;
    }
    else
    {
        return false;
    }
}

// Collector memory for n elements of T: scanned unless T holds no references.
template <typename T> T* AllocateElements(size_t n)
{
    static_assert(std::is_trivially_copyable_v<T>, "collection elements are copied as bytes");
    if (n == 0)
        return nullptr;
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
    {
        return static_cast<T*>(gc::AllocPointerFree(n * sizeof(T)));
    }
    else
    {
        return static_cast<T*>(gc::Alloc(n * sizeof(T)));
    }
}

} // namespace pravik
