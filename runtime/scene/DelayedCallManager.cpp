/*
 * Keeps callbacks that are to run later on an object, looked up by instance ID, and runs the due
 * ones from Update. Calls sit in m_Calls, a multimap sorted by time, or, if they are one-shot and
 * without delay, in the lists m_Soon and m_SoonNext; a pass merges both sources in run order. A
 * null callback marks a list record as gone until CompactSoon removes it after the outermost pass.
 * Callbacks may queue, cancel or start another pass, so m_NextCall, the pass numbers and the gone
 * counters are kept current throughout.
 */
#include "runtime/scene/DelayedCallManager.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/settings/TimeManager.h"

namespace
{
DelayedCallClock g_DefaultClock;
DelayedCallClock* g_Clock = &g_DefaultClock;
} // namespace

IMPLEMENT_OBJECT_CLASS(DelayedCallManager, nullptr, nullptr, nullptr)

DelayedCallClock::~DelayedCallClock() = default;
// Without a TimeManager the clock reads zero, so a call queued without delay still counts as due.
double DelayedCallClock::GetFixedTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedTime() : 0.0;
}
double DelayedCallClock::GetFrameTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameTime() : 0.0;
}
double DelayedCallClock::GetCurrentTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}
int32_t DelayedCallClock::GetFrameCount()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

DelayedCallClock& GetDelayedCallClock()
{
    return *g_Clock;
}

// The clock is not owned here: it must stay alive until another is set. Null selects the default
// clock again.
void SetDelayedCallClock(DelayedCallClock* clock)
{
    g_Clock = clock != nullptr ? clock : &g_DefaultClock;
}

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_NextCall(m_Calls.end())
{
}

DelayedCallManager::~DelayedCallManager()
{
    FreeAll();
}

// Drops the records without running callbacks or clean-ups; ReleaseOnMainThread runs those before
// it comes here.
void DelayedCallManager::FreeAll()
{
    m_Calls.clear();
    m_NextCall = m_Calls.end();
    m_SpareNode = Container::node_type();
    m_Soon.clear_dealloc();
    m_SoonNext.clear_dealloc();
    m_SoonGone = 0;
    m_SoonNextGone = 0;
    m_Rearmed = 0;
}

// Needs a moment when no pass is active, because it moves records that a walk addresses by index.
// Afterwards m_Soon holds the live records in run order, m_SoonNext is empty and the counters are
// zero.
void DelayedCallManager::CompactSoon()
{
    if (m_Rearmed != 0)
    {
        // m_SoonGone counts both lists, so the share of the first is the difference. With 5
        // records in m_Soon, 1 gone and 2 re-armed, 4 live ones differ from 2, so 2 leftovers must
        // move ahead. With 3 gone, the 2 live ones are just the re-armed ones and need no sorting.
        const uint64_t goneInFirst = m_SoonGone - m_SoonNextGone;
        if (m_Soon.size() - goneInFirst != m_Rearmed)
        {
            // What the pass left for later goes before what it re-armed.
            const int32_t rearmPass = m_RearmPass;
            dynamic_array<DelayedCall> ordered(kMemManager);
            ordered.reserve(m_Soon.size() - goneInFirst);
            for (const DelayedCall& call : m_Soon)
                if (call.callback != nullptr && call.queuedInPass != rearmPass)
                    ordered.push_back(call);
            for (const DelayedCall& call : m_Soon)
                if (call.callback != nullptr && call.queuedInPass == rearmPass)
                    ordered.push_back(call);
            m_Soon.swap(ordered);
            // The rebuilt first list has no gone records, so only those of the second remain
            // counted.
            m_SoonGone = m_SoonNextGone;
        }
        m_Rearmed = 0;
    }
    // Mostly every record from before the pass has run and none of those it
    // queued is gone: the lists trade places.
    if (m_SoonNextGone == 0 && m_SoonGone == m_Soon.size())
    {
        // Emptied before the swap, so that m_SoonNext receives a list without records.
        m_Soon.resize_uninitialized(0);
        m_Soon.swap(m_SoonNext);
        m_SoonGone = 0;
        return;
    }
    if (m_SoonGone != 0)
    {
        auto compact = [](dynamic_array<DelayedCall>& list)
        {
            // std::remove_if keeps the order of the records it retains, so the list stays in run
            // order.
            DelayedCall* kept = std::remove_if(
                list.begin(), list.end(), [](const DelayedCall& call) { return call.callback == nullptr; });
            list.resize_uninitialized(uint64_t(kept - list.begin()));
        };
        compact(m_Soon);
        compact(m_SoonNext);
        m_SoonGone = 0;
        m_SoonNextGone = 0;
    }
    if (m_SoonNext.empty())
        return;
    if (m_Soon.empty())
    {
        m_Soon.swap(m_SoonNext);
        return;
    }
    // What the pass queued goes behind what was left over from before it.
    m_Soon.insert(m_Soon.end(), m_SoonNext.begin(), m_SoonNext.end());
    m_SoonNext.resize_uninitialized(0);
}

