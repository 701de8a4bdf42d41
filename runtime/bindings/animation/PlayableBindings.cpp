// Natives of the managed TavroEngine.Experimental.Director.Playable: the
// native node behind a managed playable, its time and play state, and its
// weighted connections. The node's address sits in the managed object's
// first field; the director manager owns the node from its creation on and
// frees it, on the main thread, once the managed side lets it go.
#include <cstdint>
#include <cstring>
#include <iterator>

#include "runtime/animation/DirectorManager.h"
#include "runtime/animation/Playable.h"
#include "runtime/bindings/animation/AnimationBindings.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/HandleReceiver.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
// A namespace of their own: the animation natives compile in one batch.
namespace playable_natives
{
// The layout of a managed List<T>: items array, count, version.
constexpr int32_t kListItemsOffset = 16;
// The items pointer takes the 8 bytes from 16 on, so the count sits at 24 and the version at 28,
// each four bytes wide. FillList reads and writes raw object memory through these offsets, so they
// must match the managed runtime's layout.
constexpr int32_t kListSizeOffset = 24;
constexpr int32_t kListVersionOffset = 28;

// Answers a reference and so cannot express a missing node; natives that accept a null or released
// playable use NodeOf instead.
Playable& Self(ScriptingObjectPtr self)
{
    return GetHandleReceiver<Playable>(self);
}

// The node of a managed playable argument; null for a null or released one.
Playable* NodeOf(ScriptingObjectPtr object)
{
    return object != nullptr ? static_cast<Playable*>(*ScriptingHandleFieldAddress(object)) : nullptr;
}

ScriptingObjectPtr ManagedOf(Playable* playable)
{
    // The player marker can stand in a connection where a node would, but it is not asked for a
    // managed object. It has to be ruled out before the dereference, and reads as null just like
    // an empty port.
    return playable != nullptr && playable != kPlayerMarker ? playable->GetManagedObject() : nullptr;
}

ScriptingClassPtr ElementClass(ScriptingObjectPtr self)
{
    ScriptingClassPtr klass = GetEngineScriptingClassTable().playable;
    // While the class table has no playable class, the receiver's own class types the array.
    return klass != nullptr ? klass : ScriptingObjectGetClass(self);
}

ScriptingArrayPtr NewPlayableArray(ScriptingObjectPtr self, bool inputs)
{
    Playable& playable = Self(self);
    const int count = inputs ? playable.InputCount() : playable.OutputCount();
    // The array has one slot per port, also for ports with nothing to show, so array indices equal
    // port indices. A node with three inputs whose middle one is empty gives {a, null, c}.
    ScriptingArrayPtr array = ScriptingNewArray(ElementClass(self), 8, uint32_t(count));
    for (int i = 0; i < count; ++i)
        ScriptingArraySetPointer(array, uint32_t(i),
                                 ManagedOf((inputs ? playable.InputAt(i) : playable.OutputAt(i)).playable));
    return array;
}

// An index out of range, an empty port and the player marker all answer null, so a caller that
// must tell them apart has to compare the index with the port count first.
ScriptingObjectPtr PortObject(ScriptingObjectPtr self, int32_t index, bool inputs)
{
    Playable& playable = Self(self);
    const int count = inputs ? playable.InputCount() : playable.OutputCount();
    // With two ports, indices 0 and 1 pass while -1 and 2 answer null instead of raising.
    if (index < 0 || index >= count)
        return nullptr;
    return ManagedOf((inputs ? playable.InputAt(index) : playable.OutputAt(index)).playable);
}

// Fills a managed List<Playable> in place: a longer item array is kept (its
// items past the count stay as they were), a shorter one is replaced by one
// of exactly the count.
void FillList(ScriptingObjectPtr self, ScriptingObjectPtr list, bool inputs)
{
    // The raise has to leave the function, since the list's memory is read below without another
    // null check.
    if (list == nullptr)
        ScriptingRaiseArgumentException("The results list cannot be null");
    Playable& playable = Self(self);
    const int count = inputs ? playable.InputCount() : playable.OutputCount();
    // All ports are read before the list is touched, so the list changes only once the full result
    // is known.
    dynamic_array<ScriptingObjectPtr> collected(kMemTempAlloc);
    for (int i = 0; i < count; ++i)
        collected.push_back(ManagedOf((inputs ? playable.InputAt(i) : playable.OutputAt(i)).playable));

    char* base = reinterpret_cast<char*>(list);
    ScriptingArrayPtr items;
    std::memcpy(&items, base + kListItemsOffset, sizeof(items));
    const auto size = uint32_t(collected.size());
    // With 3 ports, an array of 8 stays and slots 3 to 7 keep their old references, while an array
    // of 2 gives way to a new one of length 3. Nothing is copied from the old array because the
    // loop below writes every slot of the new one.
    if (items == nullptr || ScriptingArrayLength(items) < size)
    {
        items = ScriptingNewArray(ElementClass(self), 8, size);
        std::memcpy(base + kListItemsOffset, &items, sizeof(items));
    }
    for (uint32_t i = 0; i < size; ++i)
        ScriptingArraySetPointer(items, i, collected[i]);
    // The count may also shrink: a list of 5 refilled from 2 ports reports 2, whatever the length
    // of its array.
    const auto listSize = int32_t(size);
    std::memcpy(base + kListSizeOffset, &listSize, sizeof(listSize));
    int32_t version;
    std::memcpy(&version, base + kListVersionOffset, sizeof(version));
    // Managed list enumerators compare this number with the one they started from, so raising it
    // makes a running foreach fail instead of reading replaced items. It rises even when the same
    // items were written again.
    ++version;
    std::memcpy(base + kListVersionOffset, &version, sizeof(version));
}

void Playable_InstantiateEnginePlayable(ScriptingObjectPtr self)
{
    if (self == nullptr)
        ScriptingRaiseNullException("GetRef");
    auto* playable = TavroNew<Playable>(kMemDirector);
    playable->AttachManagedObject(self);
    // The managed object is attached before the node is queued, so the director manager receives a
    // node that already knows its managed side. The handle field afterwards holds a plain pointer,
    // not ownership.
    GetDirectorManager().QueuePlayableCreated(playable);
    *ScriptingHandleFieldAddress(self) = playable;
}

void Playable_ReleaseEnginePlayable(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    void** field = ScriptingHandleFieldAddress(self);
    // The address is saved and the field cleared before the node is queued. A second release
    // therefore finds null and queues nothing, and NodeOf answers null from then on.
    auto* playable = static_cast<Playable*>(*field);
    *field = nullptr;
    if (playable != nullptr)
        GetDirectorManager().QueuePlayableDestroyed(playable);
}

intptr_t Playable_GetUniqueIDInternal(ScriptingObjectPtr self)
{
    // The node's address is the id, so it is unique only among nodes alive at the same time; an
    // address can be used again after a node is freed.
    return reinterpret_cast<intptr_t>(&Self(self));
}

int32_t Playable_GenerateUniqueId()
{
    // Needs no receiver: the number comes from the director manager and has no relation to the
    // address GetUniqueIDInternal gives.
    return int32_t(GetDirectorManager().GenerateUniqueId());
}

int32_t Playable_SetInputWeightInternal(ScriptingObjectPtr self, int32_t index, float weight)
{
    Playable::SetInputWeight(&Self(self), index, weight);
    return 1;
}

float Playable_GetInputWeightInternal(ScriptingObjectPtr self, int32_t index)
{
    return Self(self).GetInputWeight(index);
}

double Playable_get_time(ScriptingObjectPtr self)
{
    return Self(self).GetTime();
}

void Playable_set_time(ScriptingObjectPtr self, double time)
{
    Self(self).SetTime(time);
}

int32_t Playable_get_state(ScriptingObjectPtr self)
{
    return Self(self).GetPlayState();
}

void Playable_set_state(ScriptingObjectPtr self, int32_t state)
{
    Self(self).SetPlayState(state);
}

int32_t Playable_ConnectInternal(ScriptingObjectPtr source, ScriptingObjectPtr target,
                                 int32_t sourceOutputIndex, int32_t targetInputIndex)
{
    // Both ends go through NodeOf, so a null or released playable reaches Connect as a null node,
    // and the outcome goes back to managed code as 1 or 0.
    return Playable::Connect(NodeOf(source), NodeOf(target), sourceOutputIndex, targetInputIndex) ? 1 : 0;
}

void Playable_DisconnectInternal(ScriptingObjectPtr target, int32_t inputIndex)
{
    Playable::Disconnect(NodeOf(target), inputIndex);
}

ScriptingObjectPtr Playable_GetInput(ScriptingObjectPtr self, int32_t index)
{
    return PortObject(self, index, true);
}

ScriptingArrayPtr Playable_GetInputs(ScriptingObjectPtr self)
{
    return NewPlayableArray(self, true);
}

int32_t Playable_get_inputCount(ScriptingObjectPtr self)
{
    return Self(self).InputCount();
}

int32_t Playable_get_outputCount(ScriptingObjectPtr self)
{
    return Self(self).OutputCount();
}

void Playable_ClearInputs(ScriptingObjectPtr self)
{
    Playable::ClearInputs(&Self(self));
}

ScriptingObjectPtr Playable_GetOutput(ScriptingObjectPtr self, int32_t index)
{
    return PortObject(self, index, false);
}

ScriptingArrayPtr Playable_GetOutputs(ScriptingObjectPtr self)
{
    return NewPlayableArray(self, false);
}

void Playable_GetInputsInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    // Unlike GetInputs, this makes no managed array when the caller's list already has room, which
    // suits a list that is reused.
    FillList(self, list, true);
}

