#pragma once
// Binding wrappers: a managed member whose work the engine does calls one
// native function that the scripting bridge registered under the binding's
// name. Each wrapper owns one process-wide slot:
//
//   // Quaternion.cpp
//   TavroEngine::Binding<void(Quaternion&, Quaternion&)> s_Inverse(
//       "TavroEngine.Quaternion::INTERNAL_CALL_Inverse(TavroEngine.Quaternion&,TavroEngine.Quaternion&)");
//   void Quaternion::INTERNAL_CALL_Inverse(Quaternion& q, Quaternion& result) { s_Inverse(q, result); }
//
// The slot is empty until the first call resolves the full name (the
// runtime's internal-call lookup also tries the text before "("); it is then
// written once and never cleared. A name nothing is registered under raises
// MissingMethodException with the full name on every call, and the slot stays
// empty. A filled slot costs one load and one indirect call; no lock is
// taken, and two threads resolving at once store the same address.
//
// The native function sees the arguments as the managed caller passed them:
// the receiver first for instance bindings, references unchanged, value types
// by reference to the caller's copy, numbers as they are, a bool as a 32-bit
// 0 or 1, an enum as its 32-bit value and an interface reference as its
// object; a bool result comes back from a 32-bit integer.
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "platform/pravik/Object.h"

namespace TavroEngine
{

class BindingSlot
{
public:
    // `fullName` must outlive the slot (a literal). Slots are made during
    // static initialisation, before any thread runs managed code.
    explicit BindingSlot(const char* fullName);
    BindingSlot(const BindingSlot&) = delete;
    BindingSlot& operator=(const BindingSlot&) = delete;

    // The native function; resolves it on first use.
    const void* Function()
    {
        // Resolved once, then filled for the process's life: the resolving
        // call stays out of the callers' paths.
        if (const void* function = m_Function.load(std::memory_order_acquire)) [[likely]]
            return function;
        return Resolve();
    }
    const char* GetFullName() const { return m_FullName; }
    bool IsResolved() const { return m_Function.load(std::memory_order_acquire) != nullptr; }

    // Every slot of the linked program, in no particular order.
    static BindingSlot* First();
    BindingSlot* Next() const { return m_Next; }

private:
    const void* Resolve();

    const char* m_FullName;
    std::atomic<const void*> m_Function;
    BindingSlot* m_Next;
};

namespace detail
{
template <typename T> struct BindingTypeOf
{
    using Type = T;
};
template <> struct BindingTypeOf<bool>
{
    using Type = int32_t;
};
template <typename T>
requires std::is_enum_v<T>
struct BindingTypeOf<T>
{
    using Type = int32_t;
};
// A managed interface reference crosses as the object it is part of (the
// native side reads the object, not the C++ interface inside it).
template <typename T>
requires(std::is_pointer_v<T>&&
             pravik::ManagedInterface<std::remove_cv_t<std::remove_pointer_t<T>>>) struct BindingTypeOf<T>
{
    using Type = pravik::Object*;
};
template <typename T> using BindingType = typename BindingTypeOf<T>::Type;

template <typename T> BindingType<T> ToBinding(T&& value)
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return value ? 1 : 0;
    else if constexpr (std::is_enum_v<U>)
        return static_cast<int32_t>(value);
    else if constexpr (std::is_pointer_v<U> &&
                       pravik::ManagedInterface<std::remove_cv_t<std::remove_pointer_t<U>>>)
        return pravik::ToObject(value);
    else
        return std::forward<T>(value);
}
} // namespace detail

template <typename Signature> class Binding;

template <typename R, typename... A> class Binding<R(A...)> : public BindingSlot
{
public:
    using BindingSlot::BindingSlot;

    R operator()(A... args)
    {
        using Native = detail::BindingType<R> (*)(detail::BindingType<A>...);
        auto native = reinterpret_cast<Native>(const_cast<void*>(Function()));
        if constexpr (std::is_void_v<R>)
            native(detail::ToBinding<A>(std::forward<A>(args))...);
        else if constexpr (std::is_same_v<R, bool>)
            return native(detail::ToBinding<A>(std::forward<A>(args))...) != 0;
        else
            return static_cast<R>(native(detail::ToBinding<A>(std::forward<A>(args))...));
    }
};

} // namespace TavroEngine
