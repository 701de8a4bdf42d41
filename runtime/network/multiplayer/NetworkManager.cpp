/*
 * Runs the networked session of a game over one peer, as server or as client. NetworkUpdate drives
 * it once per call: it drains the packet queue, hands packets from the master server to their own
 * client and the rest to ProcessPacket, then sends view state. A client passes through Connect,
 * ConnectionAccepted and ReceiveInitialization, and counts as connected only after the last; the
 * server's side of that exchange is RegisterNewPlayer. Handlers share m_CurrentPacket, valid only
 * while its packet is handled, and m_Scratch, whose read position is part of the contract between
 * them. Disconnect brings the session fields back to their starting values.
 */
#include "runtime/network/multiplayer/NetworkManager.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/network/multiplayer/ConnectionTester.h"
#include "runtime/network/multiplayer/LocalAddress.h"
#include "runtime/network/multiplayer/MasterServerInterface.h"
#include "runtime/network/multiplayer/NetworkView.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/TimeManager.h"

namespace
{
// These ports are paired with IP 0 by AddressWithPort, both in the constructor and when the
// application quits, so the addresses are incomplete until something fills in the IP.
constexpr uint16_t kFacilitatorPort = 50005;
constexpr uint16_t kConnectionTesterPort = 10737;
constexpr uint16_t kProxyPort = 10746;
constexpr uint32_t kProtocolVersion = 1;
// How many batch numbers a 129 may carry: more than a packet can hold is a
// damaged count.
constexpr uint32_t kMaxBatchesInMessage = 4096;

// IP 0 marks an address that is not resolved yet; Connect tests for that value before it uses the
// proxy.
netkit::SystemAddress AddressWithPort(uint16_t port)
{
    netkit::SystemAddress address;
    address.binaryAddress = 0;
    address.port = port;
    return address;
}

// Adapts PingThread to the thread's entry signature. The result is unused, so null is returned.
void* RunPing(void* ping)
{
    PingThread(static_cast<PingTime*>(ping));
    return nullptr;
}

// The fallback keeps the send timer working when no TimeManager exists. The two clocks may start
// from different zero points, so a reading is good for measuring intervals and not as an absolute
// time.
double RealtimeSinceStartup()
{
    if (const TimeManager* time = GetTimeManagerPtr())
        return time->GetRealtimeSinceStartup();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
} // namespace

// A message passes when the debug level is at least its own level. With no manager the level
// counts as 0, and a negative level silences everything because of the second test.
bool NetworkLogEnabled(NetworkLogLevel level)
{
    const NetworkManager* manager = GetNetworkManagerPtr();
    const int32_t debugLevel = manager ? manager->GetDebugLevel() : 0;
    return debugLevel >= level && debugLevel >= 0;
}

// The level is tested before formatting, so a suppressed message costs no vsnprintf. Text beyond
// 1023 characters is cut, since the buffer holds 1024 with the terminating zero. Only
// kNetworkError is reported in error mode; the other levels go out as plain log lines.
void NetworkLog(NetworkLogLevel level, int32_t instanceID, const char* format, ...)
{
    if (!NetworkLogEnabled(level))
        return;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    ReportMessage(text, 0, "", 0, level == kNetworkError ? kLogModeError : kLogModeLog, instanceID);
}

// Skips the debug level entirely, so these messages appear even at level 0. The same
// 1023-character limit applies as in NetworkLog.
void AlwaysLog(uint32_t mode, const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    ReportMessage(text, 0, "", 0, mode, 0);
}

void WriteSystemAddress(netkit::BitStream& stream, const netkit::SystemAddress& address)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &address.binaryAddress, 4);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(~byte);
    stream.WriteBytes(bytes, 4);
    stream.Write(address.port);
}

// Both reads are checked before the output is touched, so on a cut stream the caller's address
// keeps its old value. On success it is reset first, which clears any fields that are not part of
// the message.
bool ReadSystemAddress(netkit::BitStream& stream, netkit::SystemAddress& address)
{
    uint8_t bytes[4];
    uint16_t port = 0;
    if (!stream.ReadBytes(bytes, 4) || !stream.Read(port))
        return false;
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(~byte);
    address = netkit::SystemAddress();
    std::memcpy(&address.binaryAddress, bytes, 4);
    address.port = port;
    return true;
}

IMPLEMENT_OBJECT_CLASS(NetworkManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)

NetworkManager* GetNetworkManagerPtr()
{
    return dynamic_object_cast<NetworkManager>(GetManagerFromTable(kManagerNetworkManager));
}

// Disconnect is called here to put the session fields into the same state they have after a
// session ends, so there is one place that defines "not connected". The service addresses are set
// afterwards and carry just a port.
NetworkManager::NetworkManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_Peer.SetOccasionalPing(true);
    RegisterBuiltInRPCs();
    Disconnect(0, true);
    m_FacilitatorAddress = AddressWithPort(kFacilitatorPort);
    m_ConnectionTesterAddress = AddressWithPort(kConnectionTesterPort);
    m_ProxyAddress = AddressWithPort(kProxyPort);
}

// Views hold a pointer back to this manager, so they are unlinked before it goes. The ping thread
// is stopped next, and then the references QueuePing took on pings that were not started are given
// back.
NetworkManager::~NetworkManager()
{
    UnlinkViews();
    StopPingThread();
    for (PingTime* ping : m_PingQueue)
        ping->Release();
}

// Only the settings are transferred. m_PrefabToGUID is derived from m_AssetToPrefab and is rebuilt
// in OnLoaded, so a change to the transferred map has to be followed by that rebuild.
template <class TransferFunction> void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}
INSTANTIATE_OBJECT_TRANSFER(NetworkManager)

void NetworkManager::ReleaseOnMainThread()
{
    // The peer is shut down directly and not through Disconnect, so no disconnect event reaches
    // game objects during the release.
    m_Peer.Shutdown(0);
    StopPingThread();
    for (PingTime* ping : m_PingQueue)
        ping->Release();
    // Clearing the queue matters because the destructor walks it again; without this each waiting
    // ping would be released twice.
    m_PingQueue.clear();
    UnlinkViews();
    Super::ReleaseOnMainThread();
}

// Takes the first node until each list is empty, since removing a node while stepping through the
// list would lose the next one. A view sits in more than one list and so is met more than once;
// its manager pointer is cleared only while it still points here, which makes the second visit
// harmless.
void NetworkManager::UnlinkViews()
{
    for (List<NetworkView>* list : {&m_Synchronised, &m_Unsynchronised, &m_AllViews})
        while (!list->empty())
        {
            NetworkView* view = list->first()->GetData();
            list->first()->RemoveFromList();
            if (view->GetManager() == this)
                view->SetManager(nullptr);
        }
}

// Builds the reverse lookup from prefab instance ID to GUID. The old map is cleared first, because
// loading again may have changed or removed entries.
void NetworkManager::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    m_PrefabToGUID.clear();
    for (const auto& [guid, prefab] : m_AssetToPrefab)
        m_PrefabToGUID.emplace(prefab.GetInstanceID(), guid);
}

// Default settings: a rate of 15 means at most about one state pass every 0.067 seconds, as
// computed in SendStatePass.
void NetworkManager::Reset()
{
    Super::Reset();
    m_DebugLevel = 0;
    m_Sendrate = 15.0f;
    m_AssetToPrefab.clear();
}

// Returns null for a prefab that has no GUID. The pointer leads into m_PrefabToGUID, so it must
// not be kept across OnLoaded, which clears that map.
const NetworkGUID* NetworkManager::GetGUIDOfPrefab(int32_t instanceID) const
{
    auto found = m_PrefabToGUID.find(instanceID);
    return found == m_PrefabToGUID.end() ? nullptr : &found->second;
}

