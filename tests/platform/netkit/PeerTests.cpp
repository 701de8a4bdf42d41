// The kit's peer on the loopback interface: admission (accepted, password,
// full, nobody listening, already connected), sending one way and broadcast,
// the two kinds of disconnection, and named procedure calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/netkit/Peer.h"

namespace
{
using namespace netkit;

struct Received
{
    uint8_t id = 0;
    SystemAddress from;
    NetGuid guid;
    std::vector<uint8_t> bytes;
};

// Services every peer until the condition holds; false after ten seconds,
// which loopback never needs unless the behaviour is wrong.
bool PumpUntil(std::vector<std::pair<KitPeer*, std::vector<Received>*>> peers,
               const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        for (auto& [peer, inbox] : peers)
            while (Packet* packet = peer->Receive())
            {
                inbox->push_back({packet->data()[0], packet->systemAddress, packet->guid, packet->bytes});
                peer->DeallocatePacket(packet);
            }
        KitPeer::Sleep(1);
    }
    return true;
}

bool Has(const std::vector<Received>& inbox, uint8_t id)
{
    for (const auto& r : inbox)
        if (r.id == id)
            return true;
    return false;
}

class KitPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Startup(4, 0, "127.0.0.1"));
        port = server.GetInternalID().port;
        ASSERT_NE(port, 0);
        ASSERT_TRUE(client.Startup(0, 0, "127.0.0.1"));
    }

    bool Admit(KitPeer& who, std::vector<Received>& inbox, const char* password = nullptr)
    {
        const uint32_t length = password ? static_cast<uint32_t>(std::string(password).size()) : 0;
        if (!who.Connect("127.0.0.1", port, password, length))
            return false;
        return PumpUntil({{&server, &atServer}, {&who, &inbox}}, [&] { return !inbox.empty(); }) &&
               inbox.back().id == ID_CONNECTION_REQUEST_ACCEPTED &&
               PumpUntil({{&server, &atServer}}, [&] { return Has(atServer, ID_NEW_INCOMING_CONNECTION); });
    }

    KitPeer server, client;
    uint16_t port = 0;
    std::vector<Received> atServer, atClient;
};

TEST_F(KitPeerTest, AdmittedClientKnowsEachSidesAddressAndGuid)
{
    ASSERT_TRUE(Admit(client, atClient));
    const SystemAddress serverAddress = atClient.back().from;
    EXPECT_EQ(serverAddress.port, port);
    EXPECT_EQ(serverAddress.ToString(false), "127.0.0.1");
    EXPECT_EQ(atClient.back().guid, server.GetMyGuid());

    const Received& incoming = atServer.back();
    EXPECT_EQ(incoming.id, ID_NEW_INCOMING_CONNECTION);
    EXPECT_EQ(incoming.guid, client.GetMyGuid());
    EXPECT_EQ(incoming.from.port, client.GetInternalID().port);
    EXPECT_EQ(server.GetGuidFromSystemAddress(incoming.from), client.GetMyGuid());
    EXPECT_EQ(server.GetGuidFromSystemAddress(UNASSIGNED_SYSTEM_ADDRESS), server.GetMyGuid());
    EXPECT_EQ(client.GetExternalID(UNASSIGNED_SYSTEM_ADDRESS), incoming.from);
    EXPECT_EQ(server.NumberOfConnections(), 1u);
    EXPECT_GE(client.GetAveragePing(serverAddress), 0);
    EXPECT_EQ(client.GetAveragePing(SystemAddress::FromIPv4(10, 0, 0, 1, 9)), -1);

    // A second connect to a connected system answers "already connected".
    atClient.clear();
    ASSERT_TRUE(client.Connect("127.0.0.1", port, nullptr, 0));
    ASSERT_TRUE(PumpUntil({{&client, &atClient}}, [&] { return !atClient.empty(); }));
    EXPECT_EQ(atClient.back().id, ID_ALREADY_CONNECTED);
}

