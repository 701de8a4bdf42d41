#pragma once
// The values and the stream of the legacy multiplayer layer as scripts see
// them: players, view identities, message records, the state stream handed
// to OnSerializeNetworkView, and the master server's host records. Their
// logic is the engine's; the managed side holds the values, passes them by
// reference to the natives and supplies equality, hashing and text forms.
#include <cstdint>

#include "managed/engine/core/Component.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Primitives.h"

namespace TavroEngine
{

class NetworkView;

// A connected player: the engine's player index, -1 for none.
struct NetworkPlayer
{
    int32_t m_Index;

    NetworkPlayer() = default;
    constexpr explicit NetworkPlayer(int32_t index) : m_Index(index) {}
    // The engine has no way to make a player from an address: this logs an
    // error and gives the player with index 0.
    NetworkPlayer(System::String* ip, int32_t port);

    System::String* get_ipAddress() const;
    int32_t get_port() const;
    System::String* get_guid() const;
    static System::String* get_externalIP();
    static int32_t get_externalPort();
    static NetworkPlayer get_unassigned() { return NetworkPlayer(-1); }

    bool operator==(const NetworkPlayer& other) const { return m_Index == other.m_Index; }
    // Only a boxed NetworkPlayer (exactly that type) with the same index.
    bool Equals(pravik::Object* other) const;
    int32_t GetHashCode() const { return m_Index; }
    System::String* ToString() const;

    static System::String* Internal_GetIPAddress(int32_t index);
    static int32_t Internal_GetPort(int32_t index);
    static System::String* Internal_GetExternalIP();
    static int32_t Internal_GetExternalPort();
    static System::String* Internal_GetLocalIP();
    static int32_t Internal_GetLocalPort();
    static int32_t Internal_GetPlayerIndex();
    static System::String* Internal_GetGUID(int32_t index);
    static System::String* Internal_GetLocalGUID();
};
PRAVIK_VALUE_TYPE(NetworkPlayer);
static_assert(sizeof(NetworkPlayer) == 4);

// The network identity of a view: type 1 for a view saved in a scene, any
// other value for one allocated at run time; all zero is the unassigned ID.
struct NetworkViewID
{
    uint32_t m_LevelPrefix;
    uint32_t m_ID;
    int32_t m_Type;

    static NetworkViewID get_unassigned();
    bool get_isMine() const { return Internal_IsMine(*this); }
    NetworkPlayer get_owner() const;
    // "SceneID: <id> Level Prefix: <prefix>" or "AllocatedID: <id>", as the
    // engine writes it.
    System::String* ToString() const { return Internal_GetString(*this); }

    bool operator==(const NetworkViewID& other) const { return Internal_Compare(*this, other); }
    bool operator!=(const NetworkViewID& other) const { return !Internal_Compare(*this, other); }
    // Only a boxed NetworkViewID (exactly that type) the engine finds equal.
    bool Equals(pravik::Object* other) const;
    int32_t GetHashCode() const
    {
        return static_cast<int32_t>(m_LevelPrefix ^ m_ID ^ static_cast<uint32_t>(m_Type));
    }

    static bool Internal_IsMine(NetworkViewID value);
    static void Internal_GetOwner(NetworkViewID value, NetworkPlayer& player);
    static System::String* Internal_GetString(NetworkViewID value);
    static bool Internal_Compare(NetworkViewID a, NetworkViewID b);
};
PRAVIK_VALUE_TYPE(NetworkViewID);
static_assert(sizeof(NetworkViewID) == 12);

// The network view component; scripts reach views by identity here.
class NetworkView final : public Behaviour
{
    PRAVIK_OBJECT(NetworkView, Behaviour)
public:
    // The view with that identity, or null.
    static NetworkView* Find(NetworkViewID viewID);
};

// Who sent a message, when (seconds), and about which view.
struct NetworkMessageInfo
{
    double m_TimeStamp;
    NetworkPlayer m_Sender;
    NetworkViewID m_ViewID;

