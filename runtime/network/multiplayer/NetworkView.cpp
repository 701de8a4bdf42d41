/*
 * Keeps one observed component in step between the peers of a network game by packing its state
 * into messages and applying those that arrive. SendState sorts players into those needing a full
 * state and those needing an update, then goes through PackState and Serialize to Send or
 * SendRelayed. UnpackState takes a message through the same Serialize, so both directions share
 * one field order. Two bit rows, indexed by a player's initial-state index, record scope and who
 * was given a full state. In delta mode both ends also keep the last state as the base for the
 * next update, so an initial state must come first.
 */
#include "runtime/network/multiplayer/NetworkView.h"

#include <algorithm>
#include <memory>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/network/multiplayer/NetworkManager.h"
#include "runtime/network/multiplayer/NetworkRPC.h"
#include "runtime/network/multiplayer/StatePacker.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/scene/collision/IPhysics.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingInvocation.h"

namespace
{

// Stands for "no known owner": the constructor, SetViewID and ClearInitialState start from or
// return to it.
netkit::SystemAddress ZeroAddress()
{
    netkit::SystemAddress address;
    address.binaryAddress = 0;
    address.port = 0;
    address.systemIndex = 0;
    return address;
}

// The index must be non-negative and inside the row. Both callers reject negative values and grow
// the row first; the cast would turn -1 into a huge size_t.
void SetBit(NetworkViewBits& bits, int32_t index, bool value)
{
    bits.Set(static_cast<size_t>(index), value);
}
} // namespace

// Does no bounds check and leaves m_Size alone, so the word must already exist. Resize makes sure
// of that before it calls this for new bits.
void NetworkViewBits::Set(size_t index, bool value)
{
    // Index 130 falls in m_Rest[(130 - 64) / 64], which is m_Rest[1], at bit 130 % 64 = 2.
    uint64_t& word = index < 64 ? m_First : m_Rest[(index - 64) / 64];
    const uint64_t bit = uint64_t{1} << (index % 64);
    word = value ? word | bit : word & ~bit;
}

// Existing bits below the new size keep their values; only the ones added take the given value.
// Shrinking keeps the heap words for later growth, unlike Clear.
void NetworkViewBits::Resize(size_t size, bool value)
{
    // Counts the words needed past the 64 bits held in place, rounded up: 64 bits need none, 65 to
    // 128 need one, 129 need two.
    const size_t words = size > 64 ? (size - 64 + 63) / 64 : 0;
    if (words > m_RestWords)
    {
        // Doubling, so that growing a bit at a time stays linear.
        const size_t grown = std::max(words, size_t{m_RestWords} * 2);
        // make_unique zero-fills the array, so words beyond the copied ones start with defined
        // contents.
        auto rest = std::make_unique<uint64_t[]>(grown);
        std::copy(m_Rest.get(), m_Rest.get() + m_RestWords, rest.get());
        m_Rest = std::move(rest);
        m_RestWords = static_cast<uint32_t>(grown);
    }
    // Each new bit is written even when the value is false, because a row that shrank earlier
    // still has old bits in the words it reuses.
    for (size_t index = m_Size; index < size; ++index)
        Set(index, value);
    m_Size = static_cast<uint32_t>(size);
}

void NetworkViewBits::Clear()
{
    m_First = 0;
    m_Size = 0;
    m_RestWords = 0;
    m_Rest.reset();
}

IMPLEMENT_OBJECT_CLASS(NetworkView, &InstallScriptRPCHook, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NetworkView)

NetworkView::NetworkView(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_OwnerAddress(ZeroAddress())
{
}

// The list nodes are members of the view, so a list that still linked to one would be left
// pointing into freed memory.
NetworkView::~NetworkView()
{
    m_SyncNode.RemoveFromList();
    m_AllViewsNode.RemoveFromList();
}

// The order of these calls and the Align after the mode define the stored layout. Only these three
// fields of the view are stored; owner, scope, sent bits and last states are built up at run time.
template <class TransferFunction> void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Align();
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID");
}
INSTANTIATE_OBJECT_TRANSFER(NetworkView)

void NetworkView::ReleaseOnMainThread()
{
    // Both nodes are unlinked before the manager pointer is dropped. After that GetManager falls
    // back to the global one.
    m_SyncNode.RemoveFromList();
    m_AllViewsNode.RemoveFromList();
    m_Manager = nullptr;
    Super::ReleaseOnMainThread();
}

