/*
 * Implements the nodes of a playable graph and the pool their port records come from. Each
 * Playable holds one record with its input and output ports; connecting writes both ends of a
 * link, and an input list that fills up moves to a record of the next size class. Time and play
 * state travel from a node down through its inputs, unless script methods on the node stop them.
 * Script calls need both an attached managed object and a positive methods index. Released records
 * return to lock-free lists, which TopUp refills after Acquire has found one empty.
 */
#include "runtime/animation/Playable.h"

#include <atomic>
#include <cstdio>

#include "runtime/animation/DirectorManager.h"
#include "runtime/animation/DirectorPlayer.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/LockFreeStack.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingInvocation.h"

namespace
{
// Counters and free lists are kept per size class. The allocated count covers records in use and
// free ones alike, so it falls only when FreeAll deletes records.
struct PortPool
{
    float preallocationFactor = 1.0f;
    // Set when Acquire had to create a record, which tells TopUp that there may be something to
    // refill.
    std::atomic<int32_t> dirty{0};
    std::atomic<int32_t> allocated[playable_pool::kSizeClassCount] = {};
    std::atomic<int32_t> inUse[playable_pool::kSizeClassCount] = {};
    LockFreeStack free[playable_pool::kSizeClassCount];
};

PortPool g_Pool;

// What a script's PrepareFrame and ProcessFrame receive of the frame, laid
// out as the managed value is: a 32-bit frame id, then three 64-bit fields,
// so the time scale crosses widened to a double.
struct ManagedFrameData
{
    uint32_t frameId;
    double time;
    double previousTime;
    double timeScale;
};
// Four bytes of id, four of padding and three 8-byte fields make 32.
static_assert(sizeof(ManagedFrameData) == 32);

ManagedFrameData ToManaged(const DirectorFrameData& frameData)
{
    return {frameData.frameId, frameData.time, frameData.previousTime, frameData.timeScale};
}

// Capacity doubles with each class: class 0 reserves 4 ports a side, class 1 reserves 8 and class
// 2 reserves 16. The new record is not counted as in use; Acquire does that.
PlayablePorts* MakeRecord(int sizeClass)
{
    auto* ports = TavroNew<PlayablePorts>(kMemDirector);
    ports->sizeClass = sizeClass;
    ports->inputs.reserve(uint64_t(4) << sizeClass);
    ports->outputs.reserve(uint64_t(4) << sizeClass);
    g_Pool.allocated[sizeClass].fetch_add(1);
    return ports;
}
} // namespace

namespace playable_pool
{
PlayablePorts* Acquire(int sizeClass)
{
    auto* ports = static_cast<PlayablePorts*>(g_Pool.free[sizeClass].Pop());
    if (ports == nullptr)
    {
        ports = MakeRecord(sizeClass);
        g_Pool.dirty.store(1);
    }
    g_Pool.inUse[sizeClass].fetch_add(1);
    // A thread still popping may be reading this link of a record it lost.
    StoreNextLink(ports, nullptr);
    // Release leaves the old ports in the record, so they are emptied here before reuse.
    ports->inputs.clear();
    ports->outputs.clear();
    return ports;
}

// The caller must store the returned pointer in place of its own: except in the largest class, the
// record passed in has gone back to the pool.
PlayablePorts* Grow(PlayablePorts* ports)
{
    // There is no larger class to move to, so the same record doubles its arrays and is returned.
    if (ports->sizeClass >= kSizeClassCount - 1)
    {
        ports->inputs.reserve(ports->inputs.capacity() * 2);
        ports->outputs.reserve(ports->outputs.capacity() * 2);
        return ports;
    }
    PlayablePorts* grown = Acquire(ports->sizeClass + 1);
    // Ports are copied in order, so the indices that connections use stay valid.
    for (const PlayablePort& port : ports->inputs)
        grown->inputs.push_back(port);
    for (const PlayablePort& port : ports->outputs)
        grown->outputs.push_back(port);
    Release(ports);
    return grown;
}

void Release(PlayablePorts* ports)
{
    if (ports == nullptr)
        return;
    // Counted before the push, because once pushed the record may be taken by another thread.
    g_Pool.inUse[ports->sizeClass].fetch_sub(1);
    g_Pool.free[ports->sizeClass].Push(ports);
}

void TopUp()
{
    if (g_Pool.dirty.load() == 0)
        return;
    for (int sizeClass = 0; sizeClass < kSizeClassCount; ++sizeClass)
    {
        const int made = g_Pool.allocated[sizeClass].load();
        // Skips a class that still has a free record or that has never been used.
        if (!g_Pool.free[sizeClass].IsEmpty() || made == 0)
            continue;
        // Read from the count before the loop, since MakeRecord raises it. With 6 records made,
        // none free and a factor of 1.0, 6 more are added, for 12 in all.
        const int count = int(float(made) * g_Pool.preallocationFactor);
        for (int i = 0; i < count; ++i)
            g_Pool.free[sizeClass].Push(MakeRecord(sizeClass));
    }
    g_Pool.dirty.store(0);
}

int AllocatedCount(int sizeClass)
{
    return g_Pool.allocated[sizeClass].load();
}

int InUseCount(int sizeClass)
{
    return g_Pool.inUse[sizeClass].load();
}

// Deletes only the records lying in the free lists; those still held by playables stay allocated
// and counted.
void FreeAll()
{
    for (int sizeClass = 0; sizeClass < kSizeClassCount; ++sizeClass)
        while (auto* ports = static_cast<PlayablePorts*>(g_Pool.free[sizeClass].Pop()))
        {
            g_Pool.allocated[sizeClass].fetch_sub(1);
            TavroDelete(ports, kMemDirector);
        }
}
} // namespace playable_pool

