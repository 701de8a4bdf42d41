#pragma once

#include <cstdint>
#include <map>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/GameManager.h"

class Object;

using DelayedCallFunction = void (*)(Object* object, void* userData);
using DelayedCallCleanupFunction = void (*)(void* userData);
using DelayedCallMatchFunction = bool (*)(void* userData, void* matchData);
// A call's other form for the passes that take requests to queue it again:
// it runs the call and answers true for exactly the runs after which the
// call would have asked RequeueRunningCall to queue it again, so the pass
// re-queues it without the handshake.
using DelayedCallStepFunction = bool (*)(Object* object, void* userData);

// Mode flags of a delayed call: its time base, the stages it runs in and options.
enum DelayedCallModeFlags : uint32_t
{
    kDelayedCallFixedTime = 1,   // time base: the fixed-step time
    kDelayedCallFrameTime = 2,   // time base: the frame time (with 1: the smaller)
    kDelayedCallNextFrame = 8,   // not before the next frame
    kDelayedCallAtShutdown = 64, // run when the manager is released
    // Stage masks the frame loop passes to Update.
    kDelayedCallAfterUpdate = 2,
    kDelayedCallAfterLoadLevel = 16,
    kDelayedCallEndOfFrame = 32,
};

// What the delayed calls read of game time: the base reads the time manager in
// its slot (every time and the frame counter 0 without one); tests install
// clocks of their own.
class DelayedCallClock
{
public:
    virtual ~DelayedCallClock();
    virtual double GetFixedTime();
    virtual double GetFrameTime();
    // The fixed-step time while the fixed-step loop runs, otherwise the frame time.
    virtual double GetCurrentTime();
    virtual int32_t GetFrameCount();
};
DelayedCallClock& GetDelayedCallClock();
void SetDelayedCallClock(DelayedCallClock* clock);

