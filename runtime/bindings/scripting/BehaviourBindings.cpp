// Natives of the managed TavroEngine.Behaviour and TavroEngine.PravikBehaviour.
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scripting/BindingReceiver.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingObjectLifetime.h"

namespace
{
// ---- Behaviour

int32_t Behaviour_get_enabled(ScriptingObjectPtr self)
{
    // The receiver is resolved from the managed object on each call, and the bool crosses to
    // managed code as 0 or 1.
    return GetBindingReceiver<Behaviour>(self).GetEnabled() ? 1 : 0;
}

void Behaviour_set_enabled(ScriptingObjectPtr self, int32_t enabled)
{
    GetBindingReceiver<Behaviour>(self).SetEnabled(enabled != 0);
}

int32_t Behaviour_get_isActiveAndEnabled(ScriptingObjectPtr self)
{
    // Answered from membership in the manager, not from the enabled flag that get_enabled reads,
    // so the two are separate questions.
    return GetBindingReceiver<Behaviour>(self).IsAddedToManager() ? 1 : 0;
}

const ScriptingBindingEntry kBehaviourBindings[] = {
    TAVRO_BINDING(Behaviour, get_enabled),
    TAVRO_BINDING(Behaviour, set_enabled),
    TAVRO_BINDING(Behaviour, get_isActiveAndEnabled),
};

// ---- PravikBehaviour

PravikBehaviour& Script(ScriptingObjectPtr self)
{
    // For natives that take the receiver's class as given; the coroutine natives that must check
    // it first use ScriptBehaviourOrRaise.
    return GetBindingReceiver<PravikBehaviour>(self);
}

// A native object that has an instance ID and is of class 114 or a class
// derived from it; raises the argument exception with the message otherwise.
PravikBehaviour& ScriptBehaviourOrRaise(ScriptingObjectPtr self, const char* message)
{
    // Fetched as a plain Object so that its ID and class can be examined before anything treats it
    // as a script behaviour.
    Object& object = GetBindingReceiver<Object>(self);
    // The raise has to leave this function, because the static_cast below checks nothing itself.
    // The message is passed as an argument to "%s", so a percent sign in it would not be read as a
    // format.
    if (object.GetInstanceID() == 0 || !IsDerivedFrom(object.GetClassID(), PravikBehaviour::kClassID))
        ScriptingRaiseArgumentException("%s", message);
    return static_cast<PravikBehaviour&>(object);
}

// The two texts differ only in the action, so the managed caller learns whether a start or a stop
// was refused.
constexpr const char* kStartOnlyOnBehaviours = "Coroutines can only be started from a PravikBehaviour";
constexpr const char* kStopOnlyOnBehaviours = "Coroutines can only be stopped on a PravikBehaviour";

void PravikBehaviour_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    Script(self).CancelAllInvokes();
}

int32_t PravikBehaviour_Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    return Script(self).IsInvokingAny() ? 1 : 0;
}

void PravikBehaviour_Invoke(ScriptingObjectPtr self, ScriptingStringPtr name, float seconds)
{
    PravikBehaviour& behaviour = Script(self);
    // Shares InvokeDelayed with InvokeRepeating; the zero stands in the repeat place. The
    // converted name is a temporary that lasts to the end of this statement, so its pointer is
    // good for the call and no longer.
    behaviour.InvokeDelayed(ScriptingStringToUTF8(&name).c_str(), seconds, 0.0f);
}

void PravikBehaviour_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr name, float seconds,
                                     float repeatRate)
{
    PravikBehaviour& behaviour = Script(self);
    // Delay and repeat go on as given: 2 and 0.5 arrive as a delay of 2 and a repeat of 0.5. A
    // repeatRate of 0 makes the very call that Invoke makes.
    behaviour.InvokeDelayed(ScriptingStringToUTF8(&name).c_str(), seconds, repeatRate);
}

void PravikBehaviour_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    PravikBehaviour& behaviour = Script(self);
    // Concerns the one method name, where Internal_CancelInvokeAll takes no name and drops all
    // pending calls of the behaviour.
    behaviour.CancelInvokeByName(ScriptingStringToUTF8(&name).c_str());
}

int32_t PravikBehaviour_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    PravikBehaviour& behaviour = Script(self);
    return behaviour.IsInvokingByName(ScriptingStringToUTF8(&name).c_str()) ? 1 : 0;
}

ScriptingObjectPtr PravikBehaviour_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    // Checked before the receiver, so with a null enumerator and an unsuitable receiver it is the
    // null that gets reported.
    ScriptingCheckNotNullPtr(enumerator);
    return ScriptBehaviourOrRaise(self, kStartOnlyOnBehaviours).StartCoroutineManaged(enumerator);
}

ScriptingObjectPtr PravikBehaviour_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                  ScriptingObjectPtr value)
{
    // The checks run in a fixed order, name first and receiver second, and the name is converted
    // only when both have passed.
    ScriptingCheckNotNullPtr(name);
    PravikBehaviour& behaviour = ScriptBehaviourOrRaise(self, kStartOnlyOnBehaviours);
    // The name lives in this frame for the whole call.
    EngineString methodName = ScriptingStringToUTF8(&name);
    // The value goes on unchecked, null included, since a coroutine method may be started without
    // an argument.
    return behaviour.StartCoroutineByName(methodName.c_str(), value);
}

