#pragma once
// TavroEngine.PravikBehaviour: the base class of every game script. Its
// engine object runs the script's messages; it starts routines, which the
// engine steps through SetupCoroutine, and delayed calls by method name.
#include "managed/engine/core/Component.h"
#include "managed/engine/core/YieldDirective.h"
#include "platform/pravik/Interfaces.h"

namespace TavroEngine
{

class PravikBehaviour : public Behaviour
{
    PRAVIK_OBJECT(PravikBehaviour, Behaviour)
public:
    void Ctor() { Behaviour::Ctor(); }

    void Invoke(System::String* methodName, float time);
    // A repeat rate must be 0 or above 1e-05; the engine raises otherwise.
    void InvokeRepeating(System::String* methodName, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(System::String* methodName);
    bool IsInvoking();
    bool IsInvoking(System::String* methodName);

    // Null when the routine ended within its first step, which runs at once.
    Coroutine* StartCoroutine(System::Collections::IEnumerator* routine);
    Coroutine* StartCoroutine(System::String* methodName, pravik::Object* value);
    Coroutine* StartCoroutine(System::String* methodName) { return StartCoroutine(methodName, nullptr); }
    Coroutine* StartCoroutine_Auto(System::Collections::IEnumerator* routine);
    void StopCoroutine(System::String* methodName);
    void StopCoroutine(System::Collections::IEnumerator* routine);
    void StopCoroutine(Coroutine* routine);
    void StopAllCoroutines();

    bool get_useGUILayout();
    void set_useGUILayout(bool value);

    // Debug.Log(message).
    static void print(pravik::Object* message);

private:
    void StopCoroutineViaEnumerator_Auto(System::Collections::IEnumerator* routine);
    void StopCoroutine_Auto(Coroutine* routine);
    void Internal_CancelInvokeAll();
    bool Internal_IsInvokingAll();
};

} // namespace TavroEngine