// Both tests are needed: a client that has called Connect still has the type kDisconnected until
// the server's initialization arrives, but its peer is already active. Such a client cannot turn
// into a server without Disconnect.
bool NetworkManager::ForceServer(uint16_t maxConnections, uint16_t port, const std::string& bindAddress)
{
    if (m_PeerType != kDisconnected || m_Peer.IsActive())
        return false;
    if (!m_Peer.Startup(maxConnections, port, bindAddress))
    {
        AlwaysLog(kLogModeError,
                  "Failed to initialize network interface. Is the listen port already in use?");
        return false;
    }
    m_PeerType = kServer;
    // The server is player 0. RegisterNewPlayer increments m_LastPlayerID before using it, so the
    // first client becomes player 1.
    m_PlayerID = 0;
    m_LastPlayerID = 0;
    m_MaxConnections = maxConnections;
    m_SendingEnabledGroups = 0xFFFFFFFFu;
    // Batches hold 50 view IDs. The last two arguments are the server's player ID and this
    // system's own, both 0 here; ReceiveInitialization passes the same pair with the client's own
    // ID.
    m_Allocator.Init(50, static_cast<uint32_t>(m_MinimumAllocatableViewIDs), 0, 0);
    return true;
}

// Returns 0 when the request was sent, which does not yet mean connected: success is announced by
// kOnConnectedToServer and most failures by kOnFailedToConnect, both later from NetworkUpdate. The
// values -2 and -3 report a request that could not be sent, to the proxy or at all. Clearing
// m_NatFacilitation keeps ConnectionAccepted from starting a punch-through left over from an
// earlier attempt.
int NetworkManager::Connect(const std::string& host, uint16_t port, const std::string& password)
{
    m_NatFacilitation = false;
    if (!m_Peer.IsActive() && !m_Peer.Startup(0, 0))
    {
        AlwaysLog(kLogModeError,
                  "Failed to connect. This is caused by an incorrect parameters, internal error or too "
                  "many existing connections.");
        return -3;
    }
    // With a proxy there are two targets and two passwords. The peer connects to the proxy with
    // the proxy's password, while the game server's address and password are stored, so that
    // ConnectionAccepted can write them into the init request.
    if (m_UseProxy)
    {
        if (m_ProxyAddress.binaryAddress == 0)
            AlwaysLog(kLogModeError,
                      "Cannot resolve proxy address, make sure you are connected to the internet "
                      "before connecting to a server.");
        if (!m_Peer.Connect(m_ProxyAddress.ToString(false), m_ProxyAddress.port, m_ProxyPassword.data(),
                            static_cast<uint32_t>(m_ProxyPassword.size())))
        {
            AlwaysLog(kLogModeError, "Failed to connect to proxy server at %s\n",
                      m_ProxyAddress.ToString().c_str());
            return -2;
        }
        NetworkLog(kNetworkInfo, 0, "Sent connect request to proxy at %s\n",
                   m_ProxyAddress.ToString().c_str());
        m_ServerAddress.FromString(host, port);
        m_ServerAddress.port = port;
        if (!password.empty())
            m_ConnectionPassword = password;
    }
    else if (!m_Peer.Connect(host, port, password.data(), static_cast<uint32_t>(password.size())))
    {
        AlwaysLog(kLogModeError,
                  "Failed to connect. This is caused by an incorrect parameters, internal error or too "
                  "many existing connections.");
        return -3;
    }
    else
        m_ConnectionPassword = password;
    NetworkLog(kNetworkInfo, 0, "Running as client. No player ID set yet.");
    return 0;
}

// Ends a session or a pending attempt and resets the session fields. The incoming password and the
// security setting survive unless resetSecurity is true. A negative timeout counts as 0.
void NetworkManager::Disconnect(int timeoutMs, bool resetSecurity)
{
    m_Peer.Shutdown(timeoutMs > 0 ? static_cast<uint32_t>(timeoutMs) : 0);
    // The event is sent before the type and the player table are reset, so its receivers can still
    // look players up. An attempt that never got as far as kClient ends without the event.
    if (m_PeerType == kServer || m_PeerType == kClient)
        BroadcastNetworkEvent(kOnDisconnectedFromServer, netkit::ID_DISCONNECTION_NOTIFICATION);
    if (resetSecurity)
    {
        m_Peer.DisableSecurity();
        m_Peer.SetIncomingPassword(nullptr, 0);
    }
    m_Players.clear();
    m_RPCBuffer.clear();
    m_WaitingForInternalAnswer = false;
    m_PingedAddresses.clear();
    m_PeerType = kDisconnected;
    // A queue stopped during the old session would otherwise stay stopped, and NetworkUpdate would
    // take no packets in the next one.
    m_MessageQueueRunning = true;
    m_SendingEnabledGroups = 0;
    m_LevelPrefix = 0;
    m_ServerAddress = netkit::SystemAddress();
    m_ConnectionPassword.clear();
    m_PlayerID = -1;
    m_LastPlayerID = 0;
    // This lies before any reading of the clock, so at 15 passes per second the first one is due
    // at once: -1 + 0.067 is still below 0.
    m_LastStateSendTime = -1.0;
    // The init indices are dropped along with the players, so the views' records of who has
    // received an initial state, which are kept by those indices, have to be cleared as well.
    m_InitIndices.clear();
    for (auto* node = m_AllViews.begin_node(); node != m_AllViews.end_node(); node = node->next)
        node->GetData()->ClearInitialState();
}

// An empty string means no password and is passed on as null with length 0.
void NetworkManager::SetIncomingPassword(const std::string& password)
{
    m_Peer.SetIncomingPassword(password.empty() ? nullptr : password.data(),
                               static_cast<uint32_t>(password.size()));
}

// The queue holds its own reference, so the caller may release the ping right away. A null ping is
// ignored.
void NetworkManager::QueuePing(PingTime* ping)
{
    if (!ping)
        return;
    ping->Retain();
    m_PingQueue.push_back(ping);
}

void NetworkManager::StopPingThread()
{
    if (m_PingThread.IsRunning())
        m_PingThread.WaitForExit(1);
}

