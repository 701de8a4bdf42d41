#pragma once
// Delegates and events. A delegate type is a C++ class derived from
// pravik::DelegateOf<R(A...)> and registered like any managed class:
//
//   class DamageHandler : public pravik::DelegateOf<void(int32_t)> {
//     PRAVIK_OBJECT(DamageHandler, pravik::DelegateOf<void(int32_t)>)
//   };
//   auto* d = pravik::NewDelegate<DamageHandler, &Enemy::OnDamage>(enemy);  // instance target
//   auto* s = pravik::NewDelegate<DamageHandler, &LogDamage>();            // static target
//   auto* l = pravik::NewDelegate<DamageHandler>([](int32_t) { ... });     // closure
//   auto* n = pravik::DelegateForFunctionPointer<DamageHandler>(fn);        // native function
//
// Combine appends invocation lists, Remove takes out the last occurrence of
// a list, Invoke calls every entry in order and returns the last result.
// Closures are copied into collector memory, so the managed references they
// capture are traced; they must be trivially destructible.
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "platform/pravik/Array.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Gc.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace System
{

class AsyncCallback;
class IAsyncResult;

class Delegate : public pravik::Object
{
    PRAVIK_OBJECT(Delegate, pravik::Object)
public:
    // null + d = d; a + null = a; else a's invocation list followed by b's.
    static Delegate* Combine(Delegate* a, Delegate* b);
    // source without the last occurrence of value's invocation list (null
    // when nothing is left).
    static Delegate* Remove(Delegate* source, Delegate* value);
    static bool op_Equality(Delegate* a, Delegate* b);
    static bool op_Inequality(Delegate* a, Delegate* b) { return !op_Equality(a, b); }

    pravik::Object* get_Target() { return m_Target; }
    pravik::Array<Delegate*>* GetInvocationList();
    bool Equals(pravik::Object* other) override;
    int32_t GetHashCode() override;

    // Single delegate: m_Invocations null. Multicast: m_Invocations holds the
    // single delegates in call order and the other fields are unused.
    pravik::Object* m_Target; // instance target, null for static methods
    const void* m_Method;     // identity of the target method
    void* m_Thunk;            // typed call, see DelegateOf
    void* m_Closure;          // closure storage (collector memory) or null
    pravik::Array<Delegate*>* m_Invocations;

protected:
    bool SameTarget(const Delegate* other) const
    {
        return m_Target == other->m_Target && m_Method == other->m_Method && m_Closure == other->m_Closure;
    }
};

class MulticastDelegate : public Delegate
{
    PRAVIK_OBJECT(MulticastDelegate, Delegate)
};

} // namespace System

namespace pravik
{

template <typename Sig> class DelegateOf;

namespace detail
{
// The asynchronous calls behind BeginInvoke and EndInvoke (AsyncCall.h):
// `run(call)` on a worker thread; the end waits for it, raises what escaped
// it and gives back `call`.
System::IAsyncResult* BeginAsyncCall(System::Delegate* delegate, void* call, void (*run)(void* call),
                                     System::AsyncCallback* callback, Object* state);
void* EndAsyncCall(System::Delegate* delegate, System::IAsyncResult* result);

// How a delegate argument or result crosses to a native function: a bool as
// a 32-bit 0 or 1, a string as a NUL-terminated UTF-8 copy, an enum as its
// underlying integer, a number or plain value type as its own bytes.
template <typename T> auto NativeTypeFor()
{
    if constexpr (std::is_void_v<T>)
        return;
    else if constexpr (std::is_same_v<T, bool>)
        return int32_t{};
    else if constexpr (std::is_same_v<T, System::String*>)
        return static_cast<const char*>(nullptr);
    else if constexpr (std::is_enum_v<T>)
        return std::underlying_type_t<T>{};
    else
    {
        static_assert(!std::is_pointer_v<T> && std::is_trivially_copyable_v<T>,
                      "only strings, numbers, enums and plain values cross to a native function");
        return T{};
    }
}
template <typename T> using NativeType = decltype(NativeTypeFor<T>());

// The string copies of one native call, freed when the call is over.
template <size_t N> struct NativeStringCopies
{
    char* copies[N + 1] = {};
    size_t count = 0;
    NativeStringCopies() = default;
    NativeStringCopies(const NativeStringCopies&) = delete;
    ~NativeStringCopies()
    {
        for (size_t i = 0; i < count; ++i)
            std::free(copies[i]);
    }
};

template <typename T, size_t N> NativeType<T> ToNativeArgument(T value, NativeStringCopies<N>& strings)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? 1 : 0;
    else if constexpr (std::is_same_v<T, System::String*>)
    {
        if (!value)
            return nullptr;
        std::string text = value->ToUtf8();
        char* copy = static_cast<char*>(std::malloc(text.size() + 1));
        std::memcpy(copy, text.c_str(), text.size() + 1);
        strings.copies[strings.count++] = copy;
        return copy;
    }
    else if constexpr (std::is_enum_v<T>)
        return static_cast<std::underlying_type_t<T>>(value);
    else
        return value;
}
} // namespace detail

