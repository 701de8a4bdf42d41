#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/animation/DirectorPlayer.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/threads/LockFreeStack.h"
#include "runtime/scripting/ScriptingTypes.h"

class Playable;

// The script methods of one managed playable class, each null when the class
// (below the managed Playable) does not define it.
struct PlayableScriptMethods
{
    enum Slot
    {
        kPrepareFrame,
        kProcessFrame,
        kOnSetTime,
        kOnSetPlayState,
        kSlotCount
    };
    ScriptingMethodPtr methods[kSlotCount];
};

// What a phase list and a phase callback hold per played graph.
struct DirectorGraphEntry
{
    DirectorGraph* graph;
    DirectorPlayer* player;
    int32_t outputIndex;
    Playable* root;
    uint64_t topologyHash;
};
static_assert(sizeof(DirectorGraphEntry) == 40);

using DirectorPhaseFunction = void (*)(dynamic_array<DirectorGraphEntry>& entries);

// What a player asks for in RegisterPhaseCallbacks.
struct DirectorPhaseRequest
{
    DirectorPhaseFunction function;
    int32_t phase;
};

constexpr int kDirectorPhaseCount = 7;

// The one scheduler of every bound graph: it advances graph time, walks each
// graph once per phase to prepare its playables (in parallel jobs where the
// graph allows it) and hands the phase's graphs to the callbacks the players
// registered. Graphs and playables made or dropped while a phase runs join
// or leave at the start of the next phase run.
class DirectorManager
{
public:
    DirectorManager();
    ~DirectorManager();
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    void RegisterGraph(DirectorGraph* graph);
    void UnregisterGraph(DirectorGraph* graph);
    // Removes the graphs the player is the only player of.
    void RemovePlayer(DirectorPlayer& player);
    void RunPhase(int phase);
    // Hook 508: every frame-time graph by the delta its mode chooses.
    void AdvanceFrameGraphs(double deltaTime, double unscaledDeltaTime, float timeScale);
    // Hook 509: every fixed-time graph by the fixed step.
    void AdvanceFixedGraphs(double fixedDeltaTime, float timeScale);
    // Shutdown: every player unbinds and every queued record is freed.
    void Shutdown();

    // Playables made or released on any thread: queued, and integrated on
    // the main thread at the start of the next phase run (a released one is
    // then freed). The playables queued here were made with TavroNew under
    // the director's label.
    void QueuePlayableCreated(Playable* playable);
    void QueuePlayableDestroyed(Playable* playable);
    // Every live playable queued for destruction, and the queues integrated
    // (scene unload, shutdown).
    void DestroyQueuedPlayables();
    int LivePlayableCount() const { return int(m_LivePlayables.size()); }
    // The index of the class's script methods (from 1), or -1 when it
    // defines none of them; each class is looked up once. Main thread only:
    // the table is filled at integration, never from the thread that made a
    // playable.
    int16_t GetScriptMethodsIndex(ScriptingClassPtr klass);
    // The entry of an index from above; null for -1 and 0.
    const PlayableScriptMethods* GetScriptMethods(int16_t index) const;
    // The id the scripting interface hands out: a process-wide counter.
    uint32_t GenerateUniqueId() { return m_UniqueId.fetch_add(1, std::memory_order_seq_cst) + 1; }

    bool IsUpdating() const { return m_Updating; }
    // The unscaled delta of the last frame advance.
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    int FrameGraphCount() const { return int(m_FrameGraphs.size()); }
    int FixedGraphCount() const { return int(m_FixedGraphs.size()); }
    const dynamic_array<DirectorGraphEntry>& JobList(int phase) const { return m_Phases[phase].jobList; }
    const dynamic_array<DirectorGraphEntry>& MainThreadList(int phase) const
    {
        return m_Phases[phase].mainThreadList;
    }
    // The entries of the phase's callback with that function (null for none).
    const dynamic_array<DirectorGraphEntry>* CallbackEntries(int phase, DirectorPhaseFunction function) const;

private:
    struct PhaseCallback
    {
        DirectorPhaseFunction function;
        dynamic_array<DirectorGraphEntry> entries = dynamic_array<DirectorGraphEntry>(kMemDirector);
    };
    struct Phase
    {
        dynamic_array<DirectorGraphEntry> jobList = dynamic_array<DirectorGraphEntry>(kMemDirector);
        dynamic_array<DirectorGraphEntry> mainThreadList = dynamic_array<DirectorGraphEntry>(kMemDirector);
        dynamic_array<PhaseCallback*> callbacks = dynamic_array<PhaseCallback*>(kMemDirector);
    };
    struct QueueNode
    {
        QueueNode* next;
        void* pointer;
        uint64_t reserved[2];
    };

    void Push(LockFreeStack& stack, void* pointer);
    void AddGraph(DirectorGraph* graph);
    void RemoveGraph(DirectorGraph* graph);
    void DrainQueues();
    void IntegratePlayables();
    static void FreeGraph(DirectorGraph* graph);
    static void PrepareEntryJob(void* entry);

    Phase m_Phases[kDirectorPhaseCount];
    dynamic_array<DirectorGraph*> m_FrameGraphs = dynamic_array<DirectorGraph*>(kMemDirector);
    dynamic_array<DirectorGraph*> m_FixedGraphs = dynamic_array<DirectorGraph*>(kMemDirector);
    LockFreeStack m_AddStack, m_RemoveStack;
    LockFreeStack m_CreatedStack, m_DestroyedStack;
    dynamic_array<Playable*> m_LivePlayables = dynamic_array<Playable*>(kMemDirector);
    struct ScriptClassIndex
    {
        ScriptingClassPtr klass;
        int16_t index;
    };
    // Sorted by class.
    dynamic_array<ScriptClassIndex> m_ScriptClasses = dynamic_array<ScriptClassIndex>(kMemDirector);
    dynamic_array<PlayableScriptMethods> m_ScriptMethods = dynamic_array<PlayableScriptMethods>(kMemDirector);
    std::atomic<uint32_t> m_UniqueId{0};
    bool m_Updating = false;
    double m_UnscaledDeltaTime = 0;
};

DirectorManager& GetDirectorManager();
// The base player's phase-2 pass: each graph's playables process the frame.
DirectorPhaseFunction GetBasePlayerPhaseFunction();

// The walk over a graph that prepares its playables: every playing input is
// visited, and the walk reports whether every playable is safe in a job and
// the graph's topology hash.
struct DirectorWalkResult
{
    bool jobSafe;
    uint64_t topologyHash;
};
DirectorWalkResult PrepareFrameWalk(DirectorFrameData& frameData, Playable* root, DirectorPlayer* player,
                                    int32_t outputIndex);
// The walk that processes each playable with a weight above 0.
DirectorWalkResult ProcessFrameWalk(DirectorFrameData& frameData, Playable* root, DirectorPlayer* player,
                                    int32_t outputIndex);