// Takes the records re-armed in place out of m_Soon and puts them at the front of m_SoonNext, so
// that walking the first list and then the second gives the run order again. Must come before a
// nested pass, a cancellation or the shutdown walks the lists.
void DelayedCallManager::MoveRearmedCalls()
{
    if (m_Rearmed == 0)
        return;
    dynamic_array<DelayedCall> moved(kMemManager);
    moved.reserve(m_Rearmed + m_SoonNext.size());
    for (DelayedCall& call : m_Soon)
        if (call.callback != nullptr && call.queuedInPass == m_RearmPass)
        {
            moved.push_back(call);
            // The old slot stays behind as a gone record, because a running pass still indexes
            // m_Soon. Only the total goes up, since the slot lies in the first list.
            call.callback = nullptr;
            ++m_SoonGone;
        }
    moved.insert(moved.end(), m_SoonNext.begin(), m_SoonNext.end());
    m_SoonNext.swap(moved);
    m_Rearmed = 0;
}

// Moves m_NextCall off the record before erasing it, so that cancelling the very call a running
// pass would visit next leaves that pass with a valid iterator.
DelayedCallManager::Container::iterator DelayedCallManager::Erase(Container::iterator it)
{
    Container::iterator next = std::next(it);
    if (m_NextCall == it)
        m_NextCall = next;
    m_Calls.erase(it);
    return next;
}

// Unlinks the record but keeps its map node, so that the next insertion in QueueCall needs no
// allocation. At most one node is held; if there is one already, the record is simply erased.
void DelayedCallManager::EraseKeepingNode(Container::iterator it)
{
    if (!m_SpareNode.empty())
    {
        Erase(it);
        return;
    }
    if (m_NextCall == it)
        m_NextCall = std::next(it);
    m_SpareNode = m_Calls.extract(it);
}

// Stamps the call with its due time, earliest frame, pass and sequence number, then picks its
// place: the list for a one-shot call without delay that fits behind the last list record, the
// queue for the rest.
void DelayedCallManager::QueueCall(DelayedCallFunction callback, int32_t instanceID, void* userData,
                                   DelayedCallCleanupFunction cleanup, uint32_t modeFlags, float delaySeconds,
                                   float repeatRate)
{
    DelayedCallClock& clock = GetDelayedCallClock();
    double base;
    if ((modeFlags & kDelayedCallFrameTime) != 0)
    {
        base = clock.GetFrameTime();
        // With both flags the earlier time counts: frame time 5.00 and fixed time 4.98 give a base
        // of 4.98.
        if ((modeFlags & kDelayedCallFixedTime) != 0 && clock.GetFixedTime() < base)
            base = clock.GetFixedTime();
    }
    else if ((modeFlags & kDelayedCallFixedTime) != 0)
    {
        base = clock.GetFixedTime();
    }
    else
    {
        base = clock.GetCurrentTime();
    }
    DelayedCall call;
    call.time = base + double(delaySeconds);
    // With -1 the test call.frame > frame fails for any frame count from zero up, so the call is
    // not tied to a frame.
    call.frame = (modeFlags & kDelayedCallNextFrame) != 0 ? clock.GetFrameCount() + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.step = nullptr;
    call.instanceID = instanceID;
    call.modeFlags = modeFlags;
    // A pass skips records that carry its own number, which holds back what its callbacks queue.
    // For a call queued between passes, the next Update raises the counter first, so the call can
    // run there.
    call.queuedInPass = m_PassCounter;
    call.runPass = -1;
    call.runsInPass = 0;
    call.sequence = ++m_Sequence;
    if (!call.repeat && delaySeconds <= 0.0f)
    {
        // The list must stay sorted by time. If its last record has time 8.0 and this call gets
        // 7.9, as a different time base can give, the call goes to the queue instead.
        const DelayedCall* last = SoonBack();
        if (last == nullptr || last->time <= call.time)
        {
            AppendSoon(call);
            return;
        }
    }
    // A multimap inserts after the records of an equal key.
    if (m_SpareNode.empty())
    {
        m_Calls.insert(std::make_pair(call.time, call));
        return;
    }
    // The kept node still has the key and record of the call that ran, so both are replaced before
    // it goes back in.
    m_SpareNode.key() = call.time;
    m_SpareNode.mapped() = call;
    m_Calls.insert(std::move(m_SpareNode));
}