Playable::Playable() : m_Ports(playable_pool::Acquire(0))
{
    // One unconnected output is there from the start, so SetOutput with index 0 or -1 has a port
    // to write.
    m_Ports->outputs.push_back(PlayablePort{0.0f, nullptr});
}

Playable::~Playable()
{
    ScriptingGCHandleFree(m_ManagedHandle);
    playable_pool::Release(m_Ports);
}

// Passing null just detaches the current object. Attaching resets the methods index to 0, so no
// script method runs until a positive index is set afterwards.
void Playable::AttachManagedObject(ScriptingObjectPtr object)
{
    ReleaseManagedHandle();
    if (object == nullptr)
        return;
    m_ManagedObject = object;
    m_ManagedHandle = ScriptingGCHandleNew(object);
    m_ScriptMethodsIndex = 0;
}

void Playable::ReleaseManagedHandle()
{
    ScriptingGCHandleFree(m_ManagedHandle);
    m_ManagedHandle = 0;
    m_ManagedObject = nullptr;
}

const PlayableScriptMethods* Playable::ScriptMethods() const
{
    return m_ScriptMethodsIndex > 0 && m_ManagedObject != nullptr
               ? GetDirectorManager().GetScriptMethods(m_ScriptMethodsIndex)
               : nullptr;
}

// Arguments must already be in the invocation, and callers check the method for null first.
void Playable::CallScript(ScriptingMethodPtr method, ScriptingInvocation& invocation) const
{
    invocation.SetMethod(ScriptingMakeMethodHandle(method));
    invocation.SetTarget(m_ManagedObject);
    // A script's exception is logged by the call and ends only the call.
    InvokeIgnoringException(invocation);
}

void Playable::PrepareFrame(const DirectorFrameData& frameData)
{
    const PlayableScriptMethods* methods = ScriptMethods();
    if (methods == nullptr || methods->methods[PlayableScriptMethods::kPrepareFrame] == nullptr)
        return;
    ManagedFrameData managed = ToManaged(frameData);
    ScriptingInvocation invocation;
    invocation.AddStruct(&managed);
    CallScript(methods->methods[PlayableScriptMethods::kPrepareFrame], invocation);
}

void Playable::ProcessFrame(int32_t outputIndex, const DirectorFrameData& frameData, DirectorPlayer* player)
{
    (void)outputIndex, (void)player;
    const PlayableScriptMethods* methods = ScriptMethods();
    if (methods == nullptr || methods->methods[PlayableScriptMethods::kProcessFrame] == nullptr)
        return;
    ManagedFrameData managed = ToManaged(frameData);
    ScriptingInvocation invocation;
    invocation.AddStruct(&managed);
    // The script method takes the frame first and the user data second, so the order of these two
    // calls matters.
    invocation.AddObject(static_cast<ScriptingObjectPtr>(frameData.userData));
    CallScript(methods->methods[PlayableScriptMethods::kProcessFrame], invocation);
}

void Playable::SetTime(double time)
{
    // A class with script methods but no OnSetTime keeps the time to itself.
    if (const PlayableScriptMethods* methods = ScriptMethods())
    {
        ScriptingMethodPtr method = methods->methods[PlayableScriptMethods::kOnSetTime];
        if (method == nullptr)
            return;
        ScriptingInvocation invocation;
        // The script receives the time narrowed to a float, while inputs below receive the full
        // double.
        invocation.AddFloat(float(time));
        CallScript(method, invocation);
    }
    // The player marker is a sentinel, not an object to call. An input reached by two paths is set
    // twice, and the recursion relies on the inputs forming no cycle.
    for (const PlayablePort& port : m_Ports->inputs)
        if (port.playable != nullptr && port.playable != kPlayerMarker)
            port.playable->SetTime(time);
}

