#include "runtime/network/multiplayer/MasterServerInterface.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/network/multiplayer/LocalAddress.h"
#include "runtime/network/multiplayer/NetworkManager.h"
#include "runtime/scene/TransferInstantiation.h"

namespace
{
constexpr uint64_t kRegistrationInterval = 2;
constexpr uint64_t kQueryIdle = 20;
// Columns 0-3 of a host row are the master server's own.
constexpr size_t kFirstHostColumn = 4;
constexpr size_t kHostColumns = 13;
// The master server's notices are texts for a log line.
constexpr uint32_t kMaxNotice = 4096;

const char* const kCellNames[] = {
    "NAT",  "Game name", "Connected players", "Player limit", "Password protected", "IP address",
    "Port", "Comment"};

uint64_t MasterClockSeconds()
{
    return netkit::KitPeer::GetTime() / 1000;
}

std::string& DefaultHostName()
{
    static std::string name;
    return name;
}

void Event(const MessageIdentifier& event, int argument)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->BroadcastNetworkEvent(event, argument);
}

netkit::SystemAddress DefaultAddress()
{
    netkit::SystemAddress address;
    address.binaryAddress = 0;
    address.port = MasterServerInterface::kDefaultPort;
    return address;
}
} // namespace

IMPLEMENT_OBJECT_CLASS(MasterServerInterface, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MasterServerInterface)

template <class TransferFunction> void MasterServerInterface::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
INSTANTIATE_OBJECT_TRANSFER(MasterServerInterface)

MasterServerInterface* GetMasterServerInterfacePtr()
{
    return dynamic_object_cast<MasterServerInterface>(GetManagerFromTable(kManagerMasterServerInterface));
}

void MasterServerInterface::SetDefaultHostName(const std::string& name)
{
    DefaultHostName() = name;
}

const std::string& MasterServerInterface::GetDefaultHostName()
{
    return DefaultHostName();
}

MasterServerInterface::MasterServerInterface(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_MasterServerAddress(DefaultAddress()),
      m_LastQueryTime(MasterClockSeconds())
{
    m_HostCells.resize(8);
    for (size_t i = 0; i < 8; ++i)
        m_HostCells[i].columnName = kCellNames[i];
}

MasterServerInterface::~MasterServerInterface() = default;

void MasterServerInterface::ReleaseOnMainThread()
{
    m_QueryPeer.Shutdown(0);
    GlobalGameManager::ReleaseOnMainThread();
}

void MasterServerInterface::ResolveAddress()
{
    if (m_MasterServerAddress.binaryAddress != 0)
        return;
    std::string ip;
    netkit::SystemAddress resolved;
    if (!DefaultHostName().empty() && netkit::KitPeer::DomainNameToIP(DefaultHostName(), ip) &&
        resolved.FromString(ip, m_MasterServerAddress.port))
    {
        m_MasterServerAddress.binaryAddress = resolved.binaryAddress;
        return;
    }
    AlwaysLog(kLogModeError,
              "Cannot resolve master server address, you must be connected to the internet before "
              "using it or set the address to something accessible to you.");
}

bool MasterServerInterface::EnsureConnected()
{
    ResolveAddress();
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager && manager->GetPeer().IsActive() && manager->GetPeer().IsConnected(m_MasterServerAddress))
        return true;
    ConnectForRegistration();
    return false;
}

