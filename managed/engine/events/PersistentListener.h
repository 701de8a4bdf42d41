#pragma once
// The stored listeners of a script event, as scene and asset data keep
// them: the target object, the method's name, which argument it takes and
// the stored argument values. Records come from data, so a record becomes a
// call only through the event's method lookup (ScriptEventBase), which
// resolves nothing but instance methods registered as listener targets.
#include <cstdint>

#include "managed/engine/core/Object.h"
#include "managed/engine/core/SerializationCallbackReceiver.h"
#include "managed/engine/events/ListenerCall.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{

class ScriptEventBase;
class ListenerCallList;

enum class ListenerArgumentMode : int32_t
{
    EventArguments = 0,
    None = 1,
    Object = 2,
    Int = 3,
    Float = 4,
    String = 5,
    Bool = 6,
};
PRAVIK_ENUM(ListenerArgumentMode);

// 0 off; 1 and 2 on (new records get 2).
enum class ListenerCallState : int32_t
{
    Off = 0,
    On = 1,
    OnDefault = 2,
};
PRAVIK_ENUM(ListenerCallState);

class ListenerArguments final : public pravik::Object, public ISerializationCallbackReceiver
{
    PRAVIK_OBJECT(ListenerArguments, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }

    TavroEngine::Object* get_objectArgument() { return m_ObjectArgument; }
    System::String* get_objectArgumentAssemblyTypeName() { return m_ObjectArgumentAssemblyTypeName; }
    int32_t get_intArgument() { return m_IntArgument; }
    float get_floatArgument() { return m_FloatArgument; }
    System::String* get_stringArgument() { return m_StringArgument; }
    bool get_boolArgument() { return m_BoolArgument; }

    // Cuts the type name before its version, culture or public-key part, so
    // that it keeps the type's name and its assembly's simple name.
    void StripAssemblyQualification();
    void OnBeforeSerialize() override { StripAssemblyQualification(); }
    void OnAfterDeserialize() override { StripAssemblyQualification(); }

    TavroEngine::Object* m_ObjectArgument;            // may be null
    System::String* m_ObjectArgumentAssemblyTypeName; // may be null
    int32_t m_IntArgument;
    float m_FloatArgument;
    System::String* m_StringArgument; // may be null
    bool m_BoolArgument;
};

class PersistentListener final : public pravik::Object
{
    PRAVIK_OBJECT(PersistentListener, pravik::Object)
public:
    void Ctor();

    TavroEngine::Object* get_targetObject() { return m_TargetObject; }
    System::String* get_methodName() { return m_Method; }
    ListenerArgumentMode get_argumentMode() { return m_ArgumentMode; }
    ListenerArguments* get_arguments() { return m_Arguments; }

    // A live target and a method name.
    bool IsUsable();
    // The call this record stands for; null when it is off, its method is
    // not found or its mode is unknown.
    ListenerCall* CreateCall(ScriptEventBase* ev);
    static ListenerCall* CreateObjectArgumentCall(TavroEngine::Object* target,
                                                  System::Reflection::MethodBase* method,
                                                  ListenerArguments* arguments);

    TavroEngine::Object* m_TargetObject; // may be null or destroyed
    System::String* m_Method;            // may be null or empty
    ListenerArgumentMode m_ArgumentMode; // any 32-bit value: data decides
    ListenerArguments* m_Arguments;      // may be null in data
    ListenerCallState m_State;
};

class PersistentListenerGroup final : public pravik::Object
{
    PRAVIK_OBJECT(PersistentListenerGroup, pravik::Object)
public:
    using Entries = System::Collections::Generic::List<PersistentListener*>;

    void Ctor();
    // The calls of the usable entries, in stored order, onto `list`.
    void AddCallsTo(ListenerCallList* list, ScriptEventBase* ev);

    Entries* m_Entries; // may be null in data
};

// The class of the object argument a record names: its type name looked up
// in the engine's assembly first (when it names no assembly), then as it
// stands. Data picks the name, so only an engine-object class is taken;
// anything else, or nothing found, gives TavroEngine.Object.
pravik::ClassInfo* ResolveObjectArgumentClass(ListenerArguments* arguments);

} // namespace TavroEngine