// Short way for a call that waits for the next frame: the record is written straight into a list.
// A non-null step is run in place of the callback where the pass takes requests, and its return
// value tells whether to run again.
void DelayedCallManager::QueueNextFrameCall(DelayedCallFunction callback, int32_t instanceID, void* userData,
                                            DelayedCallCleanupFunction cleanup, DelayedCallStepFunction step)
{
    DelayedCallClock& clock = GetDelayedCallClock();
    const double time = clock.GetFrameTime();
    const DelayedCall* last = SoonBack();
    if (last != nullptr && time < last->time)
    {
        // The queue runs its records through their callbacks; a step that
        // asks to run again through the pass takes its step form back then.
        QueueCall(callback, instanceID, userData, cleanup, kDelayedCallFrameTime | kDelayedCallNextFrame,
                  0.0f, 0.0f);
        return;
    }
    // During a pass new records must stay out of m_Soon, because WalkSoonOnly holds a pointer to
    // its elements and growth could move them.
    dynamic_array<DelayedCall>& list = m_PassDepth > 0 ? m_SoonNext : m_Soon;
    list.resize_uninitialized(list.size() + 1);
    // The new element is uninitialized: a field not set here would hold garbage.
    DelayedCall& call = list.back();
    call.time = time;
    call.frame = clock.GetFrameCount() + 1;
    call.repeatRate = 0.0f;
    call.repeat = false;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.step = step;
    call.instanceID = instanceID;
    call.modeFlags = kDelayedCallFrameTime | kDelayedCallNextFrame;
    call.queuedInPass = m_PassCounter;
    call.runPass = -1;
    call.runsInPass = 0;
    call.sequence = ++m_Sequence;
}

