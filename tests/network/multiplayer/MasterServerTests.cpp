// The master-server client against a stand-in master server over loopback:
// a server's registration row and the identifier it is given, the host list
// a query reads (malformed rows and IP cells refused), and the master
// server's notices and failures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/netkit/LightweightDatabase.h"
#include "platform/netkit/Peer.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/network/multiplayer/MasterServerInterface.h"
#include "runtime/network/multiplayer/NetworkManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "tests/network/multiplayer/NetworkEvents.h"
#include "tests/support/ReportCapture.h"

namespace MasterServerTests
{
namespace
{
using netkit::BitStream;
using netkit::KitPeer;
using netkit::Packet;
using netkit::SystemAddress;

SystemAddress LoopbackOf(const KitPeer& peer)
{
    return SystemAddress::FromIPv4(127, 0, 0, 1, peer.GetInternalID().port);
}

Packet MakePacket(std::vector<uint8_t> bytes)
{
    Packet packet;
    packet.systemAddress = SystemAddress::FromIPv4(127, 0, 0, 1, 23466);
    packet.bytes = std::move(bytes);
    packet.length = static_cast<uint32_t>(packet.bytes.size());
    return packet;
}

std::vector<uint8_t> Bytes(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// A host row as the master server stores it: its four columns, then the
// client's nine.
netkit::DataTable HostTable()
{
    netkit::DataTable table;
    const std::pair<const char*, netkit::CellType> columns[] = {
        {"id", netkit::CellType::kNumeric},
        {"last ping", netkit::CellType::kNumeric},
        {"system", netkit::CellType::kBinary},
        {"owner", netkit::CellType::kText},
        {"NAT", netkit::CellType::kNumeric},
        {"Game name", netkit::CellType::kText},
        {"Connected players", netkit::CellType::kNumeric},
        {"Player limit", netkit::CellType::kNumeric},
        {"Password protected", netkit::CellType::kNumeric},
        {"IP address", netkit::CellType::kBinary},
        {"Port", netkit::CellType::kNumeric},
        {"Comment", netkit::CellType::kText},
        {"GUID", netkit::CellType::kText}};
    for (const auto& [name, type] : columns)
        table.columns.push_back({name, type});
    return table;
}

netkit::DataTable::Row HostRow(const std::string& name, std::vector<uint8_t> ip, int port, const char* guid)
{
    netkit::DataTable::Row row;
    row.cells.resize(13);
    row.cells[4].Set(0.0);
    if (!name.empty())
        row.cells[5].Set(name);
    row.cells[6].Set(2.0);
    row.cells[7].Set(8.0);
    row.cells[8].Set(1.0);
    row.cells[9].SetBinary(ip.data(), ip.size());
    row.cells[10].Set(double(port));
    if (guid)
        row.cells[12].Set(std::string(guid));
    return row;
}

std::vector<uint8_t> Slots(std::initializer_list<const char*> addresses, size_t slots)
{
    std::vector<uint8_t> bytes(slots * 16, 0);
    size_t at = 0;
    for (const char* address : addresses)
    {
        std::memcpy(bytes.data() + at, address, std::strlen(address));
        at += 16;
    }
    return bytes;
}

class MasterServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NetworkEvents().clear();
        manager = static_cast<NetworkManager*>(CreateObjectOfClass(NetworkManager::kClassID));
        manager->Reset();
        SetManagerPtrInTable(kManagerNetworkManager, manager);
        client = static_cast<MasterServerInterface*>(CreateObjectOfClass(MasterServerInterface::kClassID));
        SetManagerPtrInTable(kManagerMasterServerInterface, client);
        listener = CreateGameObject(kNetworkEventListener, "Transform", nullptr);
        EXPECT_TRUE(master.Startup(8, 0, "127.0.0.1"));
        client->SetAddress(LoopbackOf(master));
    }
    void TearDown() override
    {
        DestroyGameObjectHierarchy(*listener);
        SetManagerPtrInTable(kManagerMasterServerInterface, nullptr);
        DestroyObjectUnchecked(client);
        SetManagerPtrInTable(kManagerNetworkManager, nullptr);
        DestroyObjectUnchecked(manager);
    }

