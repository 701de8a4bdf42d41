#include "SceneTest.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DelayedCallManager.h"

namespace DelayedCallTests
{
namespace
{
class TestClock : public DelayedCallClock
{
public:
    double GetFixedTime() override { return fixed; }
    double GetFrameTime() override { return now; }
    double GetCurrentTime() override { return now; }
    int32_t GetFrameCount() override { return frame; }
    double now = 0;
    double fixed = 0;
    int32_t frame = 0;
};

struct Call
{
    std::string label;
    int cleanups = 0;
};

void Record(Object*, void* userData)
{
    Events().push_back(static_cast<Call*>(userData)->label);
}
void Cleanup(void* userData)
{
    ++static_cast<Call*>(userData)->cleanups;
}

class DelayedCallTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        SetDelayedCallClock(&clock);
        manager = dynamic_object_cast<DelayedCallManager>(CreateObjectOfClass(DelayedCallManager::kClassID));
        SetManagerPtrInTable(kManagerDelayedCallManager, manager);
        target = CreateGameObject("target", nullptr)->GetInstanceID();
    }
    void TearDown() override
    {
        if (GetDelayedCallManager() != nullptr)
            DestroyObjectUnchecked(manager);
        SetDelayedCallClock(nullptr);
        SceneTest::TearDown();
    }
    void Queue(Call& call, float delay, float rate = 0.0f, uint32_t flags = kDelayedCallAfterUpdate)
    {
        QueueDelayedCall(&Record, target, &call, &Cleanup, flags, delay, rate);
    }
    // Calls live as long as the fixture, past the manager's release.
    Call& NewCall(const char* label)
    {
        calls.push_back(Call{label});
        return calls.back();
    }
    int Runs(const std::string& label) const
    {
        return int(std::count(Events().begin(), Events().end(), label));
    }

    std::deque<Call> calls;
    TestClock clock;
    DelayedCallManager* manager = nullptr;
    int32_t target = 0;
};
} // namespace

TEST_F(DelayedCallTest, EqualTimesKeepQueueOrderAndEarlierTimesGoFirst)
{
    Call& a = NewCall("a");
    Call& b = NewCall("b");
    Call& c = NewCall("c");
    Call& d = NewCall("d");
    Queue(a, 1.0f);
    Queue(b, 0.5f);
    Queue(c, 1.0f);
    Queue(d, 2.0f);
    clock.now = 1.0;
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"b", "a", "c"}));
    EXPECT_EQ(a.cleanups + b.cleanups + c.cleanups, 3);
    EXPECT_TRUE(HasDelayedCall(target, &Record, nullptr, nullptr));
}

TEST_F(DelayedCallTest, StageMaskAndNextFrameHoldCallsBack)
{
    Call& end = NewCall("end");
    Call& next = NewCall("next");
    Queue(end, 0.0f, 0.0f, kDelayedCallEndOfFrame);
    Queue(next, 0.0f, 0.0f, kDelayedCallAfterUpdate | kDelayedCallNextFrame);
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_TRUE(Events().empty());
    clock.frame = 1;
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"next"}));
    manager->Update(kDelayedCallEndOfFrame);
    EXPECT_EQ(Events(), Strings({"next", "end"}));
}

TEST_F(DelayedCallTest, CallQueuedFromACallbackWaitsForTheNextPass)
{
    static Call inner{"inner"};
    inner.cleanups = 0;
    Call& outer = NewCall("outer");
    QueueDelayedCall(
        [](Object* object, void* userData)
        {
            Events().push_back(static_cast<Call*>(userData)->label);
            QueueDelayedCall(&Record, object->GetInstanceID(), &inner, nullptr, kDelayedCallAfterUpdate, 0.0f,
                             0.0f);
        },
        target, &outer, nullptr, kDelayedCallAfterUpdate, 0.0f, 0.0f);
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"outer"}));
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"outer", "inner"}));
}

