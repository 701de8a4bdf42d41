// The network manager and network views: a server started in place admits
// clients over the loopback interface (a raw kit peer or a second manager),
// views send their state as the send rules say, and every message is checked
// against its sender and length before anything acts on it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/netkit/Peer.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/network/multiplayer/NetworkManager.h"
#include "runtime/network/multiplayer/NetworkView.h"
#include "runtime/network/multiplayer/StatePacker.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "tests/network/multiplayer/NetworkEvents.h"
#include "tests/support/ReportCapture.h"

namespace NetworkManagerTests
{
namespace
{
using netkit::BitStream;
using netkit::KitPeer;
using netkit::Packet;
using netkit::SystemAddress;

// Copies the bytes out, so the result stays valid after the stream is gone.
std::vector<uint8_t> Bytes(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// Builds a packet as if it had been received from the given address. The guid is the same for
// every sender, so tests tell systems apart by address alone.
Packet MakePacket(const SystemAddress& from, std::vector<uint8_t> bytes)
{
    Packet packet;
    packet.systemAddress = from;
    packet.guid.value = 42;
    packet.bytes = std::move(bytes);
    // Read from the packet's own vector, because the parameter has already been moved from.
    packet.length = static_cast<uint32_t>(packet.bytes.size());
    return packet;
}

// The message a client registers with: one id byte and a 32-bit version, five bytes in all.
std::vector<uint8_t> ClientInit(uint32_t version = 1)
{
    BitStream stream;
    stream.Write(static_cast<uint8_t>(kClientInit));
    stream.Write(version);
    return Bytes(stream);
}

// A state message as an owner sends it: time stamp, id, view ID, then the
// transform's three values in delta form against nothing.
std::vector<uint8_t> TransformState(uint8_t id, const NetworkViewID& view, const Vector3f& position)
{
    BitStream stream;
    stream.Write(static_cast<uint8_t>(netkit::ID_TIMESTAMP));
    stream.Write(uint64_t{1000});
    stream.Write(id);
    WriteViewID(view, stream);
    std::vector<uint8_t> state;
    // The null earlier state with length 0 leaves nothing to compare with, so all three values are
    // written in full and the result can serve as an initial state.
    StatePacker packer(stream, &state, nullptr, 0, false);
    Vector3f p = position;
    Quaternionf r(0, 0, 0, 1);
    Vector3f s(1, 1, 1);
    // Position, rotation, scale is the order in which a view packs a transform. A different order
    // here would still have the right length but would put the floats into the wrong fields.
    packer.Serialize(p, 0.00001f);
    packer.Serialize(r, 0.0001f);
    packer.Serialize(s, 0.00001f);
    return Bytes(stream);
}

// Runs a server and a client manager in one process. Both share a single slot in the manager
// table, so the fixture has to switch that slot before it drives either of them. They also share
// one scene, so the events of both sides reach the same listener object and end up in one list.
class NetworkGameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The event list is static, so without this a test would also see the events of the test
        // before it.
        NetworkEvents().clear();
        server = NewManager();
        client = NewManager();
        objects.push_back(CreateGameObject(kNetworkEventListener, "Transform", nullptr));
    }

    void TearDown() override
    {
        // Objects are destroyed while both managers still exist. The table slot is emptied before
        // the managers go, so it never points at a destroyed one.
        for (GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
        SetManagerPtrInTable(kManagerNetworkManager, nullptr);
        DestroyObjectUnchecked(server);
        DestroyObjectUnchecked(client);
    }

    static NetworkManager* NewManager()
    {
        auto* manager = static_cast<NetworkManager*>(CreateObjectOfClass(NetworkManager::kClassID));
        manager->Reset();
        return manager;
    }

    // Code that finds the manager through the table sees the one set last. Call this before acting
    // on the other side of a connection.
    static void Use(NetworkManager* manager) { SetManagerPtrInTable(kManagerNetworkManager, manager); }

    // A game object with a transform and a view observing it, in the
    // manager's lists.
    NetworkView* NewView(NetworkManager* manager, const NetworkViewID& id, int mode = 1)
    {
        // Must come before the component is added, so that the view works with the intended
        // manager and not with whichever one was used last.
        Use(manager);
        GameObject* object = CreateGameObject("Networked", "Transform", nullptr);
        // Handing the object to the list makes TearDown destroy it, so a test must not destroy it
        // as well.
        objects.push_back(object);
        EngineString error;
        auto* view = static_cast<NetworkView*>(AddComponentByName(*object, "NetworkView", error));
        // An ASSERT would not compile here, since it returns without a value from a function that
        // must return a view.
        EXPECT_NE(view, nullptr) << error.c_str();
        // The view is out of the manager's lists while its mode changes and is put back
        // afterwards, so the manager files it with the new mode already set.
        view->RemoveFromManager();
        view->SetStateSynchronization(mode);
        view->AddToManager();
        view->SetObserved(object->QueryComponent<Transform>());
        view->SetViewID(id);
        return view;
    }

    static Transform& TransformOf(NetworkView* view)
    {
        return *view->GetGameObject().QueryComponent<Transform>();
    }

    // Runs both managers' frames (and drains the raw peer) until the
    // condition holds; false after ten seconds, which loopback never needs
    // unless the behaviour is wrong.
    bool Pump(const std::function<bool()>& done, KitPeer* raw = nullptr,
              std::vector<std::vector<uint8_t>>* inbox = nullptr)
    {
        // The condition is tested before the first frame, so one that already holds returns true
        // without running either manager. The steady clock keeps the limit unaffected by changes
        // to the system time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            // Each update runs with its own manager in the table. The server goes first, so
            // something it sends may be handled by the client in the same round or in a later one,
            // and conditions must allow for both.
            Use(server);
            server->NetworkUpdate();
            Use(client);
            client->NetworkUpdate();
            if (raw)
                while (Packet* packet = raw->Receive())
                {
                    // The bytes are copied because the packet goes back to its peer just below.
                    // Without an inbox the packets are still drained and given back, but their
                    // content is dropped.
                    if (inbox)
                        inbox->push_back(packet->bytes);
                    raw->DeallocatePacket(packet);
                }
            KitPeer::Sleep(1);
        }
        // A successful wait leaves the server in the table, which is why tests call Use(client)
        // again before they connect or read on the client side.
        Use(server);
        return true;
    }

