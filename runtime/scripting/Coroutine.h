#pragma once

#include <cstdint>

#include "runtime/foundation/object/Object.h"
#include "runtime/scene/IntrusiveList.h"
#include "runtime/scripting/ScriptingTypes.h"

class AsyncOperation;
class PravikBehaviour;
namespace pravik
{
class RoutineObject;
}

// One running coroutine of a script behaviour: the managed enumerator it
// advances step by step and what it waits for between steps. The record is
// listed in its behaviour while it runs; its steps are scheduled through the
// delayed calls (owned by the behaviour's instance ID, so they die with it),
// another coroutine's end or an operation's completion. Main thread only:
// the counts are plain integers. A managed Coroutine object may refer to the
// record; the record then outlives its end until that object lets it go.
//
// References: 1 from creation (dropped when the start returns), 1 per running
// step, 1 per pending wait (dropped by the wait's clean-up or completion), 1
// that a waiting coroutine holds on itself while it waits.
class Coroutine
{
public:
    // Starts the enumerator as a coroutine of the behaviour and runs its first
    // step. Null when the enumerator is no enumerator (logged) or when the
    // coroutine ended within that step and nothing else holds it.
    static Coroutine* Create(PravikBehaviour& behaviour, ScriptingObjectPtr enumerator,
                             ScriptingMethodHandle startMethod);

    // One step: MoveNext, then the yielded value decides when the next step runs.
    static void Run(Coroutine* coroutine);
    // The continuation of every wait (delayed-call form).
    static void Continue(Object* object, void* userData);
    // Continue as the frame's pass runs a step that waited for the next
    // frame: true when the step waits for the next frame again, which the
    // pass then queues with the reference the step held.
    static bool StepForPass(Object* object, void* userData);
    // +1 for a native holder that must outlive a call.
    static void Retain(Coroutine* coroutine) { coroutine->AddReference(); }
    // -1; at 0 the coroutine has finished. Also the clean-up of every wait.
    static void Release(void* userData);
    // Unlinks the record from its behaviour and gives up what it waits for.
    static void Stop(Coroutine* coroutine);
    // The managed Coroutine object went away (any thread).
    static void ReleaseFromManaged(Coroutine* coroutine);
    // Frees what the managed objects let go of on other threads (main thread).
    static void ProcessPendingManagedReleases();

    // The managed Coroutine object for the record (null for null).
    static ScriptingObjectPtr CreateManagedCoroutine(Coroutine* coroutine);
    // The record a managed Coroutine object refers to (null for null).
    static Coroutine* FromManaged(ScriptingObjectPtr managed);

    ScriptingObjectPtr GetEnumerator() const { return m_Enumerator; }
    ScriptingMethodHandle GetStartMethod() const { return m_StartMethod; }
    PravikBehaviour* GetBehaviour() const { return m_Behaviour; }
    int32_t GetReferenceCount() const { return m_RefCount; }
    bool IsFinished() const { return m_Finished != 0; }
    bool IsInList() const { return m_ListNode.IsInList(); }
    bool IsHeldByManagedObject() const { return m_HeldByManagedObject; }
    Coroutine* GetWaiter() const { return m_Waiter; }
    Coroutine* GetWaitingFor() const { return m_WaitingFor; }
    ListNode<Coroutine>& GetListNode() { return m_ListNode; }

    // Records alive now (for leak checks in tests and diagnostics).
    static int32_t GetLiveCount();

    // A web download that a coroutine yielded: the web library registers
    // continue(object, userData) to run in the first frame in which the
    // managed request's download is done, then cleanup(userData). Nothing is
    // registered when the managed request has no download, nor while another
    // coroutine's wait on the same download is pending.
    enum class DownloadWaitResult
    {
        kNoDownload,
        kWaiting,
        kAlreadyYielded,
    };
    // What a coroutine asks of the web library above when it yields a managed
    // object: to wait on the object's download. The web library installs its
    // implementation at start-up; the interface's own finds no download.
    class IDownloadWait
    {
    public:
        virtual ~IDownloadWait() = default;

        virtual DownloadWaitResult WaitForDownload(ScriptingObjectPtr /*request*/,
                                                   void (* /*continueStep*/)(Object*, void*),
                                                   Object* /*object*/, void* /*userData*/,
                                                   void (* /*cleanup*/)(void*))
        {
            return DownloadWaitResult::kNoDownload;
        }
    };
    // Null restores the interface's own. The caller keeps ownership.
    static void SetDownloadWait(IDownloadWait* wait);

    // Made and freed only by the operations above.
    Coroutine();
    ~Coroutine();

private:
    void AddReference() { ++m_RefCount; }
    // Queues the continuation with the mode and delay of the wait.
    void QueueContinuation(uint32_t modeFlags, float delaySeconds);
    // Run's body; see StepForPass for kPassQueues.
    template <bool kPassQueues> static bool RunStep(Coroutine* coroutine);
    // The continuation of a step that yielded null.
    void QueueNextFrame();
    void ProcessYieldedValue(ScriptingObjectPtr value);
    // The step found the enumerator at its end: the coroutine waiting for
    // this one runs its next step.
    [[gnu::noinline]] static void Ended(Coroutine* coroutine);
    static void Free(Coroutine* coroutine);

    ListNode<Coroutine> m_ListNode{this};
    ScriptingObjectPtr m_Enumerator = nullptr;
    // The runtime's own routine object behind the enumerator (or null), told
    // once when the coroutine starts: the enumerator never changes.
    pravik::RoutineObject* m_Routine = nullptr;
    ScriptingGCHandle m_EnumeratorHandle = 0;
    ScriptingMethodHandle m_StartMethod;
    ScriptingMethodHandle m_MoveNext;
    ScriptingMethodHandle m_Current;
    PravikBehaviour* m_Behaviour = nullptr;
    int32_t m_RefCount = 1;
    bool m_HeldByManagedObject = false;
    uint8_t m_Finished = 0;
    Coroutine* m_Waiter = nullptr;
    Coroutine* m_WaitingFor = nullptr;
    // The last operation this coroutine yielded while it was pending (one
    // reference held); it continues the coroutine when it completes.
    AsyncOperation* m_AsyncOperation = nullptr;
};

// Delayed-call modes of the waits.
constexpr uint32_t kCoroutineWaitNextFrame = 10; // null, seconds and everything else
constexpr uint32_t kCoroutineWaitFixedUpdate = 1;
constexpr uint32_t kCoroutineWaitEndOfFrame = 32;
