#pragma once
// TavroEngine.ScriptAction and ScriptAction<T0..T3>: the listener delegate
// types of script events, returning nothing. ScriptAction<> is the
// parameterless "ScriptAction"; the others are "ScriptAction`1".."`4".
//
// DelegateFactory makes one from a reflected method: its method identity
// (System.Delegate's m_Method) is then the method's record, so that a
// delegate made from reflection and a call list's removal by method object
// agree on what "the same method" is. DelegateInfo reads that identity back.
#include <cstddef>
#include <type_traits>

#include "platform/pravik/Delegate.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine
{

template <typename... T> class ScriptAction;

namespace detail
{
pravik::ClassInfo* ScriptActionDefinition(size_t arity);
template <typename D, typename... T> pravik::ClassInfo* ScriptActionClass();
} // namespace detail

template <typename... T> class ScriptAction final : public pravik::DelegateOf<void(T...)>
{
    static_assert(sizeof...(T) <= 4);

public:
    friend pravik::ClassInfo* PravikClassOf(ScriptAction const*)
    {
        return detail::ScriptActionClass<ScriptAction, T...>();
    }
};

namespace detail
{
pravik::ClassInfo* PlainScriptActionClass();

template <typename D, typename... T> pravik::ClassInfo* ScriptActionClass()
{
    if constexpr (sizeof...(T) == 0)
    {
        return PlainScriptActionClass();
    }
    else
    {
        static pravik::MethodInfo methods[] = {
            PRAVIK_DELEGATE_METHODS(pravik::kMethodPublic | pravik::kMethodVirtual,
                                    pravik::DelegateOf<void(T...)>),
        };
        static const pravik::ClassGetter arguments[] = {&pravik::ElementClassOf<T>...};
        static pravik::ClassInfo klass{
            pravik::ClassDecl{.image = "TavroEngine.dll",
                              .nameSpace = "TavroEngine",
                              .name = ScriptActionDefinition(sizeof...(T))->decl.name,
                              .parent = &pravik::ClassOf<System::MulticastDelegate>,
                              .flags = pravik::kTypePublic | pravik::kTypeSealed,
                              .methods = methods},
            pravik::ClassShape{.kind = pravik::ClassKind::Class,
                               .instanceSize = sizeof(D),
                               .construct = &pravik::ConstructInPlace<D>,
                               .genericDefinition = +[] { return ScriptActionDefinition(sizeof...(T)); },
                               .genericArguments = arguments}};
        return &klass;
    }
}

// The call of a delegate made from a method record: the arguments as the
// record's invoker takes them (a reference as itself, a value by address).
template <typename A> void* InvokerArgument(A& value)
{
    if constexpr (std::is_pointer_v<A>)
        return pravik::ToObject(value);
    else
        return &value;
}
template <typename... A> void CallMethodRecord(const pravik::DelegateOf<void(A...)>* self, A... args)
{
    auto* method = static_cast<const pravik::MethodInfo*>(self->m_Method);
    void* argv[sizeof...(A) + 1] = {InvokerArgument(args)...};
    method->invoker(method, self->m_Target, argv);
}

// Raises the class library's argument error unless `method` can be called
// as a D: no result, exactly D's parameter classes (`firstParameter`, when
// given, in place of the first: the run-time class a shared reference-type
// instantiation stands for), an instance method with a target of its class.
void CheckDelegateSignature(const pravik::MethodInfo* method, pravik::Object* target,
                            pravik::ClassInfo* const* parameters, size_t count);
} // namespace detail

class DelegateFactory
{
public:
    // A delegate of type D for `method` bound to `target` (null: a static
    // method); a method that does not fit D raises ArgumentException.
    template <typename D>
    static D* CreateDelegate(pravik::Object* target, System::Reflection::MethodBase* method,
                             pravik::ClassInfo* firstParameter = nullptr)
    {
        if (!method)
            pravik::ThrowArgumentNull("method");
        return Create<D>(static_cast<D*>(nullptr), target, method->Method(), firstParameter);
    }

private:
    template <typename D, typename... A>
    static D* Create(pravik::DelegateOf<void(A...)>*, pravik::Object* target,
                     const pravik::MethodInfo* method, pravik::ClassInfo* firstParameter)
    {
        pravik::ClassInfo* parameters[sizeof...(A) + 1] = {pravik::ElementClassOf<A>()...};
        if (firstParameter && sizeof...(A) > 0)
            parameters[0] = firstParameter;
        detail::CheckDelegateSignature(method, target, parameters, sizeof...(A));
        auto thunk = &detail::CallMethodRecord<A...>;
        D* d = pravik::detail::AllocateDelegate<D>(method, reinterpret_cast<void*>(thunk));
        d->m_Target = (method->flags & pravik::kMethodStatic) ? nullptr : target;
        return d;
    }
};

class DelegateInfo
{
public:
    // What identifies the delegate's method (of a combination, its last
    // part's): the method record for one made from reflection, the typed
    // call for one made in code. Null raises NullReferenceException.
    static const void* GetMethodInfo(System::Delegate* d) { return Last(d)->m_Method; }
    // The target of the delegate (of a combination, its last part's); null
    // for a static method. Null raises NullReferenceException.
    static pravik::Object* GetTarget(System::Delegate* d) { return Last(d)->m_Target; }

private:
    static System::Delegate* Last(System::Delegate* d)
    {
        if (!d)
            pravik::ThrowNullReference();
        if (d->m_Invocations)
            return d->m_Invocations->Data()[d->m_Invocations->Length() - 1];
        return d;
    }
};

} // namespace TavroEngine