    // A raw kit peer admitted by the server: the kit's handshake and the
    // 131, with the 129 the server answers.
    std::vector<uint8_t> AdmitRaw(KitPeer& raw, SystemAddress& serverAddress)
    {
        // Admission takes two exchanges in a fixed order: the kit accepts the connection first,
        // and then the client's own init message is answered with the initialization that this
        // returns. The raw peer acts on nothing it receives, so tests can inspect the exact bytes.
        EXPECT_TRUE(raw.Startup(0, 0, "127.0.0.1"));
        EXPECT_TRUE(raw.Connect("127.0.0.1", server->GetLocalPort(), nullptr, 0));
        std::vector<std::vector<uint8_t>> inbox;
        EXPECT_TRUE(Pump([&] { return !inbox.empty(); }, &raw, &inbox));
        EXPECT_EQ(inbox[0], std::vector<uint8_t>{netkit::ID_CONNECTION_REQUEST_ACCEPTED});
        serverAddress = SystemAddress::FromIPv4(127, 0, 0, 1, server->GetLocalPort());
        const std::vector<uint8_t> init = ClientInit();
        EXPECT_TRUE(raw.Send(init.data(), init.size(), netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0,
                             serverAddress, false));
        // Drops the acceptance, so the next wait ends on the server's answer and not at once on
        // the old packet.
        inbox.clear();
        EXPECT_TRUE(Pump([&] { return !inbox.empty(); }, &raw, &inbox));
        // An empty result stands for no answer, so a caller that compares the bytes fails on the
        // comparison instead of reading past the end.
        return inbox.empty() ? std::vector<uint8_t>() : inbox[0];
    }

