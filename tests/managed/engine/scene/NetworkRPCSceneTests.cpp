// Script remote procedure calls on the real bridge: a server started in place
// runs the calls raw kit peers send it on its view's scripts, relays and
// buffers them by mode, replays its buffer to a late joiner, and refuses
// what a peer may not ask; the argument forms are read from hand-made
// payloads.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/platform/NetworkValues.h"
#include "platform/netkit/Peer.h"
#include "platform/pravik/Pravik.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/network/multiplayer/NetworkManager.h"
#include "runtime/network/multiplayer/NetworkRPC.h"
#include "runtime/network/multiplayer/NetworkView.h"
#include "runtime/network/multiplayer/StatePacker.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace NetworkRPCTests
{
// The scripts below share this one list and append to it in call order, so comparing the whole
// list checks which calls ran, how often and in what order. It outlives a test, so SetUp empties
// it, and tests with several phases empty it again in between.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// The RPC methods of one script, each saying what it received.
class Target final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Target, TavroEngine::PravikBehaviour)
public:
    void Hit(int32_t damage) { Heard().push_back("Hit " + std::to_string(damage)); }
    // The message info stands between two payload arguments, so a right value for `loud` shows
    // that reading went straight on from the text. A null text is spelled out as "null" rather
    // than dereferenced.
    void Say(System::String* text, TavroEngine::NetworkMessageInfo info, bool loud)
    {
        Heard().push_back(std::string("Say ") + (text ? text->ToUtf8() : "null") + " from " +
                          std::to_string(info.m_Sender.m_Index) + (loud ? " loud" : ""));
    }
    // The total depends on both the count and the elements: a payload of 3, then 1, 2, 3 gives
    // "Sum 6". The array is used without a null check, so the call must bring a real one.
    void Sum(pravik::Array<int32_t>* values)
    {
        int32_t sum = 0;
        for (int32_t i = 0; i < values->get_Length(); ++i)
            sum += (*values)[i];
        Heard().push_back("Sum " + std::to_string(sum));
    }
    // An array of strings is a parameter the payload reader is expected to refuse. The entry
    // exists so that a call made by mistake would show up.
    void Names(pravik::Array<System::String*>*) { Heard().push_back("Names"); }
    void Aim(double) { Heard().push_back("Aim"); }
    // It records before it throws, so a call that failed halfway can be told from one that was
    // never made.
    void Fail(int32_t)
    {
        Heard().push_back("Fail first");
        pravik::ThrowInvalidOperation("the first script fails");
    }
};

// A second script: Fail runs here once the first one threw.
class Backup final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Backup, TavroEngine::PravikBehaviour)
public:
    void Fail(int32_t value) { Heard().push_back("Fail backup " + std::to_string(value)); }
    // The text differs from Target's Hit, so a search that went on after Target had taken the call
    // would be visible.
    void Hit(int32_t damage) { Heard().push_back("Backup Hit " + std::to_string(damage)); }
};

// Has a Hit without the attribute.
class Unmarked final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Unmarked, TavroEngine::PravikBehaviour)
public:
    void Hit(int32_t damage) { Heard().push_back("Unmarked Hit " + std::to_string(damage)); }
};

namespace
{
const pravik::AttributeDecl kRpc[] = {PRAVIK_ATTRIBUTE(TavroEngine::RPC)};
constexpr uint16_t kPublic = pravik::kMethodPublic;
pravik::MethodInfo kTargetMethods[] = {
    PRAVIK_METHOD_ATTR("Hit", &Target::Hit, kPublic, kRpc),
    PRAVIK_METHOD_ATTR("Say", &Target::Say, kPublic, kRpc),
    PRAVIK_METHOD_ATTR("Sum", &Target::Sum, kPublic, kRpc),
    PRAVIK_METHOD_ATTR("Names", &Target::Names, kPublic, kRpc),
    PRAVIK_METHOD_ATTR("Aim", &Target::Aim, kPublic, kRpc),
    PRAVIK_METHOD_ATTR("Fail", &Target::Fail, kPublic, kRpc),
};
pravik::MethodInfo kBackupMethods[] = {
    PRAVIK_METHOD_ATTR("Fail", &Backup::Fail, kPublic, kRpc),
    PRAVIK_METHOD_ATTR("Hit", &Backup::Hit, kPublic, kRpc),
};
// No attribute list is passed here, while the name and the parameter are the same as in Target's
// Hit. The attribute is thus the one thing that decides between the two.
pravik::MethodInfo kUnmarkedMethods[] = {PRAVIK_METHOD_AS("Hit", &Unmarked::Hit, kPublic)};
} // namespace
// The name given here is the one the mismatch reports quote, as in "'Sum' of 'Target'", so
// renaming the class breaks the expected texts.
PRAVIK_DEFINE_CLASS(Target, {.image = "Tests.dll",
                             .nameSpace = "NetworkRPCTests",
                             .name = "Target",
                             .methods = kTargetMethods});