// Handles a pass in which nothing of the queue is due at the start. Returns the index to go on
// from and whether the pass is over, and updates the iterator, because a callback may have erased
// the record it stood on.
DelayedCallManager::SoonWalk DelayedCallManager::WalkSoonOnly(uint32_t stageMask, double now, int32_t frame,
                                                              int32_t pass, Container::iterator& it,
                                                              PassClock& passClock)
{
    // The first list neither grows nor moves while a pass runs: what the
    // pass queues goes to the second, which this pass never runs (it was
    // all queued in this pass). Nothing queued in the queue can run either,
    // for the same reason, until a pass runs inside this one: the general
    // walk then takes over where this one stopped.
    const uint64_t size = m_Soon.size();
    DelayedCall* const calls = m_Soon.begin();
    // The queue's next record, kept current in m_NextCall while a callback
    // runs (a cancel may erase it).
    Container::iterator next = it;
    for (uint64_t soon = 0; soon < size; ++soon)
    {
        DelayedCall& call = calls[soon];
        if (call.callback == nullptr)
            continue;
        // The list is sorted by time, so no later record can be due either.
        if (call.time > now)
        {
            it = next;
            return {soon, true};
        }
        // A skipped record stays in the list and waits for a pass with a matching stage, a later
        // number or a later frame.
        if ((call.modeFlags & stageMask) == 0 || call.queuedInPass == pass || call.frame > frame)
            continue;
        const int32_t instanceID = call.instanceID;
        const DelayedCallFunction callback = call.callback;
        const DelayedCallCleanupFunction cleanup = call.cleanup;
        const DelayedCallStepFunction step = call.step;
        void* const userData = call.userData;
        // Marked as gone before anything runs, so that a cancel from the callback neither finds
        // the record nor runs its clean-up as well. The copies above are what the rest of this
        // round works with.
        call.callback = nullptr;
        ++m_SoonGone;
        m_NextCall = next;
        Object* const object = FindLiveObjectByInstanceID(instanceID);
        if (object != nullptr && step != nullptr) [[likely]]
        {
            // True means the step goes on in the next frame. Its user data is still in use then,
            // so the clean-up is left out.
            const bool again = step(object, userData);
            next = m_NextCall;
            // The slot is used again only if it is still free, m_SoonNext holds nothing that was
            // queued earlier, and the new frame time keeps m_Soon sorted. Otherwise the step is
            // queued as a new record.
            if (again)
            {
                // Where it stood, as Rearm puts it, without the handshake's record.
                if (!m_NestedPassRan && m_SoonNext.empty() && call.callback == nullptr &&
                    (m_Rearmed != 0 || m_Soon.back().time <= passClock.FrameTime()))
                    RearmStepInPlace(call, soon, callback, passClock);
                else
                    QueueNextFrameCall(callback, instanceID, userData, cleanup, step);
            }
            else if (cleanup != nullptr)
            {
                cleanup(userData);
            }
        }
        else if (object != nullptr)
        {
            // A callback without a step form can be asked to run again through the requeue flag,
            // which is reachable through s_Running only while the callback runs.
            RunningCall running{callback, userData, instanceID, cleanup, step, false};
            s_Running = &running;
            callback(object, userData);
            s_Running = nullptr;
            next = m_NextCall;
            if (running.requeue)
                Rearm(soon, running, passClock);
            else if (cleanup != nullptr)
                cleanup(userData);
        }
        else
        {
            // The object no longer exists: the callback is left out, but the user data still gets
            // its clean-up.
            if (cleanup != nullptr)
                cleanup(userData);
            next = m_NextCall;
        }
        if (m_NestedPassRan) [[unlikely]]
        {
            // The nested pass raised the pass counter, so records queued since then can be
            // eligible in this pass. The general walk continues with the next index.
            it = next;
            return {soon + 1, false};
        }
    }
    it = next;
    return {size, true};
}