void NetworkView::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    NetworkManager* manager = GetManager();
    if (manager)
        manager->AddToAllViews(*this);
    // Comes before the level prefix step below, so that an ID allocated or corrected here is the
    // one tested by IsSceneID and given the prefix.
    if (GetGameObjectPtr() && GetGameObject().IsActive())
        SetupSceneViewID();
    if ((awakeMode & 1) && m_ViewID.IsSceneID() && manager)
        m_ViewID.SetLevelPrefix(manager->GetLevelPrefix());
}

void NetworkView::Reset()
{
    Super::Reset();
    // Fills in the object's own transform only when nothing is observed yet; a choice already made
    // survives a reset. Without a game object it stays null.
    if (m_Observed.Get() == nullptr)
        m_Observed = GetGameObjectPtr() ? GetGameObject().QueryComponent<Transform>() : nullptr;
}

// The list is picked from the mode held at this moment. SetStateSynchronization only stores the
// value and moves no view between lists, so the mode has to be settled before this runs.
void NetworkView::AddToManager()
{
    if (NetworkManager* manager = GetManager())
    {
        if (m_StateSynchronization != kOff)
            manager->AddToSynchronised(*this);
        else
            manager->AddToUnsynchronised(*this);
    }
}

// Unlinks only the sync node. The all-views node stays linked until release or destruction, so the
// view remains among all views while it is out of the send lists.
void NetworkView::RemoveFromManager()
{
    m_SyncNode.RemoveFromList();
}

NetworkManager* NetworkView::GetManager() const
{
    return m_Manager ? m_Manager : GetNetworkManagerPtr();
}

Component* NetworkView::GetObserved() const
{
    // Every send pass asks each view for its observed component, and a
    // thousand views overrun the object map's own per-thread slots, so each
    // view keeps what it found. The removal count is read before the lookup:
    // a removal during it leaves the next call looking again.
    const int32_t id = m_Observed.GetInstanceID();
    const uint32_t removals = instance_id_lookup::g_MapRemovals.load(std::memory_order_acquire);
    // A null result is never served from here. The removal count says nothing about objects being
    // added, so an observed component that was absent has to be looked up again on each call until
    // it is found.
    if (m_ObservedFound != nullptr && m_ObservedFoundID == id && m_ObservedFoundRemovals == removals)
        return m_ObservedFound;
    m_ObservedFound = m_Observed.Get();
    m_ObservedFoundID = id;
    m_ObservedFoundRemovals = removals;
    // An object's class is fixed for its life.
    m_ObservedFoundClassID = m_ObservedFound ? m_ObservedFound->GetClassID() : 0;
    return m_ObservedFound;
}

// Does nothing in play mode or without a manager. Otherwise a default-constructed ID counts as
// "none yet" and gets a new one, while an existing ID is replaced by whatever the manager's check
// returns.
void NetworkView::SetupSceneViewID()
{
    if (IsPlayModeActive())
        return;
    NetworkManager* manager = GetManager();
    if (!manager)
        return;
    if (m_ViewID == NetworkViewID())
    {
        m_ViewID = manager->NextSceneViewID();
        NetworkLog(kNetworkInfo, 0, "Allocating scene view ID to new object");
    }
    else
        m_ViewID = manager->ValidateSceneViewID(this, m_ViewID);
}

// Works out the owner anew from the ID: this peer if it allocated the ID, else the player the
// server's manager names. On a client, an ID allocated elsewhere leaves the owner at the zero
// address. Sent bits and last states are not touched.
void NetworkView::SetViewID(const NetworkViewID& id)
{
    NetworkLog(kNetworkFull, 0, "Assigning a view ID: old view ID '%s', new view ID '%s'\n",
               m_ViewID.ToString().c_str(), id.ToString().c_str());
    NetworkManager* manager = GetManager();
    m_OwnerAddress = ZeroAddress();
    if (manager)
    {
        if (manager->WasViewIDAllocatedByMe(id))
            m_OwnerAddress = manager->GetPeer().GetInternalID();
        else if (manager->GetPeerType() == NetworkManager::kServer)
            m_OwnerAddress = manager->GetPlayerAddress(manager->ViewIDOwner(id));
        // Resize gives only new indexes the value true, so scope set earlier survives a change of
        // ID. With bits {in, out} and four indexes the row becomes {in, out, in, in}.
        const size_t indices = manager->GetInitIndexCount();
        if (indices == 0)
            m_Scope.Clear();
        else
            m_Scope.Resize(indices, true);
    }
    m_ViewID = id;
}

