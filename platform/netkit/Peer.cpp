/*
 * Runs connections over an ENet host and turns its events into a queue of packets for the caller.
 * Receive drives the work: it services ENet, carries on the hello and accept or refuse exchange on
 * channel 0, ends attempts that take too long and hands out the oldest queued packet. The list of
 * links runs parallel to the host's peer array, so a link sits at its ENet peer's index, and
 * caller data passes only over links in the connected state. Unconnected pings, NAT requests,
 * remote procedure packets and a cheap millisecond clock complete it.
 */
#include "platform/netkit/Peer.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netdb.h>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <thread>

namespace netkit
{
namespace
{

// ENet channel 0 carries the kit's admission exchange; the caller's ordering
// channel c travels on ENet channel c + 1.
constexpr size_t kOrderingChannels = 32;
constexpr size_t kEnetChannels = kOrderingChannels + 1;
// Extra connection slots beyond the incoming limit: a server may itself
// connect out, and a refused system needs a slot to be told so.
constexpr size_t kSpareSlots = 4;
// What a disconnection carries when it is orderly.
constexpr enet_uint32 kOrderly = 1;
// How long an incoming connection may take to introduce itself.
constexpr uint64_t kHelloWaitMs = 10000;
// Both ends apply it: Connect refuses a longer password, and HandleControl resets a connection
// whose hello claims one.
constexpr uint32_t kMaxPasswordBytes = 256;
// BuildRpcPacket refuses a longer name outright, since EncodeString would cut it and the receiver
// would look up another name.
constexpr uint32_t kMaxRpcName = 256;
// Small outgoing packets (every state update) go out in ENet packets the peer
// keeps and fills again once ENet is done with them, which saves ENet two
// allocations and two releases for each. The peer holds one reference of
// each kept packet, so ENet never frees one, and a packet is refilled only
// when that reference is the last. The kept packets take turns, oldest
// first, in two rings: ENet lets go of unreliable packets at the flush that
// sends them and of reliable ones at their acknowledgement, each kind in
// about the order sent, so a ring's oldest is nearly always free; and the one
// looked at is the one written next, so the look costs no extra memory
// traffic. What each ring keeps is bounded (a power of two); past the bound a
// send makes a packet of its own, as a large one does.
constexpr size_t kPooledBytes = 128;
constexpr size_t kMaxKeptPerRing = 2048;
// Ring positions wrap with a mask, which works only for a power of two: (2047 + 1) & 2047 is 0.
static_assert((kMaxKeptPerRing & (kMaxKeptPerRing - 1)) == 0);
// How many held packets a send moves past before it makes a new one.
constexpr int kKeptLooks = 2;

// First byte of a message on ENet channel 0. Whether it is heeded depends on the link's state: a
// hello counts from a system that connected to us, an answer only after our own hello.
enum ControlKind : uint8_t
{
    kHello = 1,  // u64 GUID, u32 password length, password bytes
    kAccept = 2, // u64 GUID, u32 address as seen, u16 port as seen
    kRefuse = 3, // u8 the kit's message id of the refusal
};

void InitializeEnetOnce()
{
    // Several peers may start on different threads, so the library is initialized under a once
    // flag.
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

// Unconnected pings travel as raw datagrams beside ENet's own: a marker ENet
// never starts a datagram with here, the kind, then the ping's time.
constexpr uint8_t kUnconnectedMarker[3] = {0xFE, 'T', 'K'};
constexpr uint8_t kUnconnectedPing = 1;
constexpr uint8_t kUnconnectedPong = 2;
constexpr size_t kUnconnectedLength = 3 + 1 + 8;

// ENet's intercept callback is given just the host, so this map leads from it back to the KitPeer.
// Peers on different threads share the map, hence the lock.
std::mutex g_InterceptLock;
std::map<const ENetHost*, KitPeer*>& InterceptPeers()
{
    static std::map<const ENetHost*, KitPeer*> peers;
    return peers;
}

void SendUnconnected(ENetHost* host, const ENetAddress& to, uint8_t kind, uint64_t time)
{
    uint8_t datagram[kUnconnectedLength];
    std::memcpy(datagram, kUnconnectedMarker, 3);
    datagram[3] = kind;
    // Most significant byte first, the order in which InterceptUnconnected rebuilds the time.
    for (int i = 0; i < 8; ++i)
        datagram[4 + i] = uint8_t(time >> (56 - 8 * i));
    ENetBuffer buffer;
    buffer.data = datagram;
    buffer.dataLength = sizeof(datagram);
    enet_socket_send(host->socket, &to, &buffer, 1);
}
} // namespace

// ENet calls this for a received datagram before parsing it: 0 leaves the datagram to ENet, 1 says
// it has been dealt with. Both the exact length and the marker must match before one is claimed.
int InterceptUnconnected(_ENetHost* host, void*)
{
    if (host->receivedDataLength != kUnconnectedLength ||
        std::memcmp(host->receivedData, kUnconnectedMarker, 3) != 0)
        return 0;
    KitPeer* peer = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_InterceptLock);
        auto found = InterceptPeers().find(host);
        peer = found != InterceptPeers().end() ? found->second : nullptr;
    }
    uint64_t time = 0;
    for (int i = 0; i < 8; ++i)
        time = (time << 8) | host->receivedData[4 + i];
    // Still claimed with no peer to serve it, so ENet does not try to parse a datagram that is not
    // its own.
    if (peer == nullptr)
        return 1;
    // The time goes back unchanged, so the system that asked can measure the round trip on its own
    // clock alone.
    if (host->receivedData[3] == kUnconnectedPing)
        SendUnconnected(host, host->receivedAddress, kUnconnectedPong, time);
    else if (host->receivedData[3] == kUnconnectedPong)
    {
        // A pong reaches the caller as a nine-byte packet, the id and then the time the ping
        // carried. It needs no link, so the sender is known by address and port only.
        auto packet = std::make_unique<Packet>();
        packet->systemAddress.binaryAddress = host->receivedAddress.host;
        packet->systemAddress.port = host->receivedAddress.port;
        BitStream pong;
        pong.Write(static_cast<uint8_t>(ID_PONG));
        pong.Write(time);
        packet->bytes.assign(pong.GetData(), pong.GetData() + pong.GetNumberOfBytesUsed());
        packet->length = static_cast<uint32_t>(packet->bytes.size());
        peer->m_Queue.push_back(std::move(packet));
    }
    return 1;
}