// Runs its cleanup only when a quit was really requested; without an InputManager it does nothing.
// The 100 ms timeout gives the peer time to send its disconnect notification.
void NetworkManager::NetworkOnApplicationQuit()
{
    const InputManager* input = GetInputManagerPtr();
    if (!input || !input->GetQuitRequested())
        return;
    Disconnect(100, true);
    m_MinimumAllocatableViewIDs = 100;
    // Has to come before m_NatFacilitation is cleared below, since that flag is what tells that
    // the punch-through was attached.
    if (m_NatFacilitation)
        m_Peer.DetachNatPunchthrough();
    m_ConnectionTester.reset();
    m_LastTestStatus = -1;
    m_NatFacilitation = false;
    m_FacilitatorAddress = AddressWithPort(kFacilitatorPort);
    m_ConnectionTesterAddress = AddressWithPort(kConnectionTesterPort);
    m_MaxConnections = 0;
    StopPingThread();
    m_ProxyAddress = AddressWithPort(kProxyPort);
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

void NetworkManager::NetworkUpdate()
{
    // Order within one call: time out the internal pings, poll the connection test, start the next
    // ping, handle packets, then send state. State therefore goes out after the packets of the
    // same call have been applied.
    m_CurrentPacket = nullptr;
    netkit::Packet* packet = m_MessageQueueRunning ? m_Peer.Receive() : nullptr;

    // Both sides are whole seconds, so the wait lasts between five and six. A wait begun at 10.9 s
    // is stored as 10 and ends when the clock reaches 16.0, after 5.1 seconds. The code -5 tells
    // receivers that no pinged address answered.
    if (m_WaitingForInternalAnswer && netkit::KitPeer::GetTime() / 1000 >= m_InternalWaitStart + 6)
    {
        m_WaitingForInternalAnswer = false;
        m_PingedAddresses.clear();
        NetworkLog(kNetworkError, 0, "Unable to connect internally to NAT target(s), no response.");
        BroadcastNetworkEvent(kOnFailedToConnect, -5);
    }
    if (m_ConnectionTester)
        m_LastTestStatus = m_ConnectionTester->Update();

    // One ping runs at a time, and the finished thread is waited for before it is run again. The
    // ping leaves the queue without a release here: the reference from QueuePing goes along with
    // the pointer given to the thread.
    if (!m_PingQueue.empty() && !m_PingThread.IsRunning())
    {
        m_PingThread.WaitForExit(1);
        PingTime* ping = m_PingQueue.front();
        m_PingQueue.pop_front();
        m_PingThread.Run(&RunPing, ping);
    }

    while (packet)
    {
        // The first byte names the message. A timestamped packet has the timestamp ID at 0, eight
        // bytes of time at 1 to 8 and the real ID at 9, hence the minimum length of 10. An empty
        // packet gets -1 and is not dispatched.
        int id = packet->length > 0 ? packet->data()[0] : -1;
        if (id == netkit::ID_TIMESTAMP && packet->length >= 10)
            id = packet->data()[9];
        m_CurrentPacket = packet;
        MasterServerInterface* master = GetMasterServerInterfacePtr();
        // The sender is tested before the ID, so packets from the master server go to its client
        // whatever their first byte says.
        if (master && packet->systemAddress == master->GetAddress())
            master->ProcessPacket(*packet);
        else if (id >= 0)
            ProcessPacket(id);
        // Cleared before the packet is given back, so that no handler can reach freed memory
        // through m_CurrentPacket.
        m_CurrentPacket = nullptr;
        m_Peer.DeallocatePacket(packet);
        // A handler may have stopped the queue. The packets not yet received then stay in the peer
        // until the queue runs again.
        if (!m_MessageQueueRunning)
            break;
        packet = m_Peer.Receive();
    }
    m_CurrentPacket = nullptr;
    // A packet's handler may have led to Disconnect, so the peer is tested here and not at the
    // top.
    if (!m_Peer.IsActive())
        return;
    SendStatePass();
    m_Peer.Flush();
    netkit::KitPeer::Sleep(0);
}

// Sends the state of each synchronised view whose group is enabled, at most m_Sendrate times per
// second. A server sends each view to everyone but its owner; a client sends just the views it
// owns, to the server.
void NetworkManager::SendStatePass()
{
    const double now = RealtimeSinceStartup();
    // With a rate of 15 and a last pass at 2.0, the next is due once the clock is past 2.067. The
    // test for a rate of 0 or less switches sending off and also keeps the division from being
    // reached.
    if (m_Sendrate <= 0.0f || !(now > m_LastStateSendTime + 1.0 / m_Sendrate) || m_Players.empty())
        return;
    const netkit::SystemAddress own = m_Peer.GetInternalID();
    for (auto* node = m_Synchronised.begin_node(); node != m_Synchronised.end_node();)
    {
        NetworkView* view = node->GetData();
        node = node->next; // a send may not unlink, but the next node is read first all the same
        const int32_t group = view->GetGroup();
        // The range is tested before the shift, because shifting a 32-bit value by 32 or more, or
        // by a negative count, is undefined.
        if (group < 0 || group > 31 || !((m_SendingEnabledGroups >> group) & 1u))
            continue;
        if (m_PeerType == kClient)
        {
            if (view->GetOwnerAddress() == own)
                view->SendState(m_ServerAddress, false);
        }
        else if (m_PeerType == kServer)
            view->SendStateToAllButOwner();
    }
    // Set to the present time and not to the old time plus one interval, so a long frame is
    // followed by a single pass and not by several to catch up.
    m_LastStateSendTime = now;
}

// Links the same node as AddToUnsynchronised, so a view belongs to one of these two lists at a
// time. AddToAllViews uses a separate node, which lets the view stand in m_AllViews as well.
void NetworkManager::AddToSynchronised(NetworkView& view)
{
    view.SetManager(this);
    m_Synchronised.push_back(view.GetSyncNode());
}

void NetworkManager::AddToUnsynchronised(NetworkView& view)
{
    view.SetManager(this);
    m_Unsynchronised.push_back(view.GetSyncNode());
}

void NetworkManager::AddToAllViews(NetworkView& view)
{
    view.SetManager(this);
    m_AllViews.push_back(view.GetAllViewsNode());
}

// Searches both lists in turn, so the cost grows with the number of views. An unknown ID is
// reported and gives null, which callers have to check.
NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& id)
{
    for (List<NetworkView>* list : {&m_Synchronised, &m_Unsynchronised})
        for (auto* node = list->begin_node(); node != list->end_node(); node = node->next)
            if (node->GetData()->GetViewID() == id)
                return node->GetData();
    ErrorString(
        ("View ID " + id.ToString() + " not found during lookup. Strange behaviour may occur").c_str());
    return nullptr;
}

// Goes one above the highest scene ID in use and leaves gaps unfilled: with 3 and 7 present it
// gives 8. With no scene views it gives 1, so 0 stays free as the value ValidateSceneViewID
// rejects.
NetworkViewID NetworkManager::NextSceneViewID()
{
    uint32_t highest = 0;
    for (auto* node = m_AllViews.begin_node(); node != m_AllViews.end_node(); node = node->next)
    {
        const NetworkViewID& id = node->GetData()->GetViewID();
        if (id.IsSceneID() && id.m_ID > highest)
            highest = id.m_ID;
    }
    return NetworkViewID::MakeSceneID(highest + 1);
}

// Keeps the ID if it is a scene ID, is not 0 and belongs to no other view; the view itself is
// skipped, or its own ID would count as a duplicate. Otherwise a fresh ID is returned. The view is
// not changed here, so the caller has to store the result.
NetworkViewID NetworkManager::ValidateSceneViewID(NetworkView* view, const NetworkViewID& id)
{
    bool valid = id.IsSceneID() && id.m_ID != 0;
    for (List<NetworkView>* list : {&m_Synchronised, &m_Unsynchronised})
        for (auto* node = list->begin_node(); valid && node != list->end_node(); node = node->next)
            if (node->GetData() != view && node->GetData()->GetViewID() == id)
                valid = false;
    if (valid)
        return id;
    LogString(("Fixing invalid scene view ID " + id.ToString()).c_str());
    return NextSceneViewID();
}

// Gives -1 for an address that is not in the table, a value that also appears in log lines about
// unknown senders.
int32_t NetworkManager::PlayerIDForAddress(const netkit::SystemAddress& address) const
{
    for (const PlayerEntry& player : m_Players)
        if (player.address == address)
            return player.playerID;
    return -1;
}

// The pointer leads into the m_Players vector, so it is good only until a player is added or
// removed. Event receivers may cause that, as ClientDisconnected takes into account.
PlayerEntry* NetworkManager::FindPlayerEntry(const netkit::SystemAddress& address)
{
    for (PlayerEntry& player : m_Players)
        if (player.address == address)
            return &player;
    return nullptr;
}

PlayerEntry* NetworkManager::FindPlayerEntry(int32_t playerID)
{
    for (PlayerEntry& player : m_Players)
        if (player.playerID == playerID)
            return &player;
    return nullptr;
}

netkit::SystemAddress NetworkManager::GetPlayerAddress(int32_t playerID) const
{
    for (const PlayerEntry& player : m_Players)
        if (player.playerID == playerID)
            return player.address;
    return netkit::SystemAddress();
}

// m_PlayerID is 0 on a server, the number received from the server on a client, and -1 after
// Disconnect, so the answer depends on the current session.
bool NetworkManager::WasViewIDAllocatedByMe(const NetworkViewID& id) const
{
    return m_Allocator.FindOwner(id) == m_PlayerID;
}

int32_t NetworkManager::ViewIDOwner(const NetworkViewID& id) const
{
    return m_Allocator.FindOwner(id);
}

