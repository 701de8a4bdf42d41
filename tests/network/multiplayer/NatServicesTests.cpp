// The manager's side of the NAT services over loopback: a connection test
// against a stand-in tester, the internal-address fallback that only a
// pinged system may answer, and the facilitator's punch-through messages.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/netkit/Peer.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/network/multiplayer/ConnectionTester.h"
#include "runtime/network/multiplayer/NetworkManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "tests/network/multiplayer/NetworkEvents.h"
#include "tests/support/ReportCapture.h"

namespace
{
using netkit::BitStream;
using netkit::KitPeer;
using netkit::Packet;
using netkit::SystemAddress;

SystemAddress Loopback(const KitPeer& peer)
{
    return SystemAddress::FromIPv4(127, 0, 0, 1, peer.GetInternalID().port);
}

// A stand-in outside service: a listening peer whose answer to each packet
// is the test's to give.
struct Service
{
    KitPeer peer;
    std::function<void(Service&, const Packet&)> answer;

    Service() { EXPECT_TRUE(peer.Startup(8, 0, "127.0.0.1")); }
    void Serve()
    {
        while (Packet* packet = peer.Receive())
        {
            if (answer)
                answer(*this, *packet);
            peer.DeallocatePacket(packet);
        }
        peer.Flush();
    }
    void Reply(const SystemAddress& to, std::vector<uint8_t> bytes)
    {
        peer.Send(bytes.data(), bytes.size(), netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, to, false);
    }
};

class NatServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NetworkEvents().clear();
        manager = static_cast<NetworkManager*>(CreateObjectOfClass(NetworkManager::kClassID));
        manager->Reset();
        SetManagerPtrInTable(kManagerNetworkManager, manager);
        listener = CreateGameObject(kNetworkEventListener, "Transform", nullptr);
    }
    void TearDown() override
    {
        DestroyGameObjectHierarchy(*listener);
        SetManagerPtrInTable(kManagerNetworkManager, nullptr);
        DestroyObjectUnchecked(manager);
    }

    // Frames of the manager and the services until the condition holds;
    // false after ten seconds, which loopback never needs unless the
    // behaviour is wrong.
    bool Pump(const std::function<bool()>& done, std::vector<Service*> services)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            manager->NetworkUpdate();
            for (Service* service : services)
                service->Serve();
            KitPeer::Sleep(1);
        }
        return true;
    }

    NetworkManager* manager = nullptr;
    GameObject* listener = nullptr;
};

TEST_F(NatServicesTest, TheTestersAnswersBecomeTheLastTestStatus)
{
    Service tester;
    manager->SetConnectionTesterAddress(Loopback(tester.peer));
    ASSERT_TRUE(manager->ForceServer(4, 0, "127.0.0.1"));
    struct Row
    {
        int32_t mode;
        int reportedType; // -1: the tester answers 254
        int32_t status;
    };
    const Row rows[] = {{1, 0, 2}, {1, 1, 7}, {1, 2, 8}, {1, 3, 5}, {1, 4, 6}, {1, 7, -2}, {2, -1, 3}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.status);
        std::vector<uint8_t> request;
        tester.answer = [&](Service& service, const Packet& packet)
        {
            if (packet.length == 0 || packet.data()[0] == netkit::ID_NEW_INCOMING_CONNECTION ||
                packet.data()[0] == netkit::ID_DISCONNECTION_NOTIFICATION)
                return;
            request = packet.bytes;
            if (row.reportedType >= 0)
                service.Reply(packet.systemAddress,
                              {netkit::ID_NAT_TYPE_DETECTION_RESULT, uint8_t(row.reportedType)});
            else
                service.Reply(packet.systemAddress, {254});
        };
        ReportCapture reports;
        manager->StartConnectionTest(row.mode);
        ASSERT_TRUE(Pump([&] { return manager->GetConnectionTester()->GetTestMode() == 0; }, {&tester}));
        EXPECT_EQ(manager->GetLastTestStatus(), row.status);
        if (row.mode == 1)
        {
            EXPECT_EQ(request, std::vector<uint8_t>{netkit::ID_NAT_TYPE_DETECTION_REQUEST});
        }
        else
        {
            // The connectivity test names the game peer's port.
            BitStream expected;
            expected.Write(uint8_t{253});
            expected.Write(uint32_t{manager->GetLocalPort()});
            EXPECT_EQ(request, std::vector<uint8_t>(expected.GetData(), expected.GetData() + 5));
        }
        if (row.status == -2)
        {
            EXPECT_TRUE(reports.Contains("Connection Tester returned invalid NAT type."));
        }
    }

    // A test that has run for 61 seconds ends with -2, whatever is pending.
    tester.answer = nullptr;
    manager->StartConnectionTest(1);
    ConnectionTester& test = *manager->GetConnectionTester();
    test.SetStartTime(KitPeer::GetTime() / 1000 - 61);
    ReportCapture reports;
    manager->NetworkUpdate();
    EXPECT_EQ(manager->GetLastTestStatus(), -2);
    EXPECT_EQ(test.GetTestMode(), 0);
    EXPECT_TRUE(reports.Contains("Timeout during connection test"));
}