    NetworkManager* server = nullptr;
    NetworkManager* client = nullptr;
    // Everything TearDown destroys. Objects that a test destroys itself are kept out of it.
    std::vector<GameObject*> objects;
};

TEST_F(NetworkGameTest, AForcedServerAdmitsARawClientWithItsIDAndTwoBatches)
{
    // Port 0 lets the system choose a free port, so parallel runs do not collide. Clients then ask
    // GetLocalPort for the real one.
    ASSERT_TRUE(server->ForceServer(4, 0, "127.0.0.1"));
    EXPECT_EQ(server->GetPeerType(), NetworkManager::kServer);
    EXPECT_EQ(server->GetPlayerID(), 0);
    KitPeer raw;
    SystemAddress serverAddress;
    const std::vector<uint8_t> init = AdmitRaw(raw, serverAddress);
    BitStream expected;
    expected.Write(static_cast<uint8_t>(kServerInitialization));
    // In order: version 1, server ID 0, player ID 1, batch size 50, batch count 2, then the batch
    // numbers 0 and 1. With the id byte that makes 1 + 7 * 4 = 29 bytes.
    for (uint32_t value : {1u, 0u, 1u, 50u, 2u, 0u, 1u})
        expected.Write(value);
    EXPECT_EQ(init, Bytes(expected));
    ASSERT_EQ(server->GetPlayers().size(), 1u);
    EXPECT_EQ(server->GetPlayers()[0].playerID, 1);
    EXPECT_EQ(server->GetPlayers()[0].guid, raw.GetMyGuid().ToString());
    EXPECT_EQ(NetworkEvents(), (std::vector<NetworkEvent>{{"OnPlayerConnected", 1}}));
    // The ID divided by the batch size gives the batch: 73 / 50 = 1, which was handed to player 1
    // above.
    EXPECT_EQ(server->ViewIDOwner(NetworkViewID{0, 73, 0}), 1);

    // A second 131 from the same system is refused, a 1-byte 27 is reported.
    ReportCapture reports;
    // The version differs from the first, but that is not why it is refused. Another test shows
    // that version 2 is admitted from a new system. Here the address already has a player.
    const std::vector<uint8_t> again = ClientInit(2);
    // One byte is too short to hold a time stamp and the real id behind it, so the message is
    // handled under the id 27 itself.
    const uint8_t marker[] = {netkit::ID_TIMESTAMP};
    raw.Send(again.data(), again.size(), netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, serverAddress,
             false);
    raw.Send(marker, 1, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, serverAddress, false);
    const std::string unhandled = "Unhandled message 27 from " +
                                  SystemAddress::FromIPv4(127, 0, 0, 1, raw.GetInternalID().port).ToString();
    // Both messages travel reliably and in order on channel 0. Once the second is reported the
    // first has been handled too, so the checks below need no wait of their own.
    ASSERT_TRUE(Pump([&] { return reports.Contains(unhandled); }, &raw));
    EXPECT_TRUE(reports.Contains("is already registered"));
    EXPECT_EQ(server->GetPlayers().size(), 1u);
}

TEST_F(NetworkGameTest, TwoManagersConnectAndPartWithTheirEvents)
{
    ASSERT_TRUE(server->ForceServer(4, 0, "127.0.0.1"));
    const uint16_t port = server->GetLocalPort();
    Use(client);
    ASSERT_EQ(client->Connect("127.0.0.1", port, ""), 0);
    // The type changes once the server's initialization has been handled, not when Connect
    // returns. A 0 from Connect means no more than that the attempt has started.
    ASSERT_TRUE(Pump([&] { return client->GetPeerType() == NetworkManager::kClient; }));
    ASSERT_TRUE(Pump([&] { return NetworkEvents().size() == 2; }));
    // The server admits the player before its answer can reach the client, so its event comes
    // first. Both are in one list because the two managers share the listener.
    EXPECT_EQ(NetworkEvents(),
              (std::vector<NetworkEvent>{{"OnPlayerConnected", 1}, {"OnConnectedToServer", -1}}));
    EXPECT_EQ(client->GetPlayerID(), 1);
    // The client's table holds just the server, under ID 0. Other clients would not be listed by
    // anything this test does.
    ASSERT_EQ(client->GetPlayers().size(), 1u);
    EXPECT_EQ(client->GetPlayers()[0].playerID, 0);
    // The client holds batches 0 and 1, that is IDs 0 to 99. 60 is among them, while 120 lies in
    // batch 2, which nobody was given, so its owner falls back to the server, 0.
    EXPECT_TRUE(client->WasViewIDAllocatedByMe(NetworkViewID{0, 60, 0}));
    EXPECT_FALSE(client->WasViewIDAllocatedByMe(NetworkViewID{0, 120, 0}));
    EXPECT_EQ(client->ViewIDOwner(NetworkViewID{0, 120, 0}), 0);

    // Player queries: -2 is the server seen from the client.
    EXPECT_EQ(client->GetPlayerIP(-2), "127.0.0.1");
    EXPECT_EQ(client->GetPlayerPort(-2), port);
    EXPECT_EQ(client->GetPlayerGUID(-2), server->GetLocalGUID());
    EXPECT_EQ(server->GetPlayerGUID(1), client->GetLocalGUID());
    EXPECT_EQ(server->GetPlayerPort(1), client->GetLocalPort());
    // No player has ID 7. The queries answer with an empty address, port 0 and the guid text "0"
    // instead of failing.
    EXPECT_EQ(server->GetPlayerIP(7), "");
    EXPECT_EQ(server->GetPlayerPort(7), 0);
    EXPECT_EQ(server->GetPlayerGUID(7), "0");

    // The server leaves: the client hears an orderly disconnection.
    NetworkEvents().clear();
    Use(server);
    server->Disconnect(200, true);
    ASSERT_TRUE(Pump([&] { return client->GetPeerType() == NetworkManager::kDisconnected; }));
    // Two equal entries, because the server's own leaving and the client's loss of it reach the
    // same listener. 19 marks an orderly leave; a connection that is lost gives 20 instead.
    EXPECT_EQ(NetworkEvents(), (std::vector<NetworkEvent>{{"OnDisconnectedFromServer", 19},
                                                          {"OnDisconnectedFromServer", 19}}));
    EXPECT_TRUE(client->GetPlayers().empty());
}

TEST_F(NetworkGameTest, AClientViewFollowsTheServersTransform)
{
    ASSERT_TRUE(server->ForceServer(4, 0, "127.0.0.1"));
    // Both objects live in the same scene. What pairs them is the equal scene ID, looked up in
    // each manager's own views, and the server owns scene IDs.
    NetworkView* owned = NewView(server, NetworkViewID::MakeSceneID(1));
    TransformOf(owned).SetLocalPosition(Vector3f(1, 2, 3));
    NetworkView* copy = NewView(client, NetworkViewID::MakeSceneID(1));
    Use(client);
    ASSERT_EQ(client->Connect("127.0.0.1", server->GetLocalPort(), ""), 0);
    // The copy starts at the origin and nothing here moves it directly, so reaching this position
    // proves that the state crossed the connection.
    ASSERT_TRUE(Pump([&] { return TransformOf(copy).GetLocalPosition() == Vector3f(1, 2, 3); }));
    EXPECT_TRUE(copy->HasReceivedInitialState());
    // One component changes after the initial state has arrived, so this covers the ongoing
    // sending and not just the first message.
    TransformOf(owned).SetLocalPosition(Vector3f(4, 2, 3));
    ASSERT_TRUE(Pump([&] { return TransformOf(copy).GetLocalPosition() == Vector3f(4, 2, 3); }));
}

TEST_F(NetworkGameTest, AMoveWithinTheDeltaSendsNothingAndALargerOneAnUpdate)
{
    ASSERT_TRUE(server->ForceServer(4, 0, "127.0.0.1"));
    KitPeer raw;
    SystemAddress serverAddress;
    // The player has to exist before the view sends, or there would be nobody to receive the
    // initial state that is awaited below.
    AdmitRaw(raw, serverAddress);
    NetworkView* owned = NewView(server, NetworkViewID::MakeSceneID(5));
    TransformOf(owned).SetLocalPosition(Vector3f(1, 0, 0));

    std::vector<std::vector<uint8_t>> inbox;
    ASSERT_TRUE(Pump([&] { return !inbox.empty(); }, &raw, &inbox));
    ASSERT_GE(inbox[0].size(), 10u);
    // Byte 9 is the message id: one byte for the time stamp marker and eight for the time come
    // before it.
    EXPECT_EQ(inbox[0][9], kStateInitial);
    const std::vector<uint8_t> initial = inbox[0];

    // The position threshold is 0.00001. This move of 0.000005 stays under it, while the next one,
    // 0.00002 from the last sent value, passes it. Both are far above the spacing of floats near
    // 1, so the difference is not lost to rounding.
    TransformOf(owned).SetLocalPosition(Vector3f(1.000005f, 0, 0));
    owned->SendStateToAllButOwner();
    TransformOf(owned).SetLocalPosition(Vector3f(1.00002f, 0, 0));
    owned->SendStateToAllButOwner();
    // No frame ran since the initial state was collected, so whatever arrives now comes from the
    // two sends above.
    inbox.clear();
    ASSERT_TRUE(Pump([&] { return !inbox.empty(); }, &raw, &inbox));
    ASSERT_GE(inbox[0].size(), 10u);
    EXPECT_EQ(inbox[0][9], kStateUpdate);

    // Read both as a view would: the first update carries the larger move,
    // so the smaller one sent nothing.
    NetworkView* reader = NewView(client, NetworkViewID::MakeSceneID(5));
    Use(client);
    // The initial state has to be unpacked first, because a view takes an update only once it has
    // one.
    for (const std::vector<uint8_t>* bytes : std::vector<const std::vector<uint8_t>*>{&initial, &inbox[0]})
    {
        BitStream stream(bytes->data(), bytes->size());
        // Skips the marker and the time, so reading starts at the message id, where the manager's
        // work would begin.
        stream.IgnoreBits(9 * 8);
        uint8_t id = 0;
        NetworkViewID viewID;
        ASSERT_TRUE(stream.Read(id));
        ASSERT_TRUE(ReadViewID(viewID, stream));
        EXPECT_EQ(viewID, NetworkViewID::MakeSceneID(5));
        reader->UnpackState(stream, NetworkMessageInfo{}, id);
    }
    // Had the small move been sent, it would have been the first packet in the inbox and the
    // position would read 1.000005.
    EXPECT_EQ(TransformOf(reader).GetLocalPosition(), Vector3f(1.00002f, 0, 0));
}

TEST_F(NetworkGameTest, AClientsStateForAViewItDoesNotOwnIsDropped)
{
    ASSERT_TRUE(server->ForceServer(4, 0, "127.0.0.1"));
    NetworkView* owned = NewView(server, NetworkViewID::MakeSceneID(1));
    TransformOf(owned).SetLocalPosition(Vector3f(1, 2, 3));
    KitPeer raw;
    SystemAddress serverAddress;
    AdmitRaw(raw, serverAddress);
    ReportCapture reports;
    // Well formed in every field, so the missing ownership is the one reason to drop it: the raw
    // client is player 1, and scene ID 1 belongs to the server.
    const std::vector<uint8_t> forged =
        TransformState(kStateInitial, NetworkViewID::MakeSceneID(1), Vector3f(9, 9, 9));
    raw.Send(forged.data(), forged.size(), netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, serverAddress,
             false);
    // Waiting for the report shows that the message was handled. Checking the position without it
    // could pass simply because nothing had arrived yet.
    ASSERT_TRUE(Pump([&] { return reports.Contains("which does not own it"); }, &raw));
    EXPECT_EQ(TransformOf(owned).GetLocalPosition(), Vector3f(1, 2, 3));
}

TEST_F(NetworkGameTest, ScopeAndInitialStateFlagsHoldForPlayerIndicesPastSixtyFour)
{
    NetworkView* view = NewView(server, NetworkViewID::MakeSceneID(4), NetworkView::kUnreliable);
    // Setting index 3 creates 0 to 3, and setting 130 then fills 4 to 129 as out of scope. Index
    // 64 therefore already exists when it is switched on, and its neighbours 63 and 65 must not
    // change with it.
    view->SetScope(3, false);
    view->SetScope(130, false);
    view->SetScope(64, true);
    // Indices filled in on the way to a new one are out of scope; an index
    // never seen comes into scope.
    for (int32_t index : {3, 4, 63, 65, 129, 130})
        EXPECT_FALSE(view->IsInScope(index)) << index;
    EXPECT_TRUE(view->IsInScope(64));
    // The order of these two queries matters. Asking for 200 adds it in scope and fills 131 to 199
    // as out of scope. Had 199 been asked first, it would itself have been the new index and in
    // scope.
    EXPECT_TRUE(view->IsInScope(200));
    EXPECT_FALSE(view->IsInScope(199));
    // A negative index stands for no slot in the row: it counts as in scope here, but as not sent
    // in the initial state flags below.
    EXPECT_TRUE(view->IsInScope(-1));

    // Setting the higher index first makes the row grow past 64 before index 0 is written, so both
    // ends are checked after growth.
    view->SetInitialStateSent(65, true);
    view->SetInitialStateSent(0, true);
    for (int32_t index : {0, 65})
        EXPECT_TRUE(view->HasInitialStateBeenSent(index)) << index;
    for (int32_t index : {1, 64, 66, 1000, -1})
        EXPECT_FALSE(view->HasInitialStateBeenSent(index)) << index;
    view->SetInitialStateSent(65, false);
    EXPECT_FALSE(view->HasInitialStateBeenSent(65));
    view->ClearInitialState();
    EXPECT_FALSE(view->HasInitialStateBeenSent(0));
    // The row is empty after the clear, so this grows it from nothing, and the indices below 70
    // must come back unset.
    view->SetInitialStateSent(70, true);
    EXPECT_FALSE(view->HasInitialStateBeenSent(65)) << "cleared flags stay clear when the set grows again";
}

TEST(NetworkViewBitsTest, GrowingTakesTheValueAndShrinkingDropsBitsAcrossEveryWord)
{
    // A model row beside the view's: every step, then every bit compared.
    NetworkViewBits bits;
    std::vector<bool> model;
    auto resize = [&](size_t size, bool value)
    {
        bits.Resize(size, value);
        // vector<bool> keeps the old elements and fills new ones with the given value, which is
        // exactly the behaviour asked of the bits.
        model.resize(size, value);
    };
    auto set = [&](size_t index, bool value)
    {
        bits.Set(index, value);
        model[index] = value;
    };
    // Sizes lie on and around multiples of 64, and the flipped bits sit at the edges. For example,
    // size 200 leaves bits 70 to 126 set, shrinking to 70 drops them, and growing to 300 with
    // false must show them clear. A shrink that kept the old bits in storage would fail there.
    const struct
    {
        size_t size;
        bool value;
        std::vector<size_t> flipped;
    } steps[] = {
        {3, true, {1}},      {64, false, {63}}, {65, true, {64}},  {200, true, {64, 127, 128, 199}},
        {70, false, {}},     {300, false, {}},  {1, true, {0}},    {129, false, {128}},
        {1000, true, {999}}, {0, false, {}},    {66, false, {65}},
    };
    for (const auto& step : steps)
    {
        resize(step.size, step.value);
        for (size_t index : step.flipped)
            set(index, !model[index]);
        // The whole row is compared after each step, so a resize or set that disturbs a distant
        // bit is caught at once and not at the end.
        ASSERT_EQ(bits.size(), model.size());
        for (size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(bits[i], model[i]) << "size " << step.size << ", bit " << i;
    }
    bits.Clear();
    EXPECT_EQ(bits.size(), 0u);
    // Bit 65 was set when the row was cleared. Growing past it shows that no old content comes
    // back.
    bits.Resize(130, false);
    for (size_t i = 0; i < 130; ++i)
        ASSERT_FALSE(bits[i]) << "a cleared row grows again with clear bits, bit " << i;
}

TEST_F(NetworkGameTest, AViewPacksWhatItObservesNowAndNothingOnceThatIsGone)
{
    NetworkView* view = NewView(server, NetworkViewID::MakeSceneID(3), NetworkView::kUnreliable);
    TransformOf(view).SetLocalPosition(Vector3f(1, 2, 3));
    // The position's first float stands after the time stamp, the id and the
    // 16-bit view ID.
    auto packedX = [&](float& x)
    {
        BitStream stream;
        if (!view->PackState(stream, nullptr, nullptr, 0, kStateUpdate))
            return false;
        // 1 + 8 + 1 + 2 = 12 bytes are skipped. The view ID takes two bytes because scene ID 3
        // without a level prefix fits the short form, so this offset would be wrong for larger
        // IDs.
        stream.IgnoreBits((1 + 8 + 1 + 2) * 8);
        return stream.Read(x);
    };
    float x = 0;
    ASSERT_TRUE(packedX(x));
    EXPECT_EQ(x, 1.0f);

    // Not added to the fixture's list, because the test destroys it below and TearDown would do so
    // a second time.
    GameObject* other = CreateGameObject("Observed", "Transform", nullptr);
    other->QueryComponent<Transform>()->SetLocalPosition(Vector3f(7, 0, 0));
    view->SetObserved(other->QueryComponent<Transform>());
    ASSERT_TRUE(packedX(x));
    // The view still has its own transform at x = 1, so 7 shows that the observed one is read at
    // packing time.
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(view->GetObserved(), other->QueryComponent<Transform>());

    // The view outlives what it observes. It must then report nothing observed and refuse to pack,
    // not follow a stale pointer.
    DestroyGameObjectHierarchy(*other);
    EXPECT_EQ(view->GetObserved(), nullptr);
    EXPECT_FALSE(packedX(x));
}

TEST_F(NetworkGameTest, AStateMessageIsTheTimeStampTheIdTheViewIDAndTheTransformBigEndian)
{
    NetworkView* view = NewView(server, NetworkViewID::MakeSceneID(3), NetworkView::kUnreliable);
    Transform& transform = TransformOf(view);
    // The values can be held exactly as floats and include negative ones, so sign bits and byte
    // order both show in the output.
    transform.SetLocalPosition(Vector3f(1.5f, -2.0f, 3.25f));
    transform.SetLocalRotation(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f));
    transform.SetLocalScale(Vector3f(2.0f, 0.25f, -8.0f));
    // The expected floats are read back from the transform, so the comparison is with what it
    // holds now and not with what was passed in.
    const Vector3f position = transform.GetLocalPosition();
    const Quaternionf rotation = transform.GetLocalRotation();
    const Vector3f scale = transform.GetLocalScale();
    const float floats[10] = {position.x, position.y, position.z, rotation.x, rotation.y,
                              rotation.z, rotation.w, scale.x,    scale.y,    scale.z};
    // Both packed widths of scene and allocated IDs, with a level prefix, in
    // a row on one view, so a later ID never reads as an earlier one.
    const struct
    {
        NetworkViewID id;
        std::vector<uint8_t> idBytes;
    } cases[] = {
        {NetworkViewID{3, 5, 1}, {0x0C, 0x14}},  {NetworkViewID{20, 5, 1}, {0x82, 0x80, 0x01, 0x40}},
        {NetworkViewID{0, 60, 0}, {0x4F, 0x00}}, {NetworkViewID{0, 20000, 0}, {0xA4, 0x09, 0xC0, 0x00}},
        {NetworkViewID{3, 5, 1}, {0x0C, 0x14}},
    };
    for (const auto& c : cases)
    {
        view->SetViewID(c.id);
        // The layout is the same for both kinds of state; they differ in the id byte alone.
        for (const uint8_t messageID : {kStateUpdate, kStateInitial})
        {
            BitStream stream;
            // The stamp is taken inside PackState, so its exact value is unknown. Clock readings
            // on both sides give bounds for it.
            const uint64_t before = KitPeer::GetTime();
            ASSERT_TRUE(view->PackState(stream, nullptr, nullptr, 0, messageID));
            const uint64_t after = KitPeer::GetTime();
            const std::vector<uint8_t> bytes(stream.GetData(),
                                             stream.GetData() + stream.GetNumberOfBytesUsed());
            // Ten floats take 40 bytes, so a message is 52 bytes with a two-byte view ID and 54
            // with a four-byte one.
            ASSERT_EQ(bytes.size(), 1 + 8 + 1 + c.idBytes.size() + 40) << c.id.ToString();
            EXPECT_EQ(bytes[0], 27);
            uint64_t time = 0;
            // Builds the time from the highest byte down, independent of the byte order of the
            // machine.
            for (size_t i = 1; i <= 8; ++i)
                time = time << 8 | bytes[i];
            EXPECT_GE(time, before);
            EXPECT_LE(time, after);
            EXPECT_EQ(bytes[9], messageID);
            EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 10, bytes.begin() + 10 + long(c.idBytes.size())),
                      c.idBytes)
                << c.id.ToString();
            std::vector<uint8_t> expected;
            for (float value : floats)
            {
                uint32_t bits = 0;
                // Takes the bit pattern of the float without converting its value. 1.5 is
                // 0x3FC00000, so the loop below appends 3F, C0, 00, 00.
                std::memcpy(&bits, &value, 4);
                for (int shift = 24; shift >= 0; shift -= 8)
                    expected.push_back(uint8_t(bits >> shift));
            }
            EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 40, bytes.end()), expected) << c.id.ToString();
        }
    }
}

} // namespace