namespace
{
// Gives the handler the signature and calling convention ENet expects of an intercept callback.
int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent* event)
{
    return InterceptUnconnected(host, event);
}

// Unsequenced packets are delivered even when they arrive late. With no flags ENet sends
// unreliably but drops a packet older than one already delivered on the channel. Any other
// reliability goes out reliable, in order within its channel.
enet_uint32 FlagsFor(PacketReliability reliability)
{
    switch (reliability)
    {
    case UNRELIABLE:
        return ENET_PACKET_FLAG_UNSEQUENCED;
    case UNRELIABLE_SEQUENCED:
        return 0;
    default:
        return ENET_PACKET_FLAG_RELIABLE;
    }
}

bool PasswordsMatch(const std::string& expected, const std::string& given)
{
    // Every byte is looked at whatever differs first.
    unsigned diff = static_cast<unsigned>(expected.size() ^ given.size());
    // Past the end of the expected password a 0 stands in. The size difference already in diff
    // makes such a pair fail even if the extra bytes are zero.
    for (size_t i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned>(static_cast<uint8_t>(given[i]) ^
                                      (i < expected.size() ? static_cast<uint8_t>(expected[i]) : 0u));
    return diff == 0;
}

} // namespace

std::string SystemAddress::ToString(bool withPort) const
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr address{};
    // The address is held in network byte order, as in_addr wants it, so no swap is made; the port
    // is in host order.
    address.s_addr = binaryAddress;
    inet_ntop(AF_INET, &address, text, sizeof(text));
    std::string result = text;
    if (withPort)
        result += ":" + std::to_string(port);
    return result;
}

// Takes a dotted IPv4 address or localhost, with an optional port after the last colon; names are
// not resolved. The address is reset first, so a failure leaves it at its defaults rather than at
// its old value.
bool SystemAddress::FromString(const std::string& text, uint16_t defaultPort)
{
    *this = SystemAddress();
    std::string host = text;
    uint16_t parsedPort = defaultPort;
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos)
    {
        host = text.substr(0, colon);
        const std::string portText = text.substr(colon + 1);
        // At most five digits get through, so stoul has no reason to throw; 70000 passes here and
        // fails the range test below.
        if (portText.empty() || portText.size() > 5 ||
            portText.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long value = std::stoul(portText);
        if (value > 65535)
            return false;
        parsedPort = static_cast<uint16_t>(value);
    }
    if (host == "localhost")
        host = "127.0.0.1";
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1)
        return false;
    binaryAddress = address.s_addr;
    port = parsedPort;
    systemIndex = 0xFFFF;
    return true;
}

SystemAddress SystemAddress::FromIPv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port)
{
    SystemAddress address;
    const uint8_t bytes[4] = {a, b, c, d};
    std::memcpy(&address.binaryAddress, bytes, 4);
    address.port = port;
    return address;
}

std::string NetGuid::ToString() const
{
    return IsUnassigned() ? std::string("unassigned") : std::to_string(value);
}

// Admission state of one connection. Ours goes from kConnecting through kAwaitingAnswer to
// kConnected, theirs from kAwaitingHello to kConnected. A refusal or an orderly local close leads
// to kClosing, where the link stays until ENet reports the end.
struct KitPeer::Link
{
    enum class State
    {
        kConnecting,     // ours, ENet has not connected yet
        kAwaitingAnswer, // ours, introduced, waiting for accept or refusal
        kAwaitingHello,  // theirs, connected at ENet level, not introduced
        kConnected,
        kClosing, // refused or closed here: its end raises nothing
    };

    _ENetPeer* peer = nullptr;
    bool outgoing = false;
    State state = State::kConnecting;
    SystemAddress address;
    NetGuid guid;
    // Our own address as the far side reported it in its accept, so it stays unassigned on
    // incoming links.
    SystemAddress seenAs;
    // Time, on the GetTime clock, by which admission has to be complete; 0 means no limit.
    uint64_t deadline = 0;
    // Held from Connect until ENet reports the connection, when the hello carries it.
    std::string password;
    // Applied once the far side accepts; 0 leaves ENet's own timeouts in force.
    uint32_t timeoutMs = 0;
};

KitPeer::KitPeer()
{
    std::random_device device;
    // Drawn again in the rare case that the random value is the one that marks an unassigned GUID.
    do
        m_Guid.value = (static_cast<uint64_t>(device()) << 32) | device();
    while (m_Guid.IsUnassigned());
}

KitPeer::~KitPeer()
{
    // Destroying the host drops ENet's references to the kept packets.
    Shutdown(0);
}