// Grows the row on demand with false for the skipped indexes: index 5 on an empty row gives six
// bits, of which only the last can be true. A negative index is ignored.
void NetworkView::SetInitialStateSent(int32_t index, bool sent)
{
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= m_InitialStateSent.size())
        m_InitialStateSent.Resize(static_cast<size_t>(index) + 1, false);
    else
        NetworkLog(kNetworkInfo, 0, "Initial state being sent to index %d", index);
    SetBit(m_InitialStateSent, index, sent);
}

// An index that is negative or past the row counts as not sent, so a player never seen before is
// given a full state.
bool NetworkView::HasInitialStateBeenSent(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_InitialStateSent.size() &&
           m_InitialStateSent[static_cast<size_t>(index)];
}

// With the sent bits gone, the next SendState treats each player it selects as new and sends a
// full state. The record of what this view itself received is kept.
void NetworkView::ClearInitialState()
{
    m_InitialStateSent.Clear();
    m_OwnerAddress = ZeroAddress();
}

// An index beyond the row grows it, and the indexes skipped over come in as out of scope. On a row
// of two, setting index 5 also makes 2, 3 and 4 known and out of scope.
void NetworkView::SetScope(int32_t index, bool inScope)
{
    if (index < 0)
        return;
    const char* word = inScope ? "in" : "out of";
    if (static_cast<size_t>(index) >= m_Scope.size())
    {
        m_Scope.Resize(static_cast<size_t>(index) + 1, false);
        SetBit(m_Scope, index, inScope);
        NetworkLog(kNetworkInfo, 0, "New scope index %d is now %s scope for %s", index, word,
                   m_ViewID.ToString().c_str());
        return;
    }
    SetBit(m_Scope, index, inScope);
    NetworkLog(kNetworkInfo, 0, "Scope index %d is now %s scope for %s", index, word,
               m_ViewID.ToString().c_str());
}

// Not a pure query: an unknown index is taken to be in scope and recorded so, which may grow the
// row. A negative index also yields true, but SetScope stores nothing for it.
bool NetworkView::IsInScope(int32_t index)
{
    if (index >= 0 && static_cast<size_t>(index) < m_Scope.size())
        return m_Scope[static_cast<size_t>(index)];
    SetScope(index, true);
    return true;
}

inline void NetworkView::Send(const netkit::BitStream& stream, const PlayerEntry& player, bool initial)
{
    // A delta is built on the state sent before it, so a lost or reordered message would leave the
    // receiver with the wrong base; hence reliable and ordered. Plain updates each stand alone,
    // and a newer one makes up for a lost one. An initial state goes out reliably in both modes.
    const netkit::PacketReliability reliability =
        initial || m_StateSynchronization == kReliableDeltaCompressed ? netkit::RELIABLE_ORDERED
                                                                      : netkit::UNRELIABLE_SEQUENCED;
    if (player.relayed)
    {
        SendRelayed(stream, player, initial, reliability);
        return;
    }
    if (!GetManager()->GetPeer().Send(stream, netkit::HIGH_PRIORITY, reliability, 0, player.address, false))
        NetworkLog(kNetworkError, 0,
                   initial ? "Failed to send initial update" : "Failed to send state update");
}