namespace
{
// Packets handed to a manager without the network: what each message does
// to the tables, and that cut or damaged copies of every protocol message
// change nothing they should not.
class NetworkDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NetworkEvents().clear();
        manager = static_cast<NetworkManager*>(CreateObjectOfClass(NetworkManager::kClassID));
        manager->Reset();
        SetManagerPtrInTable(kManagerNetworkManager, manager);
        // Created after the manager is in the table and after the list is cleared, so a test
        // begins with no events.
        listener = CreateGameObject(kNetworkEventListener, "Transform", nullptr);
    }
    void TearDown() override
    {
        DestroyGameObjectHierarchy(*listener);
        SetManagerPtrInTable(kManagerNetworkManager, nullptr);
        DestroyObjectUnchecked(manager);
    }

    // Picks the message id and hands the packet over without a network. A time-stamped packet of
    // ten bytes or more goes by the id in byte 9; a shorter one keeps 27. Empty input is never
    // processed.
    void Deliver(const SystemAddress& from, const std::vector<uint8_t>& bytes)
    {
        const Packet packet = MakePacket(from, bytes);
        int id = bytes.empty() ? -1 : bytes[0];
        if (id == netkit::ID_TIMESTAMP && bytes.size() >= 10)
            id = bytes[9];
        // Handlers read the sender and bytes from the current packet, so it is set before
        // processing. It is a local, so the pointer must be cleared before this returns.
        manager->SetCurrentPacket(&packet);
        if (id >= 0)
            manager->ProcessPacket(id);
        manager->SetCurrentPacket(nullptr);
    }

    // A client of a server at `server` that has had its 129.
    void BecomeClient(const SystemAddress& server)
    {
        // The connection is accepted before the initialization arrives, in the order a real server
        // would cause.
        Deliver(server, {netkit::ID_CONNECTION_REQUEST_ACCEPTED});
        BitStream init;
        init.Write(static_cast<uint8_t>(kServerInitialization));
        // Makes this player 3 with two batches of 50: batch 4 covers IDs 200 to 249 and batch 9
        // covers 450 to 499. The gap between them lets a test check IDs that were not given.
        for (uint32_t value : {1u, 0u, 3u, 50u, 2u, 4u, 9u})
            init.Write(value);
        Deliver(server, Bytes(init));
    }

    // Addresses differ in the last number, which is enough to stand for separate systems.
    static SystemAddress Peer(uint8_t last, uint16_t port = 5000)
    {
        return SystemAddress::FromIPv4(10, 0, 0, last, port);
    }

    NetworkManager* manager = nullptr;
    GameObject* listener = nullptr;
};