// Fails while a host is already running: a restart needs Shutdown first. The bind address must be
// numeric, and a port written in it replaces the port argument.
bool KitPeer::Startup(uint16_t maxIncoming, uint16_t port, const std::string& bindAddress)
{
    if (m_Host)
        return false;
    InitializeEnetOnce();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!bindAddress.empty())
    {
        SystemAddress parsed;
        if (!parsed.FromString(bindAddress, port))
            return false;
        address.host = parsed.binaryAddress;
    }
    // ENet admits more systems than maxIncoming, and the real limit is applied when the hello
    // arrives. With maxIncoming 16 there are 20 slots, so a seventeenth system can still connect
    // far enough to be refused with a reason.
    const size_t slots = static_cast<size_t>(maxIncoming) + kSpareSlots;
    m_Host = enet_host_create(&address, slots, kEnetChannels, 0, 0);
    if (!m_Host)
        return false;
    m_Host->intercept = &Intercept;
    {
        std::lock_guard<std::mutex> guard(g_InterceptLock);
        InterceptPeers()[m_Host] = this;
    }
    ENetAddress bound{};
    // For port 0 the system picks a port, so the socket is asked which one it got.
    enet_socket_get_address(m_Host->socket, &bound);
    // A wildcard address cannot be connected to as such, so loopback is reported instead.
    m_Bound.binaryAddress = bound.host == ENET_HOST_ANY ? htonl(INADDR_LOOPBACK) : bound.host;
    m_Bound.port = bound.port;
    m_Bound.systemIndex = 0;
    m_MaxIncoming = maxIncoming;
    m_Links.clear();
    // One slot per ENet peer. The vector keeps this size while the host lives, which is what lets
    // Service hold a reference to a slot during an event.
    m_Links.resize(slots);
    return true;
}

