/*
 * Keeps the registered playable graphs, advances their clocks and runs them phase by phase.
 * AddGraph turns each player of a graph into an entry, stored in a phase's job or main-thread list
 * and again under each phase callback the player asks for. RunPhase first applies queued graph and
 * playable changes, then prepares the entries, partly on worker threads, and finally calls the
 * callbacks, such as the pass that processes the frame. Changes to the lists wait in lock-free
 * stacks while m_Updating is set, because running jobs point straight into them. Playables are
 * likewise created and destroyed through queues that IntegratePlayables empties.
 */
#include "runtime/animation/DirectorManager.h"

#include <algorithm>

#include "runtime/animation/Playable.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/HandleReceiver.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
DirectorManager* g_Manager = nullptr;

constexpr uint64_t kTopologyHashFactor = 0x106689D45497FDB5ull;

uint64_t RotateLeft1(uint64_t value)
{
    return (value << 1) | (value >> 63);
}

// State carried through one recursive walk. The first two fields stay fixed; jobSafe can only turn
// from true to false, and hash gathers a contribution from each visited node.
struct Walk
{
    bool visitPlaying;
    bool prepare; // PrepareFrame, else ProcessFrame
    bool jobSafe;
    uint64_t hash;
};

// Visits a node before its inputs, so whatever the node's own callback does to its input ports is
// seen by the loop below. The weight is the product along the path: an input of 0.5 below another
// of 0.5 is visited with 0.25.
void WalkNode(Walk& walk, DirectorFrameData& frameData, Playable* playable, DirectorPlayer* player,
              int32_t outputIndex, float weight)
{
    if (playable == nullptr || playable == kPlayerMarker)
        return;
    if (walk.jobSafe && !playable->IsJobSafe())
        walk.jobSafe = false;
    // A node reached with zero weight gets no callback but still counts towards jobSafe and the
    // hash.
    if (weight > 0.0f)
    {
        if (walk.prepare)
            playable->PrepareFrame(frameData);
        else
            playable->ProcessFrame(outputIndex, frameData, player);
    }
    for (int i = 0; i < playable->InputCount(); ++i)
    {
        const PlayablePort port = playable->InputAt(i);
        if (port.playable == nullptr || port.playable == kPlayerMarker)
            continue;
        // A prepare walk also follows inputs that are playing at zero weight, so their connections
        // are part of the topology hash. A process walk follows weighted inputs only, which is why
        // the hashes of the two kinds of walk need not match.
        if (walk.visitPlaying && port.playable->GetPlayState() == 1)
            WalkNode(walk, frameData, port.playable, player, outputIndex, port.weight * weight);
        else if (port.weight > 0.0f)
            WalkNode(walk, frameData, port.playable, player, outputIndex, port.weight * weight);
    }
    // XOR makes the result independent of visiting order; a changed connection version on a
    // visited node alters its term and so shows up as a topology change.
    walk.hash ^= RotateLeft1(playable->GetConnectionVersion() * kTopologyHashFactor);
}

DirectorWalkResult RunWalk(bool prepare, DirectorFrameData& frameData, Playable* root, DirectorPlayer* player,
                           int32_t outputIndex)
{
    // A prepare walk sets both visitPlaying and prepare; the result starts as job safe with an
    // empty hash, which is also what a null root returns.
    Walk walk{prepare, prepare, true, 0};
    WalkNode(walk, frameData, root, player, outputIndex, 1.0f);
    return DirectorWalkResult{walk.jobSafe, walk.hash};
}

// Removes in constant time by moving the last element into the gap, so order is lost. The array
// must not be empty.
template <class T> void RemoveSwap(dynamic_array<T>& array, uint64_t index)
{
    array[index] = array.back();
    array.pop_back();
}

// Erases in place and keeps the order of the remaining entries, which is the order in which a
// phase walks them. The index stays put after an erase because the next entry has moved into it.
template <class Predicate> void RemoveEntries(dynamic_array<DirectorGraphEntry>& entries, Predicate matches)
{
    for (uint64_t i = 0; i < entries.size();)
        if (matches(entries[i]))
            entries.erase(entries.begin() + i);
        else
            ++i;
}