TEST_F(NetworkDispatchTest, PlayersGetRisingIDsAndReuseInitialStateIndices)
{
    ASSERT_TRUE(manager->ForceServer(8, 0, "127.0.0.1"));
    ReportCapture reports;
    for (uint8_t peer : {1, 2, 3})
        Deliver(Peer(peer), ClientInit(peer == 2 ? 2 : 1)); // the version is only logged
    ASSERT_EQ(manager->GetPlayers().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        // Player IDs start at 1 because the server itself is 0, while the initial state indices
        // start at 0.
        EXPECT_EQ(manager->GetPlayers()[i].playerID, int(i) + 1);
        EXPECT_EQ(manager->GetPlayers()[i].initIndex, int(i));
    }
    // Player 2 leaves and frees index 1. The next client takes that index but gets the new ID 4,
    // so the table then holds the IDs 1, 3 and 4. Reusing the index keeps the views' flag rows
    // short; a fresh ID is never mistaken for the old player.
    Deliver(Peer(2), {netkit::ID_DISCONNECTION_NOTIFICATION});
    Deliver(Peer(4), ClientInit());
    ASSERT_EQ(manager->GetPlayers().size(), 3u);
    EXPECT_EQ(manager->GetPlayers()[2].playerID, 4);
    EXPECT_EQ(manager->GetPlayers()[2].initIndex, 1);
    EXPECT_EQ(NetworkEvents(), (std::vector<NetworkEvent>{{"OnPlayerConnected", 1},
                                                          {"OnPlayerConnected", 2},
                                                          {"OnPlayerConnected", 3},
                                                          {"OnPlayerDisconnected", 2},
                                                          {"OnPlayerConnected", 4}}));
    // A leaving system nobody registered is reported, unconditionally.
    manager->SetDebugLevel(-1);
    Deliver(Peer(9), {netkit::ID_CONNECTION_LOST});
    EXPECT_TRUE(reports.Contains("A client which was not in the connected player list disconnected. ???"));
}

