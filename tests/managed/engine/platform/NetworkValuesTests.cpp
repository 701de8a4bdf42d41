// The legacy networking values over recording natives: equality, hashing and
// text forms, the local player's own address getters, the message record's
// missing view, the state stream's conversions and defaults, and the host
// record's native form.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "managed/engine/platform/NetworkValues.h"
#include "platform/pravik/Interop.h"
#include "platform/pravik/String.h"
#include "tests/managed/engine/RecordingNatives.h"
#include "tests/managed/engine/TestHelpers.h"

namespace NetworkValuesTests
{
namespace
{
using namespace TavroEngine;
using System::String;

// State shared by the fakes and the tests. Tests set the local index, the stream's direction and
// the values to hand back; the fakes leave their call notes and the last delta here. SetUp
// replaces the whole record, so the initial values below hold at the start of each test.
struct NetworkWorld
{
    std::vector<std::string> calls;
    // Makes player 3 the local one, which the address test relies on.
    int32_t localIndex = 3;
    int32_t storedInt = 0; // what a reading stream hands back
    bool reading = false;
    float lastDelta = 0.0f;
    // Stays null unless a test sets it, so by default a lookup by ID finds no view.
    NetworkView* found = nullptr;
};

NetworkWorld& World()
{
    static NetworkWorld world;
    return world;
}

void Note(const std::string& call)
{
    World().calls.push_back(call);
}

String* Text(const std::string& text)
{
    return String::New(text);
}

// Players: every getter notes which one answered.
String* GetIPAddress(int32_t index)
{
    // The index is noted so that a test can tell this getter from the local one, which takes none.
    Note("ip " + std::to_string(index));
    return Text("10.0.0." + std::to_string(index));
}
int32_t GetPort(int32_t index)
{
    Note("port " + std::to_string(index));
    // The port depends on the index: player 5 answers 7005, which cannot be confused with the
    // local port 25000.
    return 7000 + index;
}
String* GetLocalIP()
{
    Note("local ip");
    return Text("127.0.0.1");
}
int32_t GetLocalPort()
{
    Note("local port");
    return 25000;
}
int32_t GetPlayerIndex()
{
    // Leaves no note, so asking which player is local does not disturb the call lists that the
    // tests compare exactly.
    return World().localIndex;
}
String* GetGUID(int32_t index)
{
    Note("guid " + std::to_string(index));
    return Text("g" + std::to_string(index));
}
String* GetLocalGUID()
{
    Note("local guid");
    return Text("mine");
}

// View identities as the engine treats them.
void GetUnassigned(NetworkViewID& id)
{
    // The identity with three zero fields counts as unassigned, the same value that
    // NetworkViewID{} gives.
    id = NetworkViewID{0, 0, 0};
}
int32_t Compare(NetworkViewID& a, NetworkViewID& b)
{
    // The note lets a test count how often a comparison really reaches the native side.
    Note("compare");
    return a.m_LevelPrefix == b.m_LevelPrefix && a.m_ID == b.m_ID && a.m_Type == b.m_Type ? 1 : 0;
}
String* GetString(NetworkViewID& id)
{
    // Type 1 is a scene identity and prints its level prefix too; other types print the number
    // alone.
    return Text(id.m_Type == 1 ? "SceneID: " + std::to_string(id.m_ID) +
                                     " Level Prefix: " + std::to_string(id.m_LevelPrefix)
                               : "AllocatedID: " + std::to_string(id.m_ID));
}
int32_t IsMine(NetworkViewID& id)
{
    // The identity numbered 9 is the one that belongs to the local player, whatever its other
    // fields hold.
    return id.m_ID == 9 ? 1 : 0;
}
void GetOwner(NetworkViewID& id, NetworkPlayer& player)
{
    // The owner is taken from the level prefix to give a predictable answer: {2, 5, 1} belongs to
    // player 2.
    player.m_Index = static_cast<int32_t>(id.m_LevelPrefix);
}
NetworkView* Find(NetworkViewID& id)
{
    Note("find " + std::to_string(id.m_ID));
    return World().found;
}
NetworkView* NullNetworkView()
{
    Note("null view");
    return nullptr;
}

// A stream that writes what it is given and reads what the world holds.
int32_t IsReading(BitStream*)
{
    return World().reading ? 1 : 0;
}
// Shared by the boolean and integer natives; the letter in the note shows which of them the
// managed side chose.
void SerializeInt(BitStream*, int32_t& value, const char* kind)
{
    // Noted before the value is replaced, so the log holds what the caller passed in even when
    // reading. With false passed in and 1 stored, the note is "b 0" and the value ends as 1.
    Note(std::string(kind) + " " + std::to_string(value));
    if (World().reading)
        value = World().storedInt;
}
void Serializeb(BitStream* s, int32_t& value)
{
    SerializeInt(s, value, "b");
}
void Serializei(BitStream* s, int32_t& value)
{
    SerializeInt(s, value, "i");
}
void Serializef(BitStream*, float& value, float maxDelta)
{
    Note("f " + std::to_string(value));
    // The three fakes with a delta only record it and leave the value alone, because their test is
    // about which delta arrives.
    World().lastDelta = maxDelta;
}
void Serializev(BitStream*, Vector3&, float maxDelta)
{
    Note("v");
    World().lastDelta = maxDelta;
}
void Serializeq(BitStream*, Quaternion&, float maxDelta)
{
    Note("q");
    World().lastDelta = maxDelta;
}

// The names must match the managed natives exactly. Structures are taken by reference in the
// fakes, since the managed side passes their address; the cast hides any mismatch from the
// compiler.
const managed_tests::NativeRow kRows[] = {
    {"TavroEngine.NetworkPlayer::Internal_GetIPAddress", reinterpret_cast<const void*>(&GetIPAddress)},
    {"TavroEngine.NetworkPlayer::Internal_GetPort", reinterpret_cast<const void*>(&GetPort)},
    {"TavroEngine.NetworkPlayer::Internal_GetLocalIP", reinterpret_cast<const void*>(&GetLocalIP)},
    {"TavroEngine.NetworkPlayer::Internal_GetLocalPort", reinterpret_cast<const void*>(&GetLocalPort)},
    {"TavroEngine.NetworkPlayer::Internal_GetPlayerIndex", reinterpret_cast<const void*>(&GetPlayerIndex)},
    {"TavroEngine.NetworkPlayer::Internal_GetGUID", reinterpret_cast<const void*>(&GetGUID)},
    {"TavroEngine.NetworkPlayer::Internal_GetLocalGUID", reinterpret_cast<const void*>(&GetLocalGUID)},
    {"TavroEngine.NetworkViewID::INTERNAL_get_unassigned", reinterpret_cast<const void*>(&GetUnassigned)},
    {"TavroEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare", reinterpret_cast<const void*>(&Compare)},
    {"TavroEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString",
     reinterpret_cast<const void*>(&GetString)},
    {"TavroEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine", reinterpret_cast<const void*>(&IsMine)},
    {"TavroEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner", reinterpret_cast<const void*>(&GetOwner)},
    {"TavroEngine.NetworkView::INTERNAL_CALL_Find", reinterpret_cast<const void*>(&Find)},
    {"TavroEngine.NetworkMessageInfo::NullNetworkView", reinterpret_cast<const void*>(&NullNetworkView)},
    {"TavroEngine.BitStream::get_isReading", reinterpret_cast<const void*>(&IsReading)},
    {"TavroEngine.BitStream::Serializeb", reinterpret_cast<const void*>(&Serializeb)},
    {"TavroEngine.BitStream::Serializei", reinterpret_cast<const void*>(&Serializei)},
    {"TavroEngine.BitStream::Serializef", reinterpret_cast<const void*>(&Serializef)},
    {"TavroEngine.BitStream::INTERNAL_CALL_Serializev", reinterpret_cast<const void*>(&Serializev)},
    {"TavroEngine.BitStream::INTERNAL_CALL_Serializeq", reinterpret_cast<const void*>(&Serializeq)},
};

class NetworkValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static bool added = false;
        if (!added)
            managed_tests::AddNativeRows(kRows);
        added = true;
        // A separate record from World(): it holds the debug log calls that ErrorsLogged counts.
        m_Log = &managed_tests::RecordingNatives();
        // Assigning a default-built record also resets the reading flag and the stored value,
        // which one test leaves changed.
        World() = NetworkWorld{};
    }
    // Counts log entries of kind 0. The tests expect exact totals, so they rely on the record
    // being empty when SetUp fetches it.
    int ErrorsLogged() const
    {
        int count = 0;
        for (const std::string& call : m_Log->calls)
            count += call.rfind("DebugLogHandler::Internal_Log(0,", 0) == 0 ? 1 : 0;
        return count;
    }
    // Points at the shared record and does not own it.
    managed_tests::NativeRecord* m_Log = nullptr;
};