// Runs one pass over the calls whose flags match stageMask. Time and frame are read once at the
// start, so a call that becomes due while callbacks run waits for a later pass. A callback may
// call this again, which starts a nested pass.
void DelayedCallManager::Update(uint32_t stageMask)
{
    DelayedCallClock& clock = GetDelayedCallClock();
    double now = clock.GetCurrentTime();
    int32_t frame = clock.GetFrameCount();
    PassClock passClock{clock, frame + 1};
    int32_t pass = ++m_PassCounter;
    if (++m_PassDepth > 1)
    {
        // A nested pass needs the lists in plain run order, and the flag makes the outer
        // WalkSoonOnly hand over to the general walk.
        MoveRearmedCalls();
        m_NestedPassRan = true;
    }
    // Requests to re-queue come only from calls of the outermost pass of the
    // manager in slot 8, where the calls queue their continuations.
    RunningCall* const outerRunning = s_Running;
    // Cleared so that callbacks of this pass cannot reach the requeue flag of the call that is
    // running outside it; the old pointer is put back at the end.
    s_Running = nullptr;
    // The slot holding this manager is what makes it the manager of slot 8.
    const bool takesRequests =
        m_PassDepth == 1 && GetManagerFromTable(kManagerDelayedCallManager) == static_cast<Object*>(this);

    Container::iterator it = m_Calls.begin();
    uint64_t soon = 0;
    bool over = false;
    // Mostly nothing of the queue is due and the list holds routines' steps:
    // the list alone is walked until a pass runs inside this one.
    if (takesRequests && (it == m_Calls.end() || it->first > now))
    {
        // The queue is sorted by time, so a first record that is not yet due means that none is.
        const SoonWalk walk = WalkSoonOnly(stageMask, now, frame, pass, it, passClock);
        soon = walk.next;
        over = walk.over;
    }
    while (!over)
    {
        // Read anew on each round, because the last callback may have lengthened the second list.
        const uint64_t soonSize = WalkSize();
        const uint64_t firstSize = m_Soon.size();
        DelayedCall* head = nullptr;
        for (; soon < soonSize; ++soon)
        {
            DelayedCall& candidate = soon < firstSize ? m_Soon[soon] : m_SoonNext[soon - firstSize];
            if (candidate.callback != nullptr)
            {
                head = &candidate;
                break;
            }
        }
        // Both sources are sorted by time, so testing their heads is enough, and the pass ends
        // when neither is due.
        const bool queueDue = it != m_Calls.end() && it->first <= now;
        const bool soonDue = head != nullptr && head->time <= now;
        if (!queueDue && !soonDue)
            break;
        if (soonDue && (!queueDue || RunsBefore(*head, it->second)))
        {
            DelayedCall& call = *head;
            const bool inFirst = soon < firstSize;
            ++soon;
            if ((call.modeFlags & stageMask) == 0 || call.queuedInPass == pass || call.frame > frame)
                continue;
            // The record leaves the list before its callback runs, as a
            // queued one does; what the callback queues may move the second list.
            const int32_t instanceID = call.instanceID;
            const DelayedCallFunction callback = call.callback;
            const DelayedCallCleanupFunction cleanup = call.cleanup;
            const DelayedCallStepFunction step = call.step;
            void* const userData = call.userData;
            call.callback = nullptr;
            ++m_SoonGone;
            // A gone record of the second list counts in both counters, because CompactSoon gets
            // the share of the first list by subtraction.
            if (!inFirst)
                ++m_SoonNextGone;
            // The queue's next record, kept current if the callback cancels it.
            m_NextCall = it;
            if (Object* object = FindLiveObjectByInstanceID(instanceID))
            {
                RunningCall running{callback, userData, instanceID, cleanup, step, false};
                if (takesRequests && step != nullptr)
                {
                    running.requeue = step(object, userData);
                }
                else
                {
                    if (takesRequests)
                        s_Running = &running;
                    callback(object, userData);
                    s_Running = nullptr;
                }
                if (running.requeue)
                {
                    // The index has already moved past the record, hence the step back by one.
                    Rearm(soon - 1, running, passClock);
                    it = m_NextCall;
                    continue;
                }
            }
            if (cleanup != nullptr)
                cleanup(userData);
            it = m_NextCall;
            continue;
        }
        // Taken before anything runs, and moved on by Erase if a callback cancels that record.
        m_NextCall = std::next(it);
        DelayedCall& call = it->second;
        bool eligible = (call.modeFlags & stageMask) != 0 && call.queuedInPass != pass && call.frame <= frame;
        if (!eligible)
        {
            it = m_NextCall;
            continue;
        }
        Object* object = FindLiveObjectByInstanceID(call.instanceID);
        if (object != nullptr && call.repeat)
        {
            // The repetition lives on in a copy that enters the queue before the callback runs, so
            // a cancel from inside the callback finds it and ends the repetition.
            DelayedCall next = call;
            next.sequence = ++m_Sequence;
            if (next.runPass != pass)
            {
                next.runPass = pass;
                next.runsInPass = 0;
            }
            ++next.runsInPass;
            if (next.repeatRate <= 0.0f)
            {
                // A rate that does not move the call forward would run it
                // forever inside this pass: it runs once per pass instead.
                next.time = now;
                next.queuedInPass = pass;
            }
            else
            {
                // A call due at 1.0 with rate 0.5 runs for 1.0, 1.5 and 2.0 in a pass at 2.2, as
                // far as kMaxRunsPerPass allows and no flag ties it to the next frame; the run for
                // 2.5 waits.
                next.time += double(next.repeatRate);
                if (next.runsInPass >= kMaxRunsPerPass && next.time <= now)
                {
                    // A tiny rate after a long frame: drop the repeats still
                    // owed, keep the phase, wait for the next pass.
                    double behind = now - next.time;
                    // With now at 10.0, a next time of 9.0 and rate 0.25, behind is 1.0 and the
                    // call moves by (4 + 1) * 0.25 to 10.25: past now and still on its
                    // quarter-second grid.
                    next.time +=
                        (std::floor(behind / double(next.repeatRate)) + 1.0) * double(next.repeatRate);
                    next.queuedInPass = pass;
                }
            }
            // Holds the copy back until the next frame, even if its new time is already due.
            if ((next.modeFlags & kDelayedCallNextFrame) != 0)
                next.frame = frame + 1;
            Container::iterator inserted = m_Calls.insert(std::make_pair(next.time, next));
            // A copy that is still due and sorts before the next record runs again in this pass.
            if (m_NextCall == m_Calls.end() || inserted->first < m_NextCall->first)
                m_NextCall = inserted;
            // No clean-up follows here, because the queued copy still holds the same user data.
            DelayedCallFunction callback = next.callback;
            void* userData = next.userData;
            Erase(it);
            callback(object, userData);
        }
        else if (object != nullptr)
        {
            // Copied first, because the node is either freed or kept, and a kept one is
            // overwritten when the callback queues another call.
            DelayedCall done = call;
            EraseKeepingNode(it);
            done.callback(object, done.userData);
            if (done.cleanup != nullptr)
                done.cleanup(done.userData);
        }
        else
        {
            // Without an object no copy is queued, so this ends repeating calls as well.
            DelayedCall gone = call;
            Erase(it);
            if (gone.cleanup != nullptr)
                gone.cleanup(gone.userData);
        }
        it = m_NextCall;
    }
    m_NextCall = m_Calls.end();
    s_Running = outerRunning;
    // Only the outermost pass tidies the lists, since an outer walk still holds indexes into them.
    if (--m_PassDepth == 0)
    {
        m_NestedPassRan = false;
        // Mostly every record ran again where it stood: nothing moves.
        if (m_SoonGone == 0 && m_SoonNext.empty() && m_Rearmed == m_Soon.size())
            m_Rearmed = 0;
        else
            CompactSoon();
    }
}