// A routine's step: the call that just ran queues its successor, which
// takes the ran call's place in memory but its own place in time.
TEST_F(DelayedCallTest, ACallRequeuedFromItsCallbackSortsBehindEqualTimes)
{
    Call& other = NewCall("other");
    static Call self{"self"};
    self.cleanups = 0;
    auto step = [](Object* object, void* userData)
    {
        Events().push_back(static_cast<Call*>(userData)->label);
        QueueDelayedCall(&Record, object->GetInstanceID(), userData, &Cleanup, kDelayedCallAfterUpdate, 1.0f,
                         0.0f);
    };
    QueueDelayedCall(step, target, &self, &Cleanup, kDelayedCallAfterUpdate, 0.0f, 0.0f);
    Queue(other, 1.0f);
    manager->Update(kDelayedCallAfterUpdate);
    clock.now = 1.0;
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"self", "other", "self"}));
    EXPECT_EQ(self.cleanups, 2);
    EXPECT_EQ(other.cleanups, 1);
    EXPECT_EQ(manager->GetCallCount(), 0);
}

TEST_F(DelayedCallTest, RepeatingCallCatchesUpWithinOnePass)
{
    Call& tick = NewCall("tick");
    Call& later = NewCall("later");
    Queue(tick, 0.0f, 0.001f);
    Queue(later, 0.0045f);
    clock.now = 0.0095;
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Runs("tick"), 10);
    // Time order holds across the repeats.
    EXPECT_EQ(Events()[5], "later");
    EXPECT_EQ(tick.cleanups, 0);
    EXPECT_TRUE(HasDelayedCall(target, &Record, nullptr, nullptr));
}

TEST_F(DelayedCallTest, NonPositiveRateRunsOncePerPass)
{
    Call& backwards = NewCall("backwards");
    Queue(backwards, 0.0f, -1.0f);
    clock.now = 5.0;
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Runs("backwards"), 1);
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Runs("backwards"), 2);
}

TEST_F(DelayedCallTest, TinyRateAfterALongFrameIsCappedPerPass)
{
    Call& tiny = NewCall("tiny");
    Queue(tiny, 0.0f, 1e-6f);
    clock.now = 1.0;
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Runs("tiny"), DelayedCallManager::kMaxRunsPerPass);
    // The repeats still owed were dropped: the next frame runs only what it owes.
    clock.now = 1.0 + 20e-6;
    ClearEvents();
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_GE(Runs("tiny"), 19);
    EXPECT_LE(Runs("tiny"), 21);
}

TEST_F(DelayedCallTest, CancellingTheNextRecordFromACallbackSkipsIt)
{
    static Call victim{"victim"};
    victim.cleanups = 0;
    Call& killer = NewCall("killer");
    Call& after = NewCall("after");
    QueueDelayedCall(
        [](Object* object, void* userData)
        {
            Events().push_back(static_cast<Call*>(userData)->label);
            CancelDelayedCalls(
                object->GetInstanceID(), &Record, [](void* data, void* match) { return data == match; },
                &victim);
        },
        target, &killer, nullptr, kDelayedCallAfterUpdate, 0.0f, 0.0f);
    Queue(victim, 0.0f);
    Queue(after, 0.0f);
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"killer", "after"}));
    EXPECT_EQ(victim.cleanups, 1);
}

TEST_F(DelayedCallTest, CallOfAGoneObjectOnlyCleansUp)
{
    Call& orphan = NewCall("orphan");
    QueueDelayedCall(&Record, -999999, &orphan, &Cleanup, kDelayedCallAfterUpdate, 0.0f, 1.0f);
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(orphan.cleanups, 1);
    EXPECT_EQ(manager->GetCallCount(), 0);
}

TEST_F(DelayedCallTest, ShutdownRunsTheCallsMarkedForIt)
{
    Call& destroy = NewCall("destroy");
    Call& plain = NewCall("plain");
    Queue(destroy, 10.0f, 0.0f, kDelayedCallFixedTime | kDelayedCallFrameTime | kDelayedCallAtShutdown);
    Queue(plain, 10.0f);
    DestroyObjectUnchecked(manager);
    EXPECT_EQ(GetDelayedCallManager(), nullptr);
    EXPECT_EQ(Events(), Strings({"destroy"}));
    EXPECT_EQ(destroy.cleanups, 1);
    EXPECT_EQ(plain.cleanups, 1);
}

TEST_F(DelayedCallTest, ACallQueuedWithoutAManagerOnlyCleansUp)
{
    DestroyObjectUnchecked(manager);
    Call& lost = NewCall("lost");
    Queue(lost, 0.0f);
    QueueDelayedCall(&Record, target, nullptr, nullptr, kDelayedCallAfterUpdate, 0.0f, 0.0f);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(lost.cleanups, 1);
}