TEST_F(NetworkDispatchTest, TheBatchCountFollowsTheMinimumOfAllocatableIDs)
{
    ASSERT_TRUE(manager->ForceServer(8, 0, "127.0.0.1"));
    struct Case
    {
        // The count is the minimum divided by 50 and rounded up: 100 needs 2 batches, 101 needs 3,
        // and 1 still needs a whole one.
        int32_t minimum;
        uint32_t batches;
    } cases[] = {{100, 2}, {101, 3}, {1, 1}, {50, 1}, {51, 2}};
    uint8_t peer = 1;
    for (const Case& c : cases)
    {
        manager->SetMinimumAllocatableViewIDs(c.minimum);
        // Each case comes from a new address, since a second init from a known system would be
        // refused and send no answer.
        Deliver(Peer(peer++), ClientInit());
        // The scratch stream still holds the answer just written. It is copied, so reading it
        // leaves the manager's own stream and read position alone.
        BitStream sent = manager->GetScratchStream();
        sent.ResetReadPointer();
        uint8_t id = 0;
        uint32_t version = 0, serverID = 0, playerID = 0, batchSize = 0, count = 0;
        ASSERT_TRUE(sent.Read(id) && sent.Read(version) && sent.Read(serverID) && sent.Read(playerID) &&
                    sent.Read(batchSize) && sent.Read(count));
        EXPECT_EQ(id, kServerInitialization);
        EXPECT_EQ(batchSize, 50u);
        EXPECT_EQ(count, c.batches) << c.minimum;
        // What is left must be exactly one 32-bit number per batch, so a count that disagrees with
        // the list would show here.
        EXPECT_EQ(sent.GetNumberOfUnreadBits(), count * 32u);
    }
}

TEST_F(NetworkDispatchTest, KitAnswersAreReportedWithTheirEventsAndGates)
{
    ReportCapture reports;
    Deliver(Peer(1), {netkit::ID_CONNECTION_ATTEMPT_FAILED});
    Deliver(Peer(1), {netkit::ID_INVALID_PASSWORD});
    Deliver(Peer(1), {netkit::ID_NO_FREE_INCOMING_CONNECTIONS});
    EXPECT_EQ(NetworkEvents(),
              (std::vector<NetworkEvent>{
                  {"OnFailedToConnect", 15}, {"OnFailedToConnect", 23}, {"OnFailedToConnect", 18}}));
    EXPECT_TRUE(reports.Contains("The connection request to 10.0.0.1:5000 failed."));
    EXPECT_TRUE(reports.Contains("refused our connection because we did not set the correct password."));

    // -1 silences even errors; unconditional messages still appear.
    manager->SetDebugLevel(-1);
    // Earlier reports are dropped, so the check that nothing was reported sees just the two
    // packets below.
    reports.Clear();
    Deliver(Peer(1), {200});
    Deliver(Peer(1), {netkit::ID_MODIFIED_PACKET});
    EXPECT_FALSE(reports.Contains("Unhandled message"));
    EXPECT_TRUE(reports.Contains("A packet has been tampered with in transit."));
    // At level 0 errors are heard again. The same packet that was silent above is now reported, so
    // the level made the difference.
    manager->SetDebugLevel(0);
    Deliver(Peer(1), {200});
    EXPECT_TRUE(reports.Contains("Unhandled message 200 from 10.0.0.1:5000"));
    // A time-stamped packet shorter than ten bytes keeps the id 27.
    Deliver(Peer(1), {netkit::ID_TIMESTAMP, 0, 0});
    EXPECT_TRUE(reports.Contains("Unhandled message 27 from 10.0.0.1:5000"));
}