TEST_F(NetworkValues, PlayersCompareHashAndPrintByTheirIndex)
{
    const NetworkPlayer a(3), b(3), c(4);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    // The hash is the index itself, so equal players hash equally.
    EXPECT_EQ(a.GetHashCode(), 3);
    EXPECT_EQ(a.ToString()->ToUtf8(), "3");
    EXPECT_EQ(NetworkPlayer::get_unassigned().ToString()->ToUtf8(), "-1");
    EXPECT_TRUE(a.Equals(pravik::Box(b)));
    EXPECT_FALSE(a.Equals(pravik::Box(c)));
    // The number inside the box equals the player's index, so only a check of the boxed type can
    // refuse it.
    EXPECT_FALSE(a.Equals(pravik::Box(int32_t(3)))) << "a boxed number is not a player";
    EXPECT_FALSE(a.Equals(nullptr));

    // Building a player from an address logs an error and leaves index 0 instead of looking the
    // address up.
    const NetworkPlayer fromAddress(Text("1.2.3.4"), 80);
    EXPECT_EQ(fromAddress.m_Index, 0);
    EXPECT_EQ(ErrorsLogged(), 1);
}

TEST_F(NetworkValues, TheLocalPlayerAnswersFromItsOwnGetters)
{
    // 3 equals the world's local index and 5 does not, so each property is asked once on either
    // side of that choice.
    const NetworkPlayer local(3), remote(5);
    EXPECT_EQ(local.get_ipAddress()->ToUtf8(), "127.0.0.1");
    EXPECT_EQ(local.get_port(), 25000);
    EXPECT_EQ(local.get_guid()->ToUtf8(), "mine");
    EXPECT_EQ(remote.get_ipAddress()->ToUtf8(), "10.0.0.5");
    EXPECT_EQ(remote.get_port(), 7005);
    EXPECT_EQ(remote.get_guid()->ToUtf8(), "g5");
    // The exact list also proves that neither player touched the other's getters.
    EXPECT_EQ(World().calls,
              (std::vector<std::string>{"local ip", "local port", "local guid", "ip 5", "port 5", "guid 5"}));
}