// With broadcast set, the address names the one player to leave out, which is how
// SendStateToAllButOwner uses it; without it, the address names the only player to send to.
void NetworkView::SendState(const netkit::SystemAddress& address, bool broadcast)
{
    NetworkManager* manager = GetManager();
    if (!manager || !m_ViewID.IsPackable())
        return;
    const bool client = manager->GetPeerType() == NetworkManager::kClient;
    // Nothing below changes the player table, so it is read in place; the
    // lists are reused from pass to pass (main thread only).
    const std::vector<PlayerEntry>& players = manager->GetPlayers();
    // These hold pointers into the manager's player table, so their contents are good only for
    // this call and are cleared at the start of the next.
    static std::vector<const PlayerEntry*> updates, initials;
    updates.clear();
    initials.clear();
    for (const PlayerEntry& player : players)
    {
        // A client skips the address and group tests and considers every entry in its table.
        // Elsewhere the player's mask must have the view's group bit: group 3 needs mask bit 8. A
        // group outside 0 to 31 selects nobody, and the range check also keeps the shift defined.
        if (!client)
        {
            const bool selected = broadcast ? player.address != address : player.address == address;
            const bool hasGroup =
                m_Group >= 0 && m_Group < 32 && ((static_cast<uint32_t>(player.groupMask) >> m_Group) & 1u);
            if (!selected || !hasGroup)
                continue;
        }
        // The bits are read in place; only an index past the scope bits
        // takes the way that grows them (and logs).
        const auto index = static_cast<size_t>(player.initIndex);
        const bool inScope =
            player.initIndex >= 0 && index < m_Scope.size() ? m_Scope[index] : IsInScope(player.initIndex);
        if (!inScope)
            continue;
        if (player.initIndex >= 0 && index < m_InitialStateSent.size() && m_InitialStateSent[index])
            updates.push_back(&player);
        else
        {
            initials.push_back(&player);
            // Marked while sorting, so from the next pass on this player falls among the updates.
            SetInitialStateSent(player.initIndex, true);
        }
    }

    netkit::BitStream& stream = manager->GetScratchStream();
    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    // Updates must be packed and sent before the initial states. The initial block replaces
    // m_LastSentState with the current state, and an update compared against that would find no
    // change and never reach the players already in step. It also resets the shared scratch
    // stream.
    if (!updates.empty())
    {
        std::vector<uint8_t> newState;
        if (delta)
            newState.resize(m_LastSentState.size());
        const bool changed = delta ? PackState(stream, &newState, m_LastSentState.data(),
                                               static_cast<int32_t>(m_LastSentState.size()), kStateUpdate)
                                   : PackState(stream, nullptr, nullptr, 0, kStateUpdate);
        if (changed)
        {
            for (const PlayerEntry* player : updates)
                Send(stream, *player, false);
            if (NetworkLogEnabled(kNetworkFull))
                NetworkLog(kNetworkFull, 0, "Sending generic state update, broadcast %s, view ID '%s'\n",
                           broadcast ? "on" : "off", m_ViewID.ToString().c_str());
            // The base moves on only when the update was sent. If nothing changed, later passes
            // keep comparing with the state the players last got.
            if (delta)
                m_LastSentState.swap(newState);
        }
    }
    if (!initials.empty())
    {
        std::vector<uint8_t> newState;
        // The result is not looked at: a new player needs the full state whether or not it
        // changed. Passing no previous state makes the message independent of earlier ones.
        PackState(stream, delta ? &newState : nullptr, nullptr, 0, kStateInitial);
        for (const PlayerEntry* player : initials)
            Send(stream, *player, true);
        if (NetworkLogEnabled(kNetworkFull))
            NetworkLog(kNetworkFull, 0, "Sending generic initial state update, broadcast %s, view ID '%s'\n",
                       broadcast ? "on" : "off", m_ViewID.ToString().c_str());
        if (delta)
            m_LastSentState.swap(newState);
    }
}

// Wraps the finished message, as a relay byte, the destination address and then the packed bytes,
// and sends it to the proxy with the reliability Send chose, so the ordering that deltas need is
// asked for on this path too.
void NetworkView::SendRelayed(const netkit::BitStream& stream, const PlayerEntry& player, bool initial,
                              netkit::PacketReliability reliability)
{
    NetworkManager* manager = GetManager();
    netkit::KitPeer& peer = manager->GetPeer();
    netkit::BitStream relay;
    relay.Write(static_cast<uint8_t>(kProxyRelay));
    WriteSystemAddress(relay, player.address);
    relay.WriteBytes(stream.GetData(), stream.GetNumberOfBytesUsed());
    NetworkLog(kNetworkFull, 0,
               initial ? "Sending initial state relay message through proxy, destination is %s"
                       : "Sending state update relay message through proxy, destination is %s",
               player.address.ToString().c_str());
    if (!peer.Send(relay, netkit::HIGH_PRIORITY, reliability, 0, manager->GetProxyAddress(), false))
        NetworkLog(kNetworkError, 0,
                   initial ? "Failed to send relayed initial update" : "Failed to send relayed state update");
}

