/*
 * Keeps an event's stored and code-added listeners in one call list, and finds the methods that
 * stored records name. Construction and deserialization leave a dirty flag set; the next raise has
 * the listener group add its calls again and then walks the list. A lookup starts in
 * FindMethodFor, passes through the typed event's FindListenerMethod when the event's own
 * arguments are forwarded, and ends in FindCompatibleMethod, which accepts only methods marked
 * with ListenerTargetAttribute. The tables describe the event classes to the run time.
 */
#include "managed/engine/events/ScriptEvent.h"

#include "managed/engine/events/EngineGeneric.h"
#include "platform/pravik/MemberReflection.h"
#include "platform/pravik/Type.h"

namespace TavroEngine
{

namespace
{
using System::String;
using System::Type;
using System::Reflection::BindingFlags;
using System::Reflection::MethodBase;

constexpr uint32_t kEventClass = pravik::kTypePublic | pravik::kTypeSerializable;
constexpr uint16_t kEventReceiverMethod = pravik::kMethodPublic | pravik::kMethodVirtual;
// For state that stays out of the data: the call list is filled again from the stored records, and
// the dirty flag says when.
constexpr uint16_t kRunTimeField = pravik::kFieldPrivate | pravik::kFieldNotSerialized;
// Instance, public and non-public.
constexpr BindingFlags kListenerMethodFlags = static_cast<BindingFlags>(52);

// The second attribute lets data saved under the name m_PersistentListeners still load into
// m_StoredListeners.
const pravik::AttributeDecl kStoredListenersAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
    PRAVIK_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute, String::New("m_PersistentListeners")),
};
const pravik::AttributeDecl kEventTypeNameAttributes[] = {PRAVIK_ATTRIBUTE(SerializeField)};

pravik::FieldInfo kScriptEventBaseFields[] = {
    PRAVIK_FIELD(ScriptEventBase, m_CallList, kRunTimeField),
    PRAVIK_FIELD_ATTR(ScriptEventBase, m_StoredListeners, pravik::kFieldPrivate, kStoredListenersAttributes),
    PRAVIK_FIELD_ATTR(ScriptEventBase, m_EventTypeName, pravik::kFieldPrivate, kEventTypeNameAttributes),
    PRAVIK_FIELD(ScriptEventBase, m_StoredCallsDirty, kRunTimeField),
};
pravik::MethodInfo kScriptEventBaseMethods[] = {
    PRAVIK_METHOD(ScriptEventBase, OnBeforeSerialize, kEventReceiverMethod),
    PRAVIK_METHOD(ScriptEventBase, OnAfterDeserialize, kEventReceiverMethod),
};
const pravik::ClassGetter kEventReceiverInterface[] = {&pravik::ClassOf<ISerializationCallbackReceiver>};

using PlainEvent = ScriptEvent<>;
pravik::FieldInfo kPlainEventFields[] = {
    PRAVIK_FIELD(PlainEvent, m_ArgumentBuffer, kRunTimeField),
};
pravik::MethodInfo kPlainEventMethods[] = {
    PRAVIK_CTOR(PlainEvent, pravik::kMethodPublic),
};
pravik::ClassInfo s_PlainEventClass{pravik::ClassDecl{.image = kEngineImage,
                                                      .nameSpace = "TavroEngine",
                                                      .name = "ScriptEvent",
                                                      .parent = &pravik::ClassOf<ScriptEventBase>,
                                                      .flags = kEventClass,
                                                      .fields = kPlainEventFields,
                                                      .methods = kPlainEventMethods},
                                    pravik::ShapeOfClass<PlainEvent>()};
pravik::ClassRegistrar s_PlainEventRegistrar(&s_PlainEventClass);

TAVRO_DEFINE_ENGINE_GENERIC(ScriptEvent1, "ScriptEvent`1", &pravik::ClassOf<ScriptEventBase>, kEventClass);
TAVRO_DEFINE_ENGINE_GENERIC(ScriptEvent2, "ScriptEvent`2", &pravik::ClassOf<ScriptEventBase>, kEventClass);
TAVRO_DEFINE_ENGINE_GENERIC(ScriptEvent3, "ScriptEvent`3", &pravik::ClassOf<ScriptEventBase>, kEventClass);
TAVRO_DEFINE_ENGINE_GENERIC(ScriptEvent4, "ScriptEvent`4", &pravik::ClassOf<ScriptEventBase>, kEventClass);
// Kept in order of arity, since ScriptEventDefinition reads entry arity - 1. The parameterless
// event has its own record and is not in the table.
pravik::ClassInfo* (*const kScriptEventDefinitions[])() = {&ScriptEvent1, &ScriptEvent2, &ScriptEvent3,
                                                           &ScriptEvent4};