TEST_F(NetworkValues, ViewIdentitiesCompareThroughTheEngine)
{
    // The fields are level prefix, ID and type in that order, so {2, 5, 1} is scene ID 5 at prefix
    // 2.
    const NetworkViewID scene{2, 5, 1}, allocated{0, 7, 0}, same{2, 5, 1},
        unassigned = NetworkViewID::get_unassigned();
    EXPECT_EQ(scene.ToString()->ToUtf8(), "SceneID: 5 Level Prefix: 2");
    EXPECT_EQ(allocated.ToString()->ToUtf8(), "AllocatedID: 7");
    EXPECT_TRUE(scene == same);
    EXPECT_TRUE(scene != allocated);
    EXPECT_TRUE(unassigned == NetworkViewID{});
    EXPECT_EQ(unassigned.GetHashCode(), 0);
    // The three fields are combined by exclusive or: 2 ^ 5 is 7, and 7 ^ 1 is 6.
    EXPECT_EQ(scene.GetHashCode(), 2 ^ 5 ^ 1);
    // The operators above have noted their own comparisons, so the list is emptied before Equals
    // is counted.
    World().calls.clear();
    EXPECT_TRUE(scene.Equals(pravik::Box(same)));
    // The player shares the number 5 with the view, yet it is refused by type before any native
    // call.
    EXPECT_FALSE(scene.Equals(pravik::Box(NetworkPlayer(5))));
    EXPECT_FALSE(scene.Equals(nullptr));
    EXPECT_EQ(World().calls, (std::vector<std::string>{"compare"})) << "only a view ID reaches the engine";

    // The outer parentheses are needed: without them the macro would split its argument at the
    // commas inside the braces.
    EXPECT_TRUE((NetworkViewID{0, 9, 0}).get_isMine());
    EXPECT_FALSE(scene.get_isMine());
    EXPECT_EQ(scene.get_owner().m_Index, 2);
}