// Starts the stream over, so whatever it held is lost. The layout is an optional proxy byte, the
// time stamp marker, the time, the message ID, the view ID and the state. False means the view ID
// could not be written or Serialize reported nothing to send.
bool NetworkView::PackState(netkit::BitStream& stream, std::vector<uint8_t>* newState,
                            const uint8_t* previousState, int32_t previousSize, uint8_t messageID)
{
    NetworkManager* manager = GetManager();
    stream.Reset();
    // Only a client that uses the proxy puts this byte in front, and it has to be first because
    // the time stamp marker otherwise opens the message.
    if (manager && manager->UsesProxy() && manager->GetPeerType() == NetworkManager::kClient)
        stream.Write(static_cast<uint8_t>(kProxyClientMessage));
    stream.Write(static_cast<uint8_t>(netkit::ID_TIMESTAMP));
    stream.Write(manager ? manager->GetNetworkTime() : netkit::KitPeer::GetTime());
    stream.Write(messageID);
    if (!WriteViewID(m_ViewID, stream))
        return false;
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    if (newState)
    {
        // With newState the packer works against the previous state and records the new one;
        // without it, as in unreliable mode, neither is involved.
        StatePacker packer(stream, newState, previousState, previousSize, false);
        return Serialize(packer, info, false);
    }
    StatePacker packer(stream, false);
    return Serialize(packer, info, false);
}

void NetworkView::UnpackState(netkit::BitStream& stream, const NetworkMessageInfo& info, uint8_t messageID)
{
    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    const bool initial = messageID == kStateInitial;
    // Only delta mode needs this gate. An unreliable update is accepted without an initial state
    // because it is not read against an earlier one.
    if (!initial && delta && !m_InitialStateReceived)
    {
        NetworkLog(kNetworkError, 0,
                   "Received state update for view ID %s but no initial state has ever been sent. Ignoring "
                   "message.\n",
                   m_ViewID.ToString().c_str());
        return;
    }
    // An initial state reads against nothing. What a message sets takes
    // effect only once it has been read whole, so a cut one changes nothing.
    NetworkMessageInfo copy = info;
    // An update starts with a buffer as large as the last state, an initial one with an empty
    // buffer. m_LastReceivedState itself stays untouched while reading, as it is the base being
    // read against.
    std::vector<uint8_t> newState(initial ? 0 : m_LastReceivedState.size());
    bool ok;
    if (delta)
    {
        StatePacker packer(stream, &newState, initial ? nullptr : m_LastReceivedState.data(),
                           initial ? 0 : static_cast<int32_t>(m_LastReceivedState.size()), true);
        Serialize(packer, copy, true);
        ok = packer.IsOk();
    }
    else
    {
        StatePacker packer(stream, true);
        Serialize(packer, copy, true);
        ok = packer.IsOk();
    }
    if (!ok)
    {
        NetworkLog(kNetworkError, 0, "Received a cut state update for view ID %s. Ignoring message.\n",
                   m_ViewID.ToString().c_str());
        return;
    }
    if (initial)
        m_InitialStateReceived = true;
    if (NetworkLogEnabled(kNetworkFull))
        NetworkLog(kNetworkFull, 0, "Received state update for view ID %s\n", m_ViewID.ToString().c_str());
    // Reached only after a whole read, so a rejected message leaves the old base in place.
    if (delta)
        m_LastReceivedState.swap(newState);
}

// One routine both writes and reads, with the packer deciding the direction. The order of the
// packer calls is therefore the wire format: changing it, or adding a field, must happen on both
// ends together. A class with no branch here yields false.
bool NetworkView::Serialize(StatePacker& packer, NetworkMessageInfo& info, bool reading)
{
    Component* observed = GetObserved();
    if (!observed)
    {
        if (reading)
            LogString(
                "Receiving state for an object whose network view exists but the observed object no longer "
                "exists");
        return false;
    }
    // GetObserved keeps the class of what it hands back, which saves a
    // fetch of the object's first line.
    const int32_t classID = m_ObservedFoundClassID;
    // A plain transform, what most views observe, needs no look at the class
    // tree (it is no rigid body).
    Transform* transform = classID == Transform::kClassID ? static_cast<Transform*>(observed) : nullptr;
    if (transform == nullptr && IsDerivedFrom(classID, ClassID::kRigidbody))
    {
        IPhysics* physics = GetPhysicsModule();
        if (!physics)
            return false;
        // A rigid body's object part lies at its start (single inheritance).
        Rigidbody* body = reinterpret_cast<Rigidbody*>(observed);
        RigidbodyState state{};
        // When reading, the state starts zeroed and is filled by the packer calls below; the body
        // itself is changed only after all four have succeeded.
        if (!reading)
            physics->GetRigidbodyState(body, state);
        packer.Serialize(state.position, 0.00001f);
        packer.Serialize(state.rotation, 0.0001f);
        packer.Serialize(state.velocity, 0.00001f);
        packer.Serialize(state.angularVelocity, 0.00001f);
        if (reading && packer.IsOk())
            physics->SetRigidbodyState(body, state);
        return packer.HasChanged();
    }
    // Catches classes derived from Transform, which the exact class ID comparison above misses.
    if (transform == nullptr)
        transform = dynamic_object_cast<Transform>(observed);
    if (transform != nullptr)
    {
        // Local values are sent, so the object's final place on the receiver also depends on its
        // parent there. All three are applied in one call, and only after a complete read.
        Vector3f position = transform->GetLocalPosition();
        Quaternionf rotation = transform->GetLocalRotation();
        Vector3f scale = transform->GetLocalScale();
        packer.Serialize(position, 0.00001f, rotation, 0.0001f, scale, 0.00001f);
        if (reading && packer.IsOk())
            transform->SetLocalTRS(position, rotation, scale);
        return packer.HasChanged();
    }
    if (IsDerivedFrom(classID, ClassID::kAnimation))
        return false; // no legacy animation state interface is registered here
    if (IsDerivedFrom(classID, ClassID::kPravikBehaviour))
        return SerializeScript(observed, packer, info);
    if (reading)
        ErrorString(
            "Network View synchronization error. Received packet but the observed class is not supported as "
            "a synchronization type");
    else
        NetworkLog(
            kNetworkError, 0,
            "Network View synchronization of  %s is not supported. Pack the state manually from a script.",
            observed->GetClassName());
    return false;
}