TEST_F(NetworkDispatchTest, OnlyTheConfiguredProxySpeaksForIt)
{
    ASSERT_TRUE(manager->ForceServer(8, 0, "127.0.0.1"));
    // Same kind of address as the other peers but with a port of its own. That port is where the
    // proxy is reached, not the relay port it assigns later.
    const SystemAddress proxy = Peer(7, 10746);
    manager->SetProxyAddress(proxy);
    manager->SetUseProxy(true);
    BitStream noPorts;
    noPorts.Write(static_cast<uint8_t>(kProxyServerInit));
    noPorts.Write(uint32_t{3});
    noPorts.Write(uint16_t{0});
    BitStream port;
    port.Write(static_cast<uint8_t>(kProxyServerInit));
    port.Write(uint32_t{3});
    port.Write(uint16_t{7000});
    // The same bytes are accepted below when the proxy sends them, so the sender alone decides.
    Deliver(Peer(1), Bytes(port)); // not the proxy: ignored
    EXPECT_EQ(manager->GetRelayPort(), 0);
    Deliver(proxy, Bytes(noPorts));
    EXPECT_EQ(manager->GetRelayPort(), 0);
    Deliver(proxy, Bytes(port));
    EXPECT_EQ(manager->GetRelayPort(), 7000);
    // One event for each of the proxy's two messages: port 0 is recorded as -1 and a real port as
    // -2. The packet from the other peer adds none.
    EXPECT_EQ(NetworkEvents(),
              (std::vector<NetworkEvent>{{"OnServerInitialized", -1}, {"OnServerInitialized", -2}}));

    // A relayed 131 registers the relayed client only when the proxy relays it.
    BitStream relayed;
    relayed.Write(static_cast<uint8_t>(kProxyRelayed));
    // The relayed client's address travels inside the message, because the packet itself shows the
    // proxy as its sender.
    WriteSystemAddress(relayed, Peer(30, 6000));
    relayed.Write(static_cast<uint8_t>(kClientInit));
    relayed.Write(uint32_t{1}); // proxy version
    relayed.Write(uint32_t{1}); // protocol version
    Deliver(Peer(1), Bytes(relayed));
    EXPECT_TRUE(manager->GetPlayers().empty());
    Deliver(proxy, Bytes(relayed));
    ASSERT_EQ(manager->GetPlayers().size(), 1u);
    // The player is stored under its own address and marked as relayed, so it stays distinct from
    // the proxy that carries its messages.
    EXPECT_EQ(manager->GetPlayers()[0].address, Peer(30, 6000));
    EXPECT_TRUE(manager->GetPlayers()[0].relayed);
    // On a server behind a proxy, -2 gives the proxy's address with the relay port 7000, not the
    // port 10746 on which the proxy itself is reached.
    EXPECT_EQ(manager->GetPlayerIP(-2), "10.0.0.7");
    EXPECT_EQ(manager->GetPlayerPort(-2), 7000);
}

TEST_F(NetworkDispatchTest, ACutOrDamagedProtocolMessageChangesNothing)
{
    ASSERT_TRUE(manager->ForceServer(8, 0, "127.0.0.1"));
    Deliver(Peer(1), ClientInit());
    ASSERT_EQ(manager->GetPlayers().size(), 1u);
    std::vector<std::vector<uint8_t>> messages;
    // Walks the whole range of protocol ids with the same seven numbers behind each. Many of these
    // are not valid for their id, which is intended: handlers must cope with any content.
    for (uint8_t id = kStateUpdate; id <= kProxyServerInit; ++id)
    {
        BitStream stream;
        stream.Write(id);
        for (uint32_t value : {1u, 0u, 1u, 50u, 2u, 0u, 1u})
            stream.Write(value);
        messages.push_back(Bytes(stream));
    }
    messages.push_back(TransformState(kStateUpdate, NetworkViewID::MakeSceneID(1), Vector3f(1, 1, 1)));
    messages.push_back(TransformState(kStateInitial, NetworkViewID{0, 60, 0}, Vector3f(1, 1, 1)));
    ReportCapture reports;
    for (const std::vector<uint8_t>& message : messages)
    {
        // Starts at one byte and stops before the full length, so each packet here is truly cut.
        // All come from a peer that is not registered at the start.
        for (size_t cut = 1; cut < message.size(); ++cut)
            Deliver(Peer(2), std::vector<uint8_t>(message.begin(), message.begin() + long(cut)));
        // One byte is damaged at a time and the first is left alone, so the message keeps its
        // leading id. In the two time-stamped messages byte 9 is damaged as well, which turns the
        // real id into another one.
        for (size_t at = 1; at < message.size(); ++at)
        {
            std::vector<uint8_t> flipped = message;
            flipped[at] ^= 0xA5;
            Deliver(Peer(2), flipped);
        }
    }
    // Peer 2 sent 131s among the damaged copies: any of them may have made it
    // a player, but nothing else was registered or lost.
    EXPECT_GE(manager->GetPlayers().size(), 1u);
    EXPECT_LE(manager->GetPlayers().size(), 2u);
    // The first player is still the one registered before the loop, so no damaged message removed
    // or renumbered it.
    EXPECT_EQ(manager->GetPlayers()[0].playerID, 1);
    EXPECT_EQ(manager->GetPeerType(), NetworkManager::kServer);
}