template <typename R, typename... A> class DelegateOf<R(A...)> : public System::MulticastDelegate
{
public:
    using Thunk = R (*)(const DelegateOf* self, A... args);

    R Invoke(A... args)
    {
        if (!m_Invocations)
            return Single(args...);
        uint32_t n = m_Invocations->Length();
        // The list is immutable, so entries added during a call are not called.
        for (uint32_t i = 0; i + 1 < n; ++i)
            static_cast<DelegateOf*>(m_Invocations->Data()[i])->Single(args...);
        return static_cast<DelegateOf*>(m_Invocations->Data()[n - 1])->Single(args...);
    }

    R Single(A... args) const { return reinterpret_cast<Thunk>(m_Thunk)(this, args...); }

    // Invoke on a worker thread; EndInvoke(result) waits for it and returns
    // what Invoke returned, or raises what escaped it.
    System::IAsyncResult* BeginInvoke(A... args, System::AsyncCallback* callback, Object* state)
    {
        static_assert(std::is_trivially_destructible_v<AsyncCall>, "asynchronous calls are never destroyed");
        auto* call = ::new (gc::Alloc(sizeof(AsyncCall))) AsyncCall{this, {args...}, {}};
        return detail::BeginAsyncCall(this, call, &RunAsync, callback, state);
    }
    R EndInvoke(System::IAsyncResult* result)
    {
        auto* call = static_cast<AsyncCall*>(detail::EndAsyncCall(this, result));
        if constexpr (!std::is_void_v<R>)
            return call->result;
    }

    template <auto Method> static R CallMember(const DelegateOf* self, A... args)
    {
        using C = typename FnTraits<decltype(Method)>::Class;
        return (FromObject<C>(self->m_Target)->*Method)(args...);
    }
    template <auto Function> static R CallStatic(const DelegateOf*, A... args) { return Function(args...); }
    template <typename L> static R CallClosure(const DelegateOf* self, A... args)
    {
        return (*static_cast<L*>(self->m_Closure))(args...);
    }
    // A delegate over a native function: m_Method is the function itself.
    static R CallNative(const DelegateOf* self, A... args)
    {
        using Native = detail::NativeType<R> (*)(detail::NativeType<A>...);
        auto function = reinterpret_cast<Native>(const_cast<void*>(self->m_Method));
        detail::NativeStringCopies<sizeof...(A)> strings;
        if constexpr (std::is_void_v<R>)
        {
            function(detail::ToNativeArgument<A>(args, strings)...);
        }
        else
        {
            static_assert(!std::is_same_v<R, System::String*>, "a native function returns no managed string");
            auto result = function(detail::ToNativeArgument<A>(args, strings)...);
            if constexpr (std::is_same_v<R, bool>)
                return result != 0;
            else
                return static_cast<R>(result);
        }
    }

private:
    // The arguments and the result of one asynchronous call, in collector
    // memory so that the managed references among them are traced.
    struct AsyncCall
    {
        DelegateOf* self;
        std::tuple<A...> args;
        std::conditional_t<std::is_void_v<R>, char, R> result;
    };
    static void RunAsync(void* p)
    {
        auto* call = static_cast<AsyncCall*>(p);
        auto invoke = [call](A... args) { return call->self->Invoke(args...); };
        if constexpr (std::is_void_v<R>)
            std::apply(invoke, call->args);
        else
            call->result = std::apply(invoke, call->args);
    }
};

namespace detail
{
template <typename D> D* AllocateDelegate(const void* method, void* thunk)
{
    D* d = static_cast<D*>(AllocateObject(ClassOf<D>()));
    d->m_Method = method;
    d->m_Thunk = thunk;
    return d;
}
} // namespace detail

// A delegate of type D to an instance method of `target` (ArgumentException
// for a null target, as the class library does).
template <typename D, auto Method, typename C> D* NewDelegate(C* target)
{
    if (!target)
        ThrowArgument("Delegate to an instance method cannot have null 'this'.");
    auto thunk = &D::template CallMember<Method>;
    D* d = detail::AllocateDelegate<D>(reinterpret_cast<const void*>(thunk), reinterpret_cast<void*>(thunk));
    d->m_Target = ToObject(target);
    return d;
}

// A delegate of type D to a static method.
template <typename D, auto Function> D* NewDelegate()
{
    auto thunk = &D::template CallStatic<Function>;
    return detail::AllocateDelegate<D>(reinterpret_cast<const void*>(thunk), reinterpret_cast<void*>(thunk));
}

