/*
 * Plays one playable at a time by wrapping it in a new DirectorGraph and handing that graph to the
 * DirectorManager, which advances its time and runs its phases. Play drops the old graph, sets
 * time mode and phase, binds the playable and activates last, because the phase is frozen once the
 * graph counts as registered. Stop gives the graph up, either to the manager's removal queue or by
 * deleting it on the spot. Between graphs m_Graph is null, which SetTime, GetTime and Stop allow
 * for.
 */
#include "runtime/animation/DirectorPlayer.h"

#include "runtime/animation/DirectorManager.h"
#include "runtime/animation/Playable.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scripting/ScriptingApi.h"

IMPLEMENT_OBJECT_CLASS(DirectorPlayer, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(DirectorPlayer)

DirectorPlayer::DirectorPlayer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

DirectorPlayer::~DirectorPlayer()
{
    // Inside a destructor the virtual call resolves to this class's Stop, so an override in a
    // derived class does not run here.
    Stop();
}

template <class TransferFunction> void DirectorPlayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
INSTANTIATE_OBJECT_TRANSFER(DirectorPlayer)

void DirectorPlayer::ReleaseOnMainThread()
{
    GetDirectorManager().RemovePlayer(*this);
    Stop();
    Super::ReleaseOnMainThread();
}

void DirectorPlayer::SetTime(double time)
{
    if (m_Graph == nullptr)
        return;
    m_Graph->frameData.time = time;
    // With the default tickRate of 0 the product is 0 for any finite time, so tickCount stays 0.
    m_Graph->frameData.tickCount = uint64_t(double(m_Graph->frameData.tickRate) * time);
}

double DirectorPlayer::GetTime() const
{
    return m_Graph != nullptr ? m_Graph->frameData.time : 0.0;
}

void DirectorPlayer::Play(Playable* playable, void* userData)
{
    Stop();
    m_Graph = TavroNew<DirectorGraph>(kMemDirector);
    m_Graph->timeUpdateMode = GetTimeUpdateMode();
    ApplyUpdatePhase();
    Bind(playable, -1, userData);
    Activate();
}

void DirectorPlayer::RegisterPhaseCallbacks(dynamic_array<DirectorPhaseRequest>& out)
{
    out.push_back(DirectorPhaseRequest{GetBasePlayerPhaseFunction(), 2});
}

void DirectorPlayer::Activate()
{
    if (m_Graph->registered)
        return;
    // Reads the object back through the handle that Bind created, so Bind has to come first.
    m_Graph->frameData.userData = ScriptingGCHandleGetTarget(m_Graph->userDataHandle);
    if (m_Graph->timeUpdateMode != kDirectorManualTime)
        GetDirectorManager().RegisterGraph(m_Graph);
    // Set for manual graphs too, which is why Stop tests the time mode as well as this flag.
    m_Graph->registered = true;
}

void DirectorPlayer::Bind(Playable* playable, int32_t outputIndex, void* userData)
{
    if (playable == nullptr)
    {
        ErrorString("The playable you are trying to bind is null.");
        return;
    }
    Playable::Connect(playable, kPlayerMarker, -1, -1);
    m_Graph->players.push_back(this);
    // A negative index picks the last output: with 3 outputs, -1 becomes 2. Players, output
    // indices, roots and hashes are parallel arrays, so one bind appends one element to each.
    m_Graph->outputIndices.push_back(outputIndex < 0 ? playable->OutputCount() - 1 : outputIndex);
    m_Graph->roots.push_back(playable);
    m_Graph->frameData.frameId = 0;
    // The graph keeps the scripts' object alive while it plays.
    if (userData != nullptr)
    {
        ScriptingGCHandleFree(m_Graph->userDataHandle);
        m_Graph->userDataHandle = ScriptingGCHandleNew(static_cast<ScriptingObjectPtr>(userData));
    }
    const DirectorWalkResult walk =
        PrepareFrameWalk(m_Graph->frameData, playable, this, m_Graph->outputIndices.back());
    m_Graph->frameData.jobSafe = walk.jobSafe;
    m_Graph->topologyHashes.push_back(walk.topologyHash);
}

void DirectorPlayer::Stop()
{
    if (m_Graph == nullptr)
        return;
    m_Graph->destroyRequested = true;
    ScriptingGCHandleFree(m_Graph->userDataHandle);
    m_Graph->userDataHandle = 0;
    m_Graph->frameData.userData = nullptr;
    if (m_Graph->registered && m_Graph->timeUpdateMode != kDirectorManualTime)
        // Phase lists may still name the graph: the manager frees it when
        // it drains its removal queue.
        GetDirectorManager().UnregisterGraph(m_Graph);
    else
        // A graph the manager never saw (manual time) would otherwise leak.
        TavroDelete(m_Graph, kMemDirector);
    m_Graph = nullptr;
}

void DirectorPlayer::ApplyUpdatePhase()
{
    SetGraphPhase(2);
}

void DirectorPlayer::SetGraphPhase(int32_t phase)
{
    if (m_Graph != nullptr && !m_Graph->registered && m_Graph->updatePhase != phase)
        m_Graph->updatePhase = phase;
}