// Strings and other classes reach the default and count as not primitive.
bool IsPrimitive(pravik::ClassInfo* klass)
{
    switch (pravik::ElementTypeOf(klass))
    {
    case pravik::kTypeBoolean:
    case pravik::kTypeChar:
    case pravik::kTypeI1:
    case pravik::kTypeU1:
    case pravik::kTypeI2:
    case pravik::kTypeU2:
    case pravik::kTypeI4:
    case pravik::kTypeU4:
    case pravik::kTypeI8:
    case pravik::kTypeU8:
    case pravik::kTypeR4:
    case pravik::kTypeR8:
    case pravik::kTypeI:
    case pravik::kTypeU:
        return true;
    default:
        return false;
    }
}

// The method's parameters agree with the wanted types on which of them are
// primitive.
bool SamePrimitiveShape(const pravik::MethodInfo* method, pravik::Array<Type*>* parameterTypes)
{
    // The method's own count bounds the loop, so parameterTypes must hold at least that many
    // entries.
    for (int32_t i = 0; i < method->paramCount; ++i)
    {
        Type* wanted = parameterTypes->Data()[i];
        // With int32_t wanted, a parameter of type float passes this test and one of type String
        // fails. Only the kind is compared here; matching the exact types is left to the lookup. A
        // null wanted type never fits.
        if (wanted == nullptr || IsPrimitive(wanted->Class()) != IsPrimitive(method->params[i]()->klass))
            return false;
    }
    return true;
}

pravik::Array<Type*>* SingleType(pravik::ClassInfo* klass)
{
    auto* types = pravik::Array<Type*>::New(1);
    types->Data()[0] = Type::Of(klass);
    return types;
}
} // namespace

const pravik::AttributeDecl kListenerTarget[1] = {PRAVIK_ATTRIBUTE(ListenerTargetAttribute)};