void MasterServerInterface::ConnectForRegistration()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    const std::string ip = m_MasterServerAddress.ToString(false);
    if (!manager || !manager->GetPeer().Connect(ip, m_MasterServerAddress.port, nullptr, 0))
    {
        AlwaysLog(kLogModeError, "Internal error while attempting to connect to master server\n");
        Event(kOnFailedToConnectToMasterServer, -5);
    }
    NetworkLog(kNetworkInfo, 0, "Attempting to connect to master server at %s:%d", ip.c_str(),
               static_cast<int>(m_MasterServerAddress.port));
    m_RegistrationPending = true;
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    if (m_RegistrationPending || MasterClockSeconds() < m_LastUpdateTime + kRegistrationInterval)
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    if (gameType.empty())
    {
        AlwaysLog(kLogModeError, "Empty game type given during host registration, aborting");
        Event(kOnMasterServerEvent, 0);
        return;
    }
    if (gameName.empty())
    {
        AlwaysLog(kLogModeError, "Empty game name given during host registration, aborting");
        Event(kOnMasterServerEvent, 1);
        return;
    }
    if (!manager || manager->GetLocalPort() == 0)
    {
        AlwaysLog(kLogModeError, "It's not possible to register a host until it is running.");
        Event(kOnMasterServerEvent, 2);
        return;
    }
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    m_RegistrationClient.Attach(&manager->GetPeer());
    if (!EnsureConnected())
        return;
    UpdateHostRow();
    m_LastUpdateTime = MasterClockSeconds();
    m_RegistrationClient.UpdateRow(m_GameType, "", 1, false, 0, m_HostCells, m_MasterServerAddress,
                                   m_Version);
    if (NetworkLogEnabled(kNetworkFull))
        NetworkLog(
            kNetworkFull, 0,
            "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, "
            "%s, \"%s\"",
            m_HostCells[0].cell.number != 0 ? "" : "non-", m_GameName.c_str(),
            static_cast<int>(m_HostCells[2].cell.number), static_cast<int>(m_HostCells[3].cell.number),
            m_HostCells[4].cell.number != 0 ? "password protected" : "not password protected",
            m_Comment.c_str());
    m_Registered = true;
}

void MasterServerInterface::SendHostUpdate()
{
    if (!EnsureConnected() || !UpdateHostRow())
        return;
    m_LastUpdateTime = MasterClockSeconds();
    const bool withRowID = m_RowID != -1;
    m_RegistrationClient.UpdateRow(m_GameType, "", 1, withRowID,
                                   static_cast<uint32_t>(withRowID ? m_RowID : 0), m_HostCells,
                                   m_MasterServerAddress, m_Version);
    if (withRowID)
        NetworkLog(kNetworkInfo, 0, "Sent host update to master server with identifier %d", m_RowID);
    else
        NetworkLog(kNetworkInfo, 0, "Sent new host update to master server");
    m_Registered = true;
}