namespace
{
const PlayerEntry* FindPlayer(const std::vector<PlayerEntry>& players, int32_t id)
{
    for (const PlayerEntry& player : players)
        if (player.playerID == id)
            return &player;
    return nullptr;
}
} // namespace

// Player -2 stands for the far end of this system's own link: the proxy for a server that uses
// one, the server for a client that knows its address. In other cases -2 is looked up like any ID.
// An unknown player gives an empty string.
std::string NetworkManager::GetPlayerIP(int32_t player) const
{
    if (player == -2 && m_PeerType == kServer && m_UseProxy)
        return m_ProxyAddress.ToString(false);
    if (player == -2 && m_PeerType == kClient && !m_ServerAddress.IsUnassigned())
        return m_ServerAddress.ToString(false);
    const PlayerEntry* entry = FindPlayer(m_Players, player);
    return entry ? entry->address.ToString(false) : std::string();
}

// Follows the same cases as GetPlayerIP, except that a server behind a proxy reports the port the
// proxy assigned in ProxyServerInitialization and not the proxy's own port. An unknown player
// gives 0.
uint16_t NetworkManager::GetPlayerPort(int32_t player) const
{
    if (player == -2 && m_PeerType == kServer && m_UseProxy)
        return m_RelayPort;
    if (player == -2 && m_PeerType == kClient && !m_ServerAddress.IsUnassigned())
        return m_ServerAddress.port;
    const PlayerEntry* entry = FindPlayer(m_Players, player);
    return entry ? entry->address.port : 0;
}

// An unknown player gives the text "0" here and not an empty string.
std::string NetworkManager::GetPlayerGUID(int32_t player) const
{
    if (player == -2 && m_PeerType == kServer && m_UseProxy)
        return m_Peer.GetGuidFromSystemAddress(m_ProxyAddress).ToString();
    if (player == -2 && m_PeerType == kClient && !m_ServerAddress.IsUnassigned())
        return m_Peer.GetGuidFromSystemAddress(m_ServerAddress).ToString();
    const PlayerEntry* entry = FindPlayer(m_Players, player);
    return entry ? entry->guid : std::string("0");
}

std::string NetworkManager::GetExternalIP() const
{
    return m_Peer.GetExternalID(netkit::UNASSIGNED_SYSTEM_ADDRESS).ToString(false);
}

uint16_t NetworkManager::GetExternalPort() const
{
    return m_Peer.GetExternalID(netkit::UNASSIGNED_SYSTEM_ADDRESS).port;
}

// An inactive peer has no port, which is reported as 0. StartConnectionTest passes this value on.
uint16_t NetworkManager::GetLocalPort() const
{
    return m_Peer.IsActive() ? m_Peer.GetInternalID().port : 0;
}

std::string NetworkManager::GetLocalGUID() const
{
    return m_Peer.GetMyGuid().ToString();
}

// The meaning of the argument depends on the event: a player ID for connecting and disconnecting
// players, a message ID for most connection failures, or a negative code such as -5 from the ping
// timeout.
void NetworkManager::BroadcastNetworkEvent(const MessageIdentifier& event, int argument)
{
    MessageData data;
    data.type = MessageIdentifier::kIntParameter;
    data.intValue = argument;
    SendMessageToEveryActiveGameObject(event, data);
}

void NetworkManager::BroadcastNetworkEventNoArgument(const MessageIdentifier& event)
{
    MessageData data;
    SendMessageToEveryActiveGameObject(event, data);
}

// Both conditions count: while the proxy is switched off, a packet from that address gets no
// special treatment.
bool NetworkManager::IsFromProxy(const netkit::SystemAddress& sender) const
{
    return m_UseProxy && sender == m_ProxyAddress;
}

// Dispatches the current packet by ID. The caller has already looked past a timestamp, so
// messageID need not be the packet's first byte, and handlers that read the stream must deal with
// the timestamp themselves.
void NetworkManager::ProcessPacket(int messageID)
{
    if (!m_CurrentPacket)
        return;
    const netkit::Packet& packet = *m_CurrentPacket;
    const std::string from = packet.systemAddress.ToString();
    switch (messageID)
    {
    case netkit::ID_INTERNAL_PING:
        break;
    case netkit::ID_RPC:
    {
        const std::string error = m_Peer.HandleRpcPacket(packet.data(), packet.length, packet.systemAddress);
        if (!error.empty())
            NetworkLog(kNetworkError, 0, "%s", error.c_str());
        break;
    }
    case netkit::ID_CONNECTION_REQUEST_ACCEPTED:
        ConnectionAccepted(packet);
        break;
    case netkit::ID_CONNECTION_ATTEMPT_FAILED:
        AlwaysLog(kLogModeError,
                  "The connection request to %s failed. Are you sure the server can be connected to?",
                  from.c_str());
        BroadcastNetworkEvent(kOnFailedToConnect, messageID);
        break;
    case netkit::ID_ALREADY_CONNECTED:
        NetworkLog(
            kNetworkError, 0,
            "Failed to connect to %s because this system is already connected. This can occur when the "
            "network connection is disconnected too quickly for the remote system to receive the disconnect "
            "notification, for example when using Network.Disconnect(0).",
            from.c_str());
        BroadcastNetworkEvent(kOnFailedToConnect, messageID);
        break;
    case netkit::ID_NEW_INCOMING_CONNECTION:
        // The tester connecting back is the outcome the connection test waits for, so it is
        // accepted even when this system is not a server. Any other incoming connection needs a
        // server and is closed otherwise. On a server the player is not registered yet; that waits
        // for kClientInit.
        if (packet.systemAddress == m_ConnectionTesterAddress && m_ConnectionTester)
        {
            m_ConnectionTester->TesterConnectedBack();
            m_LastTestStatus = m_ConnectionTester->GetStatus();
        }
        else if (m_PeerType == kServer)
            NetworkLog(kNetworkInfo, 0, "New connection established (%s)", from.c_str());
        else
        {
            m_Peer.CloseConnection(packet.systemAddress, true);
            NetworkLog(kNetworkError, 0, "New incoming connection but not a server.");
        }
        break;
    case netkit::ID_NO_FREE_INCOMING_CONNECTIONS:
        AlwaysLog(kLogModeError, "The system we attempted to connect to is not accepting new connections.");
        BroadcastNetworkEvent(kOnFailedToConnect, messageID);
        break;
    case netkit::ID_DISCONNECTION_NOTIFICATION:
    case netkit::ID_CONNECTION_LOST:
        Disconnection(packet, messageID);
        break;
    case netkit::ID_RSA_PUBLIC_KEY_MISMATCH:
        AlwaysLog(kLogModeError,
                  "We preset an RSA public key which does not match what the system we connected to is "
                  "using.");
        BroadcastNetworkEvent(kOnFailedToConnect, messageID);
        break;
    case netkit::ID_CONNECTION_BANNED:
        AlwaysLog(kLogModeError, "We are banned from the system we attempted to connect to.");
        BroadcastNetworkEvent(kOnFailedToConnect, messageID);
        break;
    case netkit::ID_INVALID_PASSWORD:
        if (IsFromProxy(packet.systemAddress))
            AlwaysLog(kLogModeError,
                      "The proxy server is using a password and has refused our connection because we "
                      "did not set it correctly.");
        else
            AlwaysLog(kLogModeError,
                      "The remote system is using a password and has refused our connection because we "
                      "did not set the correct password.");
        BroadcastNetworkEvent(kOnFailedToConnect, messageID);
        break;
    case netkit::ID_MODIFIED_PACKET:
        AlwaysLog(kLogModeError, "A packet has been tampered with in transit.");
        break;
    case kStateUpdate:
    case kStateInitial:
        // The stream is left at its start, because ReceiveStateUpdate reads the message ID itself,
        // with or without a timestamp before it.
        m_Scratch = netkit::BitStream(packet.data(), packet.length);
        ReceiveStateUpdate(packet.systemAddress);
        break;
    case kServerInitialization:
        ReceiveInitialization();
        break;
    case kRemoveRPCs:
        ReceiveRemoveRPCs();
        break;
    case netkit::ID_PONG:
        Pong(packet);
        break;
    case netkit::ID_NAT_TARGET_NOT_CONNECTED:
    case netkit::ID_NAT_CONNECTION_TO_TARGET_LOST:
    case netkit::ID_NAT_PUNCHTHROUGH_FAILED:
    case netkit::ID_NAT_PUNCHTHROUGH_SUCCEEDED:
        NatMessage(packet, messageID);
        break;
    case kClientInit:
        m_Scratch = netkit::BitStream(packet.data(), packet.length);
        // RegisterNewPlayer expects the stream to stand at the version, so the ID byte is skipped
        // here. The unassigned address tells it that the client is connected directly.
        m_Scratch.IgnoreBits(8);
        RegisterNewPlayer(netkit::UNASSIGNED_SYSTEM_ADDRESS);
        break;
    case kProxyRelayed:
        RelayedMessage(packet);
        break;
    case kProxyServerInit:
        ProxyServerInitialization(packet);
        break;
    default:
        NetworkLog(kNetworkError, 0, "Unhandled message %d from %s", messageID, from.c_str());
        break;
    }
}