void PravikBehaviour_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    PravikBehaviour& behaviour = Script(self);
    // Uses the plain receiver lookup, unlike the two stops below, which raise the argument
    // exception for an object that is no script behaviour.
    behaviour.StopCoroutineByName(ScriptingStringToUTF8(&name).c_str());
}

void PravikBehaviour_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    ScriptingCheckNotNullPtr(enumerator);
    // The coroutine is identified by its enumerator object here, so the caller needs neither a
    // method name nor a Coroutine object.
    ScriptBehaviourOrRaise(self, kStopOnlyOnBehaviours).StopCoroutineByEnumerator(enumerator);
}

void PravikBehaviour_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr coroutine)
{
    // Must come before FromManaged, which is given the managed object to find its native record.
    ScriptingCheckNotNullPtr(coroutine);
    Coroutine* record = Coroutine::FromManaged(coroutine);
    // A second check, on the native side: a managed Coroutine can exist without a record, and
    // StopCoroutine is to be given a real one.
    ScriptingCheckNotNullPtr(record);
    ScriptBehaviourOrRaise(self, kStopOnlyOnBehaviours).StopCoroutine(record);
}

void PravikBehaviour_StopAllCoroutines(ScriptingObjectPtr self)
{
    Script(self).StopAllCoroutines();
}

int32_t PravikBehaviour_get_useGUILayout(ScriptingObjectPtr self)
{
    return Script(self).GetUseGUILayout() ? 1 : 0;
}

void PravikBehaviour_set_useGUILayout(ScriptingObjectPtr self, int32_t use)
{
    Script(self).SetUseGUILayout(use != 0);
}

// The managed Coroutine object went away (its finalizer, on any thread).
void Coroutine_ReleaseCoroutine(ScriptingObjectPtr self)
{
    // Takes no behaviour and raises nothing itself. As a finalizer may call it from another
    // thread, work that belongs to the main thread must be kept out of here.
    Coroutine::ReleaseFromManaged(Coroutine::FromManaged(self));
}

// The two words of an entry, joined by an underscore, give the name of a function above; a native
// added or renamed there needs its entry changed here too.
const ScriptingBindingEntry kPravikBehaviourBindings[] = {
    TAVRO_BINDING(PravikBehaviour, Internal_CancelInvokeAll),
    TAVRO_BINDING(PravikBehaviour, Internal_IsInvokingAll),
    TAVRO_BINDING(PravikBehaviour, Invoke),
    TAVRO_BINDING(PravikBehaviour, InvokeRepeating),
    TAVRO_BINDING(PravikBehaviour, CancelInvoke),
    TAVRO_BINDING(PravikBehaviour, IsInvoking),
    TAVRO_BINDING(PravikBehaviour, StartCoroutine_Auto),
    TAVRO_BINDING(PravikBehaviour, StartCoroutine),
    TAVRO_BINDING(PravikBehaviour, StopCoroutine),
    TAVRO_BINDING(PravikBehaviour, StopCoroutineViaEnumerator_Auto),
    TAVRO_BINDING(PravikBehaviour, StopCoroutine_Auto),
    TAVRO_BINDING(PravikBehaviour, StopAllCoroutines),
    TAVRO_BINDING(PravikBehaviour, get_useGUILayout),
    TAVRO_BINDING(PravikBehaviour, set_useGUILayout),
};

void ScriptableObject_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    // The managed object already exists and is passed in to be bound, whereas the two
    // CreateInstance natives below return the object they make.
    BindScriptableObject(self);
}

ScriptingObjectPtr ScriptableObject_CreateInstance(ScriptingStringPtr className)
{
    // The converted class name lives until the call has returned, long enough for the lookup by
    // name.
    return CreateScriptableObjectByName(ScriptingStringToUTF8(&className).c_str());
}

ScriptingObjectPtr ScriptableObject_CreateInstanceFromType(ScriptingObjectPtr type)
{
    return CreateScriptableObjectFromType(type);
}

const ScriptingBindingEntry kScriptableObjectBindings[] = {
    TAVRO_BINDING(ScriptableObject, Internal_CreateScriptableObject),
    TAVRO_BINDING(ScriptableObject, CreateInstance),
    TAVRO_BINDING(ScriptableObject, CreateInstanceFromType),
};

// ReleaseCoroutine has a table of its own because it belongs to the managed Coroutine class, not
// to PravikBehaviour.
const ScriptingBindingEntry kCoroutineBindings[] = {
    TAVRO_BINDING(Coroutine, ReleaseCoroutine),
};
} // namespace

ScriptingBindingTable GetBehaviourBindings()
{
    return {kBehaviourBindings, int(sizeof(kBehaviourBindings) / sizeof(kBehaviourBindings[0]))};
}

ScriptingBindingTable GetPravikBehaviourBindings()
{
    // The length is worked out from the array, so adding or removing an entry needs no change
    // here; the 14 entries above give 14. The array is static, so the returned pointer stays
    // valid.
    return {kPravikBehaviourBindings,
            int(sizeof(kPravikBehaviourBindings) / sizeof(kPravikBehaviourBindings[0]))};
}

ScriptingBindingTable GetCoroutineBindings()
{
    return {kCoroutineBindings, int(sizeof(kCoroutineBindings) / sizeof(kCoroutineBindings[0]))};
}

ScriptingBindingTable GetScriptableObjectBindings()
{
    return {kScriptableObjectBindings,
            int(sizeof(kScriptableObjectBindings) / sizeof(kScriptableObjectBindings[0]))};
}
