#pragma once
// TavroEngine.ScriptEventBase and ScriptEvent<T...>: an event a component
// exposes, calling its stored listeners (from scene data, resolved by name
// on the first raise after construction or deserialization) and then the
// listeners code added. ScriptEvent<> is the parameterless "ScriptEvent";
// the others are "ScriptEvent`1".."`4".
//
// A raise from inside one of the event's own listeners gets an argument
// array of its own: the outer raise's later listeners still see the outer
// arguments.
#include <cstdint>
#include <cstring>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/events/ListenerCallList.h"
#include "managed/engine/events/PersistentListener.h"

namespace TavroEngine
{

// The mark of a method that stored listeners may name. Data picks the
// method by name, so a method without it is never found by the lookup.
class ListenerTargetAttribute final : public System::Attribute
{
    PRAVIK_OBJECT(ListenerTargetAttribute, System::Attribute)
public:
    void Ctor() { System::Attribute::Ctor(); }
};
// The attribute list of a method row (PRAVIK_METHOD_ATTR) that marks it.
extern const pravik::AttributeDecl kListenerTarget[1];

class ScriptEventBase : public pravik::Object, public ISerializationCallbackReceiver
{
    PRAVIK_OBJECT(ScriptEventBase, pravik::Object)
public:
    void Ctor();

    // The method a stored listener in mode EventArguments calls, and the
    // typed call for it.
    virtual System::Reflection::MethodBase* FindListenerMethod(System::String* name,
                                                               pravik::Object* target) = 0;
    virtual ListenerCall* CreateCall(pravik::Object* target, System::Reflection::MethodBase* method) = 0;

    void OnBeforeSerialize() override {}
    // The stored calls are made again from the records at the next raise.
    void OnAfterDeserialize() override;
    System::String* ToString() override;

    void MarkStoredCallsDirty();
    void RebuildStoredCallsIfNeeded();
    void AddCall(ListenerCall* call);
    void RemoveListener(pravik::Object* target, System::Reflection::MethodBase* method);
    void RemoveListener(pravik::Object* target, MethodIdentity method);
    void Invoke(pravik::Array<pravik::Object*>* args);
    // Whether a raise of this event is under way (a raise from a listener
    // is nested in it).
    bool IsRaising() const { return m_CallList->m_WalksRunning > 0; }

    System::Reflection::MethodBase* FindMethodFor(PersistentListener* listener);
    System::Reflection::MethodBase* FindMethodFor(System::String* name, pravik::Object* target,
                                                  ListenerArgumentMode mode, System::Type* argumentType);
    // The instance method `name` taking exactly `parameterTypes` of the
    // target's class or its nearest base, registered as a listener target
    // and not mixing primitive and other parameter types; null when none.
    // A null target raises NullReferenceException.
    static System::Reflection::MethodBase* FindCompatibleMethod(pravik::Object* target, System::String* name,
                                                                pravik::Array<System::Type*>* parameterTypes);

    ListenerCallList* m_CallList;
    PersistentListenerGroup* m_StoredListeners; // may be null in data
    System::String* m_EventTypeName;
    bool m_StoredCallsDirty;

protected:
    template <typename... T> static pravik::Array<System::Type*>* ParameterTypes()
    {
        auto* types = pravik::Array<System::Type*>::New(sizeof...(T));
        size_t i = 0;
        ((types->Data()[i++] = System::Type::Of(pravik::ElementClassOf<T>())), ...);
        return types;
    }
};

namespace detail
{
pravik::ClassInfo* ScriptEventDefinition(size_t arity);
pravik::ClassInfo* PlainScriptEventClass();
template <typename C, typename... T> pravik::ClassInfo* ScriptEventClass();
} // namespace detail

template <typename... T> class ScriptEvent : public ScriptEventBase
{
    static_assert(sizeof...(T) <= 4);

public:
    friend pravik::ClassInfo* PravikClassOf(ScriptEvent const*)
    {
        return detail::ScriptEventClass<ScriptEvent, T...>();
    }
    using PravikBase = ScriptEventBase;
    using Action = ScriptAction<T...>;

    void Ctor()
    {
        m_ArgumentBuffer = pravik::Array<pravik::Object*>::New(sizeof...(T));
        ScriptEventBase::Ctor();
    }

    void AddListener(Action* action) requires(sizeof...(T) <= 1)
    {
        AddCall(pravik::New<DelegateListenerCall<T...>>(action));
    }
    // Every added call of the action's target and method. Null raises
    // NullReferenceException.
    void RemoveListener(Action* action) requires(sizeof...(T) > 0)
    {
        ScriptEventBase::RemoveListener(DelegateInfo::GetTarget(action), DelegateInfo::GetMethodInfo(action));
    }
    using ScriptEventBase::RemoveListener;

    System::Reflection::MethodBase* FindListenerMethod(System::String* name, pravik::Object* target) override
    {
        return FindCompatibleMethod(target, name, ParameterTypes<T...>());
    }
    ListenerCall* CreateCall(pravik::Object* target, System::Reflection::MethodBase* method) override
    {
        return pravik::New<DelegateListenerCall<T...>>(target, method);
    }

    void Invoke(T... args)
    {
        pravik::Array<pravik::Object*>* buffer = m_ArgumentBuffer;
        if constexpr (sizeof...(T) > 0)
        {
            bool nested = IsRaising();
            if (nested)
                buffer = pravik::Array<pravik::Object*>::New(sizeof...(T));
            pravik::Object** items = buffer->Data();
            size_t i = 0;
            ((items[i] = BoxArgument(args, nested ? nullptr : items[i]), ++i), ...);
        }
        // Calls of exactly this event's typed class take the values as they
        // are; any other call gets the argument array.
        RebuildStoredCallsIfNeeded();
        static pravik::ClassInfo* const s_Typed = pravik::ClassOf<DelegateListenerCall<T...>>();
        m_CallList->Walk(
            [&](ListenerCall* call)
            {
                if (call->GetClass() == s_Typed)
                    static_cast<DelegateListenerCall<T...>*>(call)->InvokeWith(args...);
                else
                    call->Invoke(buffer);
            });
    }

    pravik::Array<pravik::Object*>* m_ArgumentBuffer;

private:
    // The calls unbox a value as they are invoked and keep no box, so the
    // last raise's box is refilled rather than a new one made every raise
    // (never under a nested raise, whose outer raise still reads it).
    template <typename A> static pravik::Object* BoxArgument(A value, pravik::Object* last)
    {
        if constexpr (std::is_pointer_v<A>)
        {
            return pravik::ToObject(value);
        }
        else
        {
            if (last == nullptr || last->GetClass() != pravik::ClassOf<A>())
                return pravik::Box<A>(value);
            std::memcpy(pravik::UnboxAddress(last), &value, sizeof(A));
            return last;
        }
    }
};

namespace detail
{
template <typename C, typename... T> pravik::ClassInfo* ScriptEventClass()
{
    if constexpr (sizeof...(T) == 0)
    {
        return PlainScriptEventClass();
    }
    else
    {
        static pravik::FieldInfo fields[] = {
            PRAVIK_FIELD(C, m_ArgumentBuffer, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
        };
        static pravik::MethodInfo methods[] = {
            PRAVIK_CTOR(C, pravik::kMethodPublic),
        };
        return EngineGenericInstance<C, T...>(
            +[] { return ScriptEventDefinition(sizeof...(T)); }, &pravik::ClassOf<ScriptEventBase>, methods,
            fields);
    }
}
} // namespace detail

} // namespace TavroEngine