// The base player's pass: each graph's playables process the frame.
void ProcessFramePass(dynamic_array<DirectorGraphEntry>& entries)
{
    for (DirectorGraphEntry& entry : entries)
        ProcessFrameWalk(entry.graph->frameData, entry.root, entry.player, entry.outputIndex);
}

void CleanupDirectorManager(void*)
{
    if (g_Manager == nullptr)
        return;
    // Shutdown still needs a working manager to unbind players and delete playables, so it comes
    // before the delete, and the playable pool is released last.
    g_Manager->Shutdown();
    TavroDelete(g_Manager, kMemDirector);
    g_Manager = nullptr;
    playable_pool::FreeAll();
}
const StaticInitAndCleanupRegistration g_DirectorManagerCleanup(nullptr, &CleanupDirectorManager);
} // namespace

DirectorWalkResult PrepareFrameWalk(DirectorFrameData& frameData, Playable* root, DirectorPlayer* player,
                                    int32_t outputIndex)
{
    return RunWalk(true, frameData, root, player, outputIndex);
}

DirectorWalkResult ProcessFrameWalk(DirectorFrameData& frameData, Playable* root, DirectorPlayer* player,
                                    int32_t outputIndex)
{
    return RunWalk(false, frameData, root, player, outputIndex);
}

DirectorPhaseFunction GetBasePlayerPhaseFunction()
{
    return &ProcessFramePass;
}

// Creates the manager on first use. Cleanup resets the pointer, so a call after it would build a
// new manager.
DirectorManager& GetDirectorManager()
{
    if (g_Manager == nullptr)
        g_Manager = TavroNew<DirectorManager>(kMemDirector);
    return *g_Manager;
}

DirectorManager::DirectorManager() = default;

// Frees only the callback records, which the manager allocated in AddGraph; the graphs their
// entries point to are not deleted here.
DirectorManager::~DirectorManager()
{
    for (Phase& phase : m_Phases)
        for (PhaseCallback* callback : phase.callbacks)
            TavroDelete(callback, kMemDirector);
}

// The node is owned by the stack until one of the drain loops pops it, handles its pointer and
// frees it.
void DirectorManager::Push(LockFreeStack& stack, void* pointer)
{
    auto* node = static_cast<QueueNode*>(TAVRO_MALLOC(kMemDirector, sizeof(QueueNode)));
    node->next = nullptr;
    node->pointer = pointer;
    stack.Push(node);
}

// Outside a phase the graph takes part at once. During a phase it waits for the next DrainQueues,
// since growing an entry list could move the storage that jobs are reading.
void DirectorManager::RegisterGraph(DirectorGraph* graph)
{
    if (m_Updating)
        Push(m_AddStack, graph);
    else
        AddGraph(graph);
}

// Removal is queued even outside a phase, so the graph must stay valid until the next DrainQueues,
// which also deletes it if destroyRequested is set.
void DirectorManager::UnregisterGraph(DirectorGraph* graph)
{
    Push(m_RemoveStack, graph);
}

