/*
 * Drives script coroutines through a simulated player loop and checks in which pass they go on,
 * what ends them, and when their native records are given back. A typical test adds a game::Waiter
 * script, runs three frames so that the script's own Start routine is over, clears the shared
 * event list, starts a routine by name and compares the events noted with those expected. The
 * first step of a routine runs inside the start call, and later steps run only when m_Driver runs
 * frames or an awaited operation completes. The fixture holds the managed coroutine objects until
 * teardown, then compares the number of live records with the number at setup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/pravik/Boxing.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/loading/AsyncOperation.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/scripting/BehaviourTestSupport.h"

namespace CoroutineTests
{
namespace
{
using Events = std::vector<std::string>;

// Adds record accounting to the behaviour fixture. A record outlives its routine for as long as
// the managed object holds it, so the objects handed out by Start are tracked and released at the
// end; otherwise each would count as a leak.
class Coroutines : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        // A baseline rather than zero, so that a test answers only for the records it made itself.
        m_LiveBefore = Coroutine::GetLiveCount();
    }
    void TearDown() override
    {
        // What the managed Coroutine objects' finalizers would do.
        for (ScriptingGCHandle handle : m_Managed)
        {
            // The record is looked up through the handle's target, so the release has to come
            // before the handle is freed.
            Coroutine::ReleaseFromManaged(Coroutine::FromManaged(ScriptingGCHandleGetTarget(handle)));
            ScriptingGCHandleFree(handle);
        }
        BehaviourTest::TearDown();
        // Compared only after the base teardown has destroyed the behaviours, since routines still
        // waiting there keep their records until then.
        EXPECT_EQ(Coroutine::GetLiveCount(), m_LiveBefore) << "coroutine records leaked";
    }
    // The pass during which the game object's script noted what.
    std::string PassOf(const std::string& name, const std::string& what)
    {
        // Walks the timeline and remembers the latest phase note, so the answer is the pass in
        // force at the first match. With "#1 start", "start", "#1 fixed", asking for "start" gives
        // "#1 start". The driver's phase notes must be on, or this initial text is returned for an
        // event that did occur.
        std::string pass = "(before the first frame)";
        for (const std::string& event : Timeline(name))
        {
            if (event[0] == '#')
                pass = event;
            else if (event == what)
                return pass;
        }
        return "(never)";
    }
    static ScriptingObjectPtr Int(int32_t value) { return FromPravik(pravik::Box(value)); }
    // StartCoroutine by name; the managed Coroutine object is released at the end.
    ScriptingObjectPtr Start(PravikBehaviour* behaviour, const char* name,
                             ScriptingObjectPtr argument = nullptr)
    {
        ScriptingObjectPtr managed = behaviour->StartCoroutineByName(name, argument);
        // Null means that the start failed or that the routine ended inside it; there is no
        // managed object to release then.
        if (managed != nullptr)
            m_Managed.push_back(ScriptingGCHandleNew(managed));
        return managed;
    }

    // Handles, so that the collector keeps the objects meanwhile.
    std::vector<ScriptingGCHandle> m_Managed;

    int32_t m_LiveBefore = 0;
};

// One kind of yielded value with the passes expected for the two events that follow it. Passes are
// written as PassOf returns them, "#<frame> <pass>".
struct WaitRow
{
    game::YieldKind kind;
    // The pass in which the script notes "resumed", right after the tested wait.
    const char* resumesIn;
    // The pass in which it notes "done". In each row this is the after-update pass of the frame
    // following the one that resumed it.
    const char* doneIn;
};

// Start runs from the queued start call at the first frame's start.
TEST_F(Coroutines, EachYieldedValueResumesTheRoutineInItsPass)
{
    // Start yields in frame 1 before the fixed step, so the fixed-update and end-of-frame waits
    // are still met within frame 1. A frame lasts 0.25 seconds, so a wait of one second begun in
    // frame 1 is over four frames later, in frame 5. A wait of zero seconds behaves like null and
    // goes on in frame 2.
    const WaitRow rows[] = {
        {game::YieldKind::Null, "#2 after update", "#3 after update"},
        {game::YieldKind::SecondsZero, "#2 after update", "#3 after update"},
        {game::YieldKind::SecondsOne, "#5 after update", "#6 after update"},
        {game::YieldKind::FixedUpdate, "#1 after fixed", "#2 after update"},
        {game::YieldKind::EndOfFrame, "#1 end", "#2 after update"},
        {game::YieldKind::Nested, "#2 after update", "#3 after update"},
        {game::YieldKind::Plain, "#2 after update", "#3 after update"},
    };
    int index = 0;
    for (const WaitRow& row : rows)
    {
        std::string name = "waiter" + std::to_string(index++);
        ManagedEvents().clear();
        FrameDriver driver; // a fresh clock and frame count per row
        // The kind is static and shared by the scripts, so it is set before the frames run: Start
        // is called in the first of them.
        game::Waiter::s_Kind = row.kind;
        GameObject& waiter = MakeGameObject(name.c_str());
        Add<game::Waiter>(waiter);
        // The longest row is done in frame 6, so seven frames cover them all with one to spare.
        driver.RunFrames(7);
        EXPECT_EQ(PassOf(name, "start"), "#1 start") << name;
        EXPECT_EQ(PassOf(name, "resumed"), row.resumesIn) << name;
        EXPECT_EQ(PassOf(name, "done"), row.doneIn) << name;
        if (row.kind == game::YieldKind::Nested)
        {
            EXPECT_EQ(PassOf(name, "nested 1"), "#1 start");
            EXPECT_EQ(PassOf(name, "nested 2"), "#2 after update"); // the waiter resumes in the same step
        }
        DestroyGameObject(waiter);
    }
}

// Pins down the full interleaving of steps and passes. Three frames have gone by, so the first one
// run here is number 4. Steps with 3 notes "step 0" inside the start call, "step 1" and "step 2"
// after the updates of frames 4 and 5, and "steps done" in frame 6.
TEST_F(Coroutines, YieldingNullAdvancesOneStepPerFrame)
{
    GameObject& runner = MakeGameObject("runner");
    PravikBehaviour* behaviour = Add<game::Waiter>(runner);
    m_Driver->RunFrames(3); // Start's routine is over by now
    ManagedEvents().clear();
    EXPECT_NE(Start(behaviour, "Steps", Int(3)), nullptr);
    EXPECT_EQ(EventsOf("runner"), (Events{"step 0"}));
    m_Driver->RunFrame();
    m_Driver->RunFrame();
    m_Driver->RunFrame();
    EXPECT_EQ(
        Timeline("runner"),
        (Events{"step 0",          "#4 start",       "#4 fixed",       "#4 after fixed",  "#4 update",
                "#4 after update", "step 1",         "#4 late",        "#4 after late",   "#4 end",
                "#5 start",        "#5 fixed",       "#5 after fixed", "#5 update",       "#5 after update",
                "step 2",          "#5 late",        "#5 after late",  "#5 end",          "#6 start",
                "#6 fixed",        "#6 after fixed", "#6 update",      "#6 after update", "steps done",
                "#6 late",         "#6 after late",  "#6 end"}));
    EXPECT_TRUE(behaviour->GetCoroutines().empty());
}

// A routine that runs to its end without yielding leaves nothing to wait for, so the caller gets
// null although the start succeeded. Null alone therefore doesn't tell failure from completion;
// the "quick" event does.
TEST_F(Coroutines, ARoutineThatNeverYieldsEndsInsideItsStartAndGivesNull)
{
    GameObject& runner = MakeGameObject("runner");
    PravikBehaviour* behaviour = Add<game::Waiter>(runner);
    m_Driver->RunFrames(3);
    ManagedEvents().clear();
    EXPECT_EQ(Start(behaviour, "Quick", nullptr), nullptr);
    EXPECT_EQ(EventsOf("runner"), (Events{"quick"}));
    EXPECT_TRUE(behaviour->GetCoroutines().empty());
}

// A player whose managers file lacks the delayed calls has nothing to resume a
// wait: the routine ends at its first yield and its record is given back.
TEST_F(Coroutines, AWaitWithoutADelayedCallManagerEndsTheRoutineAndFreesItsRecord)
{
    GameObject& runner = MakeGameObject("runner");
    PravikBehaviour* behaviour = Add<game::Waiter>(runner);
    m_Driver->RunFrames(3);
    ManagedEvents().clear();
    // The manager is only taken out of the table, not destroyed, and is put back before the next
    // frames. The frames run afterwards then prove that no delayed call was left behind for the
    // routine.
    DelayedCallManager* calls = GetDelayedCallManager();
    SetManagerPtrInTable(kManagerDelayedCallManager, nullptr);
    EXPECT_EQ(Start(behaviour, "Steps", Int(3)), nullptr);
    SetManagerPtrInTable(kManagerDelayedCallManager, calls);
    EXPECT_TRUE(behaviour->GetCoroutines().empty());
    // Start returned null and so tracked nothing; the count must be back at the baseline here
    // already, without the help of TearDown.
    EXPECT_EQ(Coroutine::GetLiveCount(), m_LiveBefore);
    m_Driver->RunFrames(2);
    EXPECT_EQ(EventsOf("runner"), (Events{"step 0"}));
}

// Covers an unknown routine name, a start by name on an inactive object and a start from a managed
// routine on an inactive object.
TEST_F(Coroutines, StartErrorsNameTheRoutineAndTheInactiveGameObject)
{
    GameObject& runner = MakeGameObject("runner");
    PravikBehaviour* behaviour = Add<game::Waiter>(runner);
    // Clearing the log first matters for the loop at the end, which expects every report captured
    // from here on to carry the behaviour's instance ID.
    m_Log.Clear();
    EXPECT_EQ(Start(behaviour, "NoSuchRoutine", nullptr), nullptr);
    EXPECT_TRUE(m_Log.Contains("Coroutine 'NoSuchRoutine' couldn't be started!"));
    runner.Deactivate(kNormalDeactivate);
    EXPECT_EQ(Start(behaviour, "Steps", Int(1)), nullptr);
    EXPECT_TRUE(
        m_Log.Contains("Coroutine 'Steps' couldn't be started because the the game object 'runner' is "
                       "inactive!"));
    // A null routine will do here, because the inactive game object is what gets reported; without
    // a name to quote, the message has its shorter form.
    EXPECT_EQ(behaviour->StartCoroutineManaged(nullptr), nullptr);
    EXPECT_TRUE(
        m_Log.Contains("Coroutine couldn't be started because the the game object 'runner' is inactive!"));
    for (const ReportCapture::Report& report : m_Log.Reports())
        EXPECT_EQ(report.instanceID, behaviour->GetInstanceID()) << report.message;
}

// Steps with 2 ends in the second frame, and its waiter notes "waited" directly behind "steps
// done" rather than a frame later. A coroutine takes one waiter only.
TEST_F(Coroutines, AWaitForAnotherCoroutineResumesInTheStepThatEndsItAndASecondWaiterEnds)
{
    GameObject& runner = MakeGameObject("runner");
    PravikBehaviour* behaviour = Add<game::Waiter>(runner);
    m_Driver->RunFrames(3);
    ManagedEvents().clear();
    ScriptingObjectPtr steps = Start(behaviour, "Steps", Int(2));
    ASSERT_NE(steps, nullptr);
    // WaitFor yields whatever Other holds, which is how a test chooses the object waited for. It
    // is static, so it stays set for every WaitFor started later.
    game::Waiter::Other() = ToPravik(steps);
    EXPECT_NE(Start(behaviour, "WaitFor", nullptr), nullptr);
    m_Log.Clear();
    EXPECT_EQ(Start(behaviour, "WaitFor", nullptr), nullptr); // not continued: it ends at once
    EXPECT_TRUE(m_Log.Contains("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                               "coroutine can wait for another coroutine!"));
    m_Driver->notePhases = false;
    m_Driver->RunFrames(3);
    EXPECT_EQ(EventsOf("runner"), (Events{"step 0", "waiting", "waiting", "step 1", "steps done", "waited"}));

    // A coroutine that has ended lets its waiter go on at once.
    ManagedEvents().clear();
    // Null this time because the routine completed: its wait was over at once, so "waited" was
    // noted inside the start call. The refused waiter above also gave null but never noted
    // "waited".
    EXPECT_EQ(Start(behaviour, "WaitFor", nullptr), nullptr);
    EXPECT_EQ(EventsOf("runner"), (Events{"waiting", "waited"}));
}

// An operation over several frames, completed when the test says so (as the
// preload manager completes a load when it integrates it).
class StagedOperation : public AsyncOperation
{
public:
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    void Complete()
    {
        // Set before the callback, so that a coroutine resumed from inside it already finds the
        // operation done.
        done = true;
        InvokeCompletionCallback();
    }
    bool done = false;
};

// Its managed side, as a routine yields it.
ScriptingObjectPtr ManagedOperation(AsyncOperation& operation)
{
    // The managed object gets the bare native address and takes no reference, so the test's own
    // reference has to keep the operation alive while a routine may still yield the object.
    auto* managed = pravik::New<TavroEngine::AsyncOperation>();
    managed->m_Ptr.m_value = &operation;
    return FromPravik(managed);
}

// A coroutine yielding a pending operation sleeps through the frames and
// resumes in the operation's completion; a second coroutine yielding the same
// operation is told so and resumes in the next frame; a done operation
// resumes in the next frame.
TEST_F(Coroutines, AYieldedOperationResumesItsCoroutineOnCompletionAndASecondYieldIsRefused)
{
    GameObject& runner = MakeGameObject("runner");
    PravikBehaviour* behaviour = Add<game::Waiter>(runner);
    m_Driver->RunFrames(3);
    StagedOperation* operation = CreateAsyncOperation<StagedOperation>(kMemDefault);
    ScriptingObjectPtr managed = ManagedOperation(*operation);
    // Keeps the managed object from being collected while the test goes on using it.
    ScriptingGCHandle keep = ScriptingGCHandleNew(managed);
    game::Waiter::Other() = ToPravik(managed);
    ManagedEvents().clear();
    m_Driver->notePhases = false;

    EXPECT_NE(Start(behaviour, "WaitFor", nullptr), nullptr);
    // One reference belongs to the test since the creation, the other to the waiting coroutine.
    EXPECT_EQ(operation->GetRefCount(), 2) << "the waiting coroutine holds the operation";
    m_Log.Clear();
    // Unlike a second waiter on a coroutine, the refused one isn't ended: its start returns an
    // object and it goes on in the next frame as if it had yielded null.
    EXPECT_NE(Start(behaviour, "WaitFor", nullptr), nullptr);
    EXPECT_TRUE(m_Log.Contains("This asynchronous operation is already being yielded from another coroutine. "
                               "An asynchronous operation can only be yielded once."));
    m_Driver->RunFrames(3);
    EXPECT_EQ(EventsOf("runner"), (Events{"waiting", "waiting", "waited"})) << "only the refused one goes on";

    // No frame runs between this call and the check, so the waiting routine must have been resumed
    // from inside Complete.
    operation->Complete();
    EXPECT_EQ(EventsOf("runner"), (Events{"waiting", "waiting", "waited", "waited"}));
    m_Driver->RunFrames(1);
    EXPECT_EQ(operation->GetRefCount(), 1) << "the ended coroutine let the operation go";

    // Done already: the next frame.
    ManagedEvents().clear();
    EXPECT_NE(Start(behaviour, "WaitFor", nullptr), nullptr);
    EXPECT_EQ(EventsOf("runner"), (Events{"waiting"}));
    m_Driver->RunFrames(1);
    EXPECT_EQ(EventsOf("runner"), (Events{"waiting", "waited"}));

    // A coroutine stopped while it waits is never continued by the operation.
    StagedOperation* second = CreateAsyncOperation<StagedOperation>(kMemDefault);
    ScriptingObjectPtr secondManaged = ManagedOperation(*second);
    ScriptingGCHandle keepSecond = ScriptingGCHandleNew(secondManaged);
    game::Waiter::Other() = ToPravik(secondManaged);
    ManagedEvents().clear();
    Start(behaviour, "WaitFor", nullptr);
    // Stopping has to take back both the completion callback and the reference. With the callback
    // left in place, the Complete below would continue a routine that has been stopped.
    behaviour->StopAllCoroutines();
    EXPECT_FALSE(second->HasCompletionCallback());
    EXPECT_EQ(second->GetRefCount(), 1);
    second->Complete();
    EXPECT_EQ(EventsOf("runner"), (Events{"waiting"}));

    // Other outlives the test, so it is cleared before the handles and the operations behind it
    // are given up.
    game::Waiter::Other() = nullptr;
    ScriptingGCHandleFree(keep);
    ScriptingGCHandleFree(keepSecond);
    operation->Release();
    second->Release();
}

// Two routines named Steps and one named Inner wait at the same time. Stopping by name ends both
// Steps, so the count falls from 3 to 1, while stopping by record ends just the one passed. The
// frames run afterwards must add nothing to the three first steps.
TEST_F(Coroutines, StoppingByNameByRecordAndAllEndsThoseThatWait)
{
    GameObject& runner = MakeGameObject("runner");
    PravikBehaviour* behaviour = Add<game::Waiter>(runner);
    m_Driver->RunFrames(3);
    ManagedEvents().clear();
    Start(behaviour, "Steps", Int(5));
    Start(behaviour, "Steps", Int(5));
    ScriptingObjectPtr inner = Start(behaviour, "Inner", nullptr);
    EXPECT_EQ(behaviour->GetCoroutines().size_slow(), 3);
    behaviour->StopCoroutineByName("Steps");
    EXPECT_EQ(behaviour->GetCoroutines().size_slow(), 1);
    behaviour->StopCoroutine(Coroutine::FromManaged(inner));
    EXPECT_TRUE(behaviour->GetCoroutines().empty());
    m_Driver->RunFrames(2);
    EXPECT_EQ(EventsOf("runner"), (Events{"step 0", "step 0", "nested 1"}));

    // The same for StopAllCoroutines, with routines of different names. Their first steps are
    // cleared from the list before the frames run, so any event left is a step that should not
    // have happened.
    Start(behaviour, "Steps", Int(5));
    Start(behaviour, "Inner", nullptr);
    behaviour->StopAllCoroutines();
    EXPECT_TRUE(behaviour->GetCoroutines().empty());
    ManagedEvents().clear();
    m_Driver->RunFrames(2);
    EXPECT_TRUE(EventsOf("runner").empty());
}

// Deactivation empties the list of coroutines at once, without a frame in between. The events are
// cleared after reactivation, so the two frames would show a resumed routine as well as a script
// Start run a second time.
TEST_F(Coroutines, DeactivatingStopsEveryCoroutineAndActivatingDoesNotRestartThem)
{
    GameObject& runner = MakeGameObject("runner");
    PravikBehaviour* behaviour = Add<game::Waiter>(runner);
    m_Driver->RunFrames(3);
    Start(behaviour, "Steps", Int(5));
    runner.Deactivate(kNormalDeactivate);
    EXPECT_TRUE(behaviour->GetCoroutines().empty());
    runner.Activate();
    ManagedEvents().clear();
    m_Driver->RunFrames(2);
    EXPECT_TRUE(EventsOf("runner").empty());
}

// The start returns an object because the first step gets through; the exception comes from the
// step run in the next frame. It must end up in the log, not in the driver, and the routine must
// be gone from the list.
TEST_F(Coroutines, AnExceptionInAStepIsLoggedAgainstTheBehaviourAndEndsTheRoutine)
{
    GameObject& runner = MakeGameObject("runner");
    PravikBehaviour* behaviour = Add<game::Waiter>(runner);
    m_Driver->RunFrames(3);
    m_Log.Clear();
    EXPECT_NE(Start(behaviour, "Faulty", nullptr), nullptr);
    m_Driver->RunFrame();
    EXPECT_TRUE(m_Log.Contains("routine failed"));
    EXPECT_TRUE(behaviour->GetCoroutines().empty());
}

// The events are cleared before the destruction, so a step run during it would be caught too. The
// behaviour pointer is dangling after DestroyGameObject, which is why only the events are checked.
TEST_F(Coroutines, DestroyingTheBehaviourDropsItsWaits)
{
    GameObject& runner = MakeGameObject("runner");
    PravikBehaviour* behaviour = Add<game::Waiter>(runner);
    m_Driver->RunFrames(3);
    Start(behaviour, "Steps", Int(5));
    ManagedEvents().clear();
    DestroyGameObject(runner);
    m_Driver->RunFrames(2);
    EXPECT_TRUE(EventsOf("runner").empty());
}

// Managed finalizers may run on a thread of their own. A release made there only queues the
// record, and the main thread frees it when it processes the pending releases.
TEST_F(Coroutines, AReleaseFromAnotherThreadIsCarriedToTheMainThread)
{
    GameObject& runner = MakeGameObject("runner");
    PravikBehaviour* behaviour = Add<game::Waiter>(runner);
    m_Driver->RunFrames(3);
    // Called directly and not through Start, which would register the object and release its
    // record a second time in TearDown.
    ScriptingObjectPtr managed = behaviour->StartCoroutineByName("Steps", Int(1));
    Coroutine* record = Coroutine::FromManaged(managed);
    ASSERT_NE(record, nullptr);
    m_Driver->RunFrames(2); // it has ended; the managed object still holds the record
    EXPECT_TRUE(record->IsFinished());
    int32_t live = Coroutine::GetLiveCount();
    std::thread finalizer([record] { Coroutine::ReleaseFromManaged(record); });
    // Joined before the count is read, so the release has certainly been made and the unchanged
    // count shows that it was deferred.
    finalizer.join();
    EXPECT_EQ(Coroutine::GetLiveCount(), live); // not freed on that thread
    Coroutine::ProcessPendingManagedReleases();
    EXPECT_EQ(Coroutine::GetLiveCount(), live - 1);
}

// Random starts, stops and frames over a few behaviours: every record ends,
// nothing leaks, no step runs for a stopped routine.
TEST_F(Coroutines, RandomStartsStopsAndFramesLeaveNoRecordBehind)
{
    // The fixed seed makes the sequence of actions the same in every run, so a failure can be
    // repeated.
    std::mt19937 random(20240611u);
    std::vector<PravikBehaviour*> behaviours;
    std::vector<GameObject*> objects;
    // No frame is run before the loop, so routines may also be started on a script whose own Start
    // has not run yet.
    for (int i = 0; i < 4; ++i)
    {
        std::string name = "runner" + std::to_string(i);
        objects.push_back(&MakeGameObject(name.c_str()));
        behaviours.push_back(Add<game::Waiter>(*objects.back()));
    }
    m_Driver->notePhases = false;
    // The raw pointers stay valid even after their routines end, because the managed objects are
    // released only in TearDown.
    std::vector<Coroutine*> held; // records the managed objects still hold
    for (int round = 0; round < 300; ++round)
    {
        PravikBehaviour* behaviour = behaviours[random() % behaviours.size()];
        // Of the eight values two start Steps, one starts Inner, one stops by name, one stops by
        // record, one may stop all, and 6 and 7 run a frame with zero to two fixed steps.
        switch (random() % 8)
        {
        case 0:
        case 1:
            Start(behaviour, "Steps", Int(int32_t(random() % 4)));
            break;
        case 2:
            if (ScriptingObjectPtr managed = Start(behaviour, "Inner", nullptr))
                held.push_back(Coroutine::FromManaged(managed));
            break;
        case 3:
            behaviour->StopCoroutineByName("Steps");
            break;
        case 4:
            if (!held.empty())
            {
                size_t pick = random() % held.size();
                Coroutine* record = held[pick];
                // A held record may belong to a routine that has ended or was stopped in an
                // earlier round, and it then need not have a behaviour any more.
                if (!record->IsFinished() && record->GetBehaviour() != nullptr)
                    record->GetBehaviour()->StopCoroutine(record);
            }
            break;
        case 5:
            // Goes through one time in four, so that waiting routines can pile up between two full
            // stops.
            if (random() % 4 == 0)
                behaviour->StopAllCoroutines();
            break;
        default:
            m_Driver->RunFrame(int(random() % 3));
            break;
        }
    }
    // Ends whatever still waits. The lists are checked here, while the leak check itself is the
    // count comparison in TearDown.
    for (PravikBehaviour* behaviour : behaviours)
        behaviour->StopAllCoroutines();
    m_Driver->RunFrames(2);
    for (PravikBehaviour* behaviour : behaviours)
        EXPECT_TRUE(behaviour->GetCoroutines().empty());
}

} // namespace
} // namespace CoroutineTests
