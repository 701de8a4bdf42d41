#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/scene/Behaviour.h"

class Playable;
class DirectorPlayer;
struct DirectorPhaseRequest;

// What every playable of a graph is handed each frame.
struct DirectorFrameData
{
    uint32_t frameId = 0;
    double time = 0;
    uint64_t tickCount = 0;
    uint32_t tickRate = 0; // no discrete stepping here
    double previousTime = 0;
    uint64_t previousTickCount = 0;
    uint32_t previousTickRate = 0;
    float timeScale = 1;
    bool jobSafe = false;
    int32_t evaluationFlags = 0; // bit 0: the topology changed this frame
    void* userData = nullptr;    // the managed object the graph's handle keeps
};

constexpr int32_t kTopologyChangedFlag = 1;

enum DirectorTimeUpdateMode : int32_t
{
    kDirectorGameTime = 1,
    kDirectorUnscaledTime = 2,
    kDirectorManualTime = 3, // never scheduled: time moves through SetTime only
};

// One bound graph: the playables a player plays and the time they share.
struct DirectorGraph
{
    int32_t timeUpdateMode = kDirectorGameTime;
    dynamic_array<DirectorPlayer*> players = dynamic_array<DirectorPlayer*>(kMemDirector);
    dynamic_array<Playable*> roots = dynamic_array<Playable*>(kMemDirector);
    dynamic_array<uint64_t> topologyHashes = dynamic_array<uint64_t>(kMemDirector);
    dynamic_array<int32_t> outputIndices = dynamic_array<int32_t>(kMemDirector);
    DirectorFrameData frameData;
    int32_t updatePhase = 2;
    bool registered = false;
    bool destroyRequested = false;
    uint32_t userDataHandle = 0;
};

// A behaviour that plays at most one graph of playables through the
// director's phases; the animator is the one kind here.
class DirectorPlayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(DirectorPlayer, Behaviour, 320)
    DECLARE_OBJECT_SERIALIZE()
public:
    DirectorPlayer(MemLabelId label, ObjectCreationMode mode);
    ~DirectorPlayer() override;

    void ReleaseOnMainThread() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // The passes the player wants run over its graphs, by phase.
    virtual void RegisterPhaseCallbacks(dynamic_array<DirectorPhaseRequest>& out);
    virtual int32_t GetTimeUpdateMode() const { return kDirectorGameTime; }
    virtual void SetTime(double time);
    virtual double GetTime() const;
    // Binds a new graph that plays the playable's output (userData may be null).
    virtual void Play(Playable* playable, void* userData);
    virtual void Stop();
    virtual void OnUnbind() {}
    virtual void OnGraphTopologyChanged(DirectorFrameData& frameData, Playable* playable, int32_t outputIndex)
    {
        (void)frameData, (void)playable, (void)outputIndex;
    }
    // The phase the graph runs in, while it is not registered.
    virtual void ApplyUpdatePhase();

    DirectorGraph* GetGraph() const { return m_Graph; }

protected:
    void SetGraphPhase(int32_t phase);

private:
    void Bind(Playable* playable, int32_t outputIndex, void* userData);
    void Activate();

    DirectorGraph* m_Graph = nullptr;
};