// Removes the calls the predicate accepts and runs their clean-ups, but not their callbacks. A
// one-shot call that is running has already left both the queue and the lists, so it is not found
// here.
template <class Match> void DelayedCallManager::CancelWhere(Match matches)
{
    MoveRearmedCalls();
    // In run order over both the queue and the list, as the clean-ups ran
    // when every call sat in the queue.
    Container::iterator it = m_Calls.begin();
    uint64_t soon = 0;
    for (;;)
    {
        while (soon < SoonSize() && SoonAt(soon).callback == nullptr)
            ++soon;
        const bool inSoon = soon < SoonSize();
        if (!inSoon && it == m_Calls.end())
            break;
        if (inSoon && (it == m_Calls.end() || RunsBefore(SoonAt(soon), it->second)))
        {
            DelayedCall& call = SoonAt(soon++);
            if (!matches(call))
                continue;
            // The clean-up works from a copy and runs after the removal, so it sees the manager
            // without this call.
            DelayedCall removed = call;
            Drop(call);
            if (removed.cleanup != nullptr)
                removed.cleanup(removed.userData);
            continue;
        }
        if (!matches(it->second))
        {
            ++it;
            continue;
        }
        DelayedCall removed = it->second;
        // Erase also moves m_NextCall, which matters when the cancel comes from a callback of a
        // running pass.
        it = Erase(it);
        if (removed.cleanup != nullptr)
            removed.cleanup(removed.userData);
    }
    // Inside a pass the gone records stay where they are, and the end of the outermost pass
    // removes them.
    if (m_PassDepth == 0)
        CompactSoon();
}

// A null match accepts any user data, so all calls with this object and callback are cancelled.
void DelayedCallManager::CancelCalls(int32_t instanceID, DelayedCallFunction callback,
                                     DelayedCallMatchFunction match, void* matchData)
{
    CancelWhere(
        [&](const DelayedCall& call)
        {
            return call.instanceID == instanceID && call.callback == callback &&
                   (match == nullptr || match(call.userData, matchData));
        });
}

// Handles both callbacks in one walk, so their clean-ups run in the common run order rather than
// one callback after the other.
void DelayedCallManager::CancelCallsOfObject(int32_t instanceID, DelayedCallFunction callbackA,
                                             DelayedCallFunction callbackB)
{
    CancelWhere(
        [&](const DelayedCall& call) {
            return call.instanceID == instanceID &&
                   (call.callback == callbackA || call.callback == callbackB);
        });
}

