// Natives of the managed TavroEngine.Behaviour and TavroEngine.PravikBehaviour.
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingObjectLifetime.h"
#include "runtime/scripting/bindings/BindingReceiver.h"
#include "runtime/scripting/bindings/ScriptingBindings.h"

namespace
{
// ---- Behaviour

int32_t Behaviour_get_enabled(ScriptingObjectPtr self)
{
    // Booleans cross to managed code as int32_t, so the getters here answer 1 or 0 and the setters
    // take an integer.
    return GetBindingReceiver<Behaviour>(self).GetEnabled() ? 1 : 0;
}

void Behaviour_set_enabled(ScriptingObjectPtr self, int32_t enabled)
{
    // Any nonzero value enables: 2 or -1 acts just as 1 does.
    GetBindingReceiver<Behaviour>(self).SetEnabled(enabled != 0);
}

int32_t Behaviour_get_isActiveAndEnabled(ScriptingObjectPtr self)
{
    // Answered from membership in the manager, not from the enabled flag, so a behaviour whose
    // flag is set still reads 0 here while it is not added.
    return GetBindingReceiver<Behaviour>(self).IsAddedToManager() ? 1 : 0;
}

// The cast to const void* drops each native's signature, so the compiler cannot compare it with
// the managed declaration. Changing a parameter or return type here needs the same change on the
// managed side.
const ScriptingBindingEntry kBehaviourBindings[] = {
    {"TavroEngine.Behaviour::get_enabled", reinterpret_cast<const void*>(&Behaviour_get_enabled)},
    {"TavroEngine.Behaviour::set_enabled", reinterpret_cast<const void*>(&Behaviour_set_enabled)},
    {"TavroEngine.Behaviour::get_isActiveAndEnabled",
     reinterpret_cast<const void*>(&Behaviour_get_isActiveAndEnabled)},
};

// ---- PravikBehaviour

PravikBehaviour& Script(ScriptingObjectPtr self)
{
    // GetBindingReceiver casts the cached pointer without looking at the class, so this shortcut
    // relies on the receiver really being a PravikBehaviour. Natives that must verify this use
    // ScriptBehaviourOrRaise.
    return GetBindingReceiver<PravikBehaviour>(self);
}

// A native object that has an instance ID and is of class 114 or a class
// derived from it; raises the argument exception with the message otherwise.
PravikBehaviour& ScriptBehaviourOrRaise(ScriptingObjectPtr self, const char* message)
{
    // Read as a plain Object first, since the instance ID and class ID are what decide whether the
    // downcast below is valid. A null or dead receiver already raises here, with a
    // NullReferenceException instead of the message.
    Object& object = GetBindingReceiver<Object>(self);
    // An instance ID of 0 is enough to raise, whatever the class. The message goes in as an
    // argument of "%s", so a percent sign in it would not be taken as a format.
    if (object.GetInstanceID() == 0 || !IsDerivedFrom(object.GetClassID(), PravikBehaviour::kClassID))
        ScriptingRaiseArgumentException("%s", message);
    // Valid only because the class test passed; it relies on the raise above leaving the function.
    return static_cast<PravikBehaviour&>(object);
}

// The start text serves both start natives. The stop text serves the stops by enumerator and by
// Coroutine object; stopping by name or stopping all goes through Script and never shows it.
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
    // Resolving the receiver first means a dead one raises before the name is converted.
    PravikBehaviour& behaviour = Script(self);
    // A repeat rate of 0 marks a single call: Invoke("Foo", 2) becomes InvokeDelayed("Foo", 2, 0).
    // The converted name is a temporary that lives until this statement ends, so its c_str()
    // pointer must not be kept beyond the call.
    behaviour.InvokeDelayed(ScriptingStringToUTF8(&name).c_str(), seconds, 0.0f);
}

void PravikBehaviour_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr name, float seconds,
                                     float repeatRate)
{
    PravikBehaviour& behaviour = Script(self);
    // The same path as Invoke with the script's rate passed on unchanged, so a rate of 0 makes
    // exactly the call Invoke makes.
    behaviour.InvokeDelayed(ScriptingStringToUTF8(&name).c_str(), seconds, repeatRate);
}

void PravikBehaviour_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    PravikBehaviour& behaviour = Script(self);
    // Affects invokes by this name; Internal_CancelInvokeAll is the form that takes no name.
    behaviour.CancelInvokeByName(ScriptingStringToUTF8(&name).c_str());
}

int32_t PravikBehaviour_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    PravikBehaviour& behaviour = Script(self);
    return behaviour.IsInvokingByName(ScriptingStringToUTF8(&name).c_str()) ? 1 : 0;
}

ScriptingObjectPtr PravikBehaviour_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    // Checked ahead of the receiver, so when both are bad the script sees the error about the
    // argument.
    ScriptingCheckNotNullPtr(enumerator);
    return ScriptBehaviourOrRaise(self, kStartOnlyOnBehaviours).StartCoroutineManaged(enumerator);
}

ScriptingObjectPtr PravikBehaviour_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                  ScriptingObjectPtr value)
{
    // The name is checked while it is still a managed string, before anything reads it.
    ScriptingCheckNotNullPtr(name);
    // This can raise, so it runs before the native string below exists.
    PravikBehaviour& behaviour = ScriptBehaviourOrRaise(self, kStartOnlyOnBehaviours);
    // The name lives in this frame for the whole call.
    EngineString methodName = ScriptingStringToUTF8(&name);
    // The value gets no null check, unlike the name: a null value is passed on as it is.
    return behaviour.StartCoroutineByName(methodName.c_str(), value);
}

