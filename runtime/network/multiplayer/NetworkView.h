#pragma once
// The component that makes a game object part of a network game: it carries
// the object's view ID and keeps the state of one observed component (a
// transform, a rigid body or a script's own) in step from the peer that owns
// the view to the others, through the network manager.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/netkit/Peer.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/network/multiplayer/NetworkViewID.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/IntrusiveList.h"
#include "runtime/scripting/ScriptingTypes.h"

class StatePacker;
class NetworkManager;
class NetworkView;
struct PlayerEntry;
using NetworkViewListNode = ListNode<NetworkView>;

// Who sent a message and when: time in seconds (-1 when none), the sender's
// player ID (-1 when none) and the view it is for.
struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int32_t sender = -1;
    NetworkViewID viewID;
};

// A growable row of bits, one per player's initial-state index, whose first
// 64 live in place: a send pass reads a bit of each of every view's two rows,
// and heap words of their own would be two more cache lines per view.
class NetworkViewBits
{
public:
    size_t size() const { return m_Size; }
    // index < size().
    bool operator[](size_t index) const
    {
        return index < 64 ? (m_First >> index) & 1u : (m_Rest[(index - 64) / 64] >> (index % 64)) & 1u;
    }
    void Set(size_t index, bool value);
    // New bits take the value; bits past a smaller size are dropped.
    void Resize(size_t size, bool value);
    // Empty, its memory freed.
    void Clear();

private:
    uint64_t m_First = 0;
    uint32_t m_Size = 0;
    uint32_t m_RestWords = 0;
    std::unique_ptr<uint64_t[]> m_Rest;
};

// The packer slot of a managed TavroEngine.BitStream (its m_Ptr field), or
// none for an object without one.
void** ManagedBitStreamPacker(ScriptingObjectPtr stream);

class NetworkView : public Behaviour
{
    DECLARE_OBJECT_CLASS(NetworkView, Behaviour, 148)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum StateSynchronization : int32_t
    {
        kOff = 0,
        kReliableDeltaCompressed = 1,
        kUnreliable = 2,
    };

    NetworkView(MemLabelId label, ObjectCreationMode mode);
    ~NetworkView() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    void SetViewID(const NetworkViewID& id);
    const netkit::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    int32_t GetGroup() const { return m_Group; }
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    // Serialized or set before the view wakes.
    void SetStateSynchronization(int32_t mode) { m_StateSynchronization = mode; }
    Component* GetObserved() const;
    void SetObserved(Component* observed) { m_Observed = observed; }

    void SetInitialStateSent(int32_t index, bool sent);
    bool HasInitialStateBeenSent(int32_t index) const;
    // Forgets every player's initial state and the owner.
    void ClearInitialState();
    void SetScope(int32_t index, bool inScope);
    bool IsInScope(int32_t index);
    bool HasReceivedInitialState() const { return m_InitialStateReceived; }

    void SendState(const netkit::SystemAddress& address, bool broadcast);
    void SendStateToAllButOwner() { SendState(m_OwnerAddress, true); }
    // Writes the message (time stamp, id, view ID, state) into the stream;
    // whether the state differs from the previous one.
    bool PackState(netkit::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* previousState,
                   int32_t previousSize, uint8_t messageID);
    // The stream stands after the view ID.
    void UnpackState(netkit::BitStream& stream, const NetworkMessageInfo& info, uint8_t messageID);

    const std::vector<uint8_t>& GetLastSentState() const { return m_LastSentState; }

    NetworkViewListNode& GetSyncNode() { return m_SyncNode; }
    NetworkViewListNode& GetAllViewsNode() { return m_AllViewsNode; }

    // The manager whose lists hold the view (else the one in the global slot).
    NetworkManager* GetManager() const;
    void SetManager(NetworkManager* manager) { m_Manager = manager; }

    // Gives a scene view its ID outside play mode: a fresh one when it has
    // none, else the manager's check for duplicates.
    void SetupSceneViewID();

private:
    bool Serialize(StatePacker& packer, NetworkMessageInfo& info, bool reading);
    void Send(const netkit::BitStream& stream, const PlayerEntry& player, bool initial);
    // Through the proxy: the relay message around the packed one.
    void SendRelayed(const netkit::BitStream& stream, const PlayerEntry& player, bool initial,
                     netkit::PacketReliability reliability);
    bool SerializeScript(Component* observed, StatePacker& packer, NetworkMessageInfo& info);

    // What every send reads comes first, close together: a pass over many
    // views fetches each view's lines anew.
    int32_t m_StateSynchronization = kReliableDeltaCompressed;
    int32_t m_Group = 0;
    PPtr<Component> m_Observed;
    NetworkManager* m_Manager = nullptr;
    // What m_Observed last resolved to, its class, and the object map's
    // removal count then: right until an object leaves the map.
    mutable Component* m_ObservedFound = nullptr;
    NetworkViewID m_ViewID;
    mutable int32_t m_ObservedFoundID = 0;
    netkit::SystemAddress m_OwnerAddress;
    mutable uint32_t m_ObservedFoundRemovals = 0;
    mutable int32_t m_ObservedFoundClassID = 0;
    NetworkViewBits m_Scope;
    NetworkViewBits m_InitialStateSent;
    bool m_InitialStateReceived = false;
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_LastReceivedState;
    NetworkViewListNode m_SyncNode{this};
    NetworkViewListNode m_AllViewsNode{this};
};