bool MasterServerInterface::UpdateHostRow()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    char ips[kMaxInterfaceIPs * kInterfaceIPSlot] = {};
    const int count = GetInterfaceIPs(ips);
    if (count <= 0)
        AlwaysLog(kLogModeError, "Could not retrieve internal IP address. Host registration failed.");
    const size_t ipBytes = static_cast<size_t>(count > 0 ? count : 0) * kInterfaceIPSlot;
    const double nat = manager && manager->GetNatFacilitation() ? 1 : 0;
    const int extra = m_DedicatedServer ? 0 : 1;
    const double players = manager ? double(manager->GetPlayers().size() + extra) : extra;
    const double limit = manager ? double(manager->GetMaxConnections() + extra) : extra;
    const double password = manager && !manager->GetPeer().GetIncomingPassword().empty() ? 1 : 0;
    const double port = manager ? manager->GetLocalPort() : 0;

    const netkit::DatabaseCell& ipCell = m_HostCells[5].cell;
    const bool unchanged = !m_HostCells[0].cell.isEmpty && m_HostCells[0].cell.number == nat &&
                           !m_HostCells[1].cell.isEmpty && m_HostCells[1].cell.text == m_GameName &&
                           !ipCell.isEmpty && !ipCell.bytes.empty() && ipCell.bytes.size() == ipBytes &&
                           std::memcmp(ipCell.bytes.data(), ips, ipBytes) == 0 &&
                           m_HostCells[2].cell.number == players && m_HostCells[3].cell.number == limit &&
                           m_HostCells[4].cell.number == password && m_HostCells[6].cell.number == port &&
                           !m_HostCells[7].cell.isEmpty && m_HostCells[7].cell.text == m_Comment;
    if (unchanged)
        return false;
    for (netkit::DatabaseCellUpdate& update : m_HostCells)
        update.cell.Clear();
    m_HostCells[0].cell.Set(nat);
    m_HostCells[1].cell.Set(m_GameName);
    m_HostCells[2].cell.Set(players);
    m_HostCells[3].cell.Set(limit);
    m_HostCells[4].cell.Set(password);
    m_HostCells[5].cell.SetBinary(ips, ipBytes);
    m_HostCells[6].cell.Set(port);
    m_HostCells[7].cell.Set(m_Comment);
    return true;
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    m_LastQueryTime = MasterClockSeconds();
    if (m_QueryPending)
        return;
    if (gameType.empty())
    {
        AlwaysLog(kLogModeError, "Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    ResolveAddress();
    if (m_QueryPeer.IsActive() && m_QueryPeer.IsConnected(m_MasterServerAddress))
    {
        m_QueryClient.QueryTable(m_GameType, "", m_MasterServerAddress, m_Version);
        return;
    }
    ConnectForQuery();
    m_QueryPending = true;
}

void MasterServerInterface::ConnectForQuery()
{
    ResolveAddress();
    if (!m_QueryPeer.IsActive() && !m_QueryPeer.Startup(0, 0))
        Event(kOnFailedToConnectToMasterServer, -2);
    m_QueryClient.Attach(&m_QueryPeer);
    if (m_QueryPeer.Connect(m_MasterServerAddress.ToString(false), m_MasterServerAddress.port, nullptr, 0))
        return;
    if (m_QueryPeer.IsActive() && m_QueryPeer.NumberOfConnections() >= 1)
        AlwaysLog(kLogModeError,
                  "Internal error while connecting to master server. Too many connected peers.");
    else
    {
        AlwaysLog(kLogModeError, "Internal error while attempting to connect to master server.");
        Event(kOnFailedToConnectToMasterServer, -3);
    }
}

void MasterServerInterface::CloseQueryConnection()
{
    m_QueryPeer.Shutdown(200);
    m_QueryClient.Detach();
}

void MasterServerInterface::UnregisterHost()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager && manager->GetPeer().IsConnected(m_MasterServerAddress))
        m_RegistrationClient.RemoveRow(m_GameType, "", static_cast<uint32_t>(m_RowID), m_MasterServerAddress);
    if (manager && manager->GetPeerType() == NetworkManager::kServer)
        m_RegistrationClient.Detach();
    m_RowID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

