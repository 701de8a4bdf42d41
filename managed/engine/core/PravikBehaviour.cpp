/*
 * Forwards a script's delayed calls, coroutines and GUI layout flag to the engine through
 * bindings, each built from the full managed signature of an engine function. The methods keep no
 * state of their own: an instance method passes itself as the first argument, and the result comes
 * back unchanged. Several public overloads go through a second method, marked Auto or Internal,
 * which makes the bound call. The method table and the class definition describe the class to the
 * runtime under the same managed names.
 */
#include "managed/engine/core/PravikBehaviour.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
using System::String;
using System::Collections::IEnumerator;

// In each binding the template lists the instance first and then the parameters in the order the
// string spells them, so System.Single stands against float and System.String against String*.
// Change one side and the other has to follow, since the compiler does not compare the text with
// the types.
Binding<void(PravikBehaviour*, String*, float)>
    s_Invoke("TavroEngine.PravikBehaviour::Invoke(System.String,System.Single)");
Binding<void(PravikBehaviour*, String*, float, float)> s_InvokeRepeating(
    "TavroEngine.PravikBehaviour::InvokeRepeating(System.String,System.Single,System.Single)");
// The forms without a name are bound under their Internal_ names, while the forms that take a
// method name are bound under the public name itself.
Binding<void(PravikBehaviour*)> s_CancelInvokeAll("TavroEngine.PravikBehaviour::Internal_CancelInvokeAll()");
Binding<void(PravikBehaviour*, String*)>
    s_CancelInvoke("TavroEngine.PravikBehaviour::CancelInvoke(System.String)");
Binding<bool(PravikBehaviour*)> s_IsInvokingAll("TavroEngine.PravikBehaviour::Internal_IsInvokingAll()");
Binding<bool(PravikBehaviour*, String*)>
    s_IsInvoking("TavroEngine.PravikBehaviour::IsInvoking(System.String)");
Binding<Coroutine*(PravikBehaviour*, IEnumerator*)>
    s_StartCoroutineAuto("TavroEngine.PravikBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)");
// Both ways to start by name end here, because the overload without a value passes null as the
// last argument.
Binding<Coroutine*(PravikBehaviour*, String*, pravik::Object*)>
    s_StartCoroutineByName("TavroEngine.PravikBehaviour::StartCoroutine(System.String,System.Object)");
Binding<void(PravikBehaviour*, String*)>
    s_StopCoroutineByName("TavroEngine.PravikBehaviour::StopCoroutine(System.String)");
Binding<void(PravikBehaviour*, IEnumerator*)> s_StopCoroutineViaEnumerator(
    "TavroEngine.PravikBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)");
Binding<void(PravikBehaviour*, Coroutine*)>
    s_StopCoroutineAuto("TavroEngine.PravikBehaviour::StopCoroutine_Auto(TavroEngine.Coroutine)");
Binding<void(PravikBehaviour*)> s_StopAllCoroutines("TavroEngine.PravikBehaviour::StopAllCoroutines()");
Binding<bool(PravikBehaviour*)> s_GetUseGUILayout("TavroEngine.PravikBehaviour::get_useGUILayout()");
Binding<void(PravikBehaviour*, bool)>
    s_SetUseGUILayout("TavroEngine.PravikBehaviour::set_useGUILayout(System.Boolean)");