void Playable::SetPlayState(int32_t state)
{
    // Stored before the script check, so the node keeps the new state even when a missing
    // OnSetPlayState stops it from reaching the inputs.
    m_PlayState = state;
    if (const PlayableScriptMethods* methods = ScriptMethods())
    {
        ScriptingMethodPtr method = methods->methods[PlayableScriptMethods::kOnSetPlayState];
        if (method == nullptr)
            return;
        ScriptingInvocation invocation;
        invocation.AddEnum(state);
        CallScript(method, invocation);
    }
    for (const PlayablePort& port : m_Ports->inputs)
        if (port.playable != nullptr && port.playable != kPlayerMarker)
            port.playable->SetPlayState(state);
}

// Index -1 appends a port with weight 1, while another index replaces the playable in an existing
// port and keeps its weight. The connection version rises even when the call is refused.
bool Playable::SetInput(Playable* playable, int32_t index)
{
    ++m_ConnectionVersion;
    dynamic_array<PlayablePort>& inputs = m_Ports->inputs;
    if (index == -1)
    {
        // Grows one port early: with capacity 4 and 3 inputs, 3 + 1 reaches 4, so the ports move
        // before the fourth is added.
        if (inputs.size() + 1 >= inputs.capacity())
            m_Ports = playable_pool::Grow(m_Ports);
        // Goes through m_Ports again because the reference taken above may belong to the record
        // Grow has released.
        m_Ports->inputs.push_back(PlayablePort{1.0f, playable});
        return true;
    }
    if (index < 0 || uint64_t(index) >= inputs.size() || inputs[uint64_t(index)].playable == kPlayerMarker)
        return false;
    inputs[uint64_t(index)].playable = playable;
    return true;
}

bool Playable::SetOutput(Playable* playable, int32_t index)
{
    ++m_ConnectionVersion;
    // Here -1 means the first port, not an append as in SetInput; outputs are never added by this
    // call.
    if (index == -1)
        index = 0;
    dynamic_array<PlayablePort>& outputs = m_Ports->outputs;
    if (index < 0 || uint64_t(index) >= outputs.size())
    {
        ErrorString("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    PlayablePort& port = outputs[uint64_t(index)];
    // An occupied port refuses even a null playable, so unlinking goes through Disconnect, which
    // writes the port directly. A player marker may be overwritten.
    if (port.playable != nullptr && port.playable != kPlayerMarker)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "Cannot connect output %d, it is already connected, the tree topology will be invalid. "
                      "Disconnect it first",
                      index);
        ErrorString(message);
        return false;
    }
    port.playable = playable;
    return true;
}

bool Playable::Connect(Playable* source, Playable* target, int32_t sourceOutputIndex,
                       int32_t targetInputIndex)
{
    // A null or marker target has no input to set, so only the source's output records it. A null
    // source puts null in the target's input.
    if (target != nullptr && target != kPlayerMarker && !target->SetInput(source, targetInputIndex))
        return false;
    if (source != nullptr && !source->SetOutput(target, sourceOutputIndex))
        return false;
    return true;
}

void Playable::Disconnect(Playable* playable, int32_t inputIndex)
{
    if (playable == nullptr)
        return;
    dynamic_array<PlayablePort>& inputs = playable->m_Ports->inputs;
    if (inputIndex < 0 || uint64_t(inputIndex) >= inputs.size())
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Attempt to disconnect invalid input (%d)", inputIndex);
        ErrorString(message);
        return;
    }
    PlayablePort& port = inputs[uint64_t(inputIndex)];
    // The source's port that points back here is the one to clear, not
    // simply its first.
    if (Playable* source = port.playable; source != nullptr && source != kPlayerMarker)
        for (PlayablePort& output : source->m_Ports->outputs)
            if (output.playable == playable)
            {
                // Only one output is cleared per call. If the source feeds this playable through
                // two outputs, the other keeps its link for the input that remains.
                output.playable = nullptr;
                ++source->m_ConnectionVersion;
                break;
            }
    // The port stays in the list with its weight, so the indices of later inputs do not shift.
    port.playable = nullptr;
    ++playable->m_ConnectionVersion;
}

void Playable::ClearInputs(Playable* playable)
{
    if (playable == nullptr)
        return;
    // Disconnect leaves the input count unchanged, so counting upwards reaches each port.
    for (int i = 0; i < playable->InputCount(); ++i)
        Disconnect(playable, i);
    playable_pool::Release(playable->m_Ports);
    playable->m_Ports = playable_pool::Acquire(0);
    ++playable->m_ConnectionVersion;
}

void Playable::SetInputWeight(Playable* playable, int32_t index, float weight)
{
    // Bad arguments are ignored silently; a weight of 0 is accepted. The connection version stays
    // as it is, since no link changes.
    if (playable == nullptr || weight < 0.0f || index < 0 || index >= playable->InputCount())
        return;
    playable->m_Ports->inputs[uint64_t(index)].weight = weight;
}

float Playable::GetInputWeight(int32_t index) const
{
    // The -1 cannot be mistaken for a weight set through SetInputWeight, which refuses negative
    // values.
    if (index < 0 || index >= InputCount())
        return -1.0f;
    return m_Ports->inputs[uint64_t(index)].weight;
}