TEST_F(KitPeerTest, MessagesGoToOneSystemOrToAllButOne)
{
    KitPeer second;
    std::vector<Received> atSecond;
    ASSERT_TRUE(second.Startup(0, 0, "127.0.0.1"));
    ASSERT_TRUE(Admit(client, atClient));
    ASSERT_TRUE(Admit(second, atSecond));
    const SystemAddress serverAddress = atClient.back().from;
    const SystemAddress clientAtServer = atServer[0].from;
    atClient.clear();
    atSecond.clear();
    atServer.clear();

    BitStream message;
    message.Write(static_cast<uint8_t>(200));
    message.Write(uint32_t{0xDEADBEEF});
    ASSERT_TRUE(client.Send(message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, serverAddress, false));
    ASSERT_TRUE(PumpUntil({{&server, &atServer}, {&client, &atClient}}, [&] { return !atServer.empty(); }));
    EXPECT_EQ(atServer[0].bytes, std::vector<uint8_t>({200, 0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(atServer[0].from, clientAtServer);

    // Broadcast leaves out the named system.
    const uint8_t note[] = {201, 7};
    ASSERT_TRUE(
        server.Send(note, sizeof(note), HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 0, clientAtServer, true));
    ASSERT_TRUE(PumpUntil({{&server, &atServer}, {&second, &atSecond}, {&client, &atClient}},
                          [&] { return !atSecond.empty(); }));
    EXPECT_EQ(atSecond[0].bytes, std::vector<uint8_t>({201, 7}));

    // Nothing reaches a system that is not connected, nor goes out empty.
    EXPECT_FALSE(server.Send(note, sizeof(note), HIGH_PRIORITY, RELIABLE, 0,
                             SystemAddress::FromIPv4(127, 0, 0, 1, 1), false));
    EXPECT_FALSE(server.Send(note, 0, HIGH_PRIORITY, RELIABLE, 0, clientAtServer, false));
    // A reliable message sent after the broadcast arrives after it.
    ASSERT_TRUE(server.Send(note, sizeof(note), HIGH_PRIORITY, RELIABLE_ORDERED, 0, clientAtServer, false));
    ASSERT_TRUE(PumpUntil({{&server, &atServer}, {&client, &atClient}}, [&] { return !atClient.empty(); }));
    EXPECT_EQ(atClient.size(), 1u);
}

TEST_F(KitPeerTest, ManySmallAndLargeMessagesArriveWholeAndInOrder)
{
    ASSERT_TRUE(Admit(client, atClient));
    const SystemAddress clientAtServer = atServer[0].from;
    atClient.clear();
    // Sizes on both sides of what the peer carries in blocks of its own, in
    // rounds, so later rounds go out in blocks that came back from earlier
    // ones; each message's bytes tell it apart from every other.
    auto message = [](size_t round, size_t size)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(200 + round * 31 + size * 7 + i);
        return bytes;
    };
    const size_t sizes[] = {1, 2, 64, 127, 128, 129, 200, 3000};
    std::vector<std::vector<uint8_t>> sent;
    for (size_t round = 0; round < 3; ++round)
    {
        for (int repeat = 0; repeat < 40; ++repeat)
            for (size_t size : sizes)
            {
                sent.push_back(message(round + repeat, size));
                ASSERT_TRUE(server.Send(sent.back().data(), size, HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                                        clientAtServer, false));
            }
        server.Flush();
        ASSERT_TRUE(PumpUntil({{&server, &atServer}, {&client, &atClient}},
                              [&] { return atClient.size() >= sent.size(); }));
    }
    ASSERT_EQ(atClient.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(atClient[i].bytes, sent[i]) << i;

    // Messages still queued when the peer stops are dropped with it.
    const std::vector<uint8_t> last = message(9, 3000);
    for (size_t size : sizes)
        ASSERT_TRUE(
            server.Send(last.data(), size, HIGH_PRIORITY, RELIABLE_ORDERED, 0, clientAtServer, false));
    server.Shutdown(0);
    EXPECT_FALSE(server.IsActive());
}

TEST_F(KitPeerTest, KeptPacketsAreRefilledOnlyOnceEnetIsDoneWithThem)
{
    ASSERT_TRUE(Admit(client, atClient));
    const SystemAddress clientAtServer = atServer[0].from;
    atClient.clear();
    // Unreliable messages are let go at the flush that sends them, reliable
    // ones at their acknowledgement, and reliable ones past ENet's window
    // (64 KiB in flight) stay queued through the flush. Each round sends more
    // than a window of reliable messages, flushes, and sends a mix at once,
    // while some of the first are still queued: a packet refilled while ENet
    // still held it would carry another message's bytes.
    auto message = [](size_t index)
    {
        std::vector<uint8_t> bytes(100 + index % 28);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(index * 13 + i);
        bytes[0] = uint8_t(index);
        bytes[1] = uint8_t(index >> 8);
        return bytes;
    };
    std::vector<std::vector<uint8_t>> sent;
    std::vector<bool> reliableSent;
    auto send = [&](bool reliable)
    {
        sent.push_back(message(sent.size()));
        reliableSent.push_back(reliable);
        return server.Send(sent.back().data(), sent.back().size(), HIGH_PRIORITY,
                           reliable ? RELIABLE_ORDERED : UNRELIABLE_SEQUENCED, 0, clientAtServer, false);
    };
    auto reliableArrived = [&]
    {
        size_t count = 0;
        for (const Received& r : atClient)
            count += reliableSent[size_t(r.bytes[0] | r.bytes[1] << 8)] ? 1 : 0;
        return count;
    };
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 700; ++i)
            ASSERT_TRUE(send(true));
        server.Flush();
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(send(i % 2 == 0));
        const size_t reliableCount = size_t(std::count(reliableSent.begin(), reliableSent.end(), true));
        ASSERT_TRUE(PumpUntil({{&server, &atServer}, {&client, &atClient}},
                              [&] { return reliableArrived() >= reliableCount; }));
    }
    // More reliable messages at once than the peer keeps packets for: past
    // the bound each goes out in a packet of its own.
    for (int i = 0; i < 2500; ++i)
        ASSERT_TRUE(send(true));
    const size_t reliableCount = size_t(std::count(reliableSent.begin(), reliableSent.end(), true));
    ASSERT_TRUE(PumpUntil({{&server, &atServer}, {&client, &atClient}},
                          [&] { return reliableArrived() >= reliableCount; }));
    // ENet may drop an unreliable message, never change one: what arrives is
    // whole, in the order sent, and holds every reliable one.
    size_t next = 0;
    for (const Received& r : atClient)
    {
        while (next < sent.size() && sent[next] != r.bytes)
            ++next;
        ASSERT_LT(next, sent.size()) << "a message arrived that was never sent as it is";
        ++next;
    }
    EXPECT_EQ(reliableArrived(), size_t(std::count(reliableSent.begin(), reliableSent.end(), true)));
}

TEST_F(KitPeerTest, RefusalsReachTheConnectingSide)
{
    // A wrong password is refused and the server raises nothing.
    server.SetIncomingPassword("secret", 6);
    ASSERT_TRUE(client.Connect("127.0.0.1", port, "guess", 5));
    ASSERT_TRUE(PumpUntil({{&server, &atServer}, {&client, &atClient}}, [&] { return !atClient.empty(); }));
    EXPECT_EQ(atClient.back().id, ID_INVALID_PASSWORD);
    EXPECT_TRUE(atServer.empty());

    // The right one is admitted.
    KitPeer second;
    std::vector<Received> atSecond;
    ASSERT_TRUE(second.Startup(0, 0, "127.0.0.1"));
    ASSERT_TRUE(Admit(second, atSecond, "secret"));

    // A server with every incoming slot taken answers "no free connections".
    KitPeer small;
    std::vector<Received> atSmall;
    ASSERT_TRUE(small.Startup(1, 0, "127.0.0.1"));
    KitPeer a, b;
    std::vector<Received> atA, atB;
    ASSERT_TRUE(a.Startup(0, 0, "127.0.0.1"));
    ASSERT_TRUE(b.Startup(0, 0, "127.0.0.1"));
    const uint16_t smallPort = small.GetInternalID().port;
    ASSERT_TRUE(a.Connect("127.0.0.1", smallPort, nullptr, 0));
    ASSERT_TRUE(PumpUntil({{&small, &atSmall}, {&a, &atA}}, [&] { return !atA.empty(); }));
    EXPECT_EQ(atA.back().id, ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_TRUE(b.Connect("127.0.0.1", smallPort, nullptr, 0));
    ASSERT_TRUE(PumpUntil({{&small, &atSmall}, {&a, &atA}, {&b, &atB}}, [&] { return !atB.empty(); }));
    EXPECT_EQ(atB.back().id, ID_NO_FREE_INCOMING_CONNECTIONS);
}

TEST_F(KitPeerTest, ConnectingToNobodyFailsAfterItsAttempts)
{
    KitPeer silent; // bound, never serviced: nothing answers
    ASSERT_TRUE(silent.Startup(0, 0, "127.0.0.1"));
    const uint16_t silentPort = silent.GetInternalID().port;
    ASSERT_TRUE(client.Connect("127.0.0.1", silentPort, nullptr, 0, 0, 2, 50));
    ASSERT_TRUE(PumpUntil({{&client, &atClient}}, [&] { return !atClient.empty(); }));
    EXPECT_EQ(atClient.back().id, ID_CONNECTION_ATTEMPT_FAILED);

    // Refused at once: a host that does not parse, a peer not running.
    EXPECT_FALSE(client.Connect("not an address", port, nullptr, 0));
    KitPeer stopped;
    EXPECT_FALSE(stopped.Connect("127.0.0.1", port, nullptr, 0));
}

TEST_F(KitPeerTest, OrderlyAndLostDisconnections)
{
    ASSERT_TRUE(Admit(client, atClient));
    const SystemAddress serverAddress = atClient.back().from;
    const SystemAddress clientAtServer = atServer.back().from;
    atServer.clear();
    client.CloseConnection(serverAddress, true);
    ASSERT_TRUE(PumpUntil({{&server, &atServer}, {&client, &atClient}}, [&] { return !atServer.empty(); }));
    EXPECT_EQ(atServer.back().id, ID_DISCONNECTION_NOTIFICATION);
    EXPECT_EQ(atServer.back().from, clientAtServer);

    // Dropped without a word, with a short time-out: the client loses it.
    KitPeer other;
    std::vector<Received> atOther;
    ASSERT_TRUE(other.Startup(0, 0, "127.0.0.1"));
    ASSERT_TRUE(other.Connect("127.0.0.1", port, nullptr, 0, 0, 12, 500, 300));
    ASSERT_TRUE(PumpUntil({{&server, &atServer}, {&other, &atOther}}, [&] { return !atOther.empty(); }));
    ASSERT_EQ(atOther.back().id, ID_CONNECTION_REQUEST_ACCEPTED);
    ASSERT_TRUE(
        PumpUntil({{&server, &atServer}}, [&] { return atServer.back().id == ID_NEW_INCOMING_CONNECTION; }));
    server.CloseConnection(atServer.back().from, false);
    atOther.clear();
    ASSERT_TRUE(PumpUntil({{&server, &atServer}, {&other, &atOther}}, [&] { return !atOther.empty(); }));
    EXPECT_EQ(atOther.back().id, ID_CONNECTION_LOST);

    // A server shutting down tells its clients.
    KitPeer third;
    std::vector<Received> atThird;
    ASSERT_TRUE(third.Startup(0, 0, "127.0.0.1"));
    ASSERT_TRUE(Admit(third, atThird));
    atThird.clear();
    server.Shutdown(100);
    EXPECT_FALSE(server.IsActive());
    ASSERT_TRUE(PumpUntil({{&third, &atThird}}, [&] { return !atThird.empty(); }));
    EXPECT_EQ(atThird.back().id, ID_DISCONNECTION_NOTIFICATION);
}

TEST_F(KitPeerTest, NamedProcedureCallsCarryTheirBitsAndTimeStamp)
{
    ASSERT_TRUE(Admit(client, atClient));
    const SystemAddress serverAddress = atClient.back().from;
    std::vector<bool> gotBits;
    uint64_t gotTime = 0;
    SystemAddress gotSender;
    server.RegisterAsRemoteProcedureCall("Move",
                                         [&](RpcParameters& call)
                                         {
                                             BitStream in(call.input, (call.numberOfBitsOfData + 7) / 8);
                                             for (uint32_t i = 0; i < call.numberOfBitsOfData; ++i)
                                             {
                                                 bool bit = false;
                                                 in.ReadBit(bit);
                                                 gotBits.push_back(bit);
                                             }
                                             gotTime = call.remoteTimestamp;
                                             gotSender = call.sender;
                                         });

    BitStream parameters; // eleven bits: not a whole number of bytes
    for (int i = 0; i < 11; ++i)
        parameters.WriteBit(i % 3 == 0);
    const uint64_t stamp = 123456789012ull;
    atServer.clear();
    ASSERT_TRUE(
        client.RPC("Move", &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, serverAddress, false, &stamp));
    ASSERT_TRUE(PumpUntil({{&server, &atServer}, {&client, &atClient}}, [&] { return !atServer.empty(); }));
    const Received& packet = atServer.back();
    ASSERT_EQ(packet.id, ID_TIMESTAMP);
    ASSERT_GE(packet.bytes.size(), 10u);
    EXPECT_EQ(packet.bytes[9], ID_RPC);
    EXPECT_EQ(
        server.HandleRpcPacket(packet.bytes.data(), static_cast<uint32_t>(packet.bytes.size()), packet.from),
        "");
    ASSERT_EQ(gotBits.size(), 11u);
    for (size_t i = 0; i < gotBits.size(); ++i)
        EXPECT_EQ(gotBits[i], i % 3 == 0) << i;
    EXPECT_EQ(gotTime, stamp);
    EXPECT_EQ(gotSender, packet.from);

    // Unknown names, cut packets and stray ids are answered, never run.
    BitStream unknown;
    unknown.Write(static_cast<uint8_t>(ID_RPC));
    StringCompressor::EncodeString("Jump", 256, unknown);
    unknown.Write(uint32_t{0});
    EXPECT_EQ(server.HandleRpcPacket(unknown.GetData(), static_cast<uint32_t>(unknown.GetNumberOfBytesUsed()),
                                     packet.from),
              "RPC Jump is not registered");
    for (size_t cut : {size_t{1}, size_t{5}, size_t{12}, packet.bytes.size() - 1})
        EXPECT_NE(server.HandleRpcPacket(packet.bytes.data(), static_cast<uint32_t>(cut), packet.from), "")
            << cut;
    const uint8_t stray[] = {200, 1};
    EXPECT_EQ(server.HandleRpcPacket(stray, 2, packet.from), "Not an RPC packet");
    EXPECT_EQ(server.HandleRpcPacket(nullptr, 0, packet.from), "Empty RPC packet");
}

TEST(KitClock, ReadsTheSystemClocksMillisecondOnEveryCall)
{
    // Long enough for the kit to measure its counter's rate and answer from
    // what it read before, across many millisecond boundaries: each answer
    // lies between the system clock's readings either side of it.
    using namespace std::chrono;
    auto systemMs = []
    { return uint64_t(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()); };
    const auto until = steady_clock::now() + milliseconds(150);
    uint64_t calls = 0, outside = 0;
    while (steady_clock::now() < until)
        for (int i = 0; i < 1000; ++i, ++calls)
        {
            const uint64_t before = systemMs();
            const uint64_t kit = KitPeer::GetTime();
            const uint64_t after = systemMs();
            // A clock set back between the two readings bounds nothing.
            outside += after >= before && (kit < before || kit > after) ? 1 : 0;
        }
    EXPECT_EQ(outside, 0u) << "of " << calls << " calls";
}

TEST(SystemAddressText, ParsesAndPrints)
{
    struct Case
    {
        const char* text;
        bool ok;
        const char* printed;
    } cases[] = {
        {"127.0.0.1:9000", true, "127.0.0.1:9000"},
        {"10.1.2.3", true, "10.1.2.3:25000"},
        {"localhost:80", true, "127.0.0.1:80"},
        {"10.1.2.3:", false, ""},
        {"10.1.2.3:70000", false, ""},
        {"10.1.2:5", false, ""},
        {"host.example", false, ""},
    };
    for (const Case& c : cases)
    {
        SystemAddress address;
        EXPECT_EQ(address.FromString(c.text, 25000), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(address.ToString(), c.printed);
        else
            EXPECT_TRUE(address.IsUnassigned()) << c.text;
    }
    EXPECT_EQ(SystemAddress().ToString(), "255.255.255.255:65535");
    EXPECT_EQ(SystemAddress::FromIPv4(1, 2, 3, 4, 5), SystemAddress::FromIPv4(1, 2, 3, 4, 5));
    EXPECT_NE(SystemAddress::FromIPv4(1, 2, 3, 4, 5), SystemAddress::FromIPv4(1, 2, 3, 4, 6));
    EXPECT_EQ(NetGuid().ToString(), "unassigned");
}

} // namespace
