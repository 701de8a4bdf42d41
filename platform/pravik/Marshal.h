#pragma once
// From C++ signatures to metadata: type descriptors of C++ types and the
// native invokers that unpack an argument-pointer array into a C++ call.
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/pravik/Boxing.h"
#include "platform/pravik/CountedField.h"
#include "platform/pravik/Object.h"

namespace pravik
{

// Types that stand for a managed reference of another type (the routine
// handle returned by iterator methods) name it as PravikManagedType.
template <typename T>
concept ManagedHandle = requires(const T& t)
{
    typename T::PravikManagedType;
    {
        t.AsObject()
        } -> std::same_as<Object*>;
};

// Type descriptor of a C++ type as a managed signature sees it:
// U* for a managed class or interface U is a reference of that class; U& is
// a by-reference parameter; anything else is a value of its own class.
template <typename T> const TypeInfo* TypeOf()
{
    using U = std::remove_cv_t<T>;
    // A counted field is seen as the value it holds.
    if constexpr (IsCountedField<U>::value)
    {
        return TypeOf<typename U::PravikFieldType>();
    }
    else if constexpr (std::is_lvalue_reference_v<U>)
    {
        using V = std::remove_cv_t<std::remove_reference_t<U>>;
        if constexpr (std::is_pointer_v<V>)
        {
            return &ClassOf<std::remove_pointer_t<V>>()->byref;
        }
        else
        {
            return &ClassOf<V>()->byref;
        }
    }
    else if constexpr (std::is_void_v<U>)
    {
        return &ClassOf<void>()->byval;
    }
    else if constexpr (std::is_pointer_v<U>)
    {
        return &ClassOf<std::remove_pointer_t<U>>()->byval;
    }
    else if constexpr (ManagedHandle<U>)
    {
        return &ClassOf<typename U::PravikManagedType>()->byval;
    }
    else
    {
        return &ClassOf<U>()->byval;
    }
}

// ---- signatures ---------------------------------------------------------------
template <typename F> struct FnTraits;
template <typename C, typename R, typename... A> struct FnTraits<R (C::*)(A...)>
{
    using Class = C;
    using Return = R;
    using Args = std::tuple<A...>;
    static constexpr bool kStatic = false;
};
template <typename C, typename R, typename... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)>
{
};
template <typename R, typename... A> struct FnTraits<R (*)(A...)>
{
    using Class = void;
    using Return = R;
    using Args = std::tuple<A...>;
    static constexpr bool kStatic = true;
};

template <typename Tuple> struct ParamTable;
template <typename... A> struct ParamTable<std::tuple<A...>>
{
    // One extra entry so that a parameterless method still has an array.
    static constexpr TypeGetter kParams[sizeof...(A) + 1] = {&TypeOf<A>..., nullptr};
};

// ---- argument and result conversion ----------------------------------------
template <typename P> decltype(auto) ArgFrom(void* arg)
{
    using U = std::remove_cv_t<std::remove_reference_t<P>>;
    if constexpr (std::is_lvalue_reference_v<P>)
    {
        return *static_cast<U*>(arg);
    }
    else if constexpr (std::is_pointer_v<U> && kIsReferenceType<std::remove_cv_t<std::remove_pointer_t<U>>>)
    {
        return FromObject<std::remove_pointer_t<U>>(static_cast<Object*>(arg));
    }
    else
    {
        return U(*static_cast<U*>(arg));
    }
}

template <typename R> Object* ResultOf(R&& r)
{
    using U = std::remove_cvref_t<R>;
    if constexpr (std::is_pointer_v<U> && kIsReferenceType<std::remove_cv_t<std::remove_pointer_t<U>>>)
    {
        return ToObject(r);
    }
    else if constexpr (std::is_null_pointer_v<U>)
    {
        return nullptr;
    }
    else if constexpr (ManagedHandle<U>)
    {
        return r.AsObject();
    }
    else
    {
        return Box<U>(r);
    }
}

// The receiver of an instance method: a managed object, or the raw value of a
// boxed value type.
template <typename C> C* ReceiverFrom(void* target)
{
    if (!target)
        ThrowNullReference();
    if constexpr (kIsReferenceType<C>)
    {
        return FromObject<C>(static_cast<Object*>(target));
    }
    else
    {
        return static_cast<C*>(UnboxAddress(static_cast<Object*>(target)));
    }
}

