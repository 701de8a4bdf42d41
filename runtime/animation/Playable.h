#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/scripting/ScriptingTypes.h"

struct DirectorFrameData;
struct PlayableScriptMethods;
class ScriptingInvocation;
class AnimationPlayable;
class DirectorPlayer;
class Playable;

// One port: an input's weight and playable, or an output's playable.
struct PlayablePort
{
    float weight;
    Playable* playable;
};

// An output port bound to a director player holds this marker instead of a playable.
inline Playable* const kPlayerMarker = reinterpret_cast<Playable*>(uintptr_t(2));

// A node's ports, from a pool of five size classes (capacity 4 << class), so
// that graphs are built and torn down without general allocation.
struct PlayablePorts
{
    PlayablePorts* next = nullptr; // the pool's free-list link
    dynamic_array<PlayablePort> inputs = dynamic_array<PlayablePort>(kMemDirector);
    dynamic_array<PlayablePort> outputs = dynamic_array<PlayablePort>(kMemDirector);
    int32_t sizeClass = 0;
};

namespace playable_pool
{
constexpr int kSizeClassCount = 5;
// A record of the class with both port lists empty.
PlayablePorts* Acquire(int sizeClass);
// The record's ports in a record of the next class (or, at the last class,
// in the record itself with both capacities doubled).
PlayablePorts* Grow(PlayablePorts* ports);
void Release(PlayablePorts* ports);
// Once a frame: a class that ran dry gets as many new free records as it
// has made so far.
void TopUp();
int AllocatedCount(int sizeClass);
int InUseCount(int sizeClass);
// Frees every record on the free lists (shutdown).
void FreeAll();
} // namespace playable_pool

// A node of a director graph: weighted input ports, output ports and a play
// state. Nodes that call no script methods are safe to walk from jobs.
class Playable
{
public:
    Playable();
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    virtual bool IsJobSafe() const { return m_ScriptMethodsIndex == -1; }
    // The base kind calls the managed PrepareFrame when its class defines it.
    virtual void PrepareFrame(const DirectorFrameData& frameData);
    virtual void SetTime(double time);
    virtual double GetTime() const { return 0; }
    virtual void SetPlayState(int32_t state);
    virtual int32_t GetPlayState() const { return m_PlayState; }
    // The base kind calls the managed ProcessFrame with the graph's user data.
    virtual void ProcessFrame(int32_t outputIndex, const DirectorFrameData& frameData,
                              DirectorPlayer* player);
    // The node as an animation node (null for every other kind): graphs
    // are walked through it every frame, faster than a cast.
    virtual AnimationPlayable* AsAnimationPlayable() { return nullptr; }
    // Frees what keeps a managed companion alive: the handle on the managed
    // playable this node serves, when it serves one.
    virtual void ReleaseManagedHandle();
    virtual bool SetInput(Playable* playable, int32_t index);
    virtual bool SetOutput(Playable* playable, int32_t index);

    int InputCount() const { return int(m_Ports->inputs.size()); }
    int OutputCount() const { return int(m_Ports->outputs.size()); }
    const PlayablePort& InputAt(int index) const { return m_Ports->inputs[uint64_t(index)]; }
    const PlayablePort& OutputAt(int index) const { return m_Ports->outputs[uint64_t(index)]; }
    int SizeClass() const { return m_Ports->sizeClass; }
    int InputCapacity() const { return int(m_Ports->inputs.capacity()); }
    uint64_t GetConnectionVersion() const { return m_ConnectionVersion; }
    int16_t GetScriptMethodsIndex() const { return m_ScriptMethodsIndex; }
    // Set by the director on the main thread, once the class is looked up.
    void SetScriptMethodsIndex(int16_t index) { m_ScriptMethodsIndex = index; }
    // The managed playable this node serves (null for nodes native code
    // made), kept alive by a strong handle until ReleaseManagedHandle. Its
    // methods are looked up on the main thread, so until then the node
    // counts as calling script methods.
    void AttachManagedObject(ScriptingObjectPtr object);
    ScriptingObjectPtr GetManagedObject() const { return m_ManagedObject; }

    // Source's output to target's input; a target that is null or the
    // player marker takes no input. False at the first refusal.
    static bool Connect(Playable* source, Playable* target, int32_t sourceOutputIndex,
                        int32_t targetInputIndex);
    static void Disconnect(Playable* playable, int32_t inputIndex);
    // Every input disconnected; the node is left with no port at all.
    static void ClearInputs(Playable* playable);
    static void SetInputWeight(Playable* playable, int32_t index, float weight);
    float GetInputWeight(int32_t index) const;

protected:
    int16_t m_ScriptMethodsIndex = -1;

private:
    // The entry of this node's managed class, null without one.
    const PlayableScriptMethods* ScriptMethods() const;
    void CallScript(ScriptingMethodPtr method, ScriptingInvocation& invocation) const;

private:
    int32_t m_PlayState = 1;
    PlayablePorts* m_Ports = nullptr;
    ScriptingObjectPtr m_ManagedObject = nullptr;
    ScriptingGCHandle m_ManagedHandle = 0;
    uint64_t m_ConnectionVersion = 1;
};