TEST_F(NetworkValues, AMessageWithoutAViewLogsAndAnswersNull)
{
    // The view ID is left at its default, which equals the unassigned one, so the record has no
    // view to look up.
    NetworkMessageInfo info{1.5, NetworkPlayer(2), NetworkViewID{}};
    EXPECT_EQ(info.get_timestamp(), 1.5);
    EXPECT_EQ(info.get_sender().m_Index, 2);
    EXPECT_EQ(info.get_networkView(), nullptr);
    EXPECT_EQ(ErrorsLogged(), 1);
    // Only the last note matters here. It shows that the null came from the dedicated native and
    // not from a lookup.
    EXPECT_EQ(World().calls.back(), "null view");

    World().calls.clear();
    // An assigned ID is first compared with the unassigned one and then looked up. Here the lookup
    // finds nothing, and that null is returned without an error being logged.
    info.m_ViewID = NetworkViewID{0, 12, 0};
    EXPECT_EQ(info.get_networkView(), nullptr);
    EXPECT_EQ(World().calls, (std::vector<std::string>{"compare", "find 12"}));
    // The log is not cleared between the two halves, so the count stays at the first half's one.
    EXPECT_EQ(ErrorsLogged(), 1) << "no second error";
}

TEST_F(NetworkValues, TheStreamCarriesBooleansAndPlayersAsNumbers)
{
    auto* stream = pravik::New<BitStream>();
    // A row gives the value before the call, the stream's direction, the number the native hands
    // back, the expected note and the value afterwards. When writing, the value is unchanged. When
    // reading, any non-zero number means true, as -7 shows, and 0 turns true into false.
    struct Case
    {
        bool value;
        bool reading;
        int32_t stored;
        const char* sent;
        bool after;
    } const cases[] = {
        {true, false, 0, "b 1", true}, {false, false, 0, "b 0", false}, {false, true, 1, "b 0", true},
        {true, true, 0, "b 1", false}, {false, true, -7, "b 0", true},
    };
    for (const Case& c : cases)
    {
        World().calls.clear();
        World().reading = c.reading;
        World().storedInt = c.stored;
        bool value = c.value;
        stream->Serialize(value);
        // One note per call: a boolean crosses the native boundary once, in either direction.
        EXPECT_EQ(World().calls, (std::vector<std::string>{c.sent}));
        EXPECT_EQ(value, c.after) << c.sent << " reading " << c.reading;
    }
    // The last case left the stream reading, and the player below depends on that.
    EXPECT_TRUE(stream->get_isReading());

    World().calls.clear();
    World().storedInt = 6;
    // A player travels as its index through the integer native: 4 goes in and the stored 6 comes
    // back.
    NetworkPlayer player(4);
    stream->Serialize(player);
    EXPECT_EQ(World().calls, (std::vector<std::string>{"i 4"}));
    EXPECT_EQ(player.m_Index, 6);
}

TEST_F(NetworkValues, FloatsVectorsAndRotationsDefaultToTheSmallestDelta)
{
    auto* stream = pravik::New<BitStream>();
    float f = 0.5f;
    Vector3 v(1.0f, 2.0f, 3.0f);
    Quaternion q(0.0f, 0.0f, 0.0f, 1.0f);
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one list.
    for (auto serialize : {+[](BitStream*s, float&f, Vector3&, Quaternion&) { s->Serialize(f); },
                           +[](BitStream*s, float&, Vector3&v, Quaternion&) { s->Serialize(v); },
                           +[](BitStream*s, float&, Vector3&, Quaternion&q) { s->Serialize(q); }})
    {
        // Cleared on each pass, so that an overload which sent no delta could not pass on the
        // value left by the one before.
        World().lastDelta = 0.0f;
        serialize(stream, f, v, q);
        // Compared by bit pattern, so that a default differing only in the last bit fails too.
        EXPECT_EQ(std::bit_cast<uint32_t>(World().lastDelta), 0x3727C5ACu);
    }
    // A delta given by the caller must arrive unchanged instead of being replaced by the default.
    stream->Serialize(f, 0.25f);
    EXPECT_EQ(World().lastDelta, 0.25f);
}

