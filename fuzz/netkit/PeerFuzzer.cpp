// The network kit's peer on the loopback, fed arbitrary bytes from the other
// side of its socket: the admission exchange and the messages of a
// connection, at the accepting side and at the connecting one, and raw
// datagrams beside ENet's own. The first byte picks the side (and the
// accepting side's limit and password); the rest is a list of messages, each
// a channel byte (bit 7: unreliable; the rest modulo the channels, 0 the
// kit's control channel), a length byte and that many bytes. The peer raises
// only the kit's packets, never an empty one, and keeps its connections
// within its limit. A connection that cannot be made in time (a loaded
// machine) ends the input without a judgement.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/netkit/Peer.h"

namespace
{
using Clock = std::chrono::steady_clock;

// ENet's channels as the kit opens them: its control channel and the
// caller's 32 ordering channels.
constexpr size_t kChannels = 33;
constexpr auto kConnectTime = std::chrono::milliseconds(500);

struct Message
{
    uint8_t channel;
    bool reliable;
    std::vector<uint8_t> bytes;
};

std::vector<Message> Messages(const uint8_t* data, size_t size)
{
    std::vector<Message> messages;
    size_t at = 0;
    while (at + 2 <= size)
    {
        Message m;
        m.channel = uint8_t((data[at] & 0x7F) % kChannels);
        m.reliable = (data[at] & 0x80) == 0;
        const size_t length = data[at + 1];
        at += 2;
        const size_t taken = length < size - at ? length : size - at;
        m.bytes.assign(data + at, data + at + taken);
        at += taken;
        messages.push_back(std::move(m));
    }
    return messages;
}

struct HostDeleter
{
    void operator()(ENetHost* host) const { enet_host_destroy(host); }
};
using Host = std::unique_ptr<ENetHost, HostDeleter>;

Host RawHost(const ENetAddress* bind, size_t peers)
{
    return Host(enet_host_create(bind, peers, kChannels, 0, 0));
}

// Every packet the kit raises: its own message ids or a connection's bytes.
void Drain(netkit::KitPeer& peer, unsigned mostConnections)
{
    while (netkit::Packet* packet = peer.Receive())
    {
        if (packet->length == 0 || packet->length != packet->bytes.size())
            std::abort();
        peer.DeallocatePacket(packet);
    }
    // The spare slots serve the systems that are refused, never more
    // connections than the limit.
    if (peer.NumberOfConnections() > mostConnections)
        std::abort();
}

// Services the raw host once; the connect event it saw, if any.
ENetPeer* ServiceRaw(ENetHost* host, std::vector<uint8_t>* control)
{
    ENetPeer* connected = nullptr;
    ENetEvent event;
    while (enet_host_service(host, &event, 0) > 0)
    {
        if (event.type == ENET_EVENT_TYPE_CONNECT)
            connected = event.peer;
        else if (event.type == ENET_EVENT_TYPE_RECEIVE)
        {
            if (control != nullptr && event.channelID == 0)
                control->assign(event.packet->data, event.packet->data + event.packet->dataLength);
            enet_packet_destroy(event.packet);
        }
    }
    return connected;
}

void Send(ENetHost* host, ENetPeer* to, const std::vector<Message>& messages)
{
    for (const Message& m : messages)
    {
        ENetPacket* packet =
            enet_packet_create(m.bytes.data(), m.bytes.size(),
                               m.reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
        if (packet != nullptr && enet_peer_send(to, m.channel, packet) < 0)
            enet_packet_destroy(packet);
    }
    enet_host_flush(host);
}

// Lets both sides trade what is in flight: a few passes after the last one
// that moved anything.
void Settle(ENetHost* raw, netkit::KitPeer& peer, unsigned mostConnections)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(50);
    for (int quiet = 0; quiet < 3 && Clock::now() < until; ++quiet)
    {
        ServiceRaw(raw, nullptr);
        Drain(peer, mostConnections);
        usleep(200);
    }
}

ENetAddress Loopback(uint16_t port)
{
    ENetAddress address{};
    address.host = htonl(INADDR_LOOPBACK);
    address.port = port;
    return address;
}

// A system connects to the peer (limit: bits 4-5 of the setup; bit 2: a
// password) and speaks to it.
void Accepting(uint8_t setup, const std::vector<Message>& messages)
{
    const unsigned maxIncoming = setup >> 4 & 3;
    netkit::KitPeer peer;
    if (!peer.Startup(uint16_t(maxIncoming), 0, "127.0.0.1"))
        return;
    if ((setup & 4) != 0)
        peer.SetIncomingPassword("secret", 6);
    Host raw = RawHost(nullptr, 1);
    if (raw == nullptr)
        return;
    const ENetAddress address = Loopback(peer.GetInternalID().port);
    ENetPeer* link = enet_host_connect(raw.get(), &address, kChannels, 0);
    if (link == nullptr)
        return;
    const Clock::time_point until = Clock::now() + kConnectTime;
    bool connected = false;
    while (!connected && Clock::now() < until)
    {
        connected = ServiceRaw(raw.get(), nullptr) != nullptr;
        Drain(peer, maxIncoming);
    }
    if (!connected)
        return;
    Send(raw.get(), link, messages);
    Settle(raw.get(), peer, maxIncoming);
}

// The peer connects to a system that answers it (bit 2 of the setup: with
// a password).
void Connecting(uint8_t setup, const std::vector<Message>& messages)
{
    netkit::KitPeer peer;
    if (!peer.Startup(0, 0, "127.0.0.1"))
        return;
    ENetAddress bind = Loopback(0);
    Host raw = RawHost(&bind, 1);
    if (raw == nullptr)
        return;
    ENetAddress bound{};
    enet_socket_get_address(raw->socket, &bound);
    // The system may be the punch-through facilitator, whose success
    // message the peer passes on as the target's own.
    if ((setup & 8) != 0)
        peer.AttachNatPunchthrough(netkit::SystemAddress::FromIPv4(127, 0, 0, 1, bound.port));
    const char* password = (setup & 4) != 0 ? "secret" : nullptr;
    if (!peer.Connect("127.0.0.1", bound.port, password, password != nullptr ? 6 : 0, 0, 1, 500, 1000))
        std::abort();
    const Clock::time_point until = Clock::now() + kConnectTime;
    ENetPeer* link = nullptr;
    std::vector<uint8_t> hello;
    while ((link == nullptr || hello.empty()) && Clock::now() < until)
    {
        if (ENetPeer* seen = ServiceRaw(raw.get(), &hello))
            link = seen;
        Drain(peer, 1);
    }
    if (link == nullptr || hello.empty())
        return;
    Send(raw.get(), link, messages);
    Settle(raw.get(), peer, 1);
}

// Datagrams of no connection, each message's bytes, at the peer's socket.
void Unconnected(const std::vector<Message>& messages)
{
    netkit::KitPeer peer;
    if (!peer.Startup(2, 0, "127.0.0.1"))
        return;
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket < 0)
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(peer.GetInternalID().port);
    for (const Message& m : messages)
        sendto(socket, m.bytes.data(), m.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    for (int pass = 0; pass < 3; ++pass)
    {
        Drain(peer, 0);
        usleep(200);
    }
    close(socket);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = enet_initialize() == 0;
    if (!started || size == 0)
        return 0;
    const std::vector<Message> messages = Messages(data + 1, size - 1);
    switch (data[0] & 3)
    {
    case 0:
    case 3:
        Accepting(data[0], messages);
        break;
    case 1:
        Connecting(data[0], messages);
        break;
    default:
        Unconnected(messages);
        break;
    }
    return 0;
}