template <auto Fn> Object* InvokeNative(const MethodInfo*, void* target, [[maybe_unused]] void** args)
{
    using T = FnTraits<decltype(Fn)>;
    using Args = typename T::Args;
    return [&]<size_t... I>(std::index_sequence<I...>)->Object*
    {
        if constexpr (T::kStatic)
        {
            if constexpr (std::is_void_v<typename T::Return>)
            {
                Fn(ArgFrom<std::tuple_element_t<I, Args>>(args[I])...);
                return nullptr;
            }
            else
            {
                return ResultOf(Fn(ArgFrom<std::tuple_element_t<I, Args>>(args[I])...));
            }
        }
        else
        {
            auto* self = ReceiverFrom<typename T::Class>(target);
            if constexpr (std::is_void_v<typename T::Return>)
            {
                (self->*Fn)(ArgFrom<std::tuple_element_t<I, Args>>(args[I])...);
                return nullptr;
            }
            else
            {
                return ResultOf((self->*Fn)(ArgFrom<std::tuple_element_t<I, Args>>(args[I])...));
            }
        }
    }
    (std::make_index_sequence<std::tuple_size_v<Args>>{});
}

// Writes a call's result where the caller asked (see ValueInvoker).
template <typename R> void StoreResult(R&& r, void* result)
{
    using U = std::remove_cvref_t<R>;
    if constexpr (std::is_null_pointer_v<U>)
    {
        *static_cast<Object**>(result) = nullptr;
    }
    else if constexpr (std::is_pointer_v<U> && kIsReferenceType<std::remove_cv_t<std::remove_pointer_t<U>>>)
    {
        *static_cast<Object**>(result) = ToObject(r);
    }
    else if constexpr (ManagedHandle<U>)
    {
        *static_cast<Object**>(result) = r.AsObject();
    }
    else
    {
        ::new (result) U(std::forward<R>(r));
    }
}

template <auto Fn>
void InvokeNativeInto(const MethodInfo*, void* target, [[maybe_unused]] void** args,
                      [[maybe_unused]] void* result)
{
    using T = FnTraits<decltype(Fn)>;
    using Args = typename T::Args;
    [&]<size_t... I>(std::index_sequence<I...>)
    {
        if constexpr (T::kStatic)
        {
            if constexpr (std::is_void_v<typename T::Return>)
                Fn(ArgFrom<std::tuple_element_t<I, Args>>(args[I])...);
            else
                StoreResult(Fn(ArgFrom<std::tuple_element_t<I, Args>>(args[I])...), result);
        }
        else
        {
            auto* self = ReceiverFrom<typename T::Class>(target);
            if constexpr (std::is_void_v<typename T::Return>)
                (self->*Fn)(ArgFrom<std::tuple_element_t<I, Args>>(args[I])...);
            else
                StoreResult((self->*Fn)(ArgFrom<std::tuple_element_t<I, Args>>(args[I])...), result);
        }
    }
    (std::make_index_sequence<std::tuple_size_v<Args>>{});
}

// A method record for a C++ function (member or static).
template <auto Fn>
constexpr MethodInfo MakeMethod(const char* name, uint16_t flags,
                                std::span<const AttributeDecl> attributes = {})
{
    using T = FnTraits<decltype(Fn)>;
    MethodInfo method{
        name,
        &TypeOf<typename T::Return>,
        ParamTable<typename T::Args>::kParams,
        static_cast<int32_t>(std::tuple_size_v<typename T::Args>),
        static_cast<uint16_t>(flags | (T::kStatic ? kMethodStatic : 0)),
        &InvokeNative<Fn>,
        attributes,
    };
    method.valueInvoker = &InvokeNativeInto<Fn>;
    return method;
}

} // namespace pravik

namespace pravik
{

template <typename T> Object* InvokeConstructor(const MethodInfo*, void* target, void**)
{
    ReceiverFrom<T>(target)->Ctor();
    return nullptr;
}

// The parameterless managed constructor ".ctor" of T (T's own or inherited
// `Ctor()`).
template <typename T> constexpr MethodInfo MakeConstructor(uint16_t flags)
{
    return MethodInfo{
        ".ctor",
        &TypeOf<void>,
        ParamTable<std::tuple<>>::kParams,
        0,
        static_cast<uint16_t>(flags | kMethodSpecialName | kMethodRTSpecialName),
        &InvokeConstructor<T>,
    };
}

} // namespace pravik
