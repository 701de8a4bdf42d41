#pragma once
// The calls a script event keeps: ListenerCall is one callable listener;
// DelegateListenerCall<T...> calls a ScriptAction<T...> with the event's
// arguments, unpacked from the argument array; BoundArgumentListenerCall<T>
// ignores them and passes the one value a stored listener was saved with.
//
// A method is named by its identity (DelegateInfo::GetMethodInfo): the
// record of a reflected method, or the typed call of a delegate made in
// code, so that removal by method finds both kinds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "managed/engine/core/Object.h"
#include "managed/engine/events/EngineGeneric.h"
#include "managed/engine/events/ScriptAction.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"

namespace TavroEngine
{

using MethodIdentity = const void*;

class ListenerCall : public pravik::Object
{
    PRAVIK_OBJECT(ListenerCall, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }
    // ArgumentNullException naming "target", then "method", when missing.
    void Ctor(pravik::Object* target, System::Reflection::MethodBase* method);

    virtual void Invoke(pravik::Array<pravik::Object*>* args) = 0;
    virtual bool Matches(pravik::Object* target, MethodIdentity method) = 0;

    // The delegate's target is a static method's (none), a live engine
    // object or any other object. Null raises NullReferenceException.
    static bool IsTargetAlive(System::Delegate* d)
    {
        pravik::Object* target = DelegateInfo::GetTarget(d);
        if (!target)
            return true;
        auto* engineObject = pravik::As<TavroEngine::Object>(target);
        return engineObject == nullptr || TavroEngine::Object::op_Implicit(engineObject);
    }

    // Passes null and an instance of T (for a value type, a boxed T);
    // anything else raises ArgumentException naming both types.
    template <typename T> static void CheckArgumentType(pravik::Object* arg)
    {
        if (!arg)
            return;
        pravik::ClassInfo* expected = pravik::ElementClassOf<T>();
        bool fits;
        if constexpr (std::is_pointer_v<T>)
            fits = pravik::IsAssignableFrom(expected, arg->GetClass());
        else
            fits = arg->GetClass() == expected;
        if (!fits)
            RaiseWrongArgumentType(arg->GetClass(), expected);
    }

    [[noreturn]] static void RaiseWrongArgumentType(pravik::ClassInfo* actual, pravik::ClassInfo* expected);
    // One text for every arity.
    [[noreturn]] static void RaiseWrongArgumentCount();