TEST_F(DelayedCallTest, CancelOfObjectMatchesEitherCallback)
{
    Call& a = NewCall("a");
    Call& b = NewCall("b");
    Queue(a, 1.0f);
    QueueDelayedCall(&Record, target, &b, &Cleanup, kDelayedCallAfterUpdate, 1.0f, 0.0f);
    CancelDelayedCallsOfObject(target, nullptr, &Record);
    EXPECT_EQ(manager->GetCallCount(), 0);
    EXPECT_EQ(a.cleanups + b.cleanups, 2);
}

namespace
{
void RecordCleanup(void* userData)
{
    Events().push_back("~" + static_cast<Call*>(userData)->label);
}
} // namespace

// Calls without delay and delayed ones sit apart inside the manager; run,
// cancelled or shut down, they keep one order of time and then queueing.
TEST_F(DelayedCallTest, CallsWithAndWithoutDelayShareOneOrder)
{
    Call& a = NewCall("a");
    Call& b = NewCall("b");
    Call& c = NewCall("c");
    Call& d = NewCall("d");
    Call& early = NewCall("early");
    Queue(a, 0.5f);
    clock.now = 0.5;
    Queue(b, 0.0f);
    Queue(c, 0.5f);
    Queue(d, 0.0f);
    // Behind the last call without delay in time: it takes its place in time.
    clock.now = 0.25;
    Queue(early, 0.0f);
    clock.now = 1.0;
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"early", "a", "b", "d", "c"}));
    EXPECT_EQ(manager->GetCallCount(), 0);

    ClearEvents();
    auto queue = [&](Call& call, float delay, uint32_t flags)
    { QueueDelayedCall(&Record, target, &call, &RecordCleanup, flags, delay, 0.0f); };
    queue(a, 1.0f, kDelayedCallAfterUpdate);
    queue(b, 0.0f, kDelayedCallAfterUpdate | kDelayedCallAtShutdown);
    queue(c, 0.0f, kDelayedCallAfterUpdate);
    queue(d, 0.0f, kDelayedCallAfterUpdate | kDelayedCallAtShutdown);
    clock.now = 2.0;
    queue(early, 0.0f, kDelayedCallAfterUpdate);
    EXPECT_EQ(manager->GetCallCount(), 5);
    EXPECT_TRUE(HasDelayedCall(
        target, &Record, [](void* data, void* match) { return data == match; }, &c));
    Call* cancelled[] = {&c, &a};
    CancelDelayedCalls(
        target, &Record,
        [](void* data, void* match)
        {
            Call** pair = static_cast<Call**>(match);
            return data == pair[0] || data == pair[1];
        },
        cancelled);
    EXPECT_EQ(Events(), Strings({"~c", "~a"}));
    EXPECT_FALSE(HasDelayedCall(
        target, &Record, [](void* data, void* match) { return data == match; }, &c));
    EXPECT_EQ(manager->GetCallCount(), 3);
    ClearEvents();
    DestroyObjectUnchecked(manager);
    EXPECT_EQ(Events(), Strings({"b", "~b", "d", "~d", "~early"}));
}