PRAVIK_DEFINE_CLASS(Backup, {.image = "Tests.dll",
                             .nameSpace = "NetworkRPCTests",
                             .name = "Backup",
                             .methods = kBackupMethods});
PRAVIK_DEFINE_CLASS(Unmarked, {.image = "Tests.dll",
                               .nameSpace = "NetworkRPCTests",
                               .name = "Unmarked",
                               .methods = kUnmarkedMethods});

namespace
{
using netkit::BitStream;
using netkit::KitPeer;
using netkit::Packet;
using netkit::SystemAddress;

// SetUp gives this ID to the view on the test object, and the payloads name it, which is how a
// received call finds that object.
const NetworkViewID kSceneView = NetworkViewID::MakeSceneID(1);

// A script RPC's payload: the view, the mode, then what `arguments` writes.
BitStream Payload(const NetworkViewID& view, uint32_t mode,
                  const std::function<void(BitStream&)>& arguments = {})
{
    // The order and the width of three bits must agree with InvokeHere, which reads the same
    // header back. Three bits hold modes 0 to 7.
    BitStream stream;
    WriteViewID(view, stream);
    stream.WriteBits(mode, 3);
    // An empty function is allowed and leaves a payload with a header and no arguments, which the
    // short "Hit" row relies on.
    if (arguments)
        arguments(stream);
    return stream;
}

// The value is added at the stream's current end, so the order of the calls is the order of the
// arguments.
void WriteInt(BitStream& stream, int32_t value)
{
    StatePacker packer(stream, false);
    packer.Serialize(value);
}

// The RPC names of the packets in an inbox.
std::vector<std::string> RpcNames(const std::vector<std::vector<uint8_t>>& inbox)
{
    std::vector<std::string> names;
    for (const std::vector<uint8_t>& bytes : inbox)
    {
        // Each packet is read from its first byte through a new stream, so the inbox stays as it
        // was and can be read again, as the Pump conditions do on each frame.
        BitStream in(bytes.data(), bytes.size());
        uint8_t id = 0;
        uint64_t time = 0;
        in.Read(id);
        // A packet sent with a time starts with the timestamp ID and the time, and its real ID
        // comes after them. Without this step such a call would be taken for something other than
        // an RPC and be missed.
        if (id == netkit::ID_TIMESTAMP)
        {
            in.Read(time);
            in.Read(id);
        }
        std::string name;
        // The name is decoded only after the ID matched, since the bytes of other packets mean
        // something else. Those packets are skipped, so admission traffic does not count as calls.
        if (id == netkit::ID_RPC && netkit::StringCompressor::DecodeString(name, 256, in))
            names.push_back(name);
    }
    return names;
}

// Holds a server and its raw client peers in one process. Admit adds a peer, Call sends from it,
// and Pump moves the traffic until a condition holds; InvokeHere skips the network and goes
// straight to the scripts.
class NetworkRPCScene : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        Heard().clear();
        server = static_cast<NetworkManager*>(CreateObjectOfClass(NetworkManager::kClassID));
        server->Reset();
        // The table holds a plain pointer to the manager, so TearDown has to take it out again
        // before the manager is destroyed.
        SetManagerPtrInTable(kManagerNetworkManager, server);
        object = CreateGameObject("Networked", "Transform", nullptr);
        EngineString error;
        view = static_cast<NetworkView*>(AddComponentByName(*object, "NetworkView", error));
        ASSERT_NE(view, nullptr) << error.c_str();
        view->SetViewID(kSceneView);
        // The ID is kept apart from the pointer because it can still be looked up after the object
        // is gone, when the pointer may no longer be read.
        objectInstanceID = object->GetInstanceID();
    }
    void TearDown() override
    {
        for (auto& peer : peers)
            peer->Shutdown(0);
        // The lookup goes by ID first, so a test that has destroyed the object itself does not
        // make this line use a dead pointer.
        if (FindLiveObjectByInstanceID(objectID()) != nullptr)
            DestroyGameObjectHierarchy(*object);
        SetManagerPtrInTable(kManagerNetworkManager, nullptr);
        DestroyObjectUnchecked(server);
        SceneTest::TearDown();
    }
    int32_t objectID() const { return objectInstanceID; }

    // The script is added through the managed wrapper of the native object, as script code would
    // do it. The order of these calls matters: the tests expect the search for a method to follow
    // it.
    template <class T> void AddScript()
    {
        auto* managed = pravik::Cast<TavroEngine::GameObject>(
            reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(object)));
        managed->AddComponent(pravik::Typeof<T>());
    }

    // The server's frames until the condition holds, each raw peer drained
    // into its inbox; false after ten seconds, which loopback never needs
    // unless the behaviour is wrong.
    bool Pump(const std::function<bool()>& done)
    {
        // The condition is tested before the first frame, so one that already holds costs no
        // frame. A steady clock keeps the limit independent of changes to the system time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            server->NetworkUpdate();
            for (size_t i = 0; i < peers.size(); ++i)
                while (Packet* packet = peers[i]->Receive())
                {
                    // The bytes are copied into the inbox before the packet goes back to its peer,
                    // which owns it. The inbox index is the peer index.
                    inboxes[i].push_back(packet->bytes);
                    peers[i]->DeallocatePacket(packet);
                }
            KitPeer::Sleep(1);
        }
        return true;
    }

    // Frames that wait for nothing: what is on its way arrives.
    void Frames(int count)
    {
        // The condition counts itself down: with 50 it is false for the values 50 to 1 and true at
        // 0, so 50 frames run, each with a sleep of one millisecond.
        int left = count;
        Pump([&] { return left-- <= 0; });
    }

    // A raw peer admitted by the server as the next player; its index.
    size_t Admit()
    {
        // The peer and its inbox are added together, before any pumping, because Pump uses one
        // index for both lists.
        peers.push_back(std::make_unique<KitPeer>());
        inboxes.emplace_back();
        const size_t index = peers.size() - 1;
        KitPeer& raw = *peers[index];
        EXPECT_TRUE(raw.Startup(0, 0, "127.0.0.1"));
        EXPECT_TRUE(raw.Connect("127.0.0.1", server->GetLocalPort(), nullptr, 0));
        // The count is taken before the init message goes out, so the last wait is for exactly one
        // player more than before.
        const size_t players = server->GetPlayers().size();
        // The inbox is new, so its first packet shows that the server has answered. The init
        // message is sent after that, when there is a connection to carry it.
        EXPECT_TRUE(Pump([&] { return !inboxes[index].empty(); }));
        BitStream init;
        init.Write(static_cast<uint8_t>(kClientInit));
        init.Write(uint32_t{1});
        EXPECT_TRUE(
            raw.Send(init, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, ServerAddress(), false));
        EXPECT_TRUE(Pump([&] { return server->GetPlayers().size() == players + 1; }));
        return index;
    }

    SystemAddress ServerAddress() const
    {
        return SystemAddress::FromIPv4(127, 0, 0, 1, server->GetLocalPort());
    }

    // Success here means that the peer accepted the call for sending. Whether the server ran or
    // refused it shows after pumping. The calls share one ordered, reliable channel, so those of
    // one peer arrive in the order they were made.
    void Call(size_t peer, const char* name, const BitStream& payload)
    {
        const uint64_t time = 2500;
        EXPECT_TRUE(peers[peer]->RPC(name, &payload, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0,
                                     ServerAddress(), false, &time));
    }

    // Runs the call on the object's scripts as a received call would.
    bool InvokeHere(const char* name, BitStream payload)
    {
        // The payload is a copy, so reading it does not disturb the caller's. The view ID and the
        // mode are taken off first, which leaves the stream at the first argument. The blank
        // sender address is why the tests expect "from -1".
        NetworkViewID id;
        uint32_t mode = 0;
        ReadViewID(id, payload);
        payload.ReadBits(mode, 3);
        return InvokeRPCOnGameObject(*object, name, payload, SystemAddress(), id, 1500, view);
    }

    NetworkManager* server = nullptr;
    GameObject* object = nullptr;
    int32_t objectInstanceID = 0;
    NetworkView* view = nullptr;
    // Entry i here belongs to entry i of `inboxes`. The first admitted peer has index 0 but is
    // player 1 on the server.
    std::vector<std::unique_ptr<KitPeer>> peers;
    std::vector<std::vector<std::vector<uint8_t>>> inboxes;
};