// The global manager of time-ordered callbacks: delayed destruction, invoked
// and repeating script calls, coroutine waits. Records run in time order;
// equal times keep their queueing order. Callbacks may queue and cancel calls
// freely while a pass runs.
class DelayedCallManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager, 98)
public:
    // A repeating call runs at most this often in one pass; the repeats it
    // still owes after that are dropped (it keeps its phase).
    static constexpr int kMaxRunsPerPass = 100;

    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);
    ~DelayedCallManager() override;

    void ReleaseOnMainThread() override;
    virtual void Update(uint32_t stageMask);

    void QueueCall(DelayedCallFunction callback, int32_t instanceID, void* userData,
                   DelayedCallCleanupFunction cleanup, uint32_t modeFlags, float delaySeconds,
                   float repeatRate);
    // QueueCall with the frame time, the next frame, no delay and no repeat:
    // what a routine's step that waits for the next frame queues, spared the
    // general mode's branches. With a step form, the outermost pass of the
    // manager in slot 8 runs the call through it while the call stays in the
    // list (cancels and look-ups still know it by its callback).
    void QueueNextFrameCall(DelayedCallFunction callback, int32_t instanceID, void* userData,
                            DelayedCallCleanupFunction cleanup, DelayedCallStepFunction step = nullptr);
    // The list's call that the outermost pass of the manager in slot 8 is
    // running now.
    struct RunningCall
    {
        DelayedCallFunction callback;
        void* userData;
        int32_t instanceID;
        DelayedCallCleanupFunction cleanup;
        DelayedCallStepFunction step;
        bool requeue;
    };
    // Asked by a call of the list while the outermost pass of the manager in
    // slot 8 runs it, as the call's last act (it makes no other call on the
    // manager before it returns): the pass queues the same call again for
    // the next frame once it returns, exactly as QueueNextFrameCall would
    // have queued it then, and the reference the running call held passes to
    // the queued one, so its clean-up does not run now. False, with nothing
    // done, for any other call: the caller queues its continuation itself.
    // The queued call takes the step form given here.
    static bool RequeueRunningCall(DelayedCallFunction callback, int32_t instanceID, void* userData,
                                   DelayedCallCleanupFunction cleanup, DelayedCallStepFunction step = nullptr)
    {
        RunningCall* running = s_Running;
        if (running == nullptr || running->userData != userData || running->callback != callback ||
            running->instanceID != instanceID || running->cleanup != cleanup || running->requeue)
            return false;
        running->step = step;
        running->requeue = true;
        return true;
    }
    void CancelCalls(int32_t instanceID, DelayedCallFunction callback, DelayedCallMatchFunction match,
                     void* matchData);
    void CancelCallsOfObject(int32_t instanceID, DelayedCallFunction callbackA,
                             DelayedCallFunction callbackB);
    bool HasCall(int32_t instanceID, DelayedCallFunction callback, DelayedCallMatchFunction match,
                 void* matchData) const;
    int GetCallCount() const { return int(m_Calls.size() + m_Soon.size() + m_SoonNext.size() - m_SoonGone); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

private:
    struct DelayedCall
    {
        double time;
        int32_t frame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCallFunction callback;
        DelayedCallCleanupFunction cleanup;
        DelayedCallStepFunction step; // null in the queue; see QueueNextFrameCall
        int32_t instanceID;
        uint32_t modeFlags;
        int32_t queuedInPass;
        int32_t runPass;    // the pass that last ran the call
        int32_t runsInPass; // how often it ran in that pass
        uint64_t sequence;  // queueing order, the tie-break of equal times
    };
    using Container = std::multimap<double, DelayedCall, std::less<double>,
                                    LabelAllocator<std::pair<const double, DelayedCall>, kMemManager>>;

    // Whether the list record a runs before the queue record b.
    static bool RunsBefore(const DelayedCall& a, const DelayedCall& b)
    {
        return a.time < b.time || (a.time == b.time && a.sequence < b.sequence);
    }
    Container::iterator Erase(Container::iterator it);
    // Marks a record of the list as gone (it is dropped at the end of a pass).
    void Drop(DelayedCall& call)
    {
        call.callback = nullptr;
        ++m_SoonGone;
        if (&call >= m_SoonNext.begin() && &call < m_SoonNext.end())
            ++m_SoonNextGone;
    }
    // Drops the records that ran or were cancelled and moves what the passes
    // queued behind the rest (outside passes only).
    void CompactSoon();
    // The list as one sequence: the records from before the pass, then those
    // queued while it runs.
    uint64_t SoonSize() const { return m_Soon.size() + m_SoonNext.size(); }
    // How far a pass walks the list. While the outermost pass runs and no
    // pass ran inside it, the second list holds only what this pass queued,
    // which it never runs: the walk ends with the first list.
    uint64_t WalkSize() const { return m_PassDepth == 1 && !m_NestedPassRan ? m_Soon.size() : SoonSize(); }
    DelayedCall& SoonAt(uint64_t index)
    {
        return index < m_Soon.size() ? m_Soon[index] : m_SoonNext[index - m_Soon.size()];
    }
    // The list's last record (null for an empty list).
    const DelayedCall* SoonBack() const
    {
        if (!m_SoonNext.empty())
            return &m_SoonNext.back();
        if (m_Rearmed != 0)
            return &m_Soon[m_LastRearmed];
        return !m_Soon.empty() ? &m_Soon.back() : nullptr;
    }
    // The clock as the outermost pass reads it. The clock stands still while
    // a pass runs (the frame loop moves it between passes, and nothing a
    // callback reaches moves it), so the frame time every re-armed call
    // takes is read once, when the first asks for it, and the next frame is
    // the one after the pass's.
    struct PassClock
    {
        DelayedCallClock& clock;
        int32_t nextFrame;
        bool frameTimeRead = false;
        double frameTime = 0.0;

        [[gnu::always_inline]] double FrameTime()
        {
            if (!frameTimeRead)
            {
                frameTime = clock.GetFrameTime();
                frameTimeRead = true;
            }
            return frameTime;
        }
    };
    // Queues the running call again once it asked to be: where it stood in
    // the first list when that keeps the list's order, else as
    // QueueNextFrameCall queues it.
    void Rearm(uint64_t index, const RunningCall& running, PassClock& clock)
    {
        if (!m_NestedPassRan && m_SoonNext.empty() && index < m_Soon.size())
        {
            const double time = clock.FrameTime();
            DelayedCall& call = m_Soon[index];
            // The list's last record, the second list being empty, is due no
            // later: once a call of this pass was re-armed, the last is the
            // one re-armed last, at the same frame time (nested passes and
            // cancels take every re-armed call out of the first list).
            const bool inOrder = m_Rearmed != 0 || m_Soon.back().time <= time;
            // The record is the running call's own, dropped before it ran: it
            // still names the call (a list record never repeats).
            if (call.callback == nullptr && inOrder)
            {
                RearmInPlace(call, index, running.callback, running.step, clock);
                return;
            }
        }
        QueueNextFrameCall(running.callback, running.instanceID, running.userData, running.cleanup,
                           running.step);
    }
    // Rearm's own work once it found the record may stay where it stands.
    void RearmInPlace(DelayedCall& call, uint64_t index, DelayedCallFunction callback,
                      DelayedCallStepFunction step, PassClock& clock)
    {
        call.step = step;
        call.modeFlags = kDelayedCallFrameTime | kDelayedCallNextFrame;
        RearmStepInPlace(call, index, callback, clock);
    }
    // The same for a record the pass ran through its step form: it was
    // queued for the next frame with that step, and the pass changes neither.
    [[gnu::always_inline]] void RearmStepInPlace(DelayedCall& call, uint64_t index,
                                                 DelayedCallFunction callback, PassClock& clock)
    {
        call.time = clock.FrameTime();
        call.frame = clock.nextFrame;
        call.callback = callback;
        const int32_t pass = m_PassCounter;
        call.queuedInPass = pass;
        call.sequence = ++m_Sequence;
        --m_SoonGone;
        ++m_Rearmed;
        m_LastRearmed = index;
        m_RearmPass = pass;
    }
    // Where the walk of the first list alone stopped: the next record for
    // the general walk, or the pass's end.
    struct SoonWalk
    {
        uint64_t next;
        bool over;
    };
    // The outermost pass of the manager in slot 8 while nothing of the queue
    // was due when it began: runs the first list's records due now in its
    // order, until a pass runs inside this one.
    [[gnu::always_inline]] inline SoonWalk WalkSoonOnly(uint32_t stageMask, double now, int32_t frame,
                                                        int32_t pass, Container::iterator& it,
                                                        PassClock& passClock);
    // Moves the calls re-armed where they stood behind the rest, to the
    // front of the second list, before anything looks at the list's order
    // while the pass still runs.
    void MoveRearmedCalls();
    void AppendSoon(const DelayedCall& call) { (m_PassDepth > 0 ? m_SoonNext : m_Soon).push_back(call); }
    // Erases a call that is about to run; its node is kept for the next
    // queued call (a routine's step queues its next one from the callback).
    void EraseKeepingNode(Container::iterator it);
    // Removes every call that matches, each cleaned up once it has left the list.
    template <class Match> void CancelWhere(Match matches);
    void FreeAll();

    // Most calls are a routine's next step, queued without delay at the time
    // of the frame that queues them: such a call whose time is not before the
    // list's last one is appended to this list instead of the ordered queue
    // (a node, its insertion and its erasure for every step). The list stays
    // in time order by construction, and a pass walks both in one order of
    // time and queueing sequence, as if they were one queue.
    // While a pass runs, what it queues goes to a second list, so that the
    // records the pass walks never move and the two lists are swapped at its
    // end when everything before it has run.
    Container m_Calls;
    dynamic_array<DelayedCall> m_Soon{kMemManager};
    dynamic_array<DelayedCall> m_SoonNext{kMemManager};
    uint64_t m_SoonGone = 0;     // records of the list that ran or were cancelled
    uint64_t m_SoonNextGone = 0; // those of them in the second list
    uint64_t m_Sequence = 0;
    int32_t m_PassDepth = 0;
    bool m_NestedPassRan = false; // a pass ran inside the outermost one
    static inline RunningCall* s_Running = nullptr;
    // A frame-waiting call that the outermost pass ran and that asked to run
    // again keeps its record in the first list, re-armed where it stands,
    // while nothing was queued in the second list: it then still follows
    // everything queued before it, as the list's order is read as every
    // record the pass did not re-arm, then those it did (in their order),
    // then the second list. The pass's end moves the rest before them where
    // it left any; anything that walks the list in order while the pass
    // runs moves them to the second list first.
    uint64_t m_Rearmed = 0;     // records re-armed in the first list
    uint64_t m_LastRearmed = 0; // the last of them
    int32_t m_RearmPass = 0;    // the pass that re-armed them (their queueing pass)
    Container::iterator m_NextCall;
    Container::node_type m_SpareNode;
    int32_t m_PassCounter = 0;
};

// The manager in slot 8, or null.
DelayedCallManager* GetDelayedCallManager();

// Forwarders to the manager of slot 8; nothing happens without one.
void QueueDelayedCall(DelayedCallFunction callback, int32_t instanceID, void* userData,
                      DelayedCallCleanupFunction cleanup, uint32_t modeFlags, float delaySeconds,
                      float repeatRate);
void CancelDelayedCalls(int32_t instanceID, DelayedCallFunction callback, DelayedCallMatchFunction match,
                        void* matchData);
void CancelDelayedCallsOfObject(int32_t instanceID, DelayedCallFunction callbackA,
                                DelayedCallFunction callbackB);
bool HasDelayedCall(int32_t instanceID, DelayedCallFunction callback, DelayedCallMatchFunction match,
                    void* matchData);