// A delegate of type D to a closure.
template <typename D, typename L>
requires(!std::is_pointer_v<std::decay_t<L>>) D* NewDelegate(L&& closure)
{
    using F = std::decay_t<L>;
    static_assert(std::is_trivially_destructible_v<F>, "closures are never destroyed");
    auto thunk = &D::template CallClosure<F>;
    D* d = detail::AllocateDelegate<D>(reinterpret_cast<const void*>(thunk), reinterpret_cast<void*>(thunk));
    d->m_Closure = ::new (gc::Alloc(sizeof(F))) F(std::forward<L>(closure));
    return d;
}

// A delegate of type D whose target is a native function (platform interop's
// delegate for a function pointer). Null raises ArgumentNullException.
template <typename D> D* DelegateForFunctionPointer(void* function)
{
    if (!function)
        ThrowArgumentNull("ptr");
    auto thunk = &D::CallNative;
    return detail::AllocateDelegate<D>(function, reinterpret_cast<void*>(thunk));
}

// Typed Combine / Remove, and C# event accessors (`field += d`, `field -= d`).
template <typename D> D* Combine(D* a, D* b)
{
    return static_cast<D*>(System::Delegate::Combine(a, b));
}
template <typename D> D* Remove(D* source, D* value)
{
    return static_cast<D*>(System::Delegate::Remove(source, value));
}
// A delegate type's methods as reflection lists them: Invoke, then the
// asynchronous pair, each under the type's own signature.
#define PRAVIK_DELEGATE_METHODS(flags, ...)                                                                  \
    PRAVIK_METHOD_AS("Invoke", &__VA_ARGS__::Invoke, flags),                                                 \
        PRAVIK_METHOD_AS("BeginInvoke", &__VA_ARGS__::BeginInvoke, flags),                                   \
        PRAVIK_METHOD_AS("EndInvoke", &__VA_ARGS__::EndInvoke, flags)

template <typename D> void EventAdd(D*& field, D* value)
{
    field = Combine(field, value);
}
template <typename D> void EventRemove(D*& field, D* value)
{
    field = Remove(field, value);
}

} // namespace pravik

namespace System
{

// The class library's general delegate types.
class Action : public pravik::DelegateOf<void()>
{
    PRAVIK_OBJECT(Action, pravik::DelegateOf<void()>)
};

} // namespace System

namespace System
{

// Open definitions of the generic delegate types, by arity.
pravik::ClassInfo* GenericActionDefinition(size_t arity); // "Action`1".."Action`4"
pravik::ClassInfo* GenericFuncDefinition(size_t arity);   // "Func`1".."Func`5" (result included)

namespace detail
{
template <typename D, typename Sig, size_t kArity, bool kFunc, typename... Args>
pravik::ClassInfo* GenericDelegateClass()
{
    static pravik::MethodInfo methods[] = {
        PRAVIK_DELEGATE_METHODS(pravik::kMethodPublic | pravik::kMethodVirtual, pravik::DelegateOf<Sig>),
    };
    static const pravik::ClassGetter arguments[] = {&pravik::ElementClassOf<Args>...};
    static const char* name =
        (kFunc ? GenericFuncDefinition(kArity) : GenericActionDefinition(kArity))->decl.name;
    static pravik::ClassInfo klass{
        pravik::ClassDecl{.nameSpace = "System",
                          .name = name,
                          .parent = &pravik::ClassOf<MulticastDelegate>,
                          .flags = pravik::kTypePublic | pravik::kTypeSealed,
                          .methods = methods},
        pravik::ClassShape{.kind = pravik::ClassKind::Class,
                           .instanceSize = sizeof(D),
                           .construct = &pravik::ConstructInPlace<D>,
                           .genericDefinition = kFunc ? +[] { return GenericFuncDefinition(kArity); }
                                                      : +[] { return GenericActionDefinition(kArity); },
                           .genericArguments = arguments}};
    return &klass;
}
} // namespace detail

// System.Action<T...> (one to four arguments).
template <typename... T> class ActionOf final : public pravik::DelegateOf<void(T...)>
{
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4);

public:
    friend pravik::ClassInfo* PravikClassOf(ActionOf const*)
    {
        return detail::GenericDelegateClass<ActionOf, void(T...), sizeof...(T), false, T...>();
    }
};

// System.Func<T..., R> (zero to four arguments, then the result).
template <typename R, typename... T> class FuncOf final : public pravik::DelegateOf<R(T...)>
{
    static_assert(sizeof...(T) <= 4);

public:
    friend pravik::ClassInfo* PravikClassOf(FuncOf const*)
    {
        return detail::GenericDelegateClass<FuncOf, R(T...), sizeof...(T) + 1, true, T..., R>();
    }
};

} // namespace System

#include "platform/pravik/AsyncCall.h"