// Looks for waiting calls only: asked from inside its own callback, a one-shot call is no longer
// found, while a repeating one is, through its queued copy.
bool DelayedCallManager::HasCall(int32_t instanceID, DelayedCallFunction callback,
                                 DelayedCallMatchFunction match, void* matchData) const
{
    auto matches = [&](const DelayedCall& call)
    {
        return call.instanceID == instanceID && call.callback == callback &&
               (match == nullptr || match(call.userData, matchData));
    };
    for (const auto& entry : m_Calls)
        if (matches(entry.second))
            return true;
    // A list record that ran or was cancelled has no callback.
    for (const dynamic_array<DelayedCall>* list : {&m_Soon, &m_SoonNext})
        for (const DelayedCall& call : *list)
            if (call.callback != nullptr && matches(call))
                return true;
    return false;
}

void DelayedCallManager::ReleaseOnMainThread()
{
    // Calls marked for shutdown (delayed destruction) are carried out now.
    MoveRearmedCalls();
    // The records move to local containers, so that callbacks and clean-ups which queue or cancel
    // calls do not disturb the walk below.
    Container calls;
    calls.swap(m_Calls);
    dynamic_array<DelayedCall> soon(kMemManager);
    soon.swap(m_Soon);
    soon.insert(soon.end(), m_SoonNext.begin(), m_SoonNext.end());
    m_SoonNext.resize_uninitialized(0);
    m_SoonGone = 0;
    m_SoonNextGone = 0;
    // An end iterator need not survive the swap, so it is fetched again.
    m_NextCall = m_Calls.end();
    // Due time, frame and stage no longer matter: flagged calls run if their object still exists,
    // and the clean-up runs for flagged and unflagged calls alike.
    auto finish = [](DelayedCall& call)
    {
        if ((call.modeFlags & kDelayedCallAtShutdown) != 0)
            if (Object* object = FindLiveObjectByInstanceID(call.instanceID))
                call.callback(object, call.userData);
        if (call.cleanup != nullptr)
            call.cleanup(call.userData);
    };
    // In run order over both.
    Container::iterator it = calls.begin();
    DelayedCall* next = soon.begin();
    for (;;)
    {
        // The gone records came along with the lists. They must be skipped, since their clean-up
        // has been dealt with already.
        while (next != soon.end() && next->callback == nullptr)
            ++next;
        if (next == soon.end() && it == calls.end())
            break;
        if (next != soon.end() && (it == calls.end() || RunsBefore(*next, it->second)))
            finish(*next++);
        else
            finish((it++)->second);
    }
    calls.clear();
    // Also drops what was queued during the walk above, together with the spare node and the list
    // memory.
    FreeAll();
    Super::ReleaseOnMainThread();
}

DelayedCallManager* GetDelayedCallManager()
{
    // Asked for every queued call: the manager's own class is told by its
    // stamp, without the derived-from matrix.
    Object* manager = GetManagerFromTable(kManagerDelayedCallManager);
    if (manager != nullptr && manager->GetStampedClassID() == DelayedCallManager::kClassID)
        return static_cast<DelayedCallManager*>(manager);
    // A class derived from the manager has a different stamp and is recognised by this slower
    // cast.
    return dynamic_object_cast<DelayedCallManager>(manager);
}

// The user data is handed over with the call: with a clean-up given, the caller must not release
// it as well, even if no manager exists.
void QueueDelayedCall(DelayedCallFunction callback, int32_t instanceID, void* userData,
                      DelayedCallCleanupFunction cleanup, uint32_t modeFlags, float delaySeconds,
                      float repeatRate)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->QueueCall(callback, instanceID, userData, cleanup, modeFlags, delaySeconds, repeatRate);
    // Nothing will ever run the call: its clean-up runs now, as it would for
    // a cancelled call, so that what the user data holds is not kept for ever.
    else if (cleanup != nullptr)
        cleanup(userData);
}

// Without a manager no call can be waiting, so there is nothing to cancel.
void CancelDelayedCalls(int32_t instanceID, DelayedCallFunction callback, DelayedCallMatchFunction match,
                        void* matchData)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCalls(instanceID, callback, match, matchData);
}

void CancelDelayedCallsOfObject(int32_t instanceID, DelayedCallFunction callbackA,
                                DelayedCallFunction callbackB)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallsOfObject(instanceID, callbackA, callbackB);
}

bool HasDelayedCall(int32_t instanceID, DelayedCallFunction callback, DelayedCallMatchFunction match,
                    void* matchData)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    // No manager gives the same answer as no matching call.
    return manager != nullptr && manager->HasCall(instanceID, callback, match, matchData);
}