void DirectorManager::AddGraph(DirectorGraph* graph)
{
    (graph->updatePhase == 0 ? m_FixedGraphs : m_FrameGraphs).push_back(graph);
    // players, outputIndices, roots and topologyHashes are parallel arrays: index i in each
    // describes the same player, so they must have equal lengths.
    Phase& phase = m_Phases[graph->updatePhase];
    for (uint64_t i = 0; i < graph->players.size(); ++i)
    {
        const DirectorGraphEntry entry{graph, graph->players[i], graph->outputIndices[i], graph->roots[i],
                                       graph->topologyHashes[i]};
        (graph->frameData.jobSafe ? phase.jobList : phase.mainThreadList).push_back(entry);
        // A player may ask for callbacks in phases other than the graph's own update phase, so the
        // target phase is looked up per request.
        dynamic_array<DirectorPhaseRequest> requests(kMemTempAlloc);
        graph->players[i]->RegisterPhaseCallbacks(requests);
        for (const DirectorPhaseRequest& request : requests)
        {
            Phase& target = m_Phases[request.phase];
            PhaseCallback* found = nullptr;
            // Requests for the same function in one phase share a record, so RunPhase calls that
            // function once with all its entries rather than once per player.
            for (PhaseCallback* callback : target.callbacks)
                if (callback->function == request.function)
                    found = callback;
            if (found == nullptr)
            {
                found = TavroNew<PhaseCallback>(kMemDirector);
                found->function = request.function;
                target.callbacks.push_back(found);
            }
            // This is a separate copy of the entry; a topology hash updated later in the phase
            // list does not reach it.
            found->entries.push_back(entry);
        }
    }
}

void DirectorManager::RemoveGraph(DirectorGraph* graph)
{
    dynamic_array<DirectorGraph*>& list = graph->updatePhase == 0 ? m_FixedGraphs : m_FrameGraphs;
    auto found = std::find(list.begin(), list.end(), graph);
    // A graph that is not registered is ignored, so its entries are searched for only once it has
    // been found in its list.
    if (found == list.end())
        return;
    RemoveSwap(list, uint64_t(found - list.begin()));
    auto ofGraph = [graph](const DirectorGraphEntry& entry) { return entry.graph == graph; };
    // All phases are searched because callbacks may sit outside the graph's own phase. A callback
    // record left without entries stays, and its function is then called with an empty array.
    for (Phase& phase : m_Phases)
    {
        RemoveEntries(phase.jobList, ofGraph);
        RemoveEntries(phase.mainThreadList, ofGraph);
        for (PhaseCallback* callback : phase.callbacks)
            RemoveEntries(callback->entries, ofGraph);
    }
}

void DirectorManager::FreeGraph(DirectorGraph* graph)
{
    TavroDelete(graph, kMemDirector);
}

void DirectorManager::DrainQueues()
{
    // Oldest first: a graph added and removed within one phase run is gone after it.
    auto drain = [](LockFreeStack& stack, auto&& handle)
    {
        QueueNode* chain = static_cast<QueueNode*>(stack.PopAll());
        // The stack hands back the newest node first. Pushes of A, B, C arrive as C, B, A, and
        // relinking each node in front of the last restores A, B, C.
        QueueNode* reversed = nullptr;
        while (chain != nullptr)
        {
            QueueNode* next = chain->next;
            chain->next = reversed;
            reversed = chain;
            chain = next;
        }
        while (reversed != nullptr)
        {
            QueueNode* next = reversed->next;
            handle(static_cast<DirectorGraph*>(reversed->pointer));
            TAVRO_FREE(kMemDirector, reversed);
            reversed = next;
        }
    };
    // Additions go before removals: the other way round, RemoveGraph would miss a graph still
    // waiting to be added, and the addition would then bring back a graph that may already be
    // deleted.
    drain(m_AddStack, [this](DirectorGraph* graph) { AddGraph(graph); });
    drain(m_RemoveStack,
          [this](DirectorGraph* graph)
          {
              RemoveGraph(graph);
              if (graph->destroyRequested)
                  FreeGraph(graph);
          });
}

void DirectorManager::QueuePlayableCreated(Playable* playable)
{
    if (playable != nullptr)
        Push(m_CreatedStack, playable);
}

void DirectorManager::QueuePlayableDestroyed(Playable* playable)
{
    if (playable == nullptr)
        return;
    // The script's object no longer reaches the node it is about to lose.
    if (ScriptingObjectPtr managed = playable->GetManagedObject())
    {
        // The handle field is touched only on objects whose class is the managed Playable or
        // derives from it, and cleared only if it still points to this node, so an object already
        // tied to another node keeps its link.
        ScriptingClassPtr base = GetEngineScriptingClassTable().playable;
        ScriptingClassPtr klass = ScriptingObjectGetClass(managed);
        if (base != nullptr && (klass == base || ScriptingClassIsSubclassOf(klass, base)))
            if (void** field = ScriptingHandleFieldAddress(managed); *field == playable)
                *field = nullptr;
    }
    // The node itself lives on until IntegratePlayables runs.
    Push(m_DestroyedStack, playable);
}

