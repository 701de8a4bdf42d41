/*
 * Bridges the managed network value types to the engine's natives and registers their type
 * metadata. The bindings at the top name engine calls, and the methods below them mostly forward
 * to one binding each. Values travel by reference, so results come back through locals or
 * parameters that the native fills in. Logic on this side is small: choosing between local and
 * remote player queries, handling boxed equality, widening a bool for the stream and catching
 * messages that have no view. The field and method tables must stay in step with the member names
 * in the header, because the type definitions refer to them.
 */
#include "managed/engine/platform/NetworkValues.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"
#include <string>

namespace TavroEngine
{

namespace
{
using System::String;

// Each binding pairs a C++ signature with the engine's name for the call. The two have to be
// changed together: here int32_t stands for System.Int32 and String* is the result.
Binding<String*(int32_t)> s_GetIPAddress("TavroEngine.NetworkPlayer::Internal_GetIPAddress(System.Int32)");
Binding<int32_t(int32_t)> s_GetPort("TavroEngine.NetworkPlayer::Internal_GetPort(System.Int32)");
// The external and local queries take no index, because they concern this machine and not a chosen
// player.
Binding<String*()> s_GetExternalIP("TavroEngine.NetworkPlayer::Internal_GetExternalIP()");
Binding<int32_t()> s_GetExternalPort("TavroEngine.NetworkPlayer::Internal_GetExternalPort()");
Binding<String*()> s_GetLocalIP("TavroEngine.NetworkPlayer::Internal_GetLocalIP()");
Binding<int32_t()> s_GetLocalPort("TavroEngine.NetworkPlayer::Internal_GetLocalPort()");
Binding<int32_t()> s_GetPlayerIndex("TavroEngine.NetworkPlayer::Internal_GetPlayerIndex()");
Binding<String*(int32_t)> s_GetGUID("TavroEngine.NetworkPlayer::Internal_GetGUID(System.Int32)");
Binding<String*()> s_GetLocalGUID("TavroEngine.NetworkPlayer::Internal_GetLocalGUID()");

// The struct result comes back through a reference parameter, so the C++ return type is void and
// the caller supplies the storage.
Binding<void(NetworkViewID&)>
    s_GetUnassigned("TavroEngine.NetworkViewID::INTERNAL_get_unassigned(TavroEngine.NetworkViewID&)");
Binding<bool(NetworkViewID&)>
    s_IsMine("TavroEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine(TavroEngine.NetworkViewID&)");
// The first reference is the identity asked about and the second receives the owner.
Binding<void(NetworkViewID&, NetworkPlayer&)> s_GetOwner(
    "TavroEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner(TavroEngine.NetworkViewID&,TavroEngine."
    "NetworkPlayer&)");
Binding<String*(NetworkViewID&)> s_NetworkValuesGetString(
    "TavroEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString(TavroEngine.NetworkViewID&)");
Binding<bool(NetworkViewID&, NetworkViewID&)> s_Compare(
    "TavroEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare(TavroEngine.NetworkViewID&,TavroEngine."
    "NetworkViewID&)");
Binding<NetworkView*(NetworkViewID&)>
    s_NetworkValuesFind("TavroEngine.NetworkView::INTERNAL_CALL_Find(TavroEngine.NetworkViewID&)");
Binding<NetworkView*()> s_NullNetworkView("TavroEngine.NetworkMessageInfo::NullNetworkView()");

// The BitStream pointer is the receiver. It is the first C++ parameter, but the names written in
// instance form, such as get_isReading, do not list it between the brackets.
Binding<bool(BitStream*)> s_IsReading("TavroEngine.BitStream::get_isReading()");
Binding<bool(BitStream*)> s_IsWriting("TavroEngine.BitStream::get_isWriting()");
// Takes a 32-bit integer and not a bool, which is why the bool overload of Serialize converts on
// both sides of the call.
Binding<void(BitStream*, int32_t&)> s_Serializeb("TavroEngine.BitStream::Serializeb(System.Int32&)");
Binding<void(BitStream*, char16_t&)> s_Serializec("TavroEngine.BitStream::Serializec(System.Char&)");
Binding<void(BitStream*, int16_t&)> s_Serializes("TavroEngine.BitStream::Serializes(System.Int16&)");
Binding<void(BitStream*, int32_t&)> s_Serializei("TavroEngine.BitStream::Serializei(System.Int32&)");
Binding<void(BitStream*, float&, float)>
    s_Serializef("TavroEngine.BitStream::Serializef(System.Single&,System.Single)");
// The INTERNAL_CALL names do list the stream as their first argument, unlike the instance-form
// names above.
Binding<void(BitStream*, Quaternion&, float)>
    s_Serializeq("TavroEngine.BitStream::INTERNAL_CALL_Serializeq(TavroEngine.BitStream,TavroEngine."
                 "Quaternion&,System.Single)");
Binding<void(BitStream*, Vector3&, float)>
    s_Serializev("TavroEngine.BitStream::INTERNAL_CALL_Serializev(TavroEngine.BitStream,TavroEngine.Vector3&,"
                 "System.Single)");
Binding<void(BitStream*, NetworkViewID&)> s_Serializen(
    "TavroEngine.BitStream::INTERNAL_CALL_Serializen(TavroEngine.BitStream,TavroEngine.NetworkViewID&)");
// A reference to the string pointer, so the call can put a different string in the caller's
// variable.
Binding<void(BitStream*, String*&)> s_SerializeString("TavroEngine.BitStream::Serialize(System.String&)");

constexpr uint16_t kNetworkValuesAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;
// Sequential layout keeps the fields in declared order, which matters because these structs are
// handed to natives by reference.
constexpr uint32_t kValueFlags = pravik::kTypePublic | pravik::kTypeSequentialLayout | pravik::kTypeSealed;

pravik::FieldInfo kPlayerFields[] = {PRAVIK_FIELD(NetworkPlayer, m_Index, pravik::kFieldAssembly)};
pravik::MethodInfo kPlayerMethods[] = {
    PRAVIK_METHOD(NetworkPlayer, get_ipAddress, kNetworkValuesAccessor),
    PRAVIK_METHOD(NetworkPlayer, get_port, kNetworkValuesAccessor),
    PRAVIK_METHOD(NetworkPlayer, get_guid, kNetworkValuesAccessor),
    PRAVIK_METHOD(NetworkPlayer, get_externalIP, kStaticAccessor),
    PRAVIK_METHOD(NetworkPlayer, get_externalPort, kStaticAccessor),
    PRAVIK_METHOD(NetworkPlayer, get_unassigned, kStaticAccessor),
    PRAVIK_METHOD(NetworkPlayer, Equals, kOverrideMethod),
    PRAVIK_METHOD(NetworkPlayer, GetHashCode, kOverrideMethod),
    PRAVIK_METHOD(NetworkPlayer, ToString, kOverrideMethod),
};

// Listed in the order in which the struct declares them: prefix, ID, type. The header asserts a
// size of 12 bytes, so a new field would need changes there and here.
pravik::FieldInfo kViewIDFields[] = {
    PRAVIK_FIELD(NetworkViewID, m_LevelPrefix, pravik::kFieldPrivate),
    PRAVIK_FIELD(NetworkViewID, m_ID, pravik::kFieldPrivate),
    PRAVIK_FIELD(NetworkViewID, m_Type, pravik::kFieldPrivate),
};
pravik::MethodInfo kViewIDMethods[] = {
    PRAVIK_METHOD(NetworkViewID, get_unassigned, kStaticAccessor),
    PRAVIK_METHOD(NetworkViewID, get_isMine, kNetworkValuesAccessor),
    PRAVIK_METHOD(NetworkViewID, get_owner, kNetworkValuesAccessor),
    PRAVIK_METHOD(NetworkViewID, ToString, kOverrideMethod),
    PRAVIK_METHOD(NetworkViewID, Equals, kOverrideMethod),
    PRAVIK_METHOD(NetworkViewID, GetHashCode, kOverrideMethod),
};

pravik::MethodInfo kViewMethods[] = {PRAVIK_METHOD(NetworkView, Find, kStaticMethod)};

pravik::FieldInfo kMessageInfoFields[] = {
    PRAVIK_FIELD(NetworkMessageInfo, m_TimeStamp, pravik::kFieldPrivate),
    PRAVIK_FIELD(NetworkMessageInfo, m_Sender, pravik::kFieldPrivate),
    PRAVIK_FIELD(NetworkMessageInfo, m_ViewID, pravik::kFieldPrivate),
};
pravik::MethodInfo kMessageInfoMethods[] = {
    PRAVIK_METHOD(NetworkMessageInfo, get_timestamp, kNetworkValuesAccessor),
    PRAVIK_METHOD(NetworkMessageInfo, get_sender, kNetworkValuesAccessor),
    PRAVIK_METHOD(NetworkMessageInfo, get_networkView, kNetworkValuesAccessor),
};

// Assembly visibility, while the message and host records keep their fields private.
pravik::FieldInfo kBitStreamFields[] = {PRAVIK_FIELD(BitStream, m_Ptr, pravik::kFieldAssembly)};
pravik::MethodInfo kBitStreamMethods[] = {
    PRAVIK_METHOD(BitStream, get_isReading, kNetworkValuesAccessor),
    PRAVIK_METHOD(BitStream, get_isWriting, kNetworkValuesAccessor),
};

// Follows the declaration order of HostData, which the header describes as the order of the native
// record. Moving a field here or there alone would break that match.
pravik::FieldInfo kHostDataFields[] = {
    PRAVIK_FIELD(HostData, m_Nat, pravik::kFieldPrivate),
    PRAVIK_FIELD(HostData, m_GameType, pravik::kFieldPrivate),
    PRAVIK_FIELD(HostData, m_GameName, pravik::kFieldPrivate),
    PRAVIK_FIELD(HostData, m_ConnectedPlayers, pravik::kFieldPrivate),
    PRAVIK_FIELD(HostData, m_PlayerLimit, pravik::kFieldPrivate),
    PRAVIK_FIELD(HostData, m_IP, pravik::kFieldPrivate),
    PRAVIK_FIELD(HostData, m_Port, pravik::kFieldPrivate),
    PRAVIK_FIELD(HostData, m_PasswordProtected, pravik::kFieldPrivate),
    PRAVIK_FIELD(HostData, m_Comment, pravik::kFieldPrivate),
    PRAVIK_FIELD(HostData, m_GUID, pravik::kFieldPrivate),
};
pravik::MethodInfo kHostDataMethods[] = {
    PRAVIK_METHOD(HostData, get_useNat, kNetworkValuesAccessor),
    PRAVIK_METHOD(HostData, set_useNat, kNetworkValuesAccessor),
    PRAVIK_METHOD(HostData, get_gameName, kNetworkValuesAccessor),
    PRAVIK_METHOD(HostData, get_ip, kNetworkValuesAccessor),
    PRAVIK_METHOD(HostData, get_port, kNetworkValuesAccessor),
    PRAVIK_METHOD(HostData, get_passwordProtected, kNetworkValuesAccessor),
    PRAVIK_METHOD(HostData, set_passwordProtected, kNetworkValuesAccessor),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(NetworkPlayer, {.image = kEngineImage,
                                         .nameSpace = "TavroEngine",
                                         .name = "NetworkPlayer",
                                         .flags = kValueFlags,
                                         .fields = kPlayerFields,
                                         .methods = kPlayerMethods});
PRAVIK_DEFINE_VALUE_TYPE(NetworkViewID, {.image = kEngineImage,
                                         .nameSpace = "TavroEngine",
                                         .name = "NetworkViewID",
                                         .flags = kValueFlags,
                                         .fields = kViewIDFields,
                                         .methods = kViewIDMethods});
PRAVIK_DEFINE_CLASS(NetworkView, {.image = kEngineImage,
                                  .nameSpace = "TavroEngine",
                                  .name = "NetworkView",
                                  .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                  .methods = kViewMethods});
PRAVIK_DEFINE_VALUE_TYPE(NetworkMessageInfo, {.image = kEngineImage,
                                              .nameSpace = "TavroEngine",
                                              .name = "NetworkMessageInfo",
                                              .flags = kValueFlags,
                                              .fields = kMessageInfoFields,
                                              .methods = kMessageInfoMethods});
PRAVIK_DEFINE_CLASS(BitStream, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "BitStream",
                                .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                .fields = kBitStreamFields,
                                .methods = kBitStreamMethods});
// A class, but still given sequential layout, because its fields mirror a native record.
PRAVIK_DEFINE_CLASS(HostData,
                    {.image = kEngineImage,
                     .nameSpace = "TavroEngine",
                     .name = "HostData",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeSequentialLayout,
                     .fields = kHostDataFields,
                     .methods = kHostDataMethods});

// ---- NetworkPlayer -------------------------------------------------------------------

NetworkPlayer::NetworkPlayer(String* /*ip*/, int32_t /*port*/) : m_Index(0)
{
    // Both arguments are ignored, and the initialiser has already stored index 0. The result is
    // therefore not equal to get_unassigned(), which holds -1.
    Debug::LogError(
        pravik::Str("A NetworkPlayer cannot be made from an address; it is the player with index 0."));
}

// Asks the engine for this machine's own player index first and uses the local query on a match.
// If that index is 2, player 2 gets s_GetLocalIP() and player 3 gets s_GetIPAddress(3). An
// unassigned player is not filtered out: unless the local index is also -1, the native receives
// -1.
String* NetworkPlayer::get_ipAddress() const
{
    return m_Index == s_GetPlayerIndex() ? s_GetLocalIP() : s_GetIPAddress(m_Index);
}

// Makes the same local or remote choice as get_ipAddress, so address and port for one player come
// from matching sources.
int32_t NetworkPlayer::get_port() const
{
    return m_Index == s_GetPlayerIndex() ? s_GetLocalPort() : s_GetPort(m_Index);
}

String* NetworkPlayer::get_guid() const
{
    return m_Index == s_GetPlayerIndex() ? s_GetLocalGUID() : s_GetGUID(m_Index);
}

String* NetworkPlayer::get_externalIP()
{
    return s_GetExternalIP();
}

int32_t NetworkPlayer::get_externalPort()
{
    return s_GetExternalPort();
}

// A null from UnboxedAs means that the object is not a boxed NetworkPlayer; the test turns that
// into false before the index is read.
bool NetworkPlayer::Equals(pravik::Object* other) const
{
    const NetworkPlayer* player = UnboxedAs<NetworkPlayer>(other);
    return player != nullptr && player->m_Index == m_Index;
}

// Plain decimal text of the index, so the unassigned player prints as "-1".
String* NetworkPlayer::ToString() const
{
    return String::New(std::to_string(m_Index));
}

// The Internal_ forwarders make no local player check. A caller that passes this machine's own
// index here goes to the by-index native, unlike in get_ipAddress.
String* NetworkPlayer::Internal_GetIPAddress(int32_t index)
{
    return s_GetIPAddress(index);
}
int32_t NetworkPlayer::Internal_GetPort(int32_t index)
{
    return s_GetPort(index);
}
String* NetworkPlayer::Internal_GetExternalIP()
{
    return s_GetExternalIP();
}
int32_t NetworkPlayer::Internal_GetExternalPort()
{
    return s_GetExternalPort();
}
String* NetworkPlayer::Internal_GetLocalIP()
{
    return s_GetLocalIP();
}
int32_t NetworkPlayer::Internal_GetLocalPort()
{
    return s_GetLocalPort();
}
int32_t NetworkPlayer::Internal_GetPlayerIndex()
{
    return s_GetPlayerIndex();
}
String* NetworkPlayer::Internal_GetGUID(int32_t index)
{
    return s_GetGUID(index);
}
String* NetworkPlayer::Internal_GetLocalGUID()
{
    return s_GetLocalGUID();
}

// ---- NetworkViewID -------------------------------------------------------------------

NetworkViewID NetworkViewID::get_unassigned()
{
    // Zeroed first, so the native receives initialised storage to write into.
    NetworkViewID id{};
    s_GetUnassigned(id);
    return id;
}

NetworkPlayer NetworkViewID::get_owner() const
{
    // Index 0 is only a starting value for the native to overwrite through the reference; it does
    // not mean that player 0 owns the view.
    NetworkPlayer player(0);
    Internal_GetOwner(*this, player);
    return player;
}

// Uses the same engine comparison as operator==, so boxed and unboxed comparisons agree. The null
// test must come first, since id is dereferenced to make the argument.
bool NetworkViewID::Equals(pravik::Object* other) const
{
    const NetworkViewID* id = UnboxedAs<NetworkViewID>(other);
    return id != nullptr && Internal_Compare(*this, *id);
}

// The by-value parameter gives the binding a modifiable object to refer to, which const callers
// such as get_isMine could not offer directly. Anything the native writes to it stays in the copy.
bool NetworkViewID::Internal_IsMine(NetworkViewID value)
{
    return s_IsMine(value);
}

// Only the identity is a copy; player refers to the caller's variable, so the answer reaches
// get_owner.
void NetworkViewID::Internal_GetOwner(NetworkViewID value, NetworkPlayer& player)
{
    s_GetOwner(value, player);
}

String* NetworkViewID::Internal_GetString(NetworkViewID value)
{
    return s_NetworkValuesGetString(value);
}

// Both operators and Equals end here, so comparing two IDs is an engine call and not a field by
// field test.
bool NetworkViewID::Internal_Compare(NetworkViewID a, NetworkViewID b)
{
    return s_Compare(a, b);
}

NetworkView* NetworkView::Find(NetworkViewID viewID)
{
    return s_NetworkValuesFind(viewID);
}

// ---- NetworkMessageInfo --------------------------------------------------------------

NetworkView* NetworkMessageInfo::get_networkView() const
{
    // The operator and get_unassigned() each call the engine, so this check costs two native calls
    // before any lookup starts.
    if (m_ViewID == NetworkViewID::get_unassigned())
    {
        Debug::LogError(pravik::Str("No NetworkView is assigned to this NetworkMessageInfo object. Note that "
                                    "this is expected in OnNetworkInstantiate()."));
        return NullNetworkView();
    }
    // Reached only with an assigned ID. The result can still be null if no view has that identity.
    return NetworkView::Find(m_ViewID);
}

NetworkView* NetworkMessageInfo::NullNetworkView()
{
    return s_NullNetworkView();
}

// ---- BitStream -----------------------------------------------------------------------

bool BitStream::get_isReading()
{
    return s_IsReading(this);
}

bool BitStream::get_isWriting()
{
    return s_IsWriting(this);
}

void BitStream::Serialize(bool& value)
{
    // The native works on 32 bits, so the bool goes through a local: true becomes 1 and false
    // becomes 0.
    int32_t number = value ? 1 : 0;
    s_Serializeb(this, number);
    // Runs in both directions. When reading, any nonzero number becomes true; when writing, an
    // untouched 1 or 0 gives back the same bool.
    value = number != 0;
}

void BitStream::Serialize(char16_t& value)
{
    s_Serializec(this, value);
}

void BitStream::Serialize(int16_t& value)
{
    s_Serializes(this, value);
}

void BitStream::Serialize(int32_t& value)
{
    s_Serializei(this, value);
}

void BitStream::Serialize(float& value, float maxDelta)
{
    s_Serializef(this, value, maxDelta);
}

// A player travels as its bare index through the same native as the int32_t overload, so an
// unassigned player is sent as -1. The index is copied back afterwards so that reading updates the
// caller's value.
void BitStream::Serialize(NetworkPlayer& value)
{
    int32_t index = value.m_Index;
    s_Serializei(this, index);
    value.m_Index = index;
}

// Passes the caller's pointer variable itself, so a read can replace the string it points to.
void BitStream::Serialize(String*& value)
{
    s_SerializeString(this, value);
}

// The public Quaternion overloads end here; the one without a tolerance supplies kDefaultMaxDelta.
void BitStream::Serializeq(Quaternion& value, float maxDelta)
{
    s_Serializeq(this, value, maxDelta);
}

void BitStream::Serializev(Vector3& value, float maxDelta)
{
    s_Serializev(this, value, maxDelta);
}

// Identities have no tolerance argument, unlike floats, vectors and rotations.
void BitStream::Serializen(NetworkViewID& value)
{
    s_Serializen(this, value);
}

} // namespace TavroEngine