PRAVIK_DEFINE_CLASS(ListenerTargetAttribute, {.image = kEngineImage,
                                              .nameSpace = "TavroEngine",
                                              .name = "ListenerTargetAttribute",
                                              .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(ScriptEventBase, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "ScriptEventBase",
                                      .flags = kEventClass | pravik::kTypeAbstract,
                                      .interfaces = kEventReceiverInterface,
                                      .fields = kScriptEventBaseFields,
                                      .methods = kScriptEventBaseMethods});

namespace detail
{
pravik::ClassInfo* ScriptEventDefinition(size_t arity)
{
    return kScriptEventDefinitions[arity - 1]();
}
pravik::ClassInfo* PlainScriptEventClass()
{
    return &s_PlainEventClass;
}
} // namespace detail

// ScriptEvent's Ctor makes its argument buffer first and then calls this. The flag starts true so
// that the first raise builds the stored calls, once the data has had its chance to fill the
// records.
void ScriptEventBase::Ctor()
{
    pravik::Object::Ctor();
    m_StoredCallsDirty = true;
    m_CallList = pravik::New<ListenerCallList>();
    m_StoredListeners = pravik::New<PersistentListenerGroup>();
    // GetClass gives the run-time class, so a class derived from an event records its own name.
    m_EventTypeName = Type::Of(GetClass())->get_FullName();
}

// The records may have been replaced, so calls made from the earlier ones are dropped. The type
// name is worked out again and overwrites whatever the data held.
void ScriptEventBase::OnAfterDeserialize()
{
    MarkStoredCallsDirty();
    m_EventTypeName = Type::Of(GetClass())->get_FullName();
}

String* ScriptEventBase::ToString()
{
    return String::Concat(pravik::Object::ToString(), String::New(" "), Type::Of(GetClass())->get_FullName());
}

// The clearing is needed because a rebuild only adds: stored calls left in the list would run
// twice on the next raise.
void ScriptEventBase::MarkStoredCallsDirty()
{
    m_CallList->ClearStoredCalls();
    m_StoredCallsDirty = true;
}

// Both forms of raise call this before walking the list, so it returns at once while the flag is
// clear.
void ScriptEventBase::RebuildStoredCallsIfNeeded()
{
    if (!m_StoredCallsDirty)
        return;
    if (m_StoredListeners != nullptr)
        m_StoredListeners->AddCallsTo(m_CallList, this);
    // Cleared even when there is no listener group, so an event without records does not come back
    // here at every raise.
    m_StoredCallsDirty = false;
}

// Leaves the dirty flag alone: a listener added from code does not cause the stored ones to be
// resolved again.
void ScriptEventBase::AddCall(ListenerCall* call)
{
    m_CallList->AddCall(call);
}

// The method's record serves as the identity, which matches delegates made from reflection. A
// delegate made in code is identified by its typed call instead, so it is removed through the
// overload that takes the delegate. A null method raises here.
void ScriptEventBase::RemoveListener(pravik::Object* target, MethodBase* method)
{
    RemoveListener(target, static_cast<MethodIdentity>(pravik::NotNull(method)->Method()));
}

void ScriptEventBase::RemoveListener(pravik::Object* target, MethodIdentity method)
{
    m_CallList->RemoveCalls(target, method);
}

// The untyped raise: the caller's array goes to the list as it is, and the event's own argument
// buffer is not used. The rebuild has to come first, or the first raise would miss the stored
// listeners.
void ScriptEventBase::Invoke(pravik::Array<pravik::Object*>* args)
{
    RebuildStoredCallsIfNeeded();
    m_CallList->Invoke(args);
}

MethodBase* ScriptEventBase::FindMethodFor(PersistentListener* listener)
{
    // The class is resolved for every mode, though only Object mode uses it. The null check here
    // also covers the reads of listener in the next statement.
    pravik::ClassInfo* argumentClass = ResolveObjectArgumentClass(pravik::NotNull(listener)->m_Arguments);
    return FindMethodFor(listener->m_Method, listener->m_TargetObject, listener->m_ArgumentMode,
                         Type::Of(argumentClass));
}

// Only the typed event knows its own parameter types, so EventArguments goes to the virtual
// FindListenerMethod. Each other mode fixes the parameter list itself: Int with the name
// "SetCount" looks for SetCount(int32_t), and None for an overload without parameters.
MethodBase* ScriptEventBase::FindMethodFor(String* name, pravik::Object* target, ListenerArgumentMode mode,
                                           Type* argumentType)
{
    switch (mode)
    {
    case ListenerArgumentMode::EventArguments:
        return FindListenerMethod(name, target);
    case ListenerArgumentMode::None:
        return FindCompatibleMethod(target, name, pravik::Array<Type*>::New(0));
    case ListenerArgumentMode::Object:
        // Without an argument type the parameter must be the engine's Object class.
        return FindCompatibleMethod(target, name,
                                    SingleType(argumentType != nullptr
                                                   ? argumentType->Class()
                                                   : pravik::ClassOf<TavroEngine::Object>()));
    case ListenerArgumentMode::Int:
        return FindCompatibleMethod(target, name, SingleType(pravik::ClassOf<int32_t>()));
    case ListenerArgumentMode::Float:
        return FindCompatibleMethod(target, name, SingleType(pravik::ClassOf<float>()));
    case ListenerArgumentMode::String:
        return FindCompatibleMethod(target, name, SingleType(pravik::ClassOf<String>()));
    case ListenerArgumentMode::Bool:
        return FindCompatibleMethod(target, name, SingleType(pravik::ClassOf<bool>()));
    // A mode value outside the cases above yields no method rather than an error.
    default:
        return nullptr;
    }
}

MethodBase* ScriptEventBase::FindCompatibleMethod(pravik::Object* target, String* name,
                                                  pravik::Array<Type*>* parameterTypes)
{
    // Tested before the name, so a null target raises even when the name is null too; a null name
    // alone just finds nothing.
    if (target == nullptr)
        pravik::ThrowNullReference();
    if (name == nullptr)
        return nullptr;
    pravik::ClassInfo* root = pravik::ClassOf<pravik::Object>();
    pravik::ClassInfo* listenerTarget = pravik::ClassOf<ListenerTargetAttribute>();
    // Walks from the target's own class towards its bases, so the nearest fitting method wins. The
    // walk stops before the root Object class, whose own methods can therefore not be named by
    // data. Each class is linked before its parent is read.
    for (pravik::ClassInfo* klass = target->GetClass(); klass != nullptr && klass != root;
         klass = pravik::Linked(klass)->parent)
    {
        MethodBase* found = pravik::FindDeclaredMethod(klass, name, kListenerMethodFlags, parameterTypes);
        if (found == nullptr)
            continue;
        const pravik::MethodInfo* method = found->Method();
        // An unmarked match does not end the search. If a derived class declares the method
        // without the mark and its base declares it with the mark, the base's method is the one
        // returned.
        if (!pravik::HasAttribute(method->attributes, listenerTarget))
            continue;
        if (method->paramCount == 0 || SamePrimitiveShape(method, parameterTypes))
            return found;
    }
    return nullptr;
}

} // namespace TavroEngine