void DirectorManager::IntegratePlayables()
{
    // Unlike DrainQueues, this loop leaves the nodes in popped order: the live list is unordered,
    // and creations and destructions are drained separately.
    auto drain = [](LockFreeStack& stack, auto&& handle)
    {
        auto* node = static_cast<QueueNode*>(stack.PopAll());
        while (node != nullptr)
        {
            QueueNode* next = node->next;
            handle(static_cast<Playable*>(node->pointer));
            TAVRO_FREE(kMemDirector, node);
            node = next;
        }
    };
    // Creations first: a playable made and released since the last run is
    // live for an instant and then goes like any other.
    drain(m_CreatedStack,
          [this](Playable* playable)
          {
              m_LivePlayables.push_back(playable);
              // Index 0 means the script methods have not been looked up; -1 means they were and
              // there are none. A nonzero index is therefore left alone.
              if (playable->GetScriptMethodsIndex() != 0)
                  return;
              if (ScriptingObjectPtr managed = playable->GetManagedObject())
                  playable->SetScriptMethodsIndex(GetScriptMethodsIndex(ScriptingObjectGetClass(managed)));
          });
    drain(m_DestroyedStack,
          [this](Playable* playable)
          {
              auto found = std::find(m_LivePlayables.begin(), m_LivePlayables.end(), playable);
              // Released twice, or never made here: nothing of ours to free.
              if (found == m_LivePlayables.end())
                  return;
              RemoveSwap(m_LivePlayables, uint64_t(found - m_LivePlayables.begin()));
              playable->ReleaseManagedHandle();
              TavroDelete(playable, kMemDirector);
          });
}

// Returns a one-based index into m_ScriptMethods, or -1 when the class has no script methods. Both
// outcomes are cached by class in m_ScriptClasses, so the costly method lookup happens once per
// class until the cache is cleared.
int16_t DirectorManager::GetScriptMethodsIndex(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return -1;
    // m_ScriptClasses is sorted by class pointer; the binary search in find depends on record
    // inserting at the matching position.
    auto byClass = [](const ScriptClassIndex& entry, ScriptingClassPtr key) { return entry.klass < key; };
    auto find = [&](ScriptingClassPtr key) -> const ScriptClassIndex*
    {
        auto found = std::lower_bound(m_ScriptClasses.begin(), m_ScriptClasses.end(), key, byClass);
        return found != m_ScriptClasses.end() && found->klass == key ? &*found : nullptr;
    };
    auto record = [&](ScriptingClassPtr key, int16_t index)
    {
        m_ScriptClasses.insert(std::lower_bound(m_ScriptClasses.begin(), m_ScriptClasses.end(), key, byClass),
                               ScriptClassIndex{key, index});
    };
    if (const ScriptClassIndex* hit = find(klass))
        return hit->index;

    // The managed Playable's own methods are not the script's.
    ScriptingClassPtr base = GetEngineScriptingClassTable().playable;
    // A class the runtime made around a script's class shares that class's entry.
    ScriptingClassPtr reached = klass;
    while (reached != nullptr && reached != base && ScriptingClassIsRuntimeGenerated(reached))
        reached = ScriptingClassGetParent(reached);
    if (reached != klass)
        if (const ScriptClassIndex* hit = find(reached))
        {
            // The index is copied out first because record inserts into the array that hit points
            // into and may move its elements.
            const int16_t index = hit->index;
            record(klass, index);
            return index;
        }

    static const char* const kNames[PlayableScriptMethods::kSlotCount] = {"PrepareFrame", "ProcessFrame",
                                                                          "OnSetTime", "OnSetPlayState"};
    PlayableScriptMethods methods{};
    bool any = false;
    // For each slot the search climbs from the script's class towards the managed Playable and
    // stops at the first class that declares the method, so the most derived one wins. If B
    // derives from A, with ProcessFrame in B and PrepareFrame in A, the set holds both.
    for (int slot = 0; slot < PlayableScriptMethods::kSlotCount; ++slot)
        for (ScriptingClassPtr current = reached;
             current != nullptr && current != base && methods.methods[slot] == nullptr;
             current = ScriptingClassGetParent(current))
        {
            // Each lookup is confined to one class; otherwise it could return a method inherited
            // from the managed Playable, which the loop is meant to leave out.
            methods.methods[slot] =
                ScriptingFindMethodWithFlags(current, kNames[slot], -1, kScriptingMethodNoBaseClasses);
            any = any || methods.methods[slot] != nullptr;
        }
    int16_t index = -1;
    if (any)
    {
        m_ScriptMethods.push_back(methods);
        // Taking the size after the push makes the first set number 1, which leaves 0 free as the
        // mark for a class not looked up yet.
        index = int16_t(m_ScriptMethods.size());
    }
    // The climb over generated classes can run past the last parent and end at null, which must
    // not become a key.
    if (reached != nullptr)
        record(reached, index);
    if (reached != klass)
        record(klass, index);
    return index;
}

