#pragma once
// The network kit's peer over ENet (UDP). One peer serves a client (one
// outgoing connection) or a server (incoming connections up to a limit).
// Connections are admitted by a short exchange on a control channel of the
// kit's own (the connecting side's GUID and password, the accepting side's
// GUID and the address it saw), so the caller meets the kit's message ids:
// accepted, attempt failed, new incoming connection, no free connections,
// invalid password, disconnection and lost connection. The peer has no
// thread of its own: Receive services the socket.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/netkit/BitStream.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;

namespace netkit
{

// The kit's message ids the peer itself raises or that callers meet.
enum MessageId : uint8_t
{
    ID_INTERNAL_PING = 1,
    ID_RPC = 11,
    ID_CONNECTION_REQUEST_ACCEPTED = 14,
    ID_CONNECTION_ATTEMPT_FAILED = 15,
    ID_ALREADY_CONNECTED = 16,
    ID_NEW_INCOMING_CONNECTION = 17,
    ID_NO_FREE_INCOMING_CONNECTIONS = 18,
    ID_DISCONNECTION_NOTIFICATION = 19,
    ID_CONNECTION_LOST = 20,
    ID_RSA_PUBLIC_KEY_MISMATCH = 21,
    ID_CONNECTION_BANNED = 22,
    ID_INVALID_PASSWORD = 23,
    ID_MODIFIED_PACKET = 26,
    ID_TIMESTAMP = 27,
    ID_PONG = 28,
    // NAT punch-through: a request to the facilitator (guid of the target),
    // and its answers: the target is not connected to the facilitator, the
    // connection to the target was lost, the attempt failed (one bit: this
    // side initiated), the attempt succeeded (byte 1: this side initiated).
    ID_NAT_TARGET_NOT_CONNECTED = 69,
    ID_NAT_PUNCHTHROUGH_REQUEST = 70,
    ID_NAT_CONNECTION_TO_TARGET_LOST = 71,
    ID_NAT_PUNCHTHROUGH_FAILED = 73,
    ID_NAT_PUNCHTHROUGH_SUCCEEDED = 74,
    // NAT-type detection: the request to a detection server and its answer
    // (byte 1: the NAT type, 0 to 4).
    ID_NAT_TYPE_DETECTION_REQUEST = 107,
    ID_NAT_TYPE_DETECTION_RESULT = 108,
};

enum PacketPriority : int
{
    SYSTEM_PRIORITY = 0,
    HIGH_PRIORITY = 1,
    MEDIUM_PRIORITY = 2,
    LOW_PRIORITY = 3,
};

enum PacketReliability : int
{
    UNRELIABLE = 0,
    UNRELIABLE_SEQUENCED = 1,
    RELIABLE = 2,
    RELIABLE_ORDERED = 3,
    RELIABLE_SEQUENCED = 4,
};

// An IPv4 address as its bytes in network order, a port and the kit's index
// of the connection. All bits set is the unassigned address. Two addresses
// are equal when address and port are.
struct SystemAddress
{
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;
    uint16_t systemIndex = 0xFFFF;

    bool operator==(const SystemAddress& other) const
    {
        return binaryAddress == other.binaryAddress && port == other.port;
    }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    bool IsUnassigned() const { return *this == SystemAddress(); }
    // "a.b.c.d" or "a.b.c.d:port".
    std::string ToString(bool withPort = true) const;
    // Dotted IPv4 text or "localhost", with an optional ":port" (else the port
    // given). False leaves the address unassigned.
    bool FromString(const std::string& text, uint16_t defaultPort = 0);
    static SystemAddress FromIPv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port);
};

inline const SystemAddress UNASSIGNED_SYSTEM_ADDRESS{};

// A peer's unique identifier, random per peer; all bits set is unassigned.
struct NetGuid
{
    uint64_t value = ~uint64_t{0};