    double get_timestamp() const { return m_TimeStamp; }
    NetworkPlayer get_sender() const { return m_Sender; }
    // Logs an error and answers null for a message without a view.
    NetworkView* get_networkView() const;

    static NetworkView* NullNetworkView();
};
PRAVIK_VALUE_TYPE(NetworkMessageInfo);

// The state stream given to scripts: every Serialize writes the value when
// the stream is writing and reads into it when it is reading. The native
// packer is the engine's; a stream whose packer is gone raises.
class BitStream final : public pravik::Object
{
    PRAVIK_OBJECT(BitStream, pravik::Object)
public:
    // The largest change from the last sent value that counts as none.
    static constexpr float kDefaultMaxDelta = 1e-05f;

    bool get_isReading();
    bool get_isWriting();

    void Serialize(bool& value);
    void Serialize(char16_t& value);
    void Serialize(int16_t& value);
    void Serialize(int32_t& value);
    void Serialize(float& value) { Serialize(value, kDefaultMaxDelta); }
    void Serialize(float& value, float maxDelta);
    void Serialize(Quaternion& value) { Serialize(value, kDefaultMaxDelta); }
    void Serialize(Quaternion& value, float maxDelta) { Serializeq(value, maxDelta); }
    void Serialize(Vector3& value) { Serialize(value, kDefaultMaxDelta); }
    void Serialize(Vector3& value, float maxDelta) { Serializev(value, maxDelta); }
    void Serialize(NetworkPlayer& value);
    void Serialize(NetworkViewID& value) { Serializen(value); }
    void Serialize(System::String*& value);

    pravik::IntPtr m_Ptr; // the engine's packer; not ours to free

private:
    void Serializeq(Quaternion& value, float maxDelta);
    void Serializev(Vector3& value, float maxDelta);
    void Serializen(NetworkViewID& value);
};

// One game the master server lists. Its native record is the fields in this
// order: the flags as 32-bit 0 or 1, the texts as UTF-8, the addresses as a
// null-terminated array of UTF-8 texts (no array for none).
class HostData final : public pravik::Object
{
    PRAVIK_OBJECT(HostData, pravik::Object)
public:
    bool get_useNat() const { return m_Nat != 0; }
    void set_useNat(bool value) { m_Nat = value ? 1 : 0; }
    System::String* get_gameType() const { return m_GameType; }
    void set_gameType(System::String* value) { m_GameType = value; }
    System::String* get_gameName() const { return m_GameName; }
    void set_gameName(System::String* value) { m_GameName = value; }
    int32_t get_connectedPlayers() const { return m_ConnectedPlayers; }
    void set_connectedPlayers(int32_t value) { m_ConnectedPlayers = value; }
    int32_t get_playerLimit() const { return m_PlayerLimit; }
    void set_playerLimit(int32_t value) { m_PlayerLimit = value; }
    pravik::Array<System::String*>* get_ip() const { return m_IP; }
    void set_ip(pravik::Array<System::String*>* value) { m_IP = value; }
    int32_t get_port() const { return m_Port; }
    void set_port(int32_t value) { m_Port = value; }
    bool get_passwordProtected() const { return m_PasswordProtected != 0; }
    void set_passwordProtected(bool value) { m_PasswordProtected = value ? 1 : 0; }
    System::String* get_comment() const { return m_Comment; }
    void set_comment(System::String* value) { m_Comment = value; }
    System::String* get_guid() const { return m_GUID; }
    void set_guid(System::String* value) { m_GUID = value; }

    int32_t m_Nat;
    System::String* m_GameType;
    System::String* m_GameName;
    int32_t m_ConnectedPlayers;
    int32_t m_PlayerLimit;
    pravik::Array<System::String*>* m_IP;
    int32_t m_Port;
    int32_t m_PasswordProtected;
    System::String* m_Comment;
    System::String* m_GUID;
};

} // namespace TavroEngine