void Playable_GetOutputsInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    FillList(self, list, false);
}

// The name is used twice, as text and as part of an identifier: ENTRY(get_time) pairs the managed
// method get_time with Playable_get_time, so the functions must keep the Playable_ prefix.
#define ENTRY(name)                                                                                          \
    {                                                                                                        \
        "TavroEngine.Experimental.Director.Playable::" #name,                                                \
            reinterpret_cast<const void*>(&Playable_##name)                                                  \
    }
// The cast drops each function's signature, so the compiler cannot notice when a parameter list
// here no longer agrees with the managed declaration; change both together.
const ScriptingBindingEntry kPlayableBindings[] = {
    ENTRY(InstantiateEnginePlayable),
    ENTRY(ReleaseEnginePlayable),
    ENTRY(GetUniqueIDInternal),
    ENTRY(GenerateUniqueId),
    ENTRY(SetInputWeightInternal),
    ENTRY(GetInputWeightInternal),
    ENTRY(get_time),
    ENTRY(set_time),
    ENTRY(get_state),
    ENTRY(set_state),
    ENTRY(ConnectInternal),
    ENTRY(DisconnectInternal),
    ENTRY(GetInput),
    ENTRY(GetInputs),
    ENTRY(get_inputCount),
    ENTRY(get_outputCount),
    ENTRY(ClearInputs),
    ENTRY(GetOutput),
    ENTRY(GetOutputs),
    ENTRY(GetInputsInternal),
    ENTRY(GetOutputsInternal),
};
#undef ENTRY
} // namespace playable_natives
} // namespace

ScriptingBindingTable GetPlayableBindings()
{
    return {playable_natives::kPlayableBindings, int(std::size(playable_natives::kPlayableBindings))};
}
