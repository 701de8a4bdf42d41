#pragma once
// The global manager of one multiplayer game: the kit peer, the role of this
// process (disconnected, server or client), the connected players, the
// network views and the addresses of the relay proxy. Once a frame it takes
// the peer's messages and dispatches them, starts a queued ping and sends
// the state of synchronised views at the send rate. Network events reach
// scripts as messages sent to every active game object.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/netkit/Peer.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/network/multiplayer/NetworkViewID.h"
#include "runtime/scene/IntrusiveList.h"

class GameObject;
class NetworkView;
class ConnectionTester;
class PingTime;
class Transform;
struct MessageIdentifier;

// The protocol's own message ids (the kit's are below 127).
enum NetworkMessageID : uint8_t
{
    kStateUpdate = 127,
    kStateInitial = 128,
    kServerInitialization = 129,
    kRemoveRPCs = 130,
    kClientInit = 131,
    kClientInitThroughProxy = 132,
    kProxyClientMessage = 133,
    kProxyRelay = 134,
    kProxyRelayed = 135,
    kProxyServerInit = 136,
};

// Log gates: errors unless the debug level is negative, informational
// messages from level 1, full detail from level 2.
enum NetworkLogLevel : int
{
    kNetworkError = 0,
    kNetworkInfo = 1,
    kNetworkFull = 2,
};
// Whether a message of the level is written: texts that cost something to
// make are made only then.
bool NetworkLogEnabled(NetworkLogLevel level);
void NetworkLog(NetworkLogLevel level, int32_t instanceID, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// A message written whatever the debug level, in the log mode given.
void AlwaysLog(uint32_t mode, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A system address on the wire: the IPv4 bytes in network order, each
// inverted, then the port (16 bits, big-endian).
void WriteSystemAddress(netkit::BitStream& stream, const netkit::SystemAddress& address);
bool ReadSystemAddress(netkit::BitStream& stream, netkit::SystemAddress& address);

// An asset's GUID as four unsigned words, ordered word by word.
struct NetworkGUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    static const char* GetTypeString() { return "GUID"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
    bool operator<(const NetworkGUID& other) const
    {
        for (int i = 0; i < 4; ++i)
            if (data[i] != other.data[i])
                return data[i] < other.data[i];
        return false;
    }
    bool operator==(const NetworkGUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
};

// One connected system, in joining order.
struct PlayerEntry
{
    int32_t playerID = 0;
    int32_t initIndex = 0;
    // A client relayed through the proxy: the client's own address.
    netkit::SystemAddress address;
    uint32_t enabledGroups = 0xFFFFFFFFu;
    // The groups whose state updates the player is sent.
    int32_t groupMask = -1;
    bool disconnected = false;
    bool relayed = false;
    std::string guid;
};

// One call the server keeps for players that join later, in arrival order.
struct RPCBufferEntry
{
    std::string name;
    // All zero for instantiations.
    NetworkViewID viewID;
    int32_t playerID = 0;
    int32_t group = 0;
    // The call's parameters as they arrived: replay needs no re-encoding.
    std::unique_ptr<netkit::BitStream> parameters;
    // The RPC packet from its id on (no time stamp), as replay sends it.
    std::vector<uint8_t> packet;
};

// The manager's own remote procedures.
constexpr const char* kRPCNetworkInstantiate = "__RPCNetworkInstantiate";
constexpr const char* kRPCReceiveViewIDBatch = "__RPCReceiveViewIDBatch";
constexpr const char* kRPCRequestViewIDBatch = "__RPCRequestViewIDBatch";
constexpr const char* kRPCNetworkDestroy = "__RPCNetworkDestroy";

class NetworkManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(NetworkManager, GlobalGameManager, 149)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum PeerType : int32_t
    {
        kDisconnected = 0,
        kServer = 1,
        kClient = 2,
    };
    using PrefabMap = std::map<NetworkGUID, PPtr<GameObject>>;

    NetworkManager(MemLabelId label, ObjectCreationMode mode);
    ~NetworkManager() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void Reset() override;
    void NetworkOnApplicationQuit() override;
    void NetworkUpdate() override;

    int32_t GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    PrefabMap& GetAssetToPrefab() { return m_AssetToPrefab; }
    // The GUID the prefab was registered under, or none.
    const NetworkGUID* GetGUIDOfPrefab(int32_t instanceID) const;

    int32_t GetPeerType() const { return m_PeerType; }
    int32_t GetPlayerID() const { return m_PlayerID; }
    uint32_t GetLevelPrefix() const { return m_LevelPrefix; }
    void SetLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }
    int32_t GetMinimumAllocatableViewIDs() const { return m_MinimumAllocatableViewIDs; }
    void SetMinimumAllocatableViewIDs(int32_t count) { m_MinimumAllocatableViewIDs = count; }
    bool IsMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    uint32_t GetSendingEnabledGroups() const { return m_SendingEnabledGroups; }
    netkit::KitPeer& GetPeer() { return m_Peer; }
    netkit::BitStream& GetScratchStream() { return m_Scratch; }
    NetworkViewIDAllocator& GetViewIDAllocator() { return m_Allocator; }
    const netkit::SystemAddress& GetServerAddress() const { return m_ServerAddress; }
    bool UsesProxy() const { return m_UseProxy; }
    void SetUseProxy(bool use) { m_UseProxy = use; }
    const netkit::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    void SetProxyAddress(const netkit::SystemAddress& address) { m_ProxyAddress = address; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    uint16_t GetRelayPort() const { return m_RelayPort; }
    int32_t GetMaxConnections() const { return m_MaxConnections; }
    // The master server this game last registered with (disconnections from
    // it are not the game's).
    void SetMasterServerAddress(const netkit::SystemAddress& address) { m_MasterServerAddress = address; }
    // Milliseconds on the kit's clock.
    uint64_t GetNetworkTime() const { return netkit::KitPeer::GetTime(); }

    // The server start this system does not otherwise contain: the peer
    // listens, this process is the server (player 0) and sends every group.
    bool ForceServer(uint16_t maxConnections, uint16_t port, const std::string& bindAddress = "");
    // 0, -2 (the proxy refused at once) or -3 (the direct connection did).
    int Connect(const std::string& host, uint16_t port, const std::string& password);
    void Disconnect(int timeoutMs, bool resetSecurity);
    void SetIncomingPassword(const std::string& password);
    // Takes one reference of the request; the update starts it on the ping
    // thread.
    void QueuePing(PingTime* ping);

    // NAT facilitation and the connection tester. The addresses are settings.
    const netkit::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    void SetFacilitatorAddress(const netkit::SystemAddress& address) { m_FacilitatorAddress = address; }
    void SetConnectionTesterAddress(const netkit::SystemAddress& address)
    {
        m_ConnectionTesterAddress = address;
    }
    bool GetNatFacilitation() const { return m_NatFacilitation; }
    // For a master-server redirect: the old facilitator is let go and, when
    // it was still connected, the new one connected.
    void ChangeFacilitator(const netkit::SystemAddress& address);
    // The stand-ins of the operations scripts would call: a client reaching
    // a NAT host through the facilitator (by the host's GUID), or over its
    // internal addresses (pinged unconnected, the first of them to answer is
    // connected to); a connection test in a mode (1: NAT type, else
    // connectivity) against the tester address.
    bool ConnectThroughFacilitator(const netkit::NetGuid& target, const std::string& password);
    void PingInternalAddresses(const std::vector<netkit::SystemAddress>& addresses,
                               const std::string& password);
    bool IsWaitingForInternalAnswer() const { return m_WaitingForInternalAnswer; }
    void StartConnectionTest(int32_t mode);
    ConnectionTester* GetConnectionTester() const { return m_ConnectionTester.get(); }
    int32_t GetLastTestStatus() const { return m_LastTestStatus; }

    // View lists.
    void AddToSynchronised(NetworkView& view);
    void AddToUnsynchronised(NetworkView& view);
    void AddToAllViews(NetworkView& view);
    NetworkView* ViewIDToNetworkView(const NetworkViewID& id);
    NetworkViewID NextSceneViewID();
    NetworkViewID ValidateSceneViewID(NetworkView* view, const NetworkViewID& id);

    // Players.
    const std::vector<PlayerEntry>& GetPlayers() const { return m_Players; }
    int32_t PlayerIDForAddress(const netkit::SystemAddress& address) const;
    PlayerEntry* FindPlayerEntry(const netkit::SystemAddress& address);
    PlayerEntry* FindPlayerEntry(int32_t playerID);
    netkit::SystemAddress GetPlayerAddress(int32_t playerID) const;
    bool WasViewIDAllocatedByMe(const NetworkViewID& id) const;
    int32_t ViewIDOwner(const NetworkViewID& id) const;
    size_t GetInitIndexCount() const { return m_InitIndices.size(); }

    // The managed queries of a player: -2 names the server (on a proxied
    // server, the proxy); a player no one has gives "", 0 and "0".
    std::string GetPlayerIP(int32_t player) const;
    uint16_t GetPlayerPort(int32_t player) const;
    std::string GetPlayerGUID(int32_t player) const;
    std::string GetExternalIP() const;
    uint16_t GetExternalPort() const;
    uint16_t GetLocalPort() const;
    std::string GetLocalGUID() const;

    void BroadcastNetworkEvent(const MessageIdentifier& event, int argument);
    void BroadcastNetworkEventNoArgument(const MessageIdentifier& event);

    // The handshake and dispatch; the current packet is the one handled.
    void ProcessPacket(int messageID);
    void RegisterNewPlayer(const netkit::SystemAddress& relayed);
    void ReceiveInitialization();
    void ReceiveStateUpdate(const netkit::SystemAddress& sender);
    void ClientDisconnected(const netkit::SystemAddress& address);
    void ServerDisconnected(int messageID);
    int32_t AllocateInitIndex();
    // RPC relay and buffer. The parameters are the whole call as it arrived.
    void RelayRPC(const char* name, int32_t mode, const NetworkViewID& viewID, int32_t group,
                  uint64_t timestamp, const netkit::SystemAddress& sender,
                  const netkit::BitStream& parameters);
    void RelayRPCToPlayer(const char* name, const netkit::BitStream& parameters, int32_t playerID);
    // timestamp: none when null.
    void BroadcastRPC(const char* name, const netkit::BitStream& parameters, netkit::PacketPriority priority,
                      const netkit::SystemAddress& excluded, const uint64_t* timestamp, int32_t group);
    void AddRPCToBuffer(const char* name, int32_t playerID, const NetworkViewID& viewID, int32_t group,
                        const netkit::BitStream& parameters);
    void SendBufferedRPCs(const PlayerEntry& player);
    void RemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask);
    void ReceiveRemoveRPCs();
    const std::vector<RPCBufferEntry>& GetRPCBuffer() const { return m_RPCBuffer; }

    // The built-in procedures.
    // refused: set when the message was damaged or named IDs the sender
    // does not own (nothing to pass on).
    Object* InstantiateFromMessage(netkit::BitStream& parameters, const netkit::SystemAddress& sender,
                                   uint64_t timestamp, bool* refused = nullptr);
    static void AssignViewIDs(Transform& transform, const NetworkViewID* ids, int32_t& remaining);
    static void CallOnNetworkInstantiate(Transform& transform, int32_t sender, uint64_t timestamp);
    void RPCNetworkInstantiate(netkit::RpcParameters& call);
    void RPCNetworkDestroy(netkit::RpcParameters& call);
    void RPCRequestViewIDBatch(netkit::RpcParameters& call);
    void RPCReceiveViewIDBatch(netkit::RpcParameters& call);

    // For tests and tools that hand a packet in without the peer.
    void SetCurrentPacket(const netkit::Packet* packet) { m_CurrentPacket = packet; }

private:
    void ConnectionAccepted(const netkit::Packet& packet);
    void Disconnection(const netkit::Packet& packet, int messageID);
    void RelayedMessage(const netkit::Packet& packet);
    void ProxyServerInitialization(const netkit::Packet& packet);
    bool IsFromProxy(const netkit::SystemAddress& sender) const;
    void SendStatePass();
    void ResetProxySettings();
    void RegisterBuiltInRPCs();
    void NatMessage(const netkit::Packet& packet, int messageID);
    void Pong(const netkit::Packet& packet);
    void ReconnectFacilitator();
    // Sends to one player, through the proxy when the player is relayed.
    bool SendRPCTo(const PlayerEntry& player, const char* name, const netkit::BitStream& parameters,
                   const uint64_t* timestamp);
    bool SendBufferedRPCTo(const PlayerEntry& player, const RPCBufferEntry& entry, uint64_t timestamp);
    void StopPingThread();
    void UnlinkViews();

    int32_t m_DebugLevel = 0;
    float m_Sendrate = 15.0f;
    PrefabMap m_AssetToPrefab;

    bool m_MessageQueueRunning = true;
    double m_LastStateSendTime = -1.0;
    int32_t m_PeerType = kDisconnected;
    int32_t m_PlayerID = -1;
    int32_t m_LastPlayerID = 0;
    int32_t m_MinimumAllocatableViewIDs = 100;
    netkit::KitPeer m_Peer;
    const netkit::Packet* m_CurrentPacket = nullptr;
    uint32_t m_LevelPrefix = 0;
    netkit::BitStream m_Scratch;
    netkit::SystemAddress m_ServerAddress;
    std::string m_ConnectionPassword;
    List<NetworkView> m_Synchronised;
    List<NetworkView> m_Unsynchronised;
    List<NetworkView> m_AllViews;
    std::vector<PlayerEntry> m_Players;
    NetworkViewIDAllocator m_Allocator;
    uint32_t m_SendingEnabledGroups = 0;
    bool m_NatFacilitation = false;
    netkit::SystemAddress m_FacilitatorAddress;
    netkit::SystemAddress m_MasterServerAddress;
    netkit::SystemAddress m_PreviousFacilitatorAddress;
    std::vector<bool> m_InitIndices;
    netkit::SystemAddress m_ConnectionTesterAddress;
    int32_t m_MaxConnections = 0;
    Thread m_PingThread;
    std::deque<PingTime*> m_PingQueue;
    netkit::SystemAddress m_ProxyAddress;
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    std::map<int32_t, NetworkGUID> m_PrefabToGUID;
    std::vector<RPCBufferEntry> m_RPCBuffer;
    netkit::NetGuid m_NatTargetGuid;
    bool m_WaitingForInternalAnswer = false;
    uint64_t m_InternalWaitStart = 0;
    // Only the addresses pinged for the internal fallback may answer it.
    std::vector<netkit::SystemAddress> m_PingedAddresses;
    std::unique_ptr<ConnectionTester> m_ConnectionTester;
    int32_t m_LastTestStatus = -1;
    netkit::BitStream m_ReplayScratch;
};

// The manager in its global slot, or none.
NetworkManager* GetNetworkManagerPtr();