// Zero, -1 and indices past the end give null. The result points into m_ScriptMethods, which can
// grow or be cleared, so it should be fetched anew rather than kept.
const PlayableScriptMethods* DirectorManager::GetScriptMethods(int16_t index) const
{
    if (index <= 0 || uint64_t(index) > m_ScriptMethods.size())
        return nullptr;
    return &m_ScriptMethods[uint64_t(index - 1)];
}

void DirectorManager::DestroyQueuedPlayables()
{
    // The first pass moves queued creations into the live list, so that the loop below reaches
    // them too.
    IntegratePlayables();
    // A scene's classes may go with it: every class is looked up again.
    m_ScriptClasses.clear();
    m_ScriptMethods.clear();
    // Queueing only pushes onto a stack and leaves m_LivePlayables unchanged during the loop; the
    // second integration then removes and deletes the nodes.
    for (Playable* playable : m_LivePlayables)
        QueuePlayableDestroyed(playable);
    IntegratePlayables();
}

// Prepares one entry, either inside a share of the parallel job or directly on the thread running
// the phase.
void DirectorManager::PrepareEntryJob(void* data)
{
    auto& entry = *static_cast<DirectorGraphEntry*>(data);
    DirectorFrameData& frameData = entry.graph->frameData;
    const DirectorWalkResult walk = PrepareFrameWalk(frameData, entry.root, entry.player, entry.outputIndex);
    // The new hash is stored after the player has been told, so a change is reported once. The
    // flag itself lasts until AdvanceGraph clears the evaluation flags.
    if (walk.topologyHash != entry.topologyHash)
    {
        frameData.evaluationFlags |= kTopologyChangedFlag;
        entry.player->OnGraphTopologyChanged(frameData, entry.root, entry.outputIndex);
        entry.topologyHash = walk.topologyHash;
    }
}