    // Frames of the game, the client and the stand-in master server, whose
    // requests land in `requests` (and are answered by `answer`), until the
    // condition holds; false after ten seconds.
    bool Pump(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            manager->NetworkUpdate();
            client->NetworkUpdate();
            while (Packet* packet = master.Receive())
            {
                netkit::LightweightDatabaseClient::Request request;
                if (netkit::LightweightDatabaseClient::ReadRequest(packet->data(), packet->length, request))
                {
                    requests.push_back(request);
                    if (answer)
                        answer(*packet, request);
                }
                master.DeallocatePacket(packet);
            }
            master.Flush();
            KitPeer::Sleep(1);
        }
        return true;
    }
    void Frames(int count)
    {
        Pump([&] { return count-- <= 0; });
    }
    void Reply(const SystemAddress& to, const std::vector<uint8_t>& bytes)
    {
        master.Send(bytes.data(), bytes.size(), netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, to,
                    false);
    }

    NetworkManager* manager = nullptr;
    MasterServerInterface* client = nullptr;
    GameObject* listener = nullptr;
    KitPeer master;
    std::vector<netkit::LightweightDatabaseClient::Request> requests;
    std::function<void(const Packet&, const netkit::LightweightDatabaseClient::Request&)> answer;
};

TEST_F(MasterServerTest, ARegisteredServerSendsItsRowOnceAndTakesItsIdentifier)
{
    ASSERT_TRUE(manager->ForceServer(4, 0, "127.0.0.1"));
    answer = [&](const Packet& packet, const netkit::LightweightDatabaseClient::Request&)
    {
        BitStream identifier;
        identifier.Write(uint8_t{200});
        identifier.Write(uint32_t{7});
        Reply(packet.systemAddress, Bytes(identifier));
    };
    client->RegisterHost("Dungeon", "Keep", "a note");
    EXPECT_TRUE(client->IsRegistrationPending());
    ASSERT_TRUE(Pump([&] { return client->GetRowID() == 7; }));
    EXPECT_EQ(NetworkEvents(), (std::vector<NetworkEvent>{{"OnMasterServerEvent", 3}}));
    ASSERT_EQ(requests.size(), 1u);
    const auto& row = requests[0];
    EXPECT_EQ(row.id, netkit::ID_DATABASE_UPDATE_ROW);
    EXPECT_EQ(row.table, "Dungeon");
    EXPECT_EQ(std::vector<uint8_t>(row.version, row.version + 3), (std::vector<uint8_t>{2, 0, 0}));
    EXPECT_EQ(row.updateMode, 1);
    EXPECT_FALSE(row.hasRowId);
    ASSERT_EQ(row.cells.size(), 8u);
    const char* names[] = {
        "NAT",  "Game name", "Connected players", "Player limit", "Password protected", "IP address",
        "Port", "Comment"};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(row.cells[i].columnName, names[i]);
    EXPECT_EQ(row.cells[1].cell.text, "Keep");
    EXPECT_EQ(row.cells[2].cell.number, 1.0); // no client yet, the server counts itself
    EXPECT_EQ(row.cells[3].cell.number, 5.0);
    EXPECT_EQ(row.cells[6].cell.number, double(manager->GetLocalPort()));
    EXPECT_EQ(row.cells[7].cell.text, "a note");
    EXPECT_EQ(row.cells[5].cell.bytes.size() % 16, 0u);

    // A second registration within two seconds, and a periodic update of a
    // row that did not change, send nothing.
    client->RegisterHost("Dungeon", "Keep", "a note");
    client->SetLastUpdateTime(KitPeer::GetTime() / 1000 - 11);
    Frames(30);
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(MasterServerTest, ARegistrationNeedsAGameTypeANameAndARunningPeer)
{
    ReportCapture reports;
    client->RegisterHost("Dungeon", "Keep", "");
    client->RegisterHost("", "Keep", "");
    client->RegisterHost("Dungeon", "", "");
    EXPECT_EQ(NetworkEvents(),
              (std::vector<NetworkEvent>{
                  {"OnMasterServerEvent", 2}, {"OnMasterServerEvent", 0}, {"OnMasterServerEvent", 1}}));
    EXPECT_TRUE(reports.Contains("It's not possible to register a host until it is running."));
    EXPECT_FALSE(client->IsRegistrationPending());
    Frames(20);
    EXPECT_TRUE(requests.empty());
}

TEST_F(MasterServerTest, AQueryKeepsTheWellFormedRowsOfTheReply)
{
    answer = [&](const Packet& packet, const netkit::LightweightDatabaseClient::Request& request)
    {
        if (request.id != netkit::ID_DATABASE_QUERY_REQUEST)
            return;
        netkit::DataTable table = HostTable();
        table.rows.push_back(HostRow("Keep", Slots({"10.0.0.1"}, 2), 5000, "42"));
        table.rows.push_back(HostRow("Tower", std::vector<uint8_t>(40, '1'), 5001, "43"));
        table.rows.push_back(HostRow("No guid", Slots({"10.0.0.3"}, 1), 5002, nullptr));
        table.rows.push_back(HostRow("", Slots({"10.0.0.4"}, 1), 5003, "44"));
        table.rows.push_back(HostRow("No port", Slots({"10.0.0.5"}, 1), 0, "45"));
        BitStream reply;
        reply.Write(uint8_t{netkit::ID_DATABASE_QUERY_REPLY});
        table.Serialize(reply);
        Reply(packet.systemAddress, Bytes(reply));
    };
    ReportCapture reports;
    client->QueryHostList("Dungeon");
    EXPECT_TRUE(client->IsQueryPending());
    ASSERT_TRUE(Pump([&] { return !NetworkEvents().empty(); }));
    EXPECT_EQ(NetworkEvents(), (std::vector<NetworkEvent>{{"OnMasterServerEvent", 4}}));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].table, "Dungeon");
    const std::vector<HostListEntry>& hosts = client->GetHostList();
    ASSERT_EQ(hosts.size(), 2u);
    EXPECT_EQ(hosts[0].gameName, "Keep");
    EXPECT_EQ(hosts[0].gameType, "Dungeon");
    EXPECT_EQ(hosts[0].ip, std::vector<std::string>{"10.0.0.1"}); // the zero slot ends the list
    EXPECT_EQ(hosts[0].port, 5000);
    EXPECT_EQ(hosts[0].connectedPlayers, 2);
    EXPECT_EQ(hosts[0].playerLimit, 8);
    EXPECT_TRUE(hosts[0].passwordProtected);
    EXPECT_EQ(hosts[0].guid, "42");
    EXPECT_EQ(hosts[1].gameName, "Tower");
    EXPECT_TRUE(hosts[1].ip.empty());
    EXPECT_TRUE(reports.Contains("Malformed data inside IP information packet. Size was 40"));
    EXPECT_EQ(reports.CountContaining("Received malformed data in the host list from the master server"), 3);
}