TEST_F(NetworkRPCScene, ABufferedCallToAllRunsOnTheServerReachesTheOthersOnceAndALateJoiner)
{
    AddScript<Target>();
    ASSERT_TRUE(server->ForceServer(8, 0, "127.0.0.1"));
    // The two initialisers run from left to right, so the sender is player 1 and the other is
    // player 2. The check of playerID below depends on it.
    const size_t sender = Admit(), other = Admit();
    // Dropping the admission traffic makes sure that what RpcNames finds later was caused by the
    // call.
    for (auto& inbox : inboxes)
        inbox.clear();

    Call(sender, "Hit", Payload(kSceneView, 6, [](BitStream& s) { WriteInt(s, 5); }));
    // The script running on the server and the relay reaching the other peer are separate events
    // that may fall in different frames, so the wait covers both.
    ASSERT_TRUE(Pump([&] { return !Heard().empty() && !RpcNames(inboxes[other]).empty(); }));
    EXPECT_EQ(Heard(), std::vector<std::string>{"Hit 5"});
    ASSERT_EQ(server->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(server->GetRPCBuffer()[0].name, "Hit");
    // The entry is kept under the player who made the call, not under the server. That is what
    // lets buffered calls be removed by player later.
    EXPECT_EQ(server->GetRPCBuffer()[0].playerID, 1);
    EXPECT_EQ(server->GetRPCBuffer()[0].viewID, kSceneView);

    // Nobody calls Hit again from here on, so the call this peer receives must come from the
    // buffer.
    const size_t late = Admit();
    ASSERT_TRUE(Pump([&] { return !RpcNames(inboxes[late]).empty(); }));
    Frames(50); // nothing else arrives anywhere
    EXPECT_EQ(RpcNames(inboxes[other]), std::vector<std::string>{"Hit"});
    EXPECT_EQ(RpcNames(inboxes[late]), std::vector<std::string>{"Hit"});
    // The sender gets no echo of its own call, and the next check shows that replaying to the late
    // peer did not run the script on the server a second time.
    EXPECT_TRUE(RpcNames(inboxes[sender]).empty());
    EXPECT_EQ(Heard(), std::vector<std::string>{"Hit 5"});
}

TEST_F(NetworkRPCScene, ArgumentsAreReadInTheMethodsOrderAndWhatCannotBeReadIsAMismatch)
{
    AddScript<Target>();
    struct Row
    {
        const char* name;
        std::function<void(BitStream&)> arguments;
        const char* heard; // nullptr: not called
        const char* error;
    };
    const Row rows[] = {
        // The message info takes no payload bits wherever it stands.
        {"Say",
         [](BitStream& s)
         {
             netkit::StringCompressor::EncodeString("hi", 4096, s);
             s.WriteBit(true);
         },
         "Say hi from -1 loud", nullptr},
        // A text that does not decode arrives as null; the call still happens.
        {"Say",
         [](BitStream& s)
         {
             s.Write(uint16_t{5000});
             s.WriteBit(false);
         },
         "Say null from -1", nullptr},
        {"Sum",
         [](BitStream& s)
         {
             // The elements as the sender holds them in memory.
             WriteInt(s, 3);
             // The count goes through the packer, but the elements are raw memory: three values of
             // four bytes, 12 bytes in all.
             for (int32_t v : {1, 2, 3})
                 s.WriteBytes(&v, sizeof(v));
         },
         "Sum 6", nullptr},
        // A count the payload cannot hold allocates nothing.
        {"Sum",
         [](BitStream& s)
         {
             // This claims 268435456 elements, which at four bytes each would take 1 GiB, while a
             // single integer follows. The count has to be checked against what is left before an
             // array is made.
             WriteInt(s, 1 << 28);
             WriteInt(s, 1);
         },
         nullptr, "parameters didn't match the function declaration. 'Sum' of 'Target'"},
        {"Names",
         [](BitStream& s)
         {
             // One element is announced and there is data behind it, so the refusal comes from the
             // element type and not from a short payload.
             WriteInt(s, 1);
             WriteInt(s, 0x41414141);
             WriteInt(s, 0x41414141);
         },
         nullptr, "'Names' of 'Target'"},
        {"Aim", [](BitStream& s) { WriteInt(s, 1); }, nullptr, "'Aim' of 'Target'"},
        // A payload that runs short.
        {"Hit", {}, nullptr, "'Hit' of 'Target'"},
    };
    for (const Row& row : rows)
    {
        // Each row sets exactly one of the two texts, so the trace always has a string to show.
        SCOPED_TRACE(row.heard ? row.heard : row.error);
        Heard().clear();
        // A new capture for each row, together with the emptied list, keeps a row from passing on
        // what an earlier one left behind.
        ReportCapture reports;
        InvokeHere(row.name, Payload(kSceneView, 0, row.arguments));
        EXPECT_EQ(Heard(), row.heard ? std::vector<std::string>{row.heard} : std::vector<std::string>{});
        if (row.error)
        {
            EXPECT_TRUE(reports.Contains(row.error));
        }
    }
}

TEST_F(NetworkRPCScene, TheFirstScriptWhoseCallSucceedsEndsTheSearch)
{
    // Target has to be added before Backup, since the expected results depend on which of them is
    // asked first.
    AddScript<Target>();
    AddScript<Backup>();
    auto four = [](BitStream& s) { WriteInt(s, 4); };
    EXPECT_TRUE(InvokeHere("Hit", Payload(kSceneView, 0, four)));
    EXPECT_EQ(Heard(), std::vector<std::string>{"Hit 4"});
    Heard().clear();
    // The first throws: the next script with the method runs it.
    EXPECT_TRUE(InvokeHere("Fail", Payload(kSceneView, 0, four)));
    // The order shows that the first script really ran before the second. The value 4 arrives
    // intact, so the second script reads the arguments from their start and not from where the
    // first one stopped.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Fail first", "Fail backup 4"}));

    ReportCapture reports;
    EXPECT_FALSE(InvokeHere("Nope", Payload(kSceneView, 0, four)));
    EXPECT_TRUE(reports.Contains("the function 'Nope' does not exist in any script attached to'Networked'"));
}

TEST_F(NetworkRPCScene, AMethodWithoutTheAttributeStopsTheSearch)
{
    // Unmarked comes first, so its Hit is found before Target's. Target could take the call, yet
    // nothing is heard: a missing attribute ends the search, whereas a throwing method lets it go
    // on.
    AddScript<Unmarked>();
    AddScript<Target>();
    ReportCapture reports;
    EXPECT_FALSE(InvokeHere("Hit", Payload(kSceneView, 0, [](BitStream& s) { WriteInt(s, 4); })));
    EXPECT_TRUE(Heard().empty());
    EXPECT_TRUE(reports.Contains("the function 'Hit' in 'Unmarked' does not have the RPC attribute"));
}

TEST_F(NetworkRPCScene, RemovingBufferedCallsMatchesGroupViewAndPlayer)
{
    ASSERT_TRUE(server->ForceServer(8, 0, "127.0.0.1"));
    server->SetDebugLevel(1);
    const BitStream none;
    const NetworkViewID other = NetworkViewID::MakeSceneID(2);
    // Four entries as player and group: 1 in group 0, 2 in group 1, 2 in group 0 on the other
    // view, and an instantiation by 1 in group 0 without a view.
    auto fill = [&]
    {
        server->AddRPCToBuffer("Hit", 1, kSceneView, 0, none);
        server->AddRPCToBuffer("Hit", 2, kSceneView, 1, none);
        server->AddRPCToBuffer("Hit", 2, other, 0, none);
        server->AddRPCToBuffer(kRPCNetworkInstantiate, 1, NetworkViewID(), 0, none);
    };
    struct Row
    {
        int32_t player;
        NetworkViewID view;
        uint32_t mask;
        size_t left;
        const char* report;
    };
    // Player -1 and the all-zero view match anything, and bit n of the mask selects group n.
    // Player 1 has a Hit and the instantiation, so two of four stay; mask 1 << 1 takes only the
    // single entry in group 1, so three stay.
    const Row rows[] = {
        {-1, NetworkViewID(), 0xFFFFFFFFu, 0, "4 RPC function were removed with RemoveRPC"},
        {1, NetworkViewID(), 0xFFFFFFFFu, 2, "2 RPC function were removed with RemoveRPC"},
        // Instantiations (all-zero view) go only with the all-zero view.
        {-1, kSceneView, 0xFFFFFFFFu, 2, "2 RPC function were removed with RemoveRPC"},
        {-1, NetworkViewID(), 1u << 1, 3, "1 RPC function were removed with RemoveRPC"},
        {3, NetworkViewID(), 0xFFFFFFFFu, 4, "0 RPC function were removed with RemoveRPC"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.report);
        ReportCapture reports;
        fill();
        server->RemoveRPCs(row.player, row.view, row.mask);
        EXPECT_EQ(server->GetRPCBuffer().size(), row.left);
        EXPECT_TRUE(reports.Contains(row.report));
        // Empties the buffer for the next row. Without it the leftovers would add to the next four
        // entries and spoil the counts.
        server->RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
    }
}

TEST_F(NetworkRPCScene, PeersAreCheckedBeforeTheServerActsForThem)
{
    ASSERT_TRUE(server->ForceServer(8, 0, "127.0.0.1"));
    const size_t first = Admit(), second = Admit(); // players 1 and 2
    const NetworkViewID secondsView{0, 120, 0};
    // The rest of the test needs this ID to belong to player 2, so a change in how IDs are handed
    // out stops it here.
    ASSERT_EQ(server->ViewIDOwner(secondsView), 2);
    GameObject* owned = CreateGameObject("Owned", "Transform", nullptr);
    EngineString error;
    auto* ownedView = static_cast<NetworkView*>(AddComponentByName(*owned, "NetworkView", error));
    ownedView->SetViewID(secondsView);
    const int32_t ownedID = owned->GetInstanceID();

    // Another player's view is not destroyed; its owner's call destroys it.
    BitStream destroy;
    WriteViewID(secondsView, destroy);
    ReportCapture reports;
    Call(first, kRPCNetworkDestroy, destroy);
    // That nothing was destroyed cannot be waited for, but the report can. Once it is there the
    // call has been handled, and finding the object alive means something.
    ASSERT_TRUE(Pump([&] { return reports.Contains("which does not own it"); }));
    EXPECT_NE(FindLiveObjectByInstanceID(ownedID), nullptr);
    // Cleared between the two calls, so the destroy name found below can only come from the
    // owner's call being relayed.
    for (auto& inbox : inboxes)
        inbox.clear();
    Call(second, kRPCNetworkDestroy, destroy);
    ASSERT_TRUE(Pump([&] { return FindLiveObjectByInstanceID(ownedID) == nullptr; }));
    ASSERT_TRUE(Pump([&] { return !RpcNames(inboxes[first]).empty(); }));
    EXPECT_EQ(RpcNames(inboxes[first]), std::vector<std::string>{kRPCNetworkDestroy});

    // A client's remove command takes only its own buffered calls.
    const BitStream none;
    server->AddRPCToBuffer("Hit", 1, kSceneView, 0, none);
    server->AddRPCToBuffer("Hit", 2, kSceneView, 0, none);
    // Sent from the server itself, RemoveRPCs with such wildcards would empty the buffer. Coming
    // from player 1 it must leave the entry of player 2.
    BitStream remove;
    remove.Write(static_cast<uint8_t>(kRemoveRPCs));
    remove.Write(uint32_t{0xFFFFFFFFu});
    WriteViewID(NetworkViewID(), remove);
    remove.Write(uint32_t{0xFFFFFFFFu});
    peers[first]->Send(remove, netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0, ServerAddress(), false);
    ASSERT_TRUE(Pump([&] { return server->GetRPCBuffer().size() == 1; }));
    EXPECT_EQ(server->GetRPCBuffer()[0].playerID, 2);

    // An instantiation with another player's ID, or more IDs than its bits
    // hold, makes nothing.
    GameObject* prefab = CreateGameObject("Prefab", "Transform", nullptr);
    AddComponentByName(*prefab, "NetworkView", error);
    NetworkGUID guid;
    guid.data[0] = 7;
    // The payload carries this GUID, and the server finds the prefab to clone through this map.
    server->GetAssetToPrefab()[guid] = PPtr<GameObject>(prefab);
    // The count is a parameter of its own instead of the size of `ids`, so a payload can claim
    // more IDs than it carries. The order of the fields is the order in which the server reads
    // them.
    auto instantiate = [&](const std::vector<NetworkViewID>& ids, int32_t count)
    {
        BitStream stream;
        StatePacker packer(stream, false);
        int32_t group = 0;
        packer.Serialize(group);
        for (uint32_t word : guid.data)
        {
            int32_t value = static_cast<int32_t>(word);
            packer.Serialize(value);
        }
        char component = char(255);
        packer.Serialize(component);
        Vector3f position(1, 2, 3);
        Quaternionf rotation(0, 0, 0, 1);
        packer.Serialize(position, 0.0f);
        packer.Serialize(rotation, 0.0f);
        packer.Serialize(count);
        for (NetworkViewID id : ids)
            packer.Serialize(id);
        return stream;
    };
    const NetworkViewID firstsView{0, 30, 0};
    reports.Clear();
    // Both bad calls use the same ordered channel, so waiting for the report on the second also
    // means that the first has been handled.
    Call(first, kRPCNetworkInstantiate, instantiate({secondsView}, 1));
    // Claims 1048576 IDs and carries one.
    Call(first, kRPCNetworkInstantiate, instantiate({firstsView}, 1 << 20));
    ASSERT_TRUE(Pump([&] { return reports.Contains("Received a damaged Network.Instantiate"); }));
    EXPECT_TRUE(reports.Contains("uses view ID AllocatedID: 120, which is not its own"));
    // The earlier object with this ID has been destroyed, so a view found here could only come
    // from the refused call. The buffer still has its one entry, so refused calls are not kept for
    // late joiners either.
    EXPECT_EQ(server->ViewIDToNetworkView(secondsView), nullptr);
    EXPECT_EQ(server->GetRPCBuffer().size(), 1u);
    // The same payload with an honest count and the player's own ID works, which shows that the
    // two refusals were about the ID and the count.
    Call(first, kRPCNetworkInstantiate, instantiate({firstsView}, 1));
    ASSERT_TRUE(Pump([&] { return server->ViewIDToNetworkView(firstsView) != nullptr; }));
    GameObject& clone = server->ViewIDToNetworkView(firstsView)->GetGameObject();
    EXPECT_STREQ(clone.GetName(), "Prefab(Clone)");
    EXPECT_EQ(clone.FindTransform()->GetPosition(), Vector3f(1, 2, 3));
    // The fixture's own TearDown looks after `object` alone, so the clone and the prefab are
    // destroyed here.
    DestroyGameObjectHierarchy(clone);
    DestroyGameObjectHierarchy(*prefab);

    // View-ID batches: a player is given at most its share.
    netkit::RpcParameters request;
    // The handler is called directly, without the network, so the sender's address has to be one
    // the server knows. The first entry is player 1.
    request.sender = server->GetPlayers()[0].address;
    request.functionName = kRPCRequestViewIDBatch;
    const uint32_t had = server->GetViewIDAllocator().CountBatchesOf(1);
    // Admission may already have given the player some batches, so the loop starts from that
    // number: with 1 in hand it makes 1023 requests. The request after it is one too many and must
    // leave the count at 1024.
    for (uint32_t i = had; i < 1024; ++i)
        server->RPCRequestViewIDBatch(request);
    EXPECT_EQ(server->GetViewIDAllocator().CountBatchesOf(1), 1024u);
    server->RPCRequestViewIDBatch(request);
    EXPECT_EQ(server->GetViewIDAllocator().CountBatchesOf(1), 1024u);
    EXPECT_TRUE(reports.Contains("view ID batches already. The request was refused."));
}
} // namespace
} // namespace NetworkRPCTests