    bool operator==(const NetGuid& other) const { return value == other.value; }
    bool IsUnassigned() const { return value == ~uint64_t{0}; }
    // Decimal; "unassigned" for the unassigned GUID.
    std::string ToString() const;
};

struct Packet
{
    SystemAddress systemAddress;
    NetGuid guid;
    std::vector<uint8_t> bytes;
    uint32_t length = 0;
    const uint8_t* data() const { return bytes.data(); }
};

class KitPeer;

// What a named remote procedure receives.
struct RpcParameters
{
    const uint8_t* input = nullptr;
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    // The sender's time stamp in milliseconds; 0 when it sent none.
    uint64_t remoteTimestamp = 0;
    const char* functionName = "";
    KitPeer* recipient = nullptr;
};

using RpcFunction = std::function<void(RpcParameters&)>;

class KitPeer
{
public:
    KitPeer();
    ~KitPeer();
    KitPeer(const KitPeer&) = delete;
    KitPeer& operator=(const KitPeer&) = delete;

    // Binds a socket: port 0 is any free port; an empty bind address is every
    // interface. maxIncoming 0 accepts no connection (a client).
    bool Startup(uint16_t maxIncoming, uint16_t port, const std::string& bindAddress = "");
    // Tells every connection and closes the socket: with a block time the
    // notifications are waited for up to that long. Queued packets are dropped.
    void Shutdown(uint32_t blockMs, uint8_t orderingChannel = 0, PacketPriority priority = LOW_PRIORITY);
    bool IsActive() const { return m_Host != nullptr; }

    // Starts a connection; false at once when the peer is not running, the
    // host does not parse or no connection is free. The answer comes as a
    // packet: accepted, attempt failed (after the attempts), already
    // connected, no free connections or invalid password. A time-out of 0 is
    // the kit's default for a connection once made.
    bool Connect(const std::string& host, uint16_t port, const char* password, uint32_t passwordLength,
                 uint32_t socketIndex = 0, uint32_t attempts = 12, uint32_t msBetweenAttempts = 500,
                 uint32_t timeoutMs = 0);
    // To one connected system, or with broadcast to every one but it (every
    // one when it is unassigned). False when nothing was sent. Queued sends
    // leave at the next Receive or Flush.
    bool Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability,
              uint8_t orderingChannel, const SystemAddress& address, bool broadcast)
    {
        return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), priority, reliability, orderingChannel,
                    address, broadcast);
    }
    bool Send(const uint8_t* data, size_t length, PacketPriority priority, PacketReliability reliability,
              uint8_t orderingChannel, const SystemAddress& address, bool broadcast);
    // The next packet (RPC packets included), or none. Owned by the caller
    // until DeallocatePacket.
    Packet* Receive();
    void DeallocatePacket(Packet* packet);
    // With a notification the other side sees an orderly disconnection;
    // without it, a lost connection. No packet is raised here.
    void CloseConnection(const SystemAddress& address, bool sendNotification, uint8_t orderingChannel = 0,
                         PacketPriority priority = LOW_PRIORITY);
    // Pushes queued sends out now.
    void Flush();
    // Connected (not connecting, not being closed).
    bool IsConnected(const SystemAddress& address) const;

    // An unconnected ping: a system whose kit peer runs answers with a pong,
    // which arrives as an ID_PONG packet from it (then the ping's time, 64
    // bits). False when this peer is not running.
    bool Ping(const SystemAddress& address);

    // The NAT punch-through client: asks the facilitator to open a path to
    // the target. False when this peer is not connected to the facilitator.
    // While attached, the facilitator's success message (74, the initiator
    // byte, then the target's address) arrives as the target's own 74.
    bool OpenNAT(const NetGuid& target, const SystemAddress& facilitator);
    void AttachNatPunchthrough(const SystemAddress& facilitator);
    void DetachNatPunchthrough() { m_NatFacilitator = SystemAddress(); }
    // The NAT-type detection client: asks a connected detection server.
    bool DetectNATType(const SystemAddress& server);

    // Connections that do not present these bytes are refused (none: any).
    void SetIncomingPassword(const char* data, uint32_t length);
    const std::string& GetIncomingPassword() const { return m_IncomingPassword; }
    // The kit carries no keys, so there is no security to turn off.
    void DisableSecurity() {}
    void SetOccasionalPing(bool on) { m_OccasionalPing = on; }
    bool GetOccasionalPing() const { return m_OccasionalPing; }
    // Round-trip time in ms, -1 when not connected.
    int GetAveragePing(const SystemAddress& address) const;
    unsigned NumberOfConnections() const;

    // This peer's bound address (127.0.0.1 when bound to every interface).
    SystemAddress GetInternalID(const SystemAddress& address = UNASSIGNED_SYSTEM_ADDRESS,
                                int index = 0) const;
    // This peer as the other side of the connection saw it (unassigned
    // target: the first connection); unassigned when unknown.
    SystemAddress GetExternalID(const SystemAddress& target) const;
    // Unassigned address: this peer's own.
    NetGuid GetGuidFromSystemAddress(const SystemAddress& address) const;
    NetGuid GetMyGuid() const { return m_Guid; }

    void RegisterAsRemoteProcedureCall(const std::string& name, RpcFunction function);
    void UnregisterAsRemoteProcedureCall(const std::string& name);
    // An RPC packet: optionally the time stamp marker and time, then ID_RPC,
    // the name, the parameters' bit count and bits.
    bool RPC(const std::string& name, const BitStream* parameters, PacketPriority priority,
             PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& address,
             bool broadcast, const uint64_t* includedTimestamp);
    // The RPC packet RPC sends, appended to out; false for a name no packet holds.
    static bool BuildRpcPacket(const std::string& name, const BitStream* parameters,
                               const uint64_t* includedTimestamp, BitStream& out);
    // Runs the procedure an RPC packet names: empty on success, else why not.
    std::string HandleRpcPacket(const uint8_t* data, uint32_t length, const SystemAddress& sender);

    // The first IPv4 address of a host name, as text; false when it does not resolve.
    static bool DomainNameToIP(const std::string& host, std::string& ip);
    // Milliseconds on the kit's clock (the system clock, so peers agree).
    static uint64_t GetTime();
    static void Sleep(uint32_t ms);