// Returns the address of the field, not its value, so the caller can both set and clear it.
void** ManagedBitStreamPacker(ScriptingObjectPtr stream)
{
    // Found by name on the stream's own class, the first time it is seen.
    static ScriptingClassPtr s_Class = nullptr;
    static uint32_t s_Offset = 0;
    if (stream == nullptr)
        return nullptr;
    ScriptingClassPtr klass = ScriptingObjectGetClass(stream);
    // The offset is remembered for one class at a time. A different class is looked up afresh, and
    // a failed lookup returns before the remembered pair changes.
    if (klass != s_Class)
    {
        ScriptingFieldPtr field = klass != nullptr ? ScriptingClassGetFieldFromName(klass, "m_Ptr") : nullptr;
        if (field == nullptr)
            return nullptr;
        s_Offset = ScriptingFieldGetOffset(field);
        s_Class = klass;
    }
    return reinterpret_cast<void**>(reinterpret_cast<char*>(stream) + s_Offset);
}

// Hands the packer to the script through a managed stream object, and the script's own method then
// reads or writes the fields. An inactive object, or a missing instance, cache, method or stream
// class, ends in false before the script is called.
bool NetworkView::SerializeScript(Component* observed, StatePacker& packer, NetworkMessageInfo& info)
{
    auto* behaviour = static_cast<PravikBehaviour*>(observed);
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive() || !HasEngineScriptingClassTable())
        return false;
    ScriptingObjectPtr instance = behaviour->GetInstance();
    const PravikScriptCache* cache = behaviour->GetScriptCache();
    if (instance == nullptr || cache == nullptr)
        return false;
    ScriptingMethodHandle method = cache->GetMethod(kSlotSerializeNetworkView);
    ScriptingClassPtr klass = GetEngineScriptingClassTable().bitStream;
    if (!method || klass == nullptr)
        return false;
    ScriptingObjectPtr stream = ScriptingNewObject(klass);
    void** slot = ManagedBitStreamPacker(stream);
    if (slot == nullptr)
        return false;
    *slot = &packer;
    ManagedMessageInfo managed{info.timestamp, info.sender, info.viewID.levelPrefix, info.viewID.m_ID,
                               static_cast<int32_t>(info.viewID.m_Type)};
    ScriptingInvocation invocation(method);
    invocation.SetTarget(instance);
    invocation.AddObject(stream);
    // The message info is passed only to methods declared with room for it, so a script may take
    // just the stream.
    if (ScriptingMethodGetParamCount(method.method) >= 2)
        invocation.AddStruct(&managed);
    invocation.SetObjectInstanceIDContextForException(behaviour->GetInstanceID());
    // An exception from the script is collected here instead of ending this function, so the slot
    // is still cleared afterwards. Whatever the packer noted up to then decides the result.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // The stream may outlive the message in the script's hands: it must not
    // reach the packer then.
    *slot = nullptr;
    return packer.HasChanged();
}