// With blockMs above 0, connected systems get up to that long to confirm an orderly close.
// Whatever is still open after that is told once, without waiting. Packets not yet received by the
// caller are dropped.
void KitPeer::Shutdown(uint32_t blockMs, uint8_t, PacketPriority)
{
    if (!m_Host)
        return;
    if (blockMs > 0)
    {
        bool anyConnected = false;
        for (auto& link : m_Links)
            if (link && link->state == Link::State::kConnected)
            {
                enet_peer_disconnect(link->peer, kOrderly);
                link->state = Link::State::kClosing;
                anyConnected = true;
            }
        const uint64_t until = GetTime() + blockMs;
        ENetEvent event;
        while (anyConnected && GetTime() < until)
        {
            // Each round waits up to 1 ms. Data that still arrives is thrown away, but its packet
            // has to be destroyed here because ENet has handed it over.
            const int got = enet_host_service(m_Host, &event, 1);
            if (got > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
            // Judged afresh from ENet's own peer states, so the wait ends as soon as the last peer
            // is disconnected, or when the time is up.
            anyConnected = false;
            for (size_t i = 0; i < m_Host->peerCount; ++i)
                if (m_Host->peers[i].state != ENET_PEER_STATE_DISCONNECTED)
                    anyConnected = true;
        }
    }
    // This form sends its notice at once and raises no event, so nothing has to be serviced
    // afterwards.
    for (size_t i = 0; i < m_Host->peerCount; ++i)
        if (m_Host->peers[i].state != ENET_PEER_STATE_DISCONNECTED)
            enet_peer_disconnect_now(&m_Host->peers[i], kOrderly);
    {
        // The entry goes before the host does, as its key is the host's pointer, and a later host
        // might be given the same address.
        std::lock_guard<std::mutex> guard(g_InterceptLock);
        InterceptPeers().erase(m_Host);
    }
    // Has to precede the release of the kept packets below: ENet's queues may still refer to them,
    // and destroying the host drops those references.
    enet_host_destroy(m_Host);
    m_Host = nullptr;
    m_Links.clear();
    m_Queue.clear();
    // No host is left to hold them: only the peer's own references remain.
    for (KeptRing& ring : m_Kept)
    {
        // enet_packet_destroy frees a packet whatever its reference count. The walk starts at
        // first and wraps with the mask, since the oldest packet can sit anywhere in the array.
        for (size_t i = 0; i < ring.count; ++i)
            enet_packet_destroy(ring.slots[(ring.first + i) & (kMaxKeptPerRing - 1)]);
        ring.first = 0;
        ring.count = 0;
    }
}

// Starts an attempt and returns at once. True means it is under way or the system is already
// connected; the outcome arrives through Receive as an acceptance, a refusal or a failure.
bool KitPeer::Connect(const std::string& host, uint16_t port, const char* password, uint32_t passwordLength,
                      uint32_t, uint32_t attempts, uint32_t msBetweenAttempts, uint32_t timeoutMs)
{
    if (!m_Host || passwordLength > kMaxPasswordBytes || (passwordLength > 0 && !password))
        return false;
    SystemAddress target;
    if (!target.FromString(host, port))
        return false;
    target.port = port;
    // A system already connected is answered with a queued message, so a caller waiting for an
    // outcome still gets one.
    if (Link* existing = FindLink(target))
    {
        if (existing->state == Link::State::kConnected)
        {
            Queue(ID_ALREADY_CONNECTED, *existing);
            return true;
        }
        // A link that is closing does not block a new attempt to the same address.
        if (existing->state != Link::State::kClosing)
            return true; // already on its way
    }
    ENetAddress address{};
    address.host = target.binaryAddress;
    address.port = port;
    ENetPeer* peer = enet_host_connect(m_Host, &address, kEnetChannels, 0);
    if (!peer)
        return false;
    auto link = std::make_unique<Link>();
    link->peer = peer;
    link->outgoing = true;
    link->state = Link::State::kConnecting;
    link->address = AddressOf(peer);
    // ENet repeats the connection request by itself, so attempts and spacing only set the total
    // time allowed: 6 attempts 500 ms apart give 3000 ms. Zero attempts count as one.
    link->deadline = GetTime() + static_cast<uint64_t>(attempts == 0 ? 1 : attempts) * msBetweenAttempts;
    link->password.assign(password ? password : "", passwordLength);
    link->timeoutMs = timeoutMs;
    // ENet chose the peer, and the link must take the same index, because Service finds links by
    // the peer's position.
    m_Links[static_cast<size_t>(peer - m_Host->peers)] = std::move(link);
    // Sends the request now rather than at the next Receive.
    enet_host_flush(m_Host);
    return true;
}

// Hands the data to ENet, which transmits at the next service or flush; the priority has no
// effect. Without broadcast, the address must belong to a connected link. With it, the address is
// the one system left out, and true means at least one link took the packet.
bool KitPeer::Send(const uint8_t* data, size_t length, PacketPriority, PacketReliability reliability,
                   uint8_t orderingChannel, const SystemAddress& address, bool broadcast)
{
    if (!m_Host || length == 0 || orderingChannel >= kOrderingChannels)
        return false;
    if (!broadcast)
    {
        Link* link = FindLink(address);
        return link && link->state == Link::State::kConnected &&
               SendTo(link->peer, data, length, reliability, orderingChannel);
    }
    bool sent = false;
    // SendTo stands before the || so that it runs for every connected link; the other way round,
    // the first success would skip the rest.
    for (auto& link : m_Links)
        if (link && link->state == Link::State::kConnected && link->address != address)
            sent = SendTo(link->peer, data, length, reliability, orderingChannel) || sent;
    return sent;
}

bool KitPeer::SendTo(ENetPeer* peer, const uint8_t* data, size_t length, PacketReliability reliability,
                     uint8_t orderingChannel)
{
    // Ring 1 serves reliable packets and ring 0 both unreliable kinds. A message of 128 bytes
    // still goes in a kept packet, one of 129 gets its own.
    ENetPacket* packet = length <= kPooledBytes
                             ? KeptPacket(m_Kept[FlagsFor(reliability) & ENET_PACKET_FLAG_RELIABLE ? 1 : 0])
                             : nullptr;
    const bool kept = packet != nullptr;
    if (kept)
    {
        // Whatever ENet marked on its last trip is cleared; the bytes stay
        // the packet's own, for ENet to free with it.
        packet->flags = FlagsFor(reliability);
        // Only the length shrinks to the message; the packet's allocation stays at kPooledBytes
        // for its next use.
        packet->dataLength = length;
        std::memcpy(packet->data, data, length);
    }
    else
        packet = enet_packet_create(data, length, FlagsFor(reliability));
    if (!packet)
        return false;
    // On success ENet takes charge of a fresh packet and frees it when done. On failure it is
    // still ours, which is why it is destroyed below.
    if (enet_peer_send(peer, static_cast<enet_uint8>(orderingChannel + 1), packet) < 0)
    {
        // A refused kept packet holds only the peer's reference: its turn
        // comes again.
        if (!kept)
            enet_packet_destroy(packet);
        return false;
    }
    return true;
}

// Finds a packet that nothing but the ring refers to, or adds one. Null, when the ring is full of
// busy packets or creation fails, makes SendTo fall back to a packet of its own.
ENetPacket* KitPeer::KeptPacket(KeptRing& ring)
{
    constexpr size_t mask = kMaxKeptPerRing - 1;
    for (int look = 0; look < kKeptLooks && ring.count > 0; ++look)
    {
        // The oldest goes to the back whether ENet still holds it or not.
        ENetPacket* oldest = ring.slots[ring.first];
        // In a full ring this is the slot the packet already has: first 5 and count 2048 give (5 +
        // 2048) & 2047 = 5. Otherwise it is the free slot behind the newest.
        ring.slots[(ring.first + ring.count) & mask] = oldest;
        ring.first = (ring.first + 1) & mask;
        // A count of 1 is the ring's own reference, so ENet has finished with the packet and its
        // bytes may be overwritten.
        if (oldest->referenceCount == 1)
            return oldest;
    }
    if (ring.count == kMaxKeptPerRing)
        return nullptr;
    // Created at full size with no content, so any message up to the bound fits later without a
    // new allocation.
    ENetPacket* packet = enet_packet_create(nullptr, kPooledBytes, 0);
    if (!packet)
        return nullptr;
    // This reference belongs to the ring. ENet adds its own on sending and destroys a packet whose
    // count falls to 0, which this one prevents.
    packet->referenceCount = 1;
    // Allocated with the ring's first packet, so a ring that is not used takes no array.
    if (!ring.slots)
        ring.slots = std::make_unique<ENetPacket*[]>(kMaxKeptPerRing);
    ring.slots[(ring.first + ring.count) & mask] = packet;
    ++ring.count;
    return packet;
}

// Admission messages go reliably on channel 0. A failed send is not reported; the side waiting for
// the message runs into its deadline instead.
void KitPeer::SendControl(ENetPeer* peer, const BitStream& stream)
{
    ENetPacket* packet =
        enet_packet_create(stream.GetData(), stream.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, 0, packet) < 0)
        enet_packet_destroy(packet);
}

// Returns at most one packet a call, so callers repeat it until it gives null. The caller owns the
// packet and gives it back through DeallocatePacket.
Packet* KitPeer::Receive()
{
    Service();
    if (m_Queue.empty())
        return nullptr;
    Packet* packet = m_Queue.front().release();
    m_Queue.pop_front();
    return packet;
}

void KitPeer::DeallocatePacket(Packet* packet)
{
    delete packet;
}

// An orderly close keeps the link as kClosing until ENet confirms, and queues nothing for the
// caller. Without notification, or before the link is connected, it is dropped on the spot.
void KitPeer::CloseConnection(const SystemAddress& address, bool sendNotification, uint8_t, PacketPriority)
{
    Link* link = FindLink(address);
    if (!link)
        return;
    if (sendNotification && link->state == Link::State::kConnected)
    {
        enet_peer_disconnect(link->peer, kOrderly);
        link->state = Link::State::kClosing;
        enet_host_flush(m_Host);
        return;
    }
    // A reset tells the far side nothing and raises no event here, so the link has to be removed
    // by hand.
    enet_peer_reset(link->peer);
    m_Links[static_cast<size_t>(link->peer - m_Host->peers)].reset();
}