void MasterServerInterface::ProcessPacket(const netkit::Packet& packet)
{
    const uint8_t id = packet.length > 0 ? packet.data()[0] : 0;
    const std::string from = packet.systemAddress.ToString();
    NetworkManager* manager = GetNetworkManagerPtr();
    switch (id)
    {
    case netkit::ID_CONNECTION_REQUEST_ACCEPTED:
        NetworkLog(kNetworkInfo, 0, "Connected to master server at %s", from.c_str());
        if (m_RegistrationPending)
        {
            m_RegistrationPending = false;
            // The registration interval applies to registrations asked for,
            // not to the one that waited for this connection.
            m_LastUpdateTime = 0;
            RegisterHost(m_GameType, m_GameName, m_Comment);
        }
        if (m_QueryPending)
        {
            m_QueryPending = false;
            QueryHostList(m_GameType);
        }
        break;
    case netkit::ID_CONNECTION_ATTEMPT_FAILED:
        AlwaysLog(kLogModeError, "Failed to connect to master server at %s", from.c_str());
        Event(kOnFailedToConnectToMasterServer, id);
        m_RegistrationPending = false;
        m_Registered = false;
        // Else every later query would return at once.
        m_QueryPending = false;
        break;
    case netkit::ID_ALREADY_CONNECTED:
        NetworkLog(
            kNetworkError, 0,
            "Already connected to the master server, the server probably hasn't cleaned up because of an "
            "abrupt disconnection.");
        Event(kOnFailedToConnectToMasterServer, id);
        m_QueryPending = false;
        break;
    case netkit::ID_DISCONNECTION_NOTIFICATION:
        NetworkLog(kNetworkInfo, 0, "Disconnected from master server");
        Event(kOnDisconnectedFromMasterServer, id);
        m_QueryPending = false;
        break;
    case netkit::ID_CONNECTION_LOST:
        if (manager && manager->GetPeerType() == NetworkManager::kServer)
        {
            NetworkLog(kNetworkInfo, 0,
                       "Lost connection to master server, reconnecting and resending host info");
            m_RegistrationPending = false;
            m_Registered = false;
            SendHostUpdate();
        }
        else
        {
            AlwaysLog(kLogModeError, "Connection with master server lost");
            Event(kOnDisconnectedFromMasterServer, id);
            m_QueryPending = false;
        }
        break;
    case netkit::ID_CONNECTION_BANNED:
        AlwaysLog(kLogModeError, "Temporarily banned from the master server");
        Event(kOnFailedToConnectToMasterServer, id);
        break;
    case netkit::ID_DATABASE_QUERY_REPLY:
        HostList(packet);
        break;
    case netkit::ID_DATABASE_UNKNOWN_TABLE:
        AlwaysLog(kLogModeError, "Unkown game type");
        break;
    case netkit::ID_DATABASE_INCORRECT_PASSWORD:
        AlwaysLog(kLogModeError, "Incorrect master server password");
        break;
    case 200:
    {
        netkit::BitStream in(packet.data(), packet.length);
        in.IgnoreBits(8);
        uint32_t identifier = 0;
        if (!in.Read(identifier))
        {
            AlwaysLog(kLogModeError, "Received a cut row identifier from the master server");
            break;
        }
        NetworkLog(kNetworkInfo, 0, "Received identifier %u from master server", identifier);
        Event(kOnMasterServerEvent, 3);
        m_RowID = static_cast<int32_t>(identifier);
        break;
    }
    case 201:
        Redirect(packet);
        break;
    case 202:
    {
        netkit::BitStream in(packet.data(), packet.length);
        in.IgnoreBits(8);
        uint32_t length = 0;
        if (!in.Read(length) || length < 1)
            break;
        // The length comes from outside: it must fit the packet.
        if (length > kMaxNotice || uint64_t(length) * 8 > in.GetNumberOfUnreadBits())
        {
            AlwaysLog(kLogModeError, "Received a damaged notice from the master server");
            break;
        }
        std::string text(length, '\0');
        in.ReadBytes(text.data(), length);
        AlwaysLog(kLogModeLog, "Message from master server: %s", text.c_str());
        break;
    }
    default:
        NetworkLog(kNetworkError, 0, "Unknown message from master server (%s) %d", from.c_str(),
                   static_cast<int>(id));
        break;
    }
}