// An accepted connection can mean four things, told apart by the sender and by this system's role:
// a server reached its facilitator or its proxy, a client reached the facilitator for a
// punch-through, or a client reached the server or the proxy leading to it. Only the last sends a
// client init.
void NetworkManager::ConnectionAccepted(const netkit::Packet& packet)
{
    const bool fromFacilitator = packet.systemAddress == m_FacilitatorAddress;
    const bool fromProxy = packet.systemAddress == m_ProxyAddress;
    const std::string from = packet.systemAddress.ToString();
    if (fromFacilitator && m_PeerType == kServer)
    {
        NetworkLog(kNetworkInfo, 0, "Connected to facilitator at %s\n", from.c_str());
        return;
    }
    if (fromFacilitator && m_NatFacilitation)
    {
        NetworkLog(kNetworkInfo, 0, "Connected to facilitator at %s\n", from.c_str());
        NetworkLog(kNetworkInfo, 0, "Doing NAT punch through to %s using %s\n",
                   m_NatTargetGuid.ToString().c_str(), m_FacilitatorAddress.ToString().c_str());
        // The game server is not connected yet. The result of this request comes back as a NAT
        // message, and NatMessage then makes the real connection.
        m_Peer.OpenNAT(m_NatTargetGuid, m_FacilitatorAddress);
        return;
    }
    if (fromProxy && m_PeerType == kServer)
    {
        if (!m_UseProxy)
        {
            AlwaysLog(kLogModeError, "Connected to proxy server but proxy support not enabled.");
            return;
        }
        m_Scratch.Reset();
        // Asks the proxy for a relay port. The answer arrives as kProxyServerInit and is handled
        // in ProxyServerInitialization, which also raises the event that the server is ready.
        m_Scratch.Write(static_cast<uint8_t>(kProxyServerInit));
        m_Scratch.Write(kProtocolVersion);
        if (!m_Peer.Send(m_Scratch, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, m_ProxyAddress,
                         false))
            AlwaysLog(kLogModeError, "Failed to send server init to proxy server.");
        else
            NetworkLog(kNetworkInfo, 0, "Sending init req. to proxy server at %s",
                       m_ProxyAddress.ToString().c_str());
        return;
    }
    m_Scratch.Reset();
    netkit::SystemAddress target = packet.systemAddress;
    if (m_UseProxy)
    {
        // The request names the real server, since the proxy is only the carrier. A bit tells
        // whether a password follows, and its length goes before its bytes. The version is written
        // twice, and RelayedMessage on the server likewise reads one version before
        // RegisterNewPlayer reads the next.
        m_Scratch.Write(static_cast<uint8_t>(kClientInitThroughProxy));
        m_Scratch.Write(kProtocolVersion);
        WriteSystemAddress(m_Scratch, m_ServerAddress);
        m_Scratch.WriteBit(!m_ConnectionPassword.empty());
        if (!m_ConnectionPassword.empty())
        {
            m_Scratch.Write(static_cast<uint64_t>(m_ConnectionPassword.size()));
            m_Scratch.WriteBytes(m_ConnectionPassword.data(), m_ConnectionPassword.size());
        }
        m_Scratch.WriteBit(m_NatFacilitation);
        m_Scratch.Write(kProtocolVersion);
        target = m_ProxyAddress;
        NetworkLog(kNetworkInfo, 0, "Sending init req. to %s, relayed through proxy",
                   m_ServerAddress.ToString().c_str());
    }
    else
    {
        m_Scratch.Write(static_cast<uint8_t>(kClientInit));
        m_Scratch.Write(kProtocolVersion);
        // ReceiveInitialization accepts its message from this address only, so it is set to the
        // address that really answered.
        m_ServerAddress = packet.systemAddress;
    }
    if (!m_Peer.Send(m_Scratch, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, target, false))
        AlwaysLog(kLogModeError, "Failed to send client init to server.");
    NetworkLog(kNetworkInfo, 0, "Connected to %s\n", from.c_str());
}

// Service hosts are sorted out first. They are not in the player table, so letting them fall
// through would make a server report an unknown client, and a client take the loss of a helper for
// the loss of its server.
void NetworkManager::Disconnection(const netkit::Packet& packet, int messageID)
{
    const netkit::SystemAddress& sender = packet.systemAddress;
    // ChangeFacilitator closes the old facilitator and remembers its address for this test, so the
    // late notification does not trigger a reconnect.
    if (m_PeerType == kServer && (sender == m_MasterServerAddress || sender == m_PreviousFacilitatorAddress))
        return;
    if (sender == m_ConnectionTesterAddress)
        return;
    if (sender == m_FacilitatorAddress && m_PeerType == kServer)
    {
        ReconnectFacilitator();
        return;
    }
    if (sender == m_ProxyAddress && m_UseProxy)
    {
        NetworkLog(kNetworkFull, 0, "Lost connection to proxy server at %s", sender.ToString().c_str());
        if (m_PeerType == kClient)
            BroadcastNetworkEvent(kOnDisconnectedFromServer, messageID);
        return;
    }
    if (m_PeerType == kServer)
    {
        NetworkLog(kNetworkInfo, 0, "A client has disconnected from this server. Player ID %d, IP %s",
                   PlayerIDForAddress(sender), sender.ToString().c_str());
        ClientDisconnected(sender);
    }
    else if (m_PeerType == kClient)
    {
        LogString("The server has disconnected from the client. Most likely the server has shut down.");
        ServerDisconnected(messageID);
    }
}