TEST_F(NetworkValues, AHostRecordCrossesWithItsAddressArray)
{
    // The native record, field for field.
    struct NativeHost
    {
        // Booleans take four bytes in the native form, with true written as 1. The field order
        // here has to follow the managed class, because the record is filled by offset.
        int32_t nat;
        char* gameType;
        char* gameName;
        int32_t connectedPlayers;
        int32_t playerLimit;
        // A block of string pointers closed by a null one; no length is stored beside it.
        char** ip;
        int32_t port;
        int32_t passwordProtected;
        char* comment;
        char* guid;
    };
    // Checked first and fatally: if the sizes differed, the conversion below could write past the
    // end of the local record.
    ASSERT_EQ(pravik::NativeSizeOf(pravik::ClassOf<HostData>()), sizeof(NativeHost));

    auto* host = pravik::New<HostData>();
    // The game type is deliberately not among the fields set, so that a null string can be
    // followed into the native form.
    host->set_useNat(true);
    host->set_gameName(Text("Keep"));
    host->set_connectedPlayers(2);
    host->set_passwordProtected(true);
    host->set_guid(Text("abc"));
    auto* addresses = pravik::Array<String*>::New(2);
    addresses->Data()[0] = Text("10.0.0.1");
    addresses->Data()[1] = Text("192.168.1.2");
    host->set_ip(addresses);

    NativeHost native{};
    pravik::StructureToNative(*host, &native);
    EXPECT_EQ(native.nat, 1);
    EXPECT_EQ(native.gameType, nullptr);
    EXPECT_STREQ(native.gameName, "Keep");
    EXPECT_EQ(native.connectedPlayers, 2);
    EXPECT_EQ(native.passwordProtected, 1);
    ASSERT_NE(native.ip, nullptr);
    EXPECT_STREQ(native.ip[0], "10.0.0.1");
    EXPECT_STREQ(native.ip[1], "192.168.1.2");
    // Two addresses make three slots, the last being the terminator from which the way back finds
    // the length.
    EXPECT_EQ(native.ip[2], nullptr);

    // A second object, so that everything read below must have come from the native record.
    auto* back = pravik::New<HostData>();
    pravik::StructureFromNative(&native, *back);
    EXPECT_TRUE(back->get_useNat());
    EXPECT_TRUE(back->get_passwordProtected());
    EXPECT_EQ(back->get_gameName()->ToUtf8(), "Keep");
    EXPECT_EQ(back->get_guid()->ToUtf8(), "abc");
    ASSERT_NE(back->get_ip(), nullptr);
    ASSERT_EQ(back->get_ip()->Length(), 2u);
    EXPECT_EQ(back->get_ip()->Data()[1]->ToUtf8(), "192.168.1.2");
    // Cleanup releases what the record points at and nulls the pointers, so the same record can be
    // filled again below.
    pravik::StructureCleanup(pravik::ClassOf<HostData>(), &native);
    EXPECT_EQ(native.ip, nullptr);
    EXPECT_EQ(native.gameName, nullptr);

    host->set_ip(nullptr);
    pravik::StructureToNative(*host, &native);
    EXPECT_EQ(native.ip, nullptr) << "no array, no pointer";
    // The object still holds the two addresses read earlier, so this shows that a null pointer
    // overwrites the array with null.
    pravik::StructureFromNative(&native, *back);
    EXPECT_EQ(back->get_ip(), nullptr);
    pravik::StructureCleanup(pravik::ClassOf<HostData>(), &native);

    // An empty array stays distinct from a missing one: it yields a block whose first slot is
    // already the terminator.
    host->set_ip(pravik::Array<String*>::New(0));
    pravik::StructureToNative(*host, &native);
    ASSERT_NE(native.ip, nullptr);
    EXPECT_EQ(native.ip[0], nullptr) << "an empty array is the terminator alone";
    pravik::StructureCleanup(pravik::ClassOf<HostData>(), &native);
}

} // namespace
} // namespace NetworkValuesTests