// What a pass queues waits behind the calls the pass left for another stage,
// is seen and cancelled while the pass still runs, and the next-frame form
// shares one order with the general one.
TEST_F(DelayedCallTest, CallsQueuedInAPassFollowThoseItLeft)
{
    static Call end{"end"};
    static Call queued{"queued"};
    static Call cancelled{"cancelled"};
    static Call general{"general"};
    for (Call* call : {&end, &queued, &cancelled, &general})
        call->cleanups = 0;
    Call& first = NewCall("first");
    Queue(end, 0.0f, 0.0f, kDelayedCallEndOfFrame);
    QueueDelayedCall(
        [](Object* object, void* userData)
        {
            Events().push_back(static_cast<Call*>(userData)->label);
            int32_t id = object->GetInstanceID();
            GetDelayedCallManager()->QueueNextFrameCall(&Record, id, &queued, &Cleanup);
            GetDelayedCallManager()->QueueNextFrameCall(&Record, id, &cancelled, &Cleanup);
            QueueDelayedCall(&Record, id, &general, &Cleanup, kDelayedCallFrameTime | kDelayedCallNextFrame,
                             0.0f, 0.0f);
            auto same = [](void* data, void* match) { return data == match; };
            EXPECT_TRUE(HasDelayedCall(id, &Record, same, &cancelled));
            CancelDelayedCalls(id, &Record, same, &cancelled);
            EXPECT_FALSE(HasDelayedCall(id, &Record, same, &cancelled));
        },
        target, &first, nullptr, kDelayedCallAfterUpdate, 0.0f, 0.0f);
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"first"}));
    EXPECT_EQ(cancelled.cleanups, 1);
    EXPECT_EQ(manager->GetCallCount(), 3);
    // Not before the next frame.
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"first"}));
    clock.frame = 1;
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"first", "queued", "general"}));
    manager->Update(kDelayedCallEndOfFrame);
    EXPECT_EQ(Events(), Strings({"first", "queued", "general", "end"}));
    EXPECT_EQ(manager->GetCallCount(), 0);
    EXPECT_EQ(queued.cleanups + general.cleanups + end.cleanups + cancelled.cleanups, 4);
}

namespace
{
// A call that runs again each frame as a routine's step does: it asks the
// pass to queue it again, or queues itself where the pass cannot, and holds
// one reference for each record of it that waits (dropped by the clean-up).
struct Stepper
{
    std::string label;
    int runsLeft = 0;
    int held = 1;
    Call* queueOnce = nullptr; // queued for the next frame before the first re-queue
};

std::vector<std::string> g_StepperCleanups;

void StepperCleanup(void* userData)
{
    auto* stepper = static_cast<Stepper*>(userData);
    --stepper->held;
    g_StepperCleanups.push_back(stepper->label);
}

// A stepper's run; true when it wants to run again next frame.
bool RunStepper(Object* object, Stepper* stepper)
{
    Events().push_back(stepper->label);
    if (Call* once = std::exchange(stepper->queueOnce, nullptr))
        GetDelayedCallManager()->QueueNextFrameCall(&Record, object->GetInstanceID(), once, &Cleanup);
    return --stepper->runsLeft >= 0;
}

// The step form of Step: it answers where Step asks.
bool StepAnswering(Object* object, void* userData)
{
    return RunStepper(object, static_cast<Stepper*>(userData));
}

// Whether steppers are queued with their step form.
DelayedCallStepFunction g_StepForm = nullptr;

void Step(Object* object, void* userData)
{
    if (!RunStepper(object, static_cast<Stepper*>(userData)))
        return;
    if (DelayedCallManager::RequeueRunningCall(&Step, object->GetInstanceID(), userData, &StepperCleanup,
                                               g_StepForm))
        return;
    ++static_cast<Stepper*>(userData)->held;
    GetDelayedCallManager()->QueueNextFrameCall(&Step, object->GetInstanceID(), userData, &StepperCleanup,
                                                g_StepForm);
}

// The stepper tests run with both forms of the call: the passes' order and
// clean-ups are the same whether a step asks to be queued again or answers.
class SteppingTest : public DelayedCallTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        DelayedCallTest::SetUp();
        g_StepForm = GetParam() ? &StepAnswering : nullptr;
    }
    void TearDown() override
    {
        g_StepForm = nullptr;
        DelayedCallTest::TearDown();
    }
    void QueueStepper(Stepper& stepper)
    {
        GetDelayedCallManager()->QueueNextFrameCall(&Step, target, &stepper, &StepperCleanup, g_StepForm);
    }
};

INSTANTIATE_TEST_SUITE_P(Forms, SteppingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Answering" : "Asking"; });
} // namespace