// Unwraps a message the proxy forwarded for a client. Byte 0 is the relay ID, 1 to 4 the inverted
// IP, 5 and 6 the port, and the client's own message begins at 7, so at least 8 bytes are needed.
void NetworkManager::RelayedMessage(const netkit::Packet& packet)
{
    // The address inside the message is treated as the sender from here on, so it counts only when
    // the proxy itself delivered the packet.
    if (!IsFromProxy(packet.systemAddress))
    {
        NetworkLog(kNetworkError, 0,
                   "Relayed message from %s, which is not the proxy server. Packet was ignored.",
                   packet.systemAddress.ToString().c_str());
        return;
    }
    m_Scratch = netkit::BitStream(packet.data(), packet.length);
    m_Scratch.IgnoreBits(8);
    netkit::SystemAddress relayed;
    if (packet.length < 8 || !ReadSystemAddress(m_Scratch, relayed))
    {
        NetworkLog(kNetworkError, 0, "Received a cut relayed message from %s",
                   packet.systemAddress.ToString().c_str());
        return;
    }
    int inner = packet.data()[7];
    if (inner == netkit::ID_TIMESTAMP)
    {
        // A timestamped inner message has the timestamp ID at 7, the time at 8 to 15 and its real
        // ID at 16, which needs 17 bytes.
        if (packet.length < 17)
        {
            NetworkLog(kNetworkError, 0, "Received a cut relayed message from %s",
                       packet.systemAddress.ToString().c_str());
            return;
        }
        inner = packet.data()[16];
    }
    switch (inner)
    {
    case kStateUpdate:
    case kStateInitial:
        NetworkLog(kNetworkFull, 0, "State update from client %s, through proxy", relayed.ToString().c_str());
        // The stream stands at byte 7, the inner message's ID, just where ReceiveStateUpdate
        // starts reading.
        ReceiveStateUpdate(relayed);
        break;
    case kClientInit:
    {
        uint32_t version = 0;
        // Skips the inner ID and reads the first of two versions. The second is left in the stream
        // for RegisterNewPlayer.
        m_Scratch.IgnoreBits(8);
        if (!m_Scratch.Read(version))
        {
            NetworkLog(kNetworkError, 0, "Received a cut relayed message from %s",
                       packet.systemAddress.ToString().c_str());
            return;
        }
        NetworkLog(kNetworkFull, 0, "Proxy version %d", static_cast<int>(version));
        RegisterNewPlayer(relayed);
        break;
    }
    case netkit::ID_RPC:
    {
        // The inner message starts at byte 7, so the pointer moves on and the length shrinks by
        // the same 7 bytes. The client's address is passed in place of the proxy's.
        const std::string error = m_Peer.HandleRpcPacket(packet.data() + 7, packet.length - 7, relayed);
        if (!error.empty())
            NetworkLog(kNetworkError, 0, "Error receiving proxy RPC: %s", error.c_str());
        break;
    }
    case netkit::ID_DISCONNECTION_NOTIFICATION:
        NetworkLog(kNetworkInfo, 0, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                   PlayerIDForAddress(relayed), relayed.ToString().c_str());
        ClientDisconnected(relayed);
        break;
    default:
        NetworkLog(kNetworkError, 0, "Unhandled relayed message %d from %s", inner,
                   packet.systemAddress.ToString().c_str());
        break;
    }
}

void NetworkManager::ProxyServerInitialization(const netkit::Packet& packet)
{
    if (!IsFromProxy(packet.systemAddress) || m_PeerType != kServer)
    {
        NetworkLog(kNetworkError, 0,
                   "Proxy server initialization from %s, which is not the proxy server. Packet "
                   "was ignored.",
                   packet.systemAddress.ToString().c_str());
        return;
    }
    netkit::BitStream in(packet.data(), packet.length);
    in.IgnoreBits(8);
    uint32_t version = 0;
    uint16_t port = 0;
    if (!in.Read(version) || !in.Read(port))
    {
        NetworkLog(kNetworkError, 0, "Received a cut proxy server initialization from %s",
                   packet.systemAddress.ToString().c_str());
        return;
    }
    NetworkLog(kNetworkFull, 0, "Proxy version %d", static_cast<int>(version));
    // Port 0 means that the proxy had none to give. Both outcomes raise the same event, and
    // receivers tell them apart by the argument: -2 for success, the same number GetPlayerIP and
    // GetPlayerPort accept for the relay, and -1 for failure.
    if (port != 0)
    {
        m_RelayPort = port;
        NetworkLog(kNetworkFull, 0,
                   "Successfully initialized relay service from proxy server. Using port %u.",
                   static_cast<unsigned>(port));
        BroadcastNetworkEvent(kOnServerInitialized, -2);
    }
    else
    {
        NetworkLog(kNetworkFull, 0,
                   "Failed to initialize relay service from proxy server. No available ports "
                   "reported.");
        BroadcastNetworkEvent(kOnServerInitialized, -1);
    }
}

// Admits a client: gives it an ID, an init index and view ID batches, then sends these back.
// m_Scratch must stand at the client's version on entry; it is then emptied and reused for the
// reply. An unassigned relayed address means a direct client.
void NetworkManager::RegisterNewPlayer(const netkit::SystemAddress& relayed)
{
    if (m_PeerType != kServer || !m_CurrentPacket)
    {
        NetworkLog(kNetworkError, 0,
                   "Client initialization from %s, but this system is not a server. Packet was "
                   "ignored.",
                   m_CurrentPacket ? m_CurrentPacket->systemAddress.ToString().c_str() : "");
        return;
    }
    const netkit::Packet& packet = *m_CurrentPacket;
    const netkit::SystemAddress address = relayed.IsUnassigned() ? packet.systemAddress : relayed;
    // A repeated request would otherwise give the same client a second ID, a second entry and more
    // batches.
    if (FindPlayerEntry(address))
    {
        NetworkLog(kNetworkError, 0, "Client %s is already registered. Repeated initialization was ignored.",
                   address.ToString().c_str());
        return;
    }
    uint32_t version = 0;
    if (!m_Scratch.Read(version))
    {
        NetworkLog(kNetworkError, 0, "Received a cut client initialization from %s",
                   address.ToString().c_str());
        return;
    }
    // The number is taken after the last check that can refuse the client, so a rejected request
    // uses none up. IDs are not reused within a session, unlike init indices.
    const int32_t playerID = ++m_LastPlayerID;
    NetworkLog(kNetworkFull, 0, "Network protocol version %d connected", static_cast<int>(version));
    m_Scratch.Reset();

    PlayerEntry entry;
    entry.playerID = playerID;
    entry.initIndex = AllocateInitIndex();
    entry.guid = packet.guid.ToString();
    entry.address = address;
    if (!relayed.IsUnassigned())
    {
        entry.relayed = true;
        NetworkLog(kNetworkInfo, 0, "Registering new proxied client %s", relayed.ToString().c_str());
        // The reply to a proxied client travels through the proxy, so it is prefixed with a relay
        // ID and the client's address. The send below goes to the packet's sender, which in this
        // case is the proxy.
        m_Scratch.Write(static_cast<uint8_t>(kProxyRelay));
        WriteSystemAddress(m_Scratch, relayed);
    }
    m_Players.push_back(entry);

    const uint32_t batchSize = m_Allocator.GetBatchSize();
    // Rounds up to whole batches: for 100 IDs in batches of 50, 99 / 50 + 1 gives 2, and for 101
    // IDs it gives 3. A batch size of 0 is handled apart, to keep it out of the division.
    const uint32_t batches =
        batchSize == 0 ? 1 : (static_cast<uint32_t>(m_MinimumAllocatableViewIDs) - 1) / batchSize + 1;
    // ReceiveInitialization reads these fields in this same order: version, server's player ID,
    // client's player ID, batch size, batch count, then the batches. Any change has to be made on
    // both sides.
    m_Scratch.Write(static_cast<uint8_t>(kServerInitialization));
    m_Scratch.Write(kProtocolVersion);
    m_Scratch.Write(m_PlayerID);
    m_Scratch.Write(playerID);
    m_Scratch.Write(batchSize);
    m_Scratch.Write(batches);
    for (uint32_t i = 0; i < batches; ++i)
        m_Scratch.Write(m_Allocator.AllocateBatch(playerID));
    NetworkLog(kNetworkFull, 0, "Allocated %d batches of size %d for player %d", static_cast<int>(batches),
               static_cast<int>(batchSize), playerID);
    if (m_Peer.Send(m_Scratch, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, packet.systemAddress,
                    false))
        NetworkLog(kNetworkInfo, 0, "Sent initalization to player %d", playerID);
    else
        AlwaysLog(kLogModeError, "Failed to send initialization message to new client");
    // The buffered calls are sent after the initialization, and before the event, so whatever the
    // event's receivers send comes after them. The new entry is still the last in the table at
    // this point.
    SendBufferedRPCs(m_Players.back());
    BroadcastNetworkEvent(kOnPlayerConnected, playerID);
}