TEST_F(NetworkDispatchTest, AClientTakesStateOnlyFromItsServerAndAfterTheInitialState)
{
    const SystemAddress server = Peer(1, 25000);
    BecomeClient(server);
    ASSERT_EQ(manager->GetPeerType(), NetworkManager::kClient);
    EXPECT_EQ(manager->GetPlayerID(), 3);
    // 207 lies in batch 4 and 450 is the first ID of batch 9. 250 is the first ID of batch 5,
    // which was not given, so the upper edge of batch 4 is checked too.
    EXPECT_TRUE(manager->WasViewIDAllocatedByMe(NetworkViewID{0, 4 * 50 + 7, 0}));
    EXPECT_TRUE(manager->WasViewIDAllocatedByMe(NetworkViewID{0, 9 * 50, 0}));
    EXPECT_FALSE(manager->WasViewIDAllocatedByMe(NetworkViewID{0, 5 * 50, 0}));

    GameObject* object = CreateGameObject("Remote", "Transform", nullptr);
    EngineString error;
    auto* view = static_cast<NetworkView*>(AddComponentByName(*object, "NetworkView", error));
    ASSERT_NE(view, nullptr);
    view->SetObserved(object->QueryComponent<Transform>());
    view->SetViewID(NetworkViewID::MakeSceneID(2));
    Transform& transform = *object->QueryComponent<Transform>();

    ReportCapture reports;
    manager->SetDebugLevel(1);
    // The sender is right and the view exists, so the missing initial state is the sole reason to
    // ignore this.
    Deliver(server, TransformState(kStateUpdate, NetworkViewID::MakeSceneID(2), Vector3f(5, 5, 5)));
    EXPECT_TRUE(reports.Contains("but no initial state has ever been sent. Ignoring message."));
    // An initial state would be accepted from the server. It is refused here because a client
    // listens to no other system, and the different position would show if it were applied.
    Deliver(Peer(8), TransformState(kStateInitial, NetworkViewID::MakeSceneID(2), Vector3f(6, 6, 6)));
    EXPECT_TRUE(reports.Contains("ignored it because the channel 0 is disabled."));
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(0, 0, 0));
    Deliver(server, TransformState(kStateInitial, NetworkViewID::MakeSceneID(2), Vector3f(7, 7, 7)));
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(7, 7, 7));
    // The right sender but no view with that ID: it is reported and dropped, and the known view
    // keeps its state.
    Deliver(server, TransformState(kStateInitial, NetworkViewID::MakeSceneID(3), Vector3f(7, 7, 7)));
    EXPECT_TRUE(reports.Contains("Received state update for view id' SceneID: 3 Level Prefix: 0' but the "
                                 "NetworkView doesn't exist"));

    // Cut copies of a good update read nothing into the transform.
    const std::vector<uint8_t> update =
        TransformState(kStateInitial, NetworkViewID::MakeSceneID(2), Vector3f(8, 8, 8));
    for (size_t cut = 1; cut < update.size(); ++cut)
        Deliver(server, std::vector<uint8_t>(update.begin(), update.begin() + long(cut)));
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(7, 7, 7));
    // Destroyed while the manager is still in the table, and before the departure below, so that
    // part runs without any view.
    DestroyGameObjectHierarchy(*object);

    // The server leaving ends the game.
    NetworkEvents().clear();
    Deliver(server, {netkit::ID_CONNECTION_LOST});
    EXPECT_EQ(manager->GetPeerType(), NetworkManager::kDisconnected);
    // 20 tells a lost connection from an orderly leave, for which the same event carries 19.
    EXPECT_EQ(NetworkEvents(), (std::vector<NetworkEvent>{{"OnDisconnectedFromServer", 20}}));
}

TEST_F(NetworkDispatchTest, SceneViewIDsAreLookedUpAndDuplicatesRenumbered)
{
    // This fixture keeps no object list, so the test collects what it makes and destroys it at the
    // end.
    std::vector<GameObject*> made;
    auto make = [&](const NetworkViewID& id)
    {
        GameObject* object = CreateGameObject("View", "Transform", nullptr);
        made.push_back(object);
        EngineString error;
        auto* view = static_cast<NetworkView*>(AddComponentByName(*object, "NetworkView", error));
        view->SetViewID(id);
        return view;
    };
    NetworkView* a = make(NetworkViewID::MakeSceneID(4));
    NetworkView* b = make(NetworkViewID::MakeSceneID(9));
    EXPECT_EQ(manager->ViewIDToNetworkView(NetworkViewID::MakeSceneID(9)), b);
    // One above the highest ID in use, 9. The free numbers between 4 and 9 are not filled.
    EXPECT_EQ(manager->NextSceneViewID(), NetworkViewID::MakeSceneID(10));
    // A view may keep the ID it already holds; finding itself under that ID is not a duplicate.
    EXPECT_EQ(manager->ValidateSceneViewID(a, NetworkViewID::MakeSceneID(4)), NetworkViewID::MakeSceneID(4));
    ReportCapture reports;
    // ID 9 belongs to the other view, so the answer is the next free one, 10, along with a report.
    EXPECT_EQ(manager->ValidateSceneViewID(a, NetworkViewID::MakeSceneID(9)), NetworkViewID::MakeSceneID(10));
    EXPECT_TRUE(reports.Contains("Fixing invalid scene view ID SceneID: 9 Level Prefix: 0"));
    // A failed lookup gives null and a report, so callers must check the result.
    EXPECT_EQ(manager->ViewIDToNetworkView(NetworkViewID::MakeSceneID(30)), nullptr);
    EXPECT_TRUE(reports.Contains("View ID SceneID: 30 Level Prefix: 0 not found during lookup."));

    // An observed class no state form exists for sends nothing and says so.
    b->SetObserved(b);
    BitStream stream;
    EXPECT_FALSE(b->PackState(stream, nullptr, nullptr, 0, kStateUpdate));
    EXPECT_TRUE(reports.Contains("Network View synchronization of  NetworkView is not supported."));
    for (GameObject* object : made)
        DestroyGameObjectHierarchy(*object);
}
} // namespace
} // namespace NetworkManagerTests