TEST_F(NatServicesTest, OnlyAPingedSystemsPongTakesTheConnection)
{
    Service host, stranger;
    // The manager pings the host through the fallback; the stranger's pong
    // (to a ping of the kit's own) only shows in the log.
    ReportCapture reports;
    manager->PingInternalAddresses({Loopback(host.peer)}, "");
    ASSERT_TRUE(manager->GetPeer().Ping(Loopback(stranger.peer)));
    bool connected = false;
    host.answer = [&](Service&, const Packet& packet)
    { connected = connected || packet.data()[0] == netkit::ID_NEW_INCOMING_CONNECTION; };
    ASSERT_TRUE(Pump([&]
                     { return reports.Contains("Received pong from " + Loopback(stranger.peer).ToString()); },
                     {&host, &stranger}));
    ASSERT_TRUE(Pump([&] { return connected; }, {&host, &stranger}));
    EXPECT_TRUE(reports.Contains("Received pong from " + Loopback(host.peer).ToString()));
    EXPECT_FALSE(manager->IsWaitingForInternalAnswer());

    // A pong that arrives while nobody waits changes nothing.
    Service other;
    const std::vector<NetworkEvent> before = NetworkEvents();
    reports.Clear();
    manager->GetPeer().Ping(Loopback(other.peer));
    ASSERT_TRUE(Pump(
        [&] { return reports.Contains("Received pong from " + Loopback(other.peer).ToString()); }, {&other}));
    EXPECT_FALSE(other.peer.IsConnected(Loopback(manager->GetPeer())));
    EXPECT_EQ(NetworkEvents(), before);
}

TEST_F(NatServicesTest, TheFacilitatorsAnswersFailOrConnectToTheTarget)
{
    Service facilitator, target;
    manager->SetFacilitatorAddress(Loopback(facilitator.peer));
    netkit::NetGuid guid;
    guid.value = 0x0102030405060708ull;
    std::vector<uint8_t> request;
    facilitator.answer = [&](Service&, const Packet& packet)
    {
        if (packet.data()[0] == netkit::ID_NAT_PUNCHTHROUGH_REQUEST)
            request = packet.bytes;
    };
    ASSERT_TRUE(manager->ConnectThroughFacilitator(guid, ""));
    ASSERT_TRUE(Pump([&] { return !request.empty(); }, {&facilitator}));
    BitStream expected;
    expected.Write(uint8_t{netkit::ID_NAT_PUNCHTHROUGH_REQUEST});
    expected.Write(guid.value);
    EXPECT_EQ(request, std::vector<uint8_t>(expected.GetData(), expected.GetData() + 9));

    // The target is not at the facilitator: the attempt fails with 69.
    std::vector<uint8_t> notConnected(expected.GetData(), expected.GetData() + 9);
    notConnected[0] = netkit::ID_NAT_TARGET_NOT_CONNECTED;
    ReportCapture reports;
    facilitator.Reply(Loopback(manager->GetPeer()), notConnected);
    ASSERT_TRUE(Pump([&] { return !NetworkEvents().empty(); }, {&facilitator}));
    EXPECT_EQ(NetworkEvents(), (std::vector<NetworkEvent>{{"OnFailedToConnect", 69}}));
    EXPECT_TRUE(reports.Contains("NAT target 72623859790382856 not connected to NAT facilitator"));

    // Success names the target: the manager connects to it.
    BitStream success;
    success.Write(uint8_t{netkit::ID_NAT_PUNCHTHROUGH_SUCCEEDED});
    success.Write(uint8_t{1});
    success.Write(uint32_t{0x7F000001u});
    success.Write(uint16_t{target.peer.GetInternalID().port});
    facilitator.Reply(
        Loopback(manager->GetPeer()),
        std::vector<uint8_t>(success.GetData(), success.GetData() + success.GetNumberOfBytesUsed()));
    bool connected = false;
    target.answer = [&](Service&, const Packet& packet)
    { connected = connected || packet.data()[0] == netkit::ID_NEW_INCOMING_CONNECTION; };
    ASSERT_TRUE(Pump([&] { return connected; }, {&facilitator, &target}));
    EXPECT_EQ(manager->GetServerAddress(), Loopback(target.peer));

    // A redirect while the facilitator is connected connects to the new one;
    // with the old connection already gone it connects to none.
    Service next, last;
    bool reached = false;
    next.answer = [&](Service&, const Packet& packet)
    { reached = reached || packet.data()[0] == netkit::ID_NEW_INCOMING_CONNECTION; };
    manager->ChangeFacilitator(Loopback(next.peer));
    ASSERT_TRUE(Pump([&] { return reached; }, {&facilitator, &target, &next}));
    manager->GetPeer().CloseConnection(Loopback(next.peer), true);
    bool lastReached = false;
    last.answer = [&](Service&, const Packet& packet)
    { lastReached = lastReached || packet.data()[0] == netkit::ID_NEW_INCOMING_CONNECTION; };
    ASSERT_TRUE(Pump([&] { return !manager->GetPeer().IsConnected(Loopback(next.peer)); }, {&next}));
    manager->ChangeFacilitator(Loopback(last.peer));
    int frames = 100;
    Pump([&] { return frames-- == 0; }, {&next, &last});
    EXPECT_FALSE(lastReached);
}
} // namespace