// The client's half of RegisterNewPlayer, and the step that turns a pending attempt into a
// session. All fields are read and checked before any state changes, so a damaged message leaves
// the client as it was.
void NetworkManager::ReceiveInitialization()
{
    if (!m_CurrentPacket)
        return;
    const netkit::Packet& packet = *m_CurrentPacket;
    const netkit::SystemAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
    // The type is still kDisconnected while a client waits, so this also refuses a second
    // initialization during a session, and one sent to a server.
    if (m_PeerType != kDisconnected || packet.systemAddress != expected)
    {
        NetworkLog(kNetworkError, 0,
                   "Server initialization from %s, which is not the server this client connected "
                   "to. Packet was ignored.",
                   packet.systemAddress.ToString().c_str());
        return;
    }
    m_Scratch = netkit::BitStream(packet.data(), packet.length);
    m_Scratch.IgnoreBits(8);
    uint32_t version = 0, serverPlayer = 0, ownPlayer = 0, batchSize = 0, count = 0;
    // The limit on the count comes before the multiplication: 4096 * 32 is 131072, far from
    // overflowing 32 bits. The last test makes sure all batches are present, which is why the
    // reads in the loop below need no check.
    if (!m_Scratch.Read(version) || !m_Scratch.Read(serverPlayer) || !m_Scratch.Read(ownPlayer) ||
        !m_Scratch.Read(batchSize) || !m_Scratch.Read(count) || count > kMaxBatchesInMessage ||
        m_Scratch.GetNumberOfUnreadBits() < count * 32u)
    {
        NetworkLog(kNetworkError, 0, "Received a damaged server initialization from %s. Packet was ignored.",
                   packet.systemAddress.ToString().c_str());
        return;
    }
    m_PlayerID = static_cast<int32_t>(ownPlayer);
    m_Allocator.Init(batchSize, static_cast<uint32_t>(m_MinimumAllocatableViewIDs),
                     static_cast<int32_t>(serverPlayer), m_PlayerID);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t batch = 0;
        m_Scratch.Read(batch);
        m_Allocator.AddBatch(batch);
    }
    // A client's table holds the server, with the address packets really come from. Without this
    // entry SendStatePass would see an empty table and send nothing, and ReceiveStateUpdate would
    // refuse the server's updates.
    PlayerEntry server;
    server.playerID = static_cast<int32_t>(serverPlayer);
    server.initIndex = 0;
    server.address = packet.systemAddress;
    m_Players.push_back(server);
    m_PeerType = kClient;
    m_SendingEnabledGroups = 0xFFFFFFFFu;
    // From here on the proxy stands in for the server: state is sent to it, and ReceiveStateUpdate
    // compares senders with it. The real server's address was needed only for the init request.
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    // Raised last, so that receivers find the player ID, the view IDs and the sending groups ready
    // for use.
    BroadcastNetworkEventNoArgument(kOnConnectedToServer);
    NetworkLog(kNetworkInfo, 0, "Set player ID to %d\n", m_PlayerID);
}