// Calls that run again frame after frame keep the order in which they would
// have been queued behind everything else: after a call of another stage
// that the pass left, and around a call queued while the pass ran; each ends
// with every reference it held given back.
TEST_P(SteppingTest, CallsRunAgainInTheOrderTheyAreQueued)
{
    Call& end = NewCall("end");
    Call& late = NewCall("late");
    Stepper a{"a", 2};
    Stepper c{"c", 2, 1, &late};
    Stepper b{"b", 2};
    QueueStepper(a);
    Queue(end, 0.0f, 0.0f, kDelayedCallEndOfFrame);
    QueueStepper(c);
    QueueStepper(b);
    clock.frame = 1;
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"a", "c", "b"}));
    EXPECT_EQ(manager->GetCallCount(), 5);
    EXPECT_TRUE(HasDelayedCall(target, &Step, nullptr, nullptr));
    // Not again in the same frame.
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"a", "c", "b"}));
    clock.frame = 2;
    manager->Update(kDelayedCallAfterUpdate | kDelayedCallEndOfFrame);
    EXPECT_EQ(Events(), Strings({"a", "c", "b", "end", "a", "late", "c", "b"}));
    clock.frame = 3;
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"a", "c", "b", "end", "a", "late", "c", "b", "a", "c", "b"}));
    EXPECT_EQ(manager->GetCallCount(), 0);
    EXPECT_EQ(a.held + b.held + c.held, 0);
    EXPECT_EQ(end.cleanups + late.cleanups, 2);
}

// A call that cancels others while the pass runs cleans them up in the order
// they would run, whether they were queued again in this pass or wait from
// before it; a pass inside a callback runs what is due in that order too.
TEST_P(SteppingTest, CancelsAndInnerPassesSeeCallsThatRunAgainInTheirOrder)
{
    Stepper a{"a", 5};
    Stepper b{"b", 5};
    Stepper canceller{"cancel"};
    Call& plain = NewCall("plain");
    QueueStepper(a);
    QueueDelayedCall(
        [](Object* object, void* userData)
        {
            Events().push_back(static_cast<Stepper*>(userData)->label);
            // The plain call, queued before, is due in a pass of its stage.
            GetDelayedCallManager()->Update(kDelayedCallEndOfFrame);
            CancelDelayedCallsOfObject(object->GetInstanceID(), &Step, nullptr);
        },
        target, &canceller, nullptr, kDelayedCallAfterUpdate | kDelayedCallNextFrame, 0.0f, 0.0f);
    Queue(plain, 0.0f, 0.0f, kDelayedCallEndOfFrame);
    QueueStepper(b);
    g_StepperCleanups.clear();
    clock.frame = 1;
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"a", "cancel", "plain"}));
    // b waited from before the pass, a was queued again in it.
    EXPECT_EQ(g_StepperCleanups, Strings({"b", "a"}));
    EXPECT_EQ(a.held + b.held, 0);
    EXPECT_EQ(plain.cleanups, 1);
    EXPECT_EQ(manager->GetCallCount(), 0);
}

// A pass inside a callback of the outer pass may queue a call that is due
// now: the outer pass runs it too, after what was waiting before it.
TEST_P(SteppingTest, ACallAnInnerPassQueuesRunsInTheOuterPass)
{
    static Call fresh{"fresh"};
    fresh.cleanups = 0;
    Stepper a{"a", 1};
    Stepper b{"b", 0};
    Call& outer = NewCall("outer");
    Call& inner = NewCall("inner");
    QueueStepper(a);
    QueueDelayedCall(
        [](Object*, void* userData)
        {
            Events().push_back(static_cast<Call*>(userData)->label);
            GetDelayedCallManager()->Update(kDelayedCallEndOfFrame);
        },
        target, &outer, &Cleanup, kDelayedCallAfterUpdate | kDelayedCallNextFrame, 0.0f, 0.0f);
    QueueDelayedCall(
        [](Object* object, void* userData)
        {
            Events().push_back(static_cast<Call*>(userData)->label);
            QueueDelayedCall(&Record, object->GetInstanceID(), &fresh, &Cleanup, kDelayedCallAfterUpdate,
                             0.0f, 0.0f);
        },
        target, &inner, &Cleanup, kDelayedCallEndOfFrame, 0.0f, 0.0f);
    QueueStepper(b);
    clock.frame = 1;
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"a", "outer", "inner", "b", "fresh"}));
    clock.frame = 2;
    manager->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Events(), Strings({"a", "outer", "inner", "b", "fresh", "a"}));
    EXPECT_EQ(manager->GetCallCount(), 0);
    EXPECT_EQ(a.held + b.held, 0);
    EXPECT_EQ(outer.cleanups + inner.cleanups + fresh.cleanups, 3);
}
} // namespace DelayedCallTests