void MasterServerInterface::HostList(const netkit::Packet& packet)
{
    NetworkLog(kNetworkInfo, 0, "Incoming host list query response from master server.");
    m_HostList.clear();
    netkit::BitStream in(packet.data(), packet.length);
    in.IgnoreBits(8);
    netkit::DataTable table;
    if (table.Deserialize(in) && table.columns.size() >= kHostColumns)
    {
        for (const netkit::DataTable::Row& row : table.rows)
        {
            const std::vector<netkit::DatabaseCell>& cells = row.cells;
            const netkit::DatabaseCell& name = cells[5];
            const netkit::DatabaseCell& ip = cells[9];
            const netkit::DatabaseCell& port = cells[10];
            const netkit::DatabaseCell& guid = cells[12];
            if (name.isEmpty || ip.isEmpty || ip.bytes.empty() || port.isEmpty || int32_t(port.number) == 0 ||
                guid.isEmpty)
            {
                AlwaysLog(kLogModeError, "Received malformed data in the host list from the master server\n");
                continue;
            }
            HostListEntry entry;
            entry.useNat = static_cast<int32_t>(cells[4].number);
            entry.gameType = m_GameType;
            entry.gameName = name.text;
            entry.connectedPlayers = static_cast<int32_t>(cells[6].number);
            entry.playerLimit = static_cast<int32_t>(cells[7].number);
            entry.port = static_cast<int32_t>(port.number);
            entry.passwordProtected = cells[8].number != 0;
            entry.comment = cells[11].isEmpty ? std::string() : cells[11].text;
            entry.guid = guid.text;
            if (ip.bytes.size() % kInterfaceIPSlot != 0)
                AlwaysLog(kLogModeError, "Malformed data inside IP information packet. Size was %f",
                          static_cast<double>(ip.bytes.size()));
            else
                for (size_t at = 0; at < ip.bytes.size() && ip.bytes[at] != 0; at += kInterfaceIPSlot)
                {
                    // A slot's text ends at its first zero, or at its end.
                    const char* slot = reinterpret_cast<const char*>(ip.bytes.data() + at);
                    entry.ip.emplace_back(slot, strnlen(slot, kInterfaceIPSlot));
                }
            m_HostList.push_back(std::move(entry));
        }
    }
    Event(kOnMasterServerEvent, 4);
}

void MasterServerInterface::Redirect(const netkit::Packet& packet)
{
    netkit::BitStream in(packet.data(), packet.length);
    in.IgnoreBits(8);
    netkit::SystemAddress master, facilitator;
    if (!ReadSystemAddress(in, master) || !ReadSystemAddress(in, facilitator))
    {
        AlwaysLog(kLogModeError, "Received a damaged redirect from the master server");
        return;
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    const netkit::SystemAddress old = m_MasterServerAddress;
    if (manager)
    {
        manager->ChangeFacilitator(facilitator);
        manager->SetMasterServerAddress(old);
    }
    m_MasterServerAddress = master;
    m_RegistrationPending = false;
    m_Registered = false;
    if (manager && manager->GetPeerType() == NetworkManager::kServer)
    {
        manager->GetPeer().CloseConnection(old, true);
        NetworkLog(kNetworkInfo, 0, "Redirecting master server host updates to %s",
                   master.ToString().c_str());
        NetworkLog(kNetworkInfo, 0, "Changing facilitator location to %s", facilitator.ToString().c_str());
        SendHostUpdate();
        return;
    }
    NetworkLog(kNetworkInfo, 0, "Redirecting master server host list queries to %s",
               master.ToString().c_str());
    NetworkLog(kNetworkInfo, 0, "Changing facilitator location to %s", facilitator.ToString().c_str());
    CloseQueryConnection();
    RepeatQuery();
}

void MasterServerInterface::NetworkUpdate()
{
    const uint64_t now = MasterClockSeconds();
    if (m_UpdateRate >= 1 && m_Registered && now > m_LastUpdateTime + uint64_t(m_UpdateRate) &&
        m_GameName.size() >= 2 && !m_RegistrationPending)
        SendHostUpdate();
    if (!m_QueryPeer.IsActive())
        return;
    if (!m_Registered && !m_RegistrationPending && now > m_LastQueryTime + kQueryIdle)
        m_QueryPeer.Shutdown(50);
    while (netkit::Packet* packet = m_QueryPeer.Receive())
    {
        ProcessPacket(*packet);
        m_QueryPeer.DeallocatePacket(packet);
    }
}

void MasterServerInterface::ResetState()
{
    m_HostList.clear();
    m_RowID = -1;
    m_MasterServerAddress = DefaultAddress();
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RegistrationPending = false;
    m_QueryPending = false;
    m_Registered = false;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

void MasterServerInterface::NetworkOnApplicationQuit()
{
    m_QueryPeer.Shutdown(100);
    ResetState();
}