// An overloaded name has no single address, so those rows use a static_cast to pick the one meant;
// a plain &PravikBehaviour::StopCoroutine would be ambiguous between three methods. A new overload
// needs its own row with its own cast.
pravik::MethodInfo kPravikBehaviourMethods[] = {
    PRAVIK_CTOR(PravikBehaviour, kPublicMethod),
    PRAVIK_METHOD(PravikBehaviour, Invoke, kPublicMethod),
    PRAVIK_METHOD(PravikBehaviour, InvokeRepeating, kPublicMethod),
    PRAVIK_METHOD_AS("CancelInvoke", static_cast<void (PravikBehaviour::*)()>(&PravikBehaviour::CancelInvoke),
                     kPublicMethod),
    PRAVIK_METHOD_AS("CancelInvoke",
                     static_cast<void (PravikBehaviour::*)(String*)>(&PravikBehaviour::CancelInvoke),
                     kPublicMethod),
    PRAVIK_METHOD_AS("IsInvoking", static_cast<bool (PravikBehaviour::*)()>(&PravikBehaviour::IsInvoking),
                     kPublicMethod),
    PRAVIK_METHOD_AS("IsInvoking",
                     static_cast<bool (PravikBehaviour::*)(String*)>(&PravikBehaviour::IsInvoking),
                     kPublicMethod),
    PRAVIK_METHOD_AS(
        "StartCoroutine",
        static_cast<Coroutine* (PravikBehaviour::*)(IEnumerator*)>(&PravikBehaviour::StartCoroutine),
        kPublicMethod),
    PRAVIK_METHOD_AS("StartCoroutine",
                     static_cast<Coroutine* (PravikBehaviour::*)(String*, pravik::Object*)>(
                         &PravikBehaviour::StartCoroutine),
                     kPublicMethod),
    PRAVIK_METHOD(PravikBehaviour, StartCoroutine_Auto, kPublicMethod),
    PRAVIK_METHOD_AS("StopCoroutine",
                     static_cast<void (PravikBehaviour::*)(String*)>(&PravikBehaviour::StopCoroutine),
                     kPublicMethod),
    PRAVIK_METHOD_AS("StopCoroutine",
                     static_cast<void (PravikBehaviour::*)(IEnumerator*)>(&PravikBehaviour::StopCoroutine),
                     kPublicMethod),
    PRAVIK_METHOD_AS("StopCoroutine",
                     static_cast<void (PravikBehaviour::*)(Coroutine*)>(&PravikBehaviour::StopCoroutine),
                     kPublicMethod),
    PRAVIK_METHOD(PravikBehaviour, StopAllCoroutines, kPublicMethod),
    PRAVIK_METHOD(PravikBehaviour, get_useGUILayout, kAccessorMethod),
    PRAVIK_METHOD(PravikBehaviour, set_useGUILayout, kAccessorMethod),
    PRAVIK_METHOD(PravikBehaviour, print, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(PravikBehaviour, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "PravikBehaviour",
                                      .methods = kPravikBehaviourMethods});

void PravikBehaviour::Invoke(String* methodName, float time)
{
    s_Invoke(this, methodName, time);
}

// The limit on repeatRate is not tested here: a rate of 0.000005 goes on as it is, and it is the
// engine that raises.
void PravikBehaviour::InvokeRepeating(String* methodName, float time, float repeatRate)
{
    s_InvokeRepeating(this, methodName, time, repeatRate);
}

void PravikBehaviour::CancelInvoke()
{
    Internal_CancelInvokeAll();
}

void PravikBehaviour::Internal_CancelInvokeAll()
{
    s_CancelInvokeAll(this);
}

// Narrower than the overload without arguments: the name travels with the instance, so this
// behaviour's calls to other methods stay pending.
void PravikBehaviour::CancelInvoke(String* methodName)
{
    s_CancelInvoke(this, methodName);
}

bool PravikBehaviour::IsInvoking()
{
    return Internal_IsInvokingAll();
}

bool PravikBehaviour::Internal_IsInvokingAll()
{
    return s_IsInvokingAll(this);
}

bool PravikBehaviour::IsInvoking(String* methodName)
{
    return s_IsInvoking(this, methodName);
}

// The result can be null even though the routine ran, so a caller that keeps the handle has to
// allow for that before using it.
Coroutine* PravikBehaviour::StartCoroutine(IEnumerator* routine)
{
    return StartCoroutine_Auto(routine);
}

Coroutine* PravikBehaviour::StartCoroutine_Auto(IEnumerator* routine)
{
    return s_StartCoroutineAuto(this, routine);
}

// The method is identified by text alone, so the compiler cannot notice when a script method is
// renamed and this name is not.
Coroutine* PravikBehaviour::StartCoroutine(String* methodName, pravik::Object* value)
{
    return s_StartCoroutineByName(this, methodName, value);
}

void PravikBehaviour::StopCoroutine(String* methodName)
{
    s_StopCoroutineByName(this, methodName);
}

void PravikBehaviour::StopCoroutine(IEnumerator* routine)
{
    StopCoroutineViaEnumerator_Auto(routine);
}

void PravikBehaviour::StopCoroutineViaEnumerator_Auto(IEnumerator* routine)
{
    s_StopCoroutineViaEnumerator(this, routine);
}

// Three overloads take a single pointer, so the static type of the argument picks the engine
// function. A literal nullptr does not compile as an argument, since it fits all three equally
// well.
void PravikBehaviour::StopCoroutine(Coroutine* routine)
{
    StopCoroutine_Auto(routine);
}

void PravikBehaviour::StopCoroutine_Auto(Coroutine* routine)
{
    s_StopCoroutineAuto(this, routine);
}

void PravikBehaviour::StopAllCoroutines()
{
    s_StopAllCoroutines(this);
}

bool PravikBehaviour::get_useGUILayout()
{
    return s_GetUseGUILayout(this);
}

void PravikBehaviour::set_useGUILayout(bool value)
{
    s_SetUseGUILayout(this, value);
}

// Static, so there is no instance to hand to a binding; the message goes through Debug instead.
void PravikBehaviour::print(pravik::Object* message)
{
    Debug::Log(message);
}

} // namespace TavroEngine
