// Starting and stopping a script behaviour's coroutines.
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
// Matches a record by the name of the method it was started from. A record with an empty start
// method, as StartCoroutineManaged makes, fails the null test first, so it cannot be stopped by
// name.
bool StartMethodNamed(void* userData, void* name)
{
    ScriptingMethodHandle method = static_cast<Coroutine*>(userData)->GetStartMethod();
    return method && std::strcmp(ScriptingMethodGetName(method.method), static_cast<const char*>(name)) == 0;
}

// Compares identity, not content: a second enumerator made by the same script method counts as a
// different coroutine.
bool EnumeratorIs(void* userData, void* enumerator)
{
    return static_cast<Coroutine*>(userData)->GetEnumerator() == enumerator;
}

bool RecordIs(void* userData, void* record)
{
    return userData == record;
}

// The oldest record of the list that passes the test, or null.
template <class Test> Coroutine* FindOldest(List<Coroutine>& list, Test test)
{
    // The list is circular around its end node, and the walk goes backwards from the tail. In an
    // empty list the end node's prev is the end node itself, so the body does not run.
    for (ListNode<Coroutine>* node = list.end_node()->prev; node != list.end_node(); node = node->prev)
        if (test(node->GetData()))
            return node->GetData();
    return nullptr;
}
} // namespace

ScriptingObjectPtr PravikBehaviour::StartCoroutineManaged(ScriptingObjectPtr enumerator)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
    {
        ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                            "Coroutine couldn't be started because the the game object '%s' is inactive!",
                            GetName());
        return nullptr;
    }
    // The empty method handle marks a coroutine that was started from an enumerator rather than by
    // name.
    return Coroutine::CreateManagedCoroutine(Coroutine::Create(*this, enumerator, ScriptingMethodHandle()));
}

ScriptingObjectPtr PravikBehaviour::StartCoroutineByName(const char* name, ScriptingObjectPtr argument)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
    {
        ReportMessageFormat(
            kLogModeError, GetInstanceID(), __LINE__,
            "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name,
            GetName());
        return nullptr;
    }
    ScriptingMethodHandle method = FindMethod(name);
    if (!method)
    {
        ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__, "Coroutine '%s' couldn't be started!",
                            name);
        return nullptr;
    }
    // Null reaches CreateManagedCoroutine when, for example, the method threw, its parameter count
    // did not fit or its declared return type is not the core enumerator class.
    return Coroutine::CreateManagedCoroutine(CallMethodStartCoroutine(method, argument));
}

void PravikBehaviour::StopCoroutineByName(const char* name)
{
    // Cancelled waits run their clean-up: a record nothing else holds ends there.
    CancelDelayedCalls(GetInstanceID(), &Coroutine::Continue, &StartMethodNamed, const_cast<char*>(name));
    // The search comes after the cancellation because that can already have ended records. Of the
    // matches still listed, one is stopped per call, the oldest.
    if (Coroutine* oldest = FindOldest(m_Coroutines, [name](Coroutine* c)
                                       { return StartMethodNamed(c, const_cast<char*>(name)); }))
        Coroutine::Stop(oldest);
}

void PravikBehaviour::StopCoroutineByEnumerator(ScriptingObjectPtr enumerator)
{
    // Without this test a null would compare equal to a record that has no enumerator.
    if (enumerator == nullptr)
        return;
    CancelDelayedCalls(GetInstanceID(), &Coroutine::Continue, &EnumeratorIs, enumerator);
    if (Coroutine* oldest =
            FindOldest(m_Coroutines, [enumerator](Coroutine* c) { return c->GetEnumerator() == enumerator; }))
        Coroutine::Stop(oldest);
}

void PravikBehaviour::StopCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    // The record must outlive the cancellation of its own waits.
    Coroutine::Retain(coroutine);
    // Matching by record address leaves the waits of the behaviour's other coroutines in place.
    CancelDelayedCalls(GetInstanceID(), &Coroutine::Continue, &RecordIs, coroutine);
    Coroutine::Stop(coroutine);
    Coroutine::Release(coroutine);
}

void PravikBehaviour::StopAllCoroutines()
{
    if (m_Coroutines.empty())
        return;
    CancelDelayedCallsOfObject(GetInstanceID(), &Coroutine::Continue, &Coroutine::Continue);
    // The tail is read afresh each round because Stop takes the record off the list; the loop
    // relies on that to end.
    while (!m_Coroutines.empty())
        Coroutine::Stop(m_Coroutines.end_node()->prev->GetData());
}