bool KitPeer::IsConnected(const SystemAddress& address) const
{
    const Link* link = FindLink(address);
    return link && link->state == Link::State::kConnected;
}

// Needs no connection. True only says the ping was attempted; an answer appears later in Receive
// as ID_PONG.
bool KitPeer::Ping(const SystemAddress& address)
{
    if (!m_Host)
        return false;
    ENetAddress to{};
    to.host = address.binaryAddress;
    to.port = address.port;
    SendUnconnected(m_Host, to, kUnconnectedPing, GetTime());
    return true;
}

// Asks a connected facilitator to open a path to the target GUID. The result comes back as an
// ordinary packet, with a success treated specially in Service.
bool KitPeer::OpenNAT(const NetGuid& target, const SystemAddress& facilitator)
{
    if (!IsConnected(facilitator))
        return false;
    BitStream request;
    request.Write(static_cast<uint8_t>(ID_NAT_PUNCHTHROUGH_REQUEST));
    request.Write(target.value);
    return Send(request, HIGH_PRIORITY, RELIABLE_ORDERED, 0, facilitator, false);
}

// Only remembers the address, by which Service recognizes success messages. An unassigned address
// turns that handling off.
void KitPeer::AttachNatPunchthrough(const SystemAddress& facilitator)
{
    m_NatFacilitator = facilitator;
}

bool KitPeer::DetectNATType(const SystemAddress& server)
{
    const uint8_t request = ID_NAT_TYPE_DETECTION_REQUEST;
    return IsConnected(server) && Send(&request, 1, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server, false);
}

void KitPeer::Flush()
{
    if (m_Host)
        enet_host_flush(m_Host);
}

void KitPeer::SetIncomingPassword(const char* data, uint32_t length)
{
    // Null data or a length of 0 gives an empty password, which HandleControl takes as no password
    // required.
    m_IncomingPassword.assign(data && length > 0 ? data : "", data ? length : 0);
}

// ENet's smoothed round trip time in milliseconds, or -1 for a system that is not connected.
int KitPeer::GetAveragePing(const SystemAddress& address) const
{
    const Link* link = FindLink(address);
    if (!link || link->state != Link::State::kConnected)
        return -1;
    return static_cast<int>(link->peer->roundTripTime);
}

unsigned KitPeer::NumberOfConnections() const
{
    unsigned count = 0;
    for (const auto& link : m_Links)
        if (link && link->state == Link::State::kConnected)
            ++count;
    return count;
}

SystemAddress KitPeer::GetInternalID(const SystemAddress&, int) const
{
    // The bound address outlives Shutdown, so the host is tested to avoid reporting a stale one.
    return m_Host ? m_Bound : UNASSIGNED_SYSTEM_ADDRESS;
}

// With an unassigned target, the first connected link that reported our address answers. Only
// connections we made can, as the report comes with the accept.
SystemAddress KitPeer::GetExternalID(const SystemAddress& target) const
{
    for (const auto& link : m_Links)
        if (link && link->state == Link::State::kConnected && !link->seenAs.IsUnassigned() &&
            (target.IsUnassigned() || link->address == target))
            return link->seenAs;
    return UNASSIGNED_SYSTEM_ADDRESS;
}

NetGuid KitPeer::GetGuidFromSystemAddress(const SystemAddress& address) const
{
    // An unassigned address stands for this peer itself. An unknown one gets an unassigned GUID.
    if (address.IsUnassigned())
        return m_Guid;
    const Link* link = FindLink(address);
    return link ? link->guid : NetGuid();
}

void KitPeer::RegisterAsRemoteProcedureCall(const std::string& name, RpcFunction function)
{
    // Registering a name again replaces its earlier function.
    m_Rpcs[name] = std::move(function);
}

void KitPeer::UnregisterAsRemoteProcedureCall(const std::string& name)
{
    m_Rpcs.erase(name);
}

// Appends to out: optionally ID_TIMESTAMP and the 64-bit time, then ID_RPC, the name, a 32-bit
// count of parameter bits and those bits. HandleRpcPacket reads the same order.
bool KitPeer::BuildRpcPacket(const std::string& name, const BitStream* parameters,
                             const uint64_t* includedTimestamp, BitStream& out)
{
    if (name.empty() || name.size() > kMaxRpcName)
        return false;
    if (includedTimestamp)
    {
        out.Write(static_cast<uint8_t>(ID_TIMESTAMP));
        out.Write(*includedTimestamp);
    }
    out.Write(static_cast<uint8_t>(ID_RPC));
    StringCompressor::EncodeString(name, kMaxRpcName, out);
    // No parameters and an empty stream look alike on the wire: both send 0, and the procedure
    // receives a null input.
    const uint32_t bits = parameters ? parameters->GetNumberOfBitsUsed() : 0;
    out.Write(bits);
    // Copies from the first bit written, so what the caller has already read from the stream does
    // not matter.
    if (bits > 0)
        out.WriteFrom(*parameters, 0, bits);
    return true;
}

bool KitPeer::RPC(const std::string& name, const BitStream* parameters, PacketPriority priority,
                  PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& address,
                  bool broadcast, const uint64_t* includedTimestamp)
{
    // One stream for every call: its buffer is kept between them.
    m_RpcScratch.Reset();
    // The scratch stream belongs to the peer, so two threads must not make calls on one peer at
    // the same time.
    if (!BuildRpcPacket(name, parameters, includedTimestamp, m_RpcScratch))
        return false;
    return Send(m_RpcScratch, priority, reliability, orderingChannel, address, broadcast);
}