TEST_F(MasterServerTest, TheMasterServersMessagesAreCheckedAgainstTheirLength)
{
    ReportCapture reports;
    BitStream notice;
    notice.Write(uint8_t{202});
    notice.Write(uint32_t{5});
    notice.WriteBytes("hello", 5);
    client->ProcessPacket(MakePacket(Bytes(notice)));
    EXPECT_TRUE(reports.Contains("Message from master server: hello"));

    BitStream overlong;
    overlong.Write(uint8_t{202});
    overlong.Write(uint32_t{100000});
    overlong.WriteBytes("abc", 3);
    client->ProcessPacket(MakePacket(Bytes(overlong)));
    EXPECT_TRUE(reports.Contains("Received a damaged notice from the master server"));
    EXPECT_FALSE(reports.Contains("Message from master server: abc"));

    // A reply cut short lists nothing but still ends the query.
    client->ProcessPacket(MakePacket({netkit::ID_DATABASE_QUERY_REPLY, 0, 13, 0}));
    EXPECT_TRUE(client->GetHostList().empty());
    EXPECT_EQ(NetworkEvents(), (std::vector<NetworkEvent>{{"OnMasterServerEvent", 4}}));

    // A failed connection clears the query it waited for.
    client->QueryHostList("Dungeon");
    ASSERT_TRUE(client->IsQueryPending());
    NetworkEvents().clear();
    client->ProcessPacket(MakePacket({netkit::ID_CONNECTION_ATTEMPT_FAILED}));
    EXPECT_FALSE(client->IsQueryPending());
    EXPECT_EQ(NetworkEvents(), (std::vector<NetworkEvent>{{"OnFailedToConnectToMasterServer", 15}}));

    // A redirect moves the client to the new master server.
    BitStream redirect;
    redirect.Write(uint8_t{201});
    WriteSystemAddress(redirect, SystemAddress::FromIPv4(127, 0, 0, 1, 40001));
    WriteSystemAddress(redirect, SystemAddress::FromIPv4(127, 0, 0, 1, 40002));
    client->ProcessPacket(MakePacket(Bytes(redirect)));
    EXPECT_EQ(client->GetAddress(), SystemAddress::FromIPv4(127, 0, 0, 1, 40001));
    EXPECT_EQ(manager->GetFacilitatorAddress(), SystemAddress::FromIPv4(127, 0, 0, 1, 40002));
    client->ProcessPacket(MakePacket({201, 1, 2}));
    EXPECT_TRUE(reports.Contains("Received a damaged redirect from the master server"));
    EXPECT_EQ(client->GetAddress(), SystemAddress::FromIPv4(127, 0, 0, 1, 40001));
}
} // namespace
} // namespace MasterServerTests