void PravikBehaviour_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // The plain receiver path: a dead receiver raises the NullReferenceException and the class ID
    // is not examined.
    PravikBehaviour& behaviour = Script(self);
    behaviour.StopCoroutineByName(ScriptingStringToUTF8(&name).c_str());
}

void PravikBehaviour_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    ScriptingCheckNotNullPtr(enumerator);
    // The enumerator is the key here: it is the same kind of object that StartCoroutine_Auto was
    // given, not the Coroutine object that call returned.
    ScriptBehaviourOrRaise(self, kStopOnlyOnBehaviours).StopCoroutineByEnumerator(enumerator);
}

void PravikBehaviour_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr coroutine)
{
    ScriptingCheckNotNullPtr(coroutine);
    // The managed Coroutine is a wrapper, and stopping needs the native record behind it. The
    // wrapper must be known to be non-null before it is read.
    Coroutine* record = Coroutine::FromManaged(coroutine);
    // A second check, because a wrapper that exists can still have no native record.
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
    // Skips GetBindingReceiver, which would raise on a missing native object; whatever FromManaged
    // yields goes straight to the release.
    Coroutine::ReleaseFromManaged(Coroutine::FromManaged(self));
}

// The natives sit in an unnamed namespace, so a row here is what makes one reachable from scripts.
// A new native needs both the function and its row.
const ScriptingBindingEntry kPravikBehaviourBindings[] = {
    {"TavroEngine.PravikBehaviour::Internal_CancelInvokeAll",
     reinterpret_cast<const void*>(&PravikBehaviour_Internal_CancelInvokeAll)},
    {"TavroEngine.PravikBehaviour::Internal_IsInvokingAll",
     reinterpret_cast<const void*>(&PravikBehaviour_Internal_IsInvokingAll)},
    {"TavroEngine.PravikBehaviour::Invoke", reinterpret_cast<const void*>(&PravikBehaviour_Invoke)},
    {"TavroEngine.PravikBehaviour::InvokeRepeating",
     reinterpret_cast<const void*>(&PravikBehaviour_InvokeRepeating)},
    {"TavroEngine.PravikBehaviour::CancelInvoke",
     reinterpret_cast<const void*>(&PravikBehaviour_CancelInvoke)},
    {"TavroEngine.PravikBehaviour::IsInvoking", reinterpret_cast<const void*>(&PravikBehaviour_IsInvoking)},
    {"TavroEngine.PravikBehaviour::StartCoroutine_Auto",
     reinterpret_cast<const void*>(&PravikBehaviour_StartCoroutine_Auto)},
    {"TavroEngine.PravikBehaviour::StartCoroutine",
     reinterpret_cast<const void*>(&PravikBehaviour_StartCoroutine)},
    {"TavroEngine.PravikBehaviour::StopCoroutine",
     reinterpret_cast<const void*>(&PravikBehaviour_StopCoroutine)},
    {"TavroEngine.PravikBehaviour::StopCoroutineViaEnumerator_Auto",
     reinterpret_cast<const void*>(&PravikBehaviour_StopCoroutineViaEnumerator_Auto)},
    {"TavroEngine.PravikBehaviour::StopCoroutine_Auto",
     reinterpret_cast<const void*>(&PravikBehaviour_StopCoroutine_Auto)},
    {"TavroEngine.PravikBehaviour::StopAllCoroutines",
     reinterpret_cast<const void*>(&PravikBehaviour_StopAllCoroutines)},
    {"TavroEngine.PravikBehaviour::get_useGUILayout",
     reinterpret_cast<const void*>(&PravikBehaviour_get_useGUILayout)},
    {"TavroEngine.PravikBehaviour::set_useGUILayout",
     reinterpret_cast<const void*>(&PravikBehaviour_set_useGUILayout)},
};

void ScriptableObject_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    // Passes the managed object itself. GetBindingReceiver would raise for an object that has no
    // native counterpart yet.
    BindScriptableObject(self);
}

ScriptingObjectPtr ScriptableObject_CreateInstance(ScriptingStringPtr className)
{
    // The temporary string outlives the call but not the statement, as with the names above.
    return CreateScriptableObjectByName(ScriptingStringToUTF8(&className).c_str());
}

ScriptingObjectPtr ScriptableObject_CreateInstanceFromType(ScriptingObjectPtr type)
{
    return CreateScriptableObjectFromType(type);
}

// Kept in a table of its own, since each managed class has its own getter.
const ScriptingBindingEntry kScriptableObjectBindings[] = {
    {"TavroEngine.ScriptableObject::Internal_CreateScriptableObject",
     reinterpret_cast<const void*>(&ScriptableObject_Internal_CreateScriptableObject)},
    {"TavroEngine.ScriptableObject::CreateInstance",
     reinterpret_cast<const void*>(&ScriptableObject_CreateInstance)},
    {"TavroEngine.ScriptableObject::CreateInstanceFromType",
     reinterpret_cast<const void*>(&ScriptableObject_CreateInstanceFromType)},
};

const ScriptingBindingEntry kCoroutineBindings[] = {
    {"TavroEngine.Coroutine::ReleaseCoroutine", reinterpret_cast<const void*>(&Coroutine_ReleaseCoroutine)},
};
} // namespace

ScriptingBindingTable GetBehaviourBindings()
{
    // The count is computed from the array, so adding a row needs no change here.
    return {kBehaviourBindings, int(sizeof(kBehaviourBindings) / sizeof(kBehaviourBindings[0]))};
}

ScriptingBindingTable GetPravikBehaviourBindings()
{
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