    // An argument CheckArgumentType passed: null, or of T (a boxed T).
    template <typename T> static T UnpackArgument(pravik::Object* arg)
    {
        if constexpr (std::is_pointer_v<T>)
        {
            return static_cast<T>(arg);
        }
        else
        {
            if (!arg)
                pravik::ThrowNullReference();
            T value;
            std::memcpy(static_cast<void*>(&value), pravik::UnboxAddress(arg), sizeof(T));
            return value;
        }
    }
};

namespace detail
{
pravik::ClassInfo* DelegateListenerCallDefinition(size_t arity);
pravik::ClassInfo* PlainDelegateListenerCallClass();
template <typename C, typename... T> pravik::ClassInfo* DelegateListenerCallClass();
pravik::ClassInfo* BoundArgumentListenerCallDefinition();
template <typename C, typename T> pravik::ClassInfo* BoundArgumentListenerCallClass();
} // namespace detail

template <typename... T> class DelegateListenerCall : public ListenerCall
{
public:
    friend pravik::ClassInfo* PravikClassOf(DelegateListenerCall const*)
    {
        return detail::DelegateListenerCallClass<DelegateListenerCall, T...>();
    }
    using PravikBase = ListenerCall;
    using Action = ScriptAction<T...>;

    // The delegate for `method` on `target`; `firstParameter` names the
    // run-time class of a reference-type first parameter that T0 stands for.
    void Ctor(pravik::Object* target, System::Reflection::MethodBase* method,
              pravik::ClassInfo* firstParameter = nullptr)
    {
        ListenerCall::Ctor(target, method);
        auto* made = DelegateFactory::CreateDelegate<Action>(target, method, firstParameter);
        m_Action = pravik::Combine<Action>(m_Action, made);
        NoteTarget();
    }
    // A null action leaves the call without one: invoking it raises
    // NullReferenceException. Calls of two to four arguments come from
    // stored listeners only, always through a reflected method.
    void Ctor(Action* action) requires(sizeof...(T) <= 1)
    {
        ListenerCall::Ctor();
        m_Action = pravik::Combine<Action>(m_Action, action);
        NoteTarget();
    }

    void Invoke(pravik::Array<pravik::Object*>* args) override
    {
        if constexpr (sizeof...(T) == 0)
        {
            if (TargetAlive())
                m_Action->Invoke();
        }
        else
        {
            if (!args)
                pravik::ThrowNullReference();
            if (args->Length() != sizeof...(T))
                RaiseWrongArgumentCount();
            pravik::Object** items = args->Data();
            [&]<size_t... I>(std::index_sequence<I...>)
            {
                (CheckArgumentType<T>(items[I]), ...);
                if (TargetAlive())
                    m_Action->Invoke(UnpackArgument<T>(items[I])...);
            }
            (std::index_sequence_for<T...>{});
        }
    }

    bool Matches(pravik::Object* target, MethodIdentity method) override
    {
        return DelegateInfo::GetTarget(m_Action) == target && DelegateInfo::GetMethodInfo(m_Action) == method;
    }

    // What Invoke does with an array of exactly these values, which pass
    // its checks by their types: the event's typed raise calls it directly.
    void InvokeWith(T... args)
    {
        if (TargetAlive())
            m_Action->Invoke(args...);
    }

    Action* m_Action;

private:
    // IsTargetAlive(m_Action), with the target's class looked at once: a
    // call's delegate is set when it is made and never changes.
    bool TargetAlive()
    {
        if (!m_Action)
            pravik::ThrowNullReference();
        return m_EngineTarget == nullptr || TavroEngine::Object::op_Implicit(m_EngineTarget);
    }
    void NoteTarget()
    {
        m_EngineTarget =
            m_Action ? pravik::As<TavroEngine::Object>(DelegateInfo::GetTarget(m_Action)) : nullptr;
    }

    TavroEngine::Object* m_EngineTarget; // the delegate's target when it is an engine object, else null
};

template <typename T> class BoundArgumentListenerCall final : public DelegateListenerCall<T>
{
public:
    friend pravik::ClassInfo* PravikClassOf(BoundArgumentListenerCall const*)
    {
        return detail::BoundArgumentListenerCallClass<BoundArgumentListenerCall, T>();
    }
    using PravikBase = DelegateListenerCall<T>;

    void Ctor(TavroEngine::Object* target, System::Reflection::MethodBase* method, T argument,
              pravik::ClassInfo* parameterClass = nullptr)
    {
        m_BoundArguments = pravik::Array<pravik::Object*>::New(1);
        DelegateListenerCall<T>::Ctor(target, method, parameterClass);
        if constexpr (std::is_pointer_v<T>)
            m_BoundArguments->Data()[0] = pravik::ToObject(argument);
        else
            m_BoundArguments->Data()[0] = pravik::Box<T>(argument);
    }

    void Invoke(pravik::Array<pravik::Object*>*) override
    {
        DelegateListenerCall<T>::Invoke(m_BoundArguments);
    }

    pravik::Array<pravik::Object*>* m_BoundArguments;
};

namespace detail
{
template <typename C, typename... T> pravik::ClassInfo* DelegateListenerCallClass()
{
    if constexpr (sizeof...(T) == 0)
    {
        return PlainDelegateListenerCallClass();
    }
    else
    {
        static pravik::FieldInfo fields[] = {
            PRAVIK_FIELD(C, m_Action, pravik::kFieldPrivate),
        };
        return EngineGenericInstance<C, T...>(
            +[] { return DelegateListenerCallDefinition(sizeof...(T)); }, &pravik::ClassOf<ListenerCall>, {},
            fields);
    }
}
template <typename C, typename T> pravik::ClassInfo* BoundArgumentListenerCallClass()
{
    static pravik::FieldInfo fields[] = {
        PRAVIK_FIELD(C, m_BoundArguments, pravik::kFieldPrivate),
    };
    return EngineGenericInstance<C, T>(
        &BoundArgumentListenerCallDefinition, +[] { return pravik::ClassOf<DelegateListenerCall<T>>(); }, {},
        fields);
}
} // namespace detail

} // namespace TavroEngine