// Runs the named procedure before returning, on the calling thread. An empty string means it ran,
// anything else says why it did not.
std::string KitPeer::HandleRpcPacket(const uint8_t* data, uint32_t length, const SystemAddress& sender)
{
    if (!data || length == 0)
        return "Empty RPC packet";
    BitStream in(data, length);
    uint8_t id = 0;
    uint64_t timestamp = 0;
    in.Read(id);
    if (id == ID_TIMESTAMP && (!in.Read(timestamp) || !in.Read(id)))
        return "Truncated RPC time stamp";
    if (id != ID_RPC)
        return "Not an RPC packet";
    std::string name;
    uint32_t bits = 0;
    // WriteFrom would quietly copy fewer bits than claimed, and the procedure would then be told
    // of more bits than its input holds.
    if (!StringCompressor::DecodeString(name, kMaxRpcName, in) || name.empty() || !in.Read(bits) ||
        bits > in.GetNumberOfUnreadBits())
        return "Malformed RPC packet";
    auto found = m_Rpcs.find(name);
    if (found == m_Rpcs.end())
        return "RPC " + name + " is not registered";
    // The parameters move to a stream of their own, so they start on a byte boundary whatever
    // their offset in the packet. That stream is local, so the input pointer is good only during
    // the call.
    BitStream parameters;
    parameters.WriteFrom(in, in.GetReadOffset(), bits);
    RpcParameters call;
    call.input = bits > 0 ? parameters.GetData() : nullptr;
    call.numberOfBitsOfData = bits;
    call.sender = sender;
    call.remoteTimestamp = timestamp;
    call.functionName = found->first.c_str();
    call.recipient = this;
    RpcFunction function = found->second; // the procedure may unregister itself
    function(call);
    return {};
}

// Blocks while the resolver works, and takes the first IPv4 address it finds. On failure ip keeps
// its old value.
bool KitPeer::DomainNameToIP(const std::string& host, std::string& ip)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) != nullptr;
    freeaddrinfo(found);
    if (ok)
        ip = text;
    return ok;
}

namespace
{
uint64_t SystemMilliseconds()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

#if defined(__x86_64__)
// Every message carries the time, and reading the system clock costs several
// times what reading the processor's time-stamp counter does. So each thread
// keeps the millisecond it last read and the stretch of counter values
// within which that millisecond certainly still holds: from just after the
// read up to the next millisecond's start, converted to counter ticks at a
// rate known to be no higher than the true one. Outside the stretch the
// clock is read again. Only where the kernel keeps time with that counter
// (so it runs at one rate and agrees across processors).
bool KernelKeepsTimeWithTsc()
{
    // Read once for the process; if the file cannot be opened, the plain system clock is used from
    // then on.
    static const bool tsc = []
    {
        std::FILE* file = std::fopen("/sys/devices/system/clocksource/clocksource0/current_clocksource", "r");
        if (!file)
            return false;
        char name[32] = {};
        const bool read = std::fgets(name, sizeof(name), file) != nullptr;
        std::fclose(file);
        // fgets keeps the line end, so comparing it too rules out longer names that merely begin
        // with tsc.
        return read && std::strncmp(name, "tsc\n", 4) == 0;
    }();
    return tsc;
}

struct MillisecondCache
{
    uint64_t from = 0; // counter value from which ms holds
    uint64_t span = 0; // for this many ticks (0: nothing cached)
    uint64_t ms = 0;
    // The rate's reference read, and ticks per nanosecond (0: not known).
    uint64_t referenceTicks = 0;
    uint64_t referenceNs = 0;
    double ticksPerNs = 0;
};
// One cache for each thread, so the fast path needs no lock; the price is that each thread
// measures the rate for itself.
thread_local MillisecondCache t_Milliseconds;

// The rate is measured over at least this long, and taken this much lower
// than measured (the system clock may be slewed by up to 0.05%).
constexpr uint64_t kRateBaselineNs = 20'000'000;
// A rate on the low side makes a cached millisecond end early rather than late: 3 ticks per ns
// count as 2.997, so a full millisecond lasts 2,997,000 ticks instead of 3,000,000.
constexpr double kRateMargin = 0.999;

// The two counter reads bracket the clock read, so the moment the clock was read lies somewhere
// between them. Each use below picks the end that errs towards a shorter stretch.
uint64_t ReadMilliseconds(MillisecondCache& cache)
{
    const uint64_t before = __rdtsc();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t after = __rdtsc();
    const uint64_t ns =
        static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
    const uint64_t ms = ns / 1'000'000u;
    // Cleared first, so the early returns below leave nothing cached and the next call reads the
    // clock again.
    cache.span = 0;
    if (cache.referenceTicks == 0 || ns < cache.referenceNs || before < cache.referenceTicks)
    {
        // First read, or the clock was set back: measure the rate anew.
        cache.referenceTicks = after;
        cache.referenceNs = ns;
        cache.ticksPerNs = 0;
        return ms;
    }
    // Before the baseline is reached the old rate, if any, stays in use. After it, each clock read
    // measures the rate again over a longer span.
    if (ns - cache.referenceNs >= kRateBaselineNs)
    {
        // The counter read before this clock read and the one after the
        // reference's bound the ticks between the two clock reads from below.
        const double rate =
            double(before - cache.referenceTicks) / double(ns - cache.referenceNs) * kRateMargin;
        // A jump of more than 1% means the clock moved, not the counter: with 3.0 on record, 3.05
        // is thrown out and measuring starts over.
        if (cache.ticksPerNs > 0 && (rate > cache.ticksPerNs * 1.01 || rate < cache.ticksPerNs * 0.99))
        {
            // The clock was set: what was measured is not a rate.
            cache.referenceTicks = after;
            cache.referenceNs = ns;
            cache.ticksPerNs = 0;
            return ms;
        }
        cache.ticksPerNs = rate;
    }
    if (cache.ticksPerNs > 0)
    {
        // At 250,000 ns into a millisecond, 750,000 ns are left, which at 2.997 ticks per ns is
        // 2,247,750 ticks.
        const uint64_t nsLeft = 1'000'000u - ns % 1'000'000u;
        // Counted from the earlier counter read, which puts the end too soon if anything.
        const uint64_t until = before + static_cast<uint64_t>(double(nsLeft) * cache.ticksPerNs);
        cache.from = after;
        // If the millisecond may already be over by the second counter read, nothing is cached.
        cache.span = until > after ? until - after : 0;
        cache.ms = ms;
    }
    return ms;
}
#endif
} // namespace