void DirectorManager::RunPhase(int index)
{
    // Both queues are emptied before m_Updating is set, while no job holds pointers into the
    // lists.
    DrainQueues();
    IntegratePlayables();
    m_Updating = true;
    Phase& phase = m_Phases[index];
    JobHandle jobs;
    // A graph's walk is a few microseconds: a job per graph spent a share of
    // the workers' time taking jobs from the shared list. Runs of graphs go
    // to a job each instead, a few per thread, so that a worker preempted in
    // the middle of its run holds back only a small part of the phase.
    struct Shares
    {
        DirectorGraphEntry* entries;
        uint64_t count;
        unsigned shares;
    } shares{phase.jobList.data(), phase.jobList.size(), 0};
    if (JobQueue* queue = GetJobQueue(); queue != nullptr && !phase.jobList.empty())
    {
        constexpr uint64_t kSharesPerThread = 4;
        constexpr uint64_t kMaxShares = 64;
        // With 100 entries and three workers this gives min(100, 4 * 4, 64) = 16 shares. The list
        // is not empty here, so there is at least one share and the divisions in the job are
        // valid.
        shares.shares = unsigned(
            std::min({shares.count, uint64_t(queue->GetWorkerCount() + 1) * kSharesPerThread, kMaxShares}));
        SubmitParallelJob(
            jobs,
            [](void* data, unsigned share)
            {
                const auto& batch = *static_cast<const Shares*>(data);
                // Integer bounds cover each entry exactly once even when the split is uneven: 10
                // entries in 4 shares become 0-2, 2-5, 5-7 and 7-10, with the upper bound
                // excluded.
                const uint64_t end = batch.count * (share + 1) / batch.shares;
                for (uint64_t i = batch.count * share / batch.shares; i < end; ++i)
                    PrepareEntryJob(&batch.entries[i]);
            },
            &shares, int(shares.shares));
    }
    else
        for (DirectorGraphEntry& entry : phase.jobList)
            PrepareEntryJob(&entry);
    // These entries are not marked job safe, so they are walked on the calling thread while the
    // workers deal with the others.
    for (DirectorGraphEntry& entry : phase.mainThreadList)
        PrepareEntryJob(&entry);
    // The jobs use the shares record on this stack frame, so the wait must come before the
    // function returns. It also ensures that the callbacks see only prepared graphs.
    if (!jobs.IsEmpty())
        WaitForJob(jobs);
    for (PhaseCallback* callback : phase.callbacks)
        callback->function(callback->entries);
    m_Updating = false;
}

namespace
{
// Starts a new frame for one graph. The previous time and tick values must be saved before time
// moves on, so that the previous and current values span exactly this step.
void AdvanceGraph(DirectorGraph& graph, double delta, float timeScale)
{
    DirectorFrameData& frame = graph.frameData;
    frame.evaluationFlags = 0;
    frame.timeScale = timeScale;
    frame.frameId += 1;
    frame.previousTime = frame.time;
    frame.previousTickCount = frame.tickCount;
    frame.previousTickRate = frame.tickRate;
    frame.time += delta;
}

// Shared, read-only input for all shares. AdvanceAll fills in graphs, count and shares; callers
// supply the time values.
struct AdvanceBatch
{
    DirectorGraph* const* graphs;
    double deltaTime, unscaledDeltaTime, fixedDeltaTime;
    float timeScale;
    bool fixed;
    unsigned count, shares;
};

void AdvanceOne(void* data, unsigned index)
{
    const auto& batch = *static_cast<const AdvanceBatch*>(data);
    DirectorGraph& graph = *batch.graphs[index];
    double delta = batch.fixedDeltaTime;
    // Fixed graphs ignore their time mode. For the others, mode 0 counts as game time, and a mode
    // that is neither game nor unscaled time gets a delta of 0: its time stands still while its
    // frame id still rises.
    if (!batch.fixed)
        delta = graph.timeUpdateMode == 0 || graph.timeUpdateMode == kDirectorGameTime ? batch.deltaTime
                : graph.timeUpdateMode == kDirectorUnscaledTime ? batch.unscaledDeltaTime
                                                                : 0.0;
    AdvanceGraph(graph, delta, batch.timeScale);
}

// A share of the graphs, a run of them in a row: a graph's advance is a few
// stores, far less than what the queue's threads spend taking one job each
// from the shared list when there is a job per graph.
void AdvanceShare(void* data, unsigned share)
{
    const auto& batch = *static_cast<const AdvanceBatch*>(data);
    // The product is formed in 64 bits so that a large count cannot overflow it. Ten graphs in
    // three shares become 0-3, 3-6 and 6-10.
    const unsigned end = unsigned(uint64_t(batch.count) * (share + 1) / batch.shares);
    for (unsigned i = unsigned(uint64_t(batch.count) * share / batch.shares); i < end; ++i)
        AdvanceOne(data, i);
}

// At most one share per thread of the queue.
constexpr unsigned kMaxAdvanceShares = 16;

void AdvanceAll(const dynamic_array<DirectorGraph*>& graphs, AdvanceBatch batch)
{
    if (graphs.empty())
        return;
    batch.graphs = graphs.data();
    batch.count = unsigned(graphs.size());
    JobQueue* queue = GetJobQueue();
    // Without a job queue the graphs are advanced one by one right here, and shares is not used.
    if (queue == nullptr)
    {
        for (unsigned i = 0; i < batch.count; ++i)
            AdvanceOne(&batch, i);
        return;
    }
    // With 100 graphs and seven workers this gives 8 shares; the extra one is for the thread that
    // waits.
    batch.shares = std::min({batch.count, unsigned(queue->GetWorkerCount()) + 1, kMaxAdvanceShares});
    JobHandle handle;
    SubmitParallelJob(handle, &AdvanceShare, &batch, int(batch.shares));
    // The batch is a local copy that the jobs read through a pointer, so it has to outlive them.
    WaitForJob(handle);
}
} // namespace

