/*
 * Creates scriptable objects through the engine and describes ScriptableObject and
 * StateMachineBehaviour to the runtime. Creation has two directions: CreateInstance asks the
 * engine for an object by class name or by type, while the constructor, run on an object that
 * already exists in managed memory, reports that object to the engine. The state machine callbacks
 * contribute just their method tables here.
 */
#include "managed/engine/core/ScriptableObject.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
Binding<void(ScriptableObject*)> s_CreateScriptableObject(
    "TavroEngine.ScriptableObject::Internal_CreateScriptableObject(TavroEngine.ScriptableObject)");
Binding<ScriptableObject*(System::String*)>
    s_CreateInstance("TavroEngine.ScriptableObject::CreateInstance(System.String)");
Binding<ScriptableObject*(System::Type*)>
    s_CreateInstanceFromType("TavroEngine.ScriptableObject::CreateInstanceFromType(System.Type)");

// Both public CreateInstance overloads appear under one name, told apart by the casts. The variant
// by type reaches the engine through the private CreateInstanceFromType, the one by name through a
// binding of its own.
pravik::MethodInfo kScriptableObjectMethods[] = {
    PRAVIK_CTOR(ScriptableObject, kPublicMethod),
    PRAVIK_METHOD(ScriptableObject, Internal_CreateScriptableObject, kPrivateStatic),
    PRAVIK_METHOD_AS("CreateInstance",
                     static_cast<ScriptableObject* (*)(System::String*)>(&ScriptableObject::CreateInstance),
                     kStaticMethod),
    PRAVIK_METHOD_AS("CreateInstance",
                     static_cast<ScriptableObject* (*)(System::Type*)>(&ScriptableObject::CreateInstance),
                     kStaticMethod),
    PRAVIK_METHOD(ScriptableObject, CreateInstanceFromType, kPrivateStatic),
};

using StateMessage = void (StateMachineBehaviour::*)(Object*, int32_t);
using ControllerMessage = void (StateMachineBehaviour::*)(Object*, int32_t, pravik::Object*);
// Each callback exists in two overloads, the second with an extra object argument, and this writes
// a row for both. The comma between the rows is inside the macro and the one after them is left to
// the place of use. Seven names thus give 14 rows, 15 with the constructor.
#define TAVRO_STATE_MESSAGE_ROWS(name)                                                                       \
    PRAVIK_METHOD_AS(#name, static_cast<StateMessage>(&StateMachineBehaviour::name), kVirtualMethod),        \
        PRAVIK_METHOD_AS(#name, static_cast<ControllerMessage>(&StateMachineBehaviour::name),                \
                         kVirtualMethod)
// The constructor is marked family, that is, protected: the class is abstract, so only derived
// classes have a use for it.
pravik::MethodInfo kStateMachineBehaviourMethods[] = {
    PRAVIK_CTOR(StateMachineBehaviour, pravik::kMethodFamily),
    TAVRO_STATE_MESSAGE_ROWS(OnStateEnter),
    TAVRO_STATE_MESSAGE_ROWS(OnStateUpdate),
    TAVRO_STATE_MESSAGE_ROWS(OnStateExit),
    TAVRO_STATE_MESSAGE_ROWS(OnStateMove),
    TAVRO_STATE_MESSAGE_ROWS(OnStateIK),
    TAVRO_STATE_MESSAGE_ROWS(OnStateMachineEnter),
    TAVRO_STATE_MESSAGE_ROWS(OnStateMachineExit),
};
#undef TAVRO_STATE_MESSAGE_ROWS
} // namespace

PRAVIK_DEFINE_CLASS(ScriptableObject, {.image = kEngineImage,
                                       .nameSpace = "TavroEngine",
                                       .name = "ScriptableObject",
                                       .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                       .methods = kScriptableObjectMethods});
PRAVIK_DEFINE_CLASS(StateMachineBehaviour, {.image = kEngineImage,
                                            .nameSpace = "TavroEngine",
                                            .name = "StateMachineBehaviour",
                                            .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                            .methods = kStateMachineBehaviourMethods});

void ScriptableObject::Ctor()
{
    // The base constructor runs first, so the object is set up as an Object before the engine is
    // given it. A derived Ctor has to call this one, or the engine is never told of the new
    // object.
    Object::Ctor();
    Internal_CreateScriptableObject(this);
}

void ScriptableObject::Internal_CreateScriptableObject(ScriptableObject* self)
{
    s_CreateScriptableObject(self);
}

ScriptableObject* ScriptableObject::CreateInstance(System::String* className)
{
    // The name goes to the engine as it is; no type is looked up on this side.
    return s_CreateInstance(className);
}

ScriptableObject* ScriptableObject::CreateInstance(System::Type* type)
{
    // Takes the type as a runtime value, so the result is typed as the base class and a caller
    // wanting the derived class has to cast it.
    return CreateInstanceFromType(type);
}

ScriptableObject* ScriptableObject::CreateInstanceFromType(System::Type* type)
{
    return s_CreateInstanceFromType(type);
}

} // namespace TavroEngine
