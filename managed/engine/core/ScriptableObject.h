#pragma once
// TavroEngine.ScriptableObject: the base of script-defined data objects that
// live outside the scene, and TavroEngine.StateMachineBehaviour, the
// receiver of the animation system's state messages.
#include "managed/engine/core/Object.h"

namespace TavroEngine
{

class ScriptableObject : public Object
{
    PRAVIK_OBJECT(ScriptableObject, Object)
public:
    // Attaches a new engine object (the engine logs that CreateInstance is
    // the way to make one; it does nothing when one is attached already).
    void Ctor();

    // Null, after the engine's log, when no script class of that name
    // derives from ScriptableObject.
    static ScriptableObject* CreateInstance(System::String* className);
    static ScriptableObject* CreateInstance(System::Type* type);
    template <typename T> static T* CreateInstance()
    {
        return pravik::Cast<T>(CreateInstance(pravik::Typeof<T>()));
    }

    // Internal: only the members above call these.
    static void Internal_CreateScriptableObject(ScriptableObject* self);
    static ScriptableObject* CreateInstanceFromType(System::Type* type);
};

// The animation system sends the seven state messages by name; each has a
// form with the layer and one that also names the controller playable.
class StateMachineBehaviour : public ScriptableObject
{
    PRAVIK_OBJECT(StateMachineBehaviour, ScriptableObject)
public:
    void Ctor() { ScriptableObject::Ctor(); }

    virtual void OnStateEnter(Object*, int32_t) {}
    virtual void OnStateEnter(Object*, int32_t, pravik::Object*) {}
    virtual void OnStateUpdate(Object*, int32_t) {}
    virtual void OnStateUpdate(Object*, int32_t, pravik::Object*) {}
    virtual void OnStateExit(Object*, int32_t) {}
    virtual void OnStateExit(Object*, int32_t, pravik::Object*) {}
    virtual void OnStateMove(Object*, int32_t) {}
    virtual void OnStateMove(Object*, int32_t, pravik::Object*) {}
    virtual void OnStateIK(Object*, int32_t) {}
    virtual void OnStateIK(Object*, int32_t, pravik::Object*) {}
    virtual void OnStateMachineEnter(Object*, int32_t) {}
    virtual void OnStateMachineEnter(Object*, int32_t, pravik::Object*) {}
    virtual void OnStateMachineExit(Object*, int32_t) {}
    virtual void OnStateMachineExit(Object*, int32_t, pravik::Object*) {}
};

} // namespace TavroEngine