void DirectorManager::AdvanceFrameGraphs(double deltaTime, double unscaledDeltaTime, float timeScale)
{
    // The pool is topped up here and not in the fixed update, which may run a different number of
    // times per frame.
    playable_pool::TopUp();
    m_UnscaledDeltaTime = unscaledDeltaTime;
    AdvanceAll(m_FrameGraphs,
               AdvanceBatch{nullptr, deltaTime, unscaledDeltaTime, 0.0, timeScale, false, 0, 1});
}

void DirectorManager::AdvanceFixedGraphs(double fixedDeltaTime, float timeScale)
{
    AdvanceAll(m_FixedGraphs, AdvanceBatch{nullptr, 0.0, 0.0, fixedDeltaTime, timeScale, true, 0, 1});
}

// Removes the graphs whose only player is this one; graphs shared with other players stay. It
// edits the lists directly instead of queueing, so it must not be called while a phase is running.
void DirectorManager::RemovePlayer(DirectorPlayer& player)
{
    for (dynamic_array<DirectorGraph*>* list : {&m_FrameGraphs, &m_FixedGraphs})
    {
        // The matches are gathered first because RemoveGraph reorders the list being searched.
        dynamic_array<DirectorGraph*> owned(kMemTempAlloc);
        for (DirectorGraph* graph : *list)
            if (graph->players.size() == 1 && graph->players[0] == &player)
                owned.push_back(graph);
        for (DirectorGraph* graph : owned)
            RemoveGraph(graph);
    }
}

void DirectorManager::Shutdown()
{
    // Waiting graphs are brought in first so that their players are unbound as well.
    DrainQueues();
    for (dynamic_array<DirectorGraph*>* list : {&m_FrameGraphs, &m_FixedGraphs})
    {
        // OnUnbind runs over a copy, since registering a graph outside a phase changes the list at
        // once.
        dynamic_array<DirectorGraph*> graphs(kMemTempAlloc);
        for (DirectorGraph* graph : *list)
            graphs.push_back(graph);
        for (DirectorGraph* graph : graphs)
            for (DirectorPlayer* player : graph->players)
                player->OnUnbind();
    }
    // A second drain handles graphs that were queued for removal while the players unbound; the
    // remaining playables are destroyed after that.
    DrainQueues();
    DestroyQueuedPlayables();
}

const dynamic_array<DirectorGraphEntry>*
DirectorManager::CallbackEntries(int phase, DirectorPhaseFunction function) const
{
    // The phase is used as an index without a check. Null means that no player ever asked for this
    // function in this phase, while an empty array means that its entries have since been removed.
    for (const PhaseCallback* callback : m_Phases[phase].callbacks)
        if (callback->function == function)
            return &callback->entries;
    return nullptr;
}