private:
    struct Link;

    void Service();
    void PollDeadlines();
    Link* FindLink(const SystemAddress& address);
    const Link* FindLink(const SystemAddress& address) const;
    SystemAddress AddressOf(const _ENetPeer* peer) const;
    void Queue(uint8_t id, const Link& link);
    void HandleControl(_ENetPeer* peer, Link& link, const uint8_t* data, size_t length);
    bool SendTo(_ENetPeer* peer, const uint8_t* data, size_t length, PacketReliability reliability,
                uint8_t orderingChannel);
    void SendControl(_ENetPeer* peer, const BitStream& stream);
    // Kept packets (see SendTo), a ring in the order they were last sent.
    struct KeptRing
    {
        std::unique_ptr<_ENetPacket*[]> slots;
        size_t first = 0;
        size_t count = 0;
    };
    // The ring's next packet ENet has let go of, or a new one; none when
    // those looked at are held and the bound is reached.
    static _ENetPacket* KeptPacket(KeptRing& ring);

    _ENetHost* m_Host = nullptr;
    uint16_t m_MaxIncoming = 0;
    SystemAddress m_Bound;
    NetGuid m_Guid;
    std::string m_IncomingPassword;
    bool m_OccasionalPing = false;
    std::vector<std::unique_ptr<Link>> m_Links;
    std::deque<std::unique_ptr<Packet>> m_Queue;
    std::map<std::string, RpcFunction> m_Rpcs;
    BitStream m_RpcScratch;
    // Unreliable and reliable packets.
    KeptRing m_Kept[2];
    SystemAddress m_NatFacilitator;
    friend int InterceptUnconnected(_ENetHost* host, void* event);
};

} // namespace netkit