uint64_t KitPeer::GetTime()
{
#if defined(__x86_64__)
    if (KernelKeepsTimeWithTsc())
    {
        MillisecondCache& cache = t_Milliseconds;
        // The subtraction is unsigned, so a counter value before the stretch wraps to a huge
        // number and misses. One comparison thus checks both ends, and a span of 0 misses every
        // time.
        if (__rdtsc() - cache.from < cache.span)
            return cache.ms;
        return ReadMilliseconds(cache);
    }
#endif
    return SystemMilliseconds();
}

void KitPeer::Sleep(uint32_t ms)
{
    // A sleep of 0 only gives up the processor for the moment.
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The index is the peer's place in the host's array, hence also its link's place in the list.
SystemAddress KitPeer::AddressOf(const ENetPeer* peer) const
{
    SystemAddress address;
    address.binaryAddress = peer->address.host;
    address.port = peer->address.port;
    address.systemIndex = static_cast<uint16_t>(peer - m_Host->peers);
    return address;
}

// A linear search by address. The pointer is good until that link's slot is reset or refilled.
KitPeer::Link* KitPeer::FindLink(const SystemAddress& address)
{
    for (auto& link : m_Links)
        if (link && link->address == address)
            return link.get();
    return nullptr;
}

const KitPeer::Link* KitPeer::FindLink(const SystemAddress& address) const
{
    for (const auto& link : m_Links)
        if (link && link->address == address)
            return link.get();
    return nullptr;
}

// Copies the address and GUID, so the packet outlives the link; it has to be called before the
// link is reset.
void KitPeer::Queue(uint8_t id, const Link& link)
{
    auto packet = std::make_unique<Packet>();
    packet->systemAddress = link.address;
    packet->guid = link.guid;
    packet->bytes.assign(1, id);
    packet->length = 1;
    m_Queue.push_back(std::move(packet));
}

// Handles all waiting events without blocking, then checks the deadlines.
void KitPeer::Service()
{
    if (!m_Host)
        return;
    ENetEvent event;
    while (m_Host && enet_host_service(m_Host, &event, 0) > 0)
    {
        const size_t index = static_cast<size_t>(event.peer - m_Host->peers);
        std::unique_ptr<Link>& slot = m_Links[index];
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            // ENet reports connections made by either side alike. A link of ours that is still
            // connecting marks this one as outgoing; anything else is a system connecting to us.
            if (slot && slot->outgoing && slot->state == Link::State::kConnecting)
            {
                slot->state = Link::State::kAwaitingAnswer;
                BitStream hello;
                hello.Write(static_cast<uint8_t>(kHello));
                hello.Write(m_Guid.value);
                hello.Write(static_cast<uint32_t>(slot->password.size()));
                hello.WriteBytes(slot->password.data(), slot->password.size());
                SendControl(event.peer, hello);
            }
            else
            {
                // Replaces whatever the slot held, and the newcomer gets 10 seconds to send its
                // hello.
                slot = std::make_unique<Link>();
                slot->peer = event.peer;
                slot->state = Link::State::kAwaitingHello;
                slot->address = AddressOf(event.peer);
                slot->deadline = GetTime() + kHelloWaitMs;
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            // Channel 0 goes to admission and not to the caller. HandleControl may destroy the
            // link, so the slot must not be used after the call.
            if (slot && event.channelID == 0)
                HandleControl(event.peer, *slot, event.packet->data, event.packet->dataLength);
            else if (slot && slot->state == Link::State::kConnected && event.packet->dataLength > 0)
            {
                auto packet = std::make_unique<Packet>();
                packet->systemAddress = slot->address;
                packet->guid = slot->guid;
                // The bytes are copied because the ENet packet is destroyed below.
                packet->bytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                packet->length = static_cast<uint32_t>(event.packet->dataLength);
                // The punch-through client's success names the target it opened.
                if (!m_NatFacilitator.IsUnassigned() && slot->address == m_NatFacilitator &&
                    packet->length == 8 && packet->bytes[0] == ID_NAT_PUNCHTHROUGH_SUCCEEDED)
                {
                    BitStream target(packet->bytes.data() + 2, 6);
                    uint32_t ip = 0;
                    uint16_t port = 0;
                    target.Read(ip);
                    target.Read(port);
                    packet->systemAddress = SystemAddress::FromIPv4(uint8_t(ip >> 24), uint8_t(ip >> 16),
                                                                    uint8_t(ip >> 8), uint8_t(ip), port);
                    packet->bytes.resize(2);
                    packet->length = 2;
                }
                m_Queue.push_back(std::move(packet));
            }
            // A received packet belongs to this code, so it is destroyed even when its content was
            // ignored.
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (slot)
            {
                // A timeout carries 0 instead of the orderly mark and so counts as a lost
                // connection. Links that were closing here, or that had not yet introduced
                // themselves, end silently.
                if (slot->state == Link::State::kConnected)
                    Queue(event.data == kOrderly ? ID_DISCONNECTION_NOTIFICATION : ID_CONNECTION_LOST, *slot);
                else if (slot->outgoing && (slot->state == Link::State::kConnecting ||
                                            slot->state == Link::State::kAwaitingAnswer))
                    Queue(ID_CONNECTION_ATTEMPT_FAILED, *slot);
                // Comes after the queueing, which still reads the link's address and GUID.
                slot.reset();
            }
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
    // Done after the events, so an answer that has already arrived counts even if its deadline has
    // just passed.
    PollDeadlines();
}

void KitPeer::PollDeadlines()
{
    if (!m_Host)
        return;
    const uint64_t now = GetTime();
    for (auto& link : m_Links)
    {
        if (!link || link->deadline == 0 || now < link->deadline)
            continue;
        // Our own unanswered attempt is reported as failed; a system that connected but sent no
        // hello is dropped without a message.
        if (link->outgoing &&
            (link->state == Link::State::kConnecting || link->state == Link::State::kAwaitingAnswer))
            Queue(ID_CONNECTION_ATTEMPT_FAILED, *link);
        else if (link->state != Link::State::kAwaitingHello)
        {
            // A link that is closing has no admission left to wait for, so its deadline is lifted
            // and ENet ends it.
            link->deadline = 0;
            continue;
        }
        // The reset raises no disconnect event, so the link has to be removed here as well.
        enet_peer_reset(link->peer);
        link.reset();
    }
}

// Moves a link through admission. A message that does not suit the link's state is ignored. The
// link lives in the list, so once its slot is reset the method must return without touching it.
void KitPeer::HandleControl(ENetPeer* peer, Link& link, const uint8_t* data, size_t length)
{
    BitStream in(data, length);
    uint8_t kind = 0;
    if (!in.Read(kind))
        return;
    if (kind == kHello && link.state == Link::State::kAwaitingHello)
    {
        uint64_t guid = 0;
        uint32_t passwordLength = 0;
        std::string password;
        if (!in.Read(guid) || !in.Read(passwordLength) || passwordLength > kMaxPasswordBytes)
        {
            enet_peer_reset(peer);
            m_Links[static_cast<size_t>(peer - m_Host->peers)].reset();
            return;
        }
        // The length has passed the 256-byte cap by now, so a false claim cannot force a large
        // allocation.
        password.resize(passwordLength);
        if (passwordLength > 0 && !in.ReadBytes(password.data(), passwordLength))
        {
            enet_peer_reset(peer);
            m_Links[static_cast<size_t>(peer - m_Host->peers)].reset();
            return;
        }
        uint8_t refusal = 0;
        unsigned incoming = 0;
        // Only connected systems that came to us count towards the limit; our own outgoing
        // connections do not. This link is still awaiting its hello and is not counted: with a
        // limit of 2 and one connected, it gets in.
        for (const auto& other : m_Links)
            if (other && !other->outgoing && other->state == Link::State::kConnected)
                ++incoming;
        // Checked before the free places, so a wrong password is reported even on a full server.
        if (!m_IncomingPassword.empty() && !PasswordsMatch(m_IncomingPassword, password))
            refusal = ID_INVALID_PASSWORD;
        else if (incoming >= m_MaxIncoming)
            refusal = ID_NO_FREE_INCOMING_CONNECTIONS;
        BitStream answer;
        if (refusal != 0)
        {
            answer.Write(static_cast<uint8_t>(kRefuse));
            answer.Write(refusal);
            SendControl(peer, answer);
            // This form waits until queued packets have gone out; a plain disconnect would discard
            // the refusal just sent.
            enet_peer_disconnect_later(peer, kOrderly);
            link.state = Link::State::kClosing;
            return;
        }
        // The GUID has to be set before the message is queued below, which copies it.
        link.guid.value = guid;
        link.state = Link::State::kConnected;
        link.deadline = 0;
        answer.Write(static_cast<uint8_t>(kAccept));
        answer.Write(m_Guid.value);
        // Already in network order in memory, so the raw bytes are sent and read back the same
        // way. Writing it as a number would swap it on a little-endian machine.
        answer.WriteBytes(&link.address.binaryAddress, 4);
        answer.Write(link.address.port);
        SendControl(peer, answer);
        Queue(ID_NEW_INCOMING_CONNECTION, link);
    }
    else if (kind == kAccept && link.state == Link::State::kAwaitingAnswer)
    {
        uint64_t guid = 0;
        uint32_t seen = 0;
        uint16_t seenPort = 0;
        // A truncated accept changes nothing, and the attempt then fails at its deadline.
        if (!in.Read(guid) || !in.ReadBytes(&seen, 4) || !in.Read(seenPort))
            return;
        link.guid.value = guid;
        link.seenAs.binaryAddress = seen;
        link.seenAs.port = seenPort;
        link.state = Link::State::kConnected;
        link.deadline = 0;
        // Minimum and maximum are equal, so the connection is given up after about this long; the
        // 0 selects ENet's default for the first limit.
        if (link.timeoutMs > 0)
            enet_peer_timeout(peer, 0, link.timeoutMs, link.timeoutMs);
        Queue(ID_CONNECTION_REQUEST_ACCEPTED, link);
    }
    else if (kind == kRefuse && link.state == Link::State::kAwaitingAnswer)
    {
        // Preset, so a refusal without a reason byte reads as a failed attempt.
        uint8_t reason = ID_CONNECTION_ATTEMPT_FAILED;
        in.Read(reason);
        // Only these three ids pass through, so the far side cannot put an arbitrary message id
        // into the caller's queue.
        if (reason != ID_INVALID_PASSWORD && reason != ID_NO_FREE_INCOMING_CONNECTIONS &&
            reason != ID_CONNECTION_BANNED)
            reason = ID_CONNECTION_ATTEMPT_FAILED;
        Queue(reason, link);
        // With the refusal already queued, this state keeps the disconnect event from adding a
        // second message.
        link.state = Link::State::kClosing;
        enet_peer_disconnect(peer, kOrderly);
    }
}

} // namespace netkit