// Reads a state message from m_Scratch, which must stand at its ID or at the timestamp before it,
// and passes the rest to the view. The sender is given separately because for a relayed message it
// is the client and not the proxy.
void NetworkManager::ReceiveStateUpdate(const netkit::SystemAddress& sender)
{
    uint8_t id = 0;
    uint64_t time = 0;
    double timestamp = -1.0;
    if (!m_Scratch.Read(id) || (id == netkit::ID_TIMESTAMP && (!m_Scratch.Read(time) || !m_Scratch.Read(id))))
    {
        NetworkLog(kNetworkError, 0, "Received a cut state update from %s", sender.ToString().c_str());
        return;
    }
    // Converts milliseconds to seconds: 2500 becomes 2.5. A message without a time, or with time
    // 0, keeps -1.0.
    if (time != 0 || timestamp != -1.0)
        timestamp = double(time) / 1000.0;
    NetworkViewID viewID;
    if ((id != kStateUpdate && id != kStateInitial) || !ReadViewID(viewID, m_Scratch))
    {
        NetworkLog(kNetworkError, 0, "Received a damaged state update from %s", sender.ToString().c_str());
        return;
    }
    NetworkMessageInfo info;
    info.timestamp = timestamp;
    info.sender = PlayerIDForAddress(sender);
    info.viewID = viewID;
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (!view)
    {
        NetworkLog(kNetworkError, 0,
                   "Received state update for view id' %s' but the NetworkView doesn't exist",
                   viewID.ToString().c_str());
        return;
    }
    // A sender that is not in the table is refused together with a disabled group. The range of
    // the group is tested before the shift, as in SendStatePass.
    const PlayerEntry* entry = FindPlayerEntry(sender);
    const int32_t group = view->GetGroup();
    if (!entry || group < 0 || group > 31 || !((entry->enabledGroups >> group) & 1u))
    {
        NetworkLog(kNetworkInfo, view->GetInstanceID(),
                   "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                   viewID.ToString().c_str(), group);
        return;
    }
    if (m_PeerType == kClient)
    {
        // On a client, an owner address other than 0 means that the view is its own. Its state is
        // sent from here, so an incoming update must not overwrite it.
        if (view->GetOwnerAddress().binaryAddress != 0)
        {
            NetworkLog(kNetworkError, 0,
                       "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        if (sender != m_ServerAddress)
        {
            NetworkLog(
                kNetworkError, 0,
                "State update was received from someone else than the server. Packet was ignored. Sender was "
                "%s",
                sender.ToString().c_str());
            return;
        }
    }
    else if (m_PeerType == kServer && ViewIDOwner(viewID) != info.sender)
    {
        NetworkLog(kNetworkError, 0,
                   "State update for view ID %s from %s, which does not own it. Packet was ignored.",
                   viewID.ToString().c_str(), sender.ToString().c_str());
        return;
    }
    // The stream now stands just behind the view ID, where the view's own data begins. The ID
    // tells the view whether this is an initial state or an update.
    view->UnpackState(m_Scratch, info, id);
}

// Marks the entry, raises the event, and only then removes the entry, so receivers can still ask
// for the player's address or GUID.
void NetworkManager::ClientDisconnected(const netkit::SystemAddress& address)
{
    PlayerEntry* entry = FindPlayerEntry(address);
    if (!entry)
    {
        AlwaysLog(kLogModeError, "A client which was not in the connected player list disconnected. ???");
        return;
    }
    entry->disconnected = true;
    // Copied out because the entry pointer may no longer be good after the event.
    const int32_t playerID = entry->playerID;
    BroadcastNetworkEvent(kOnPlayerDisconnected, playerID);
    // The event's receivers may have changed the table: find the entry again.
    for (size_t i = 0; i < m_Players.size(); ++i)
        if (m_Players[i].playerID == playerID)
        {
            const int32_t index = m_Players[i].initIndex;
            // Frees the index for the next client; AllocateInitIndex clears what the views
            // recorded under it. The range test covers a receiver that called Disconnect, which
            // empties m_InitIndices.
            if (index >= 0 && static_cast<size_t>(index) < m_InitIndices.size())
                m_InitIndices[static_cast<size_t>(index)] = false;
            m_Players.erase(m_Players.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}

// The event goes out while the table is still filled. Setting the type to kDisconnected means that
// a later Disconnect does not raise the event a second time. The peer itself stays active.
void NetworkManager::ServerDisconnected(int messageID)
{
    BroadcastNetworkEvent(kOnDisconnectedFromServer, messageID);
    m_PeerType = kDisconnected;
    m_Players.clear();
}

// Gives the lowest free index, so the numbers stay small however many clients come and go: with
// indices 0 and 2 taken it returns 1, and with 0 to 2 taken it appends 3.
int32_t NetworkManager::AllocateInitIndex()
{
    for (size_t i = 0; i < m_InitIndices.size(); ++i)
        if (!m_InitIndices[i])
        {
            m_InitIndices[i] = true;
            const int32_t index = static_cast<int32_t>(i);
            for (auto* node = m_AllViews.begin_node(); node != m_AllViews.end_node(); node = node->next)
            {
                // A reused index still carries the previous player's record. If it were not
                // cleared, views would take the new player as already having the initial state.
                node->GetData()->SetInitialStateSent(index, false);
                node->GetData()->SetScope(index, true);
            }
            return index;
        }
    m_InitIndices.push_back(true);
    const int32_t index = static_cast<int32_t>(m_InitIndices.size() - 1);
    for (auto* node = m_AllViews.begin_node(); node != m_AllViews.end_node(); node = node->next)
        node->GetData()->SetScope(index, true);
    return index;
}

void NetworkManager::ReconnectFacilitator()
{
    if (m_Peer.Connect(m_FacilitatorAddress.ToString(false), m_FacilitatorAddress.port, nullptr, 0))
        AlwaysLog(kLogModeLog, "Connection lost to NAT facilitator, reconnecting.\n");
    else
        AlwaysLog(kLogModeError, "Failed to reconnect to NAT facilitator at %s\n",
                  m_FacilitatorAddress.ToString().c_str());
}

void NetworkManager::ChangeFacilitator(const netkit::SystemAddress& address)
{
    // Whether the old facilitator was connected is read before it is let go:
    // a closing connection never counts as connected, so asking afterwards
    // would never reach the new one.
    const bool wasConnected = m_Peer.IsConnected(m_FacilitatorAddress);
    m_Peer.CloseConnection(m_FacilitatorAddress, true);
    // Disconnection ignores this address, so the closing of the old connection is not taken for a
    // lost facilitator or a lost client.
    m_PreviousFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    if (m_NatFacilitation)
        m_Peer.AttachNatPunchthrough(address);
    if (wasConnected && !m_Peer.Connect(address.ToString(false), address.port, nullptr, 0))
        AlwaysLog(kLogModeError, "Internal problem connecting to new facilitator address");
}

// First step of a punch-through: connect to the facilitator, then ConnectionAccepted asks it to
// open the way to the target, and NatMessage connects to the target with the password stored here.
// True means only that the request to the facilitator was sent.
bool NetworkManager::ConnectThroughFacilitator(const netkit::NetGuid& target, const std::string& password)
{
    if (!m_Peer.IsActive() && !m_Peer.Startup(0, 0))
        return false;
    // Set before the connection is made, because ConnectionAccepted uses this flag to tell a
    // punch-through from an ordinary connection.
    m_NatFacilitation = true;
    m_Peer.AttachNatPunchthrough(m_FacilitatorAddress);
    m_NatTargetGuid = target;
    m_ConnectionPassword = password;
    return m_Peer.Connect(m_FacilitatorAddress.ToString(false), m_FacilitatorAddress.port, nullptr, 0);
}

// Pings several addresses of a server on the local network and lets Pong connect to the first that
// answers. A new call replaces the list of the previous one and restarts the wait that
// NetworkUpdate times out.
void NetworkManager::PingInternalAddresses(const std::vector<netkit::SystemAddress>& addresses,
                                           const std::string& password)
{
    if (!m_Peer.IsActive() && !m_Peer.Startup(0, 0))
        return;
    m_PingedAddresses = addresses;
    for (const netkit::SystemAddress& address : addresses)
        m_Peer.Ping(address);
    m_ConnectionPassword = password;
    m_WaitingForInternalAnswer = true;
    m_InternalWaitStart = netkit::KitPeer::GetTime() / 1000;
}

void NetworkManager::Pong(const netkit::Packet& packet)
{
    AlwaysLog(kLogModeLog, "Received pong from %s", packet.systemAddress.ToString().c_str());
    // Only a system this manager pinged may take the connection (and its
    // password): any other host's pong changes nothing.
    if (!m_WaitingForInternalAnswer || std::find(m_PingedAddresses.begin(), m_PingedAddresses.end(),
                                                 packet.systemAddress) == m_PingedAddresses.end())
        return;
    // The wait ends before connecting, so a pong from a second address of the same server does not
    // start another connection, and the timeout in NetworkUpdate does not report a failure.
    m_WaitingForInternalAnswer = false;
    m_PingedAddresses.clear();
    Connect(packet.systemAddress.ToString(false), packet.systemAddress.port, m_ConnectionPassword);
}

void NetworkManager::NatMessage(const netkit::Packet& packet, int messageID)
{
    netkit::BitStream in(packet.data(), packet.length);
    in.IgnoreBits(8);
    switch (messageID)
    {
    case netkit::ID_NAT_TARGET_NOT_CONNECTED:
    case netkit::ID_NAT_CONNECTION_TO_TARGET_LOST:
    {
        netkit::NetGuid target;
        if (!in.Read(target.value))
        {
            NetworkLog(kNetworkError, 0, "Received a cut NAT message %d from %s", messageID,
                       packet.systemAddress.ToString().c_str());
            return;
        }
        if (messageID == netkit::ID_NAT_TARGET_NOT_CONNECTED)
            AlwaysLog(kLogModeError, "NAT target %s not connected to NAT facilitator %s\n",
                      target.ToString().c_str(), packet.systemAddress.ToString().c_str());
        else
            AlwaysLog(kLogModeError, "Connection to target %s lost\n", target.ToString().c_str());
        BroadcastNetworkEvent(kOnFailedToConnect, messageID);
        return;
    }
    case netkit::ID_NAT_PUNCHTHROUGH_FAILED:
    {
        // Both ends hear of a failed attempt, but only the one that started it was trying to
        // connect, so only there is the event raised. A packet too short to hold the bit counts as
        // not initiated.
        bool initiated = false;
        if (in.ReadBit(initiated) && initiated)
        {
            AlwaysLog(kLogModeError, "Initiating NAT punchthrough attempt to target %s failed\n",
                      packet.guid.ToString().c_str());
            BroadcastNetworkEvent(kOnFailedToConnect, messageID);
        }
        else
            AlwaysLog(kLogModeError, "Receiving NAT punchthrough attempt from target %s failed\n",
                      packet.guid.ToString().c_str());
        return;
    }
    default:
        break;
    }
    // Punch-through succeeded.
    const std::string from = packet.systemAddress.ToString();
    // A second byte other than 0 means this side started the punch-through and has to connect now.
    // The other side just logs and waits for the incoming connection. A packet without that byte
    // is treated as the accepting side.
    if (packet.length > 1 && packet.data()[1] != 0)
    {
        NetworkLog(kNetworkInfo, 0, "Successfully performed NAT punchthrough to %s\n", from.c_str());
        m_ServerAddress = packet.systemAddress;
        if (!m_Peer.Connect(packet.systemAddress.ToString(false), packet.systemAddress.port,
                            m_ConnectionPassword.empty() ? nullptr : m_ConnectionPassword.data(),
                            static_cast<uint32_t>(m_ConnectionPassword.size())))
            AlwaysLog(kLogModeError,
                      "Failed to connect. This is caused by an incorrect parameters, internal error or "
                      "too many existing connections.");
    }
    else
        NetworkLog(kNetworkInfo, 0, "Successfully accepted NAT punchthrough connection from %s\n",
                   from.c_str());
}

// Starting again replaces a test in progress. NetworkUpdate then polls the tester and copies its
// status into m_LastTestStatus, so the result appears over later calls and not here.
void NetworkManager::StartConnectionTest(int32_t mode)
{
    m_ConnectionTester = std::make_unique<ConnectionTester>(m_ConnectionTesterAddress, mode, GetLocalPort());
}
