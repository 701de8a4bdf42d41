#pragma once

// A network manager serving one kit client over loopback, beside an ENet host
// and client of their own sending prepared packets: the pair the multiplayer
// benchmarks time the manager against.
#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/netkit/Peer.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/network/multiplayer/NetworkManager.h"

namespace loopback_game
{
struct Game
{
    NetworkManager* server = nullptr;
    netkit::KitPeer client;
    // The peer's own pair and the packets it sends in the manager's place.
    ENetHost* enetServer = nullptr;
    ENetHost* enetClient = nullptr;
    ENetPeer* enetPeer = nullptr;
    std::vector<std::vector<uint8_t>> packets;
};

inline bool WaitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done())
        if (std::chrono::steady_clock::now() > until)
            return false;
    return true;
}

// Between the timed sends the receiving sides take what arrived, as the ENet
// pair does; with `server` the manager's peer takes its acknowledgements too.
inline void Drain(Game& game, bool server = false)
{
    while (netkit::Packet* packet = game.client.Receive())
        game.client.DeallocatePacket(packet);
    while (netkit::Packet* packet = server ? game.server->GetPeer().Receive() : nullptr)
        game.server->GetPeer().DeallocatePacket(packet);
    ENetEvent event;
    for (ENetHost* host : {game.enetClient, game.enetServer})
        while (host != nullptr && enet_host_service(host, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
}

// A server started in place with the kit client joined as its one player;
// nothing is sent from the frame update afterwards.
inline bool JoinOneClient(Game& game)
{
    game.server = static_cast<NetworkManager*>(CreateObjectOfClass(NetworkManager::kClassID));
    game.server->Reset();
    SetManagerPtrInTable(kManagerNetworkManager, game.server);
    if (!game.server->ForceServer(4, 0, "127.0.0.1") || !game.client.Startup(0, 0, "127.0.0.1") ||
        !game.client.Connect("127.0.0.1", game.server->GetLocalPort(), nullptr, 0))
        return false;
    bool accepted = false;
    if (!WaitFor(
            [&]
            {
                game.server->NetworkUpdate();
                while (netkit::Packet* packet = game.client.Receive())
                {
                    accepted = accepted || packet->data()[0] == netkit::ID_CONNECTION_REQUEST_ACCEPTED;
                    game.client.DeallocatePacket(packet);
                }
                return accepted;
            }))
        return false;
    const uint8_t init[] = {kClientInit, 0, 0, 0, 1};
    game.client.Send(init, sizeof(init), netkit::HIGH_PRIORITY, netkit::RELIABLE_ORDERED, 0,
                     netkit::SystemAddress::FromIPv4(127, 0, 0, 1, game.server->GetLocalPort()), false);
    if (!WaitFor(
            [&]
            {
                game.server->NetworkUpdate();
                Drain(game);
                return game.server->GetPlayers().size() == 1;
            }))
        return false;
    game.server->SetSendRate(0.0f);
    return true;
}

inline bool ConnectEnetPair(Game& game)
{
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    any.port = 0;
    ENetAddress loopback{};
    enet_address_set_host_ip(&loopback, "127.0.0.1");
    game.enetServer = enet_host_create(&loopback, 8, 33, 0, 0);
    game.enetClient = enet_host_create(&any, 1, 33, 0, 0);
    if (!game.enetServer || !game.enetClient)
        return false;
    ENetAddress bound{};
    enet_socket_get_address(game.enetServer->socket, &bound);
    loopback.port = bound.port;
    enet_host_connect(game.enetClient, &loopback, 33, 0);
    if (!WaitFor(
            [&]
            {
                ENetEvent event;
                while (enet_host_service(game.enetServer, &event, 0) > 0)
                    if (event.type == ENET_EVENT_TYPE_CONNECT)
                        game.enetPeer = event.peer;
                enet_host_service(game.enetClient, &event, 0);
                return game.enetPeer != nullptr && game.enetPeer->state == ENET_PEER_STATE_CONNECTED;
            }))
        return false;
    Drain(game);
    return true;
}

// The peer's side of a timed run: every prepared packet, then the flush.
inline void SendPreparedPackets(Game& game, uint32_t flags)
{
    for (const std::vector<uint8_t>& bytes : game.packets)
    {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
        if (enet_peer_send(game.enetPeer, 1, packet) < 0)
            enet_packet_destroy(packet);
    }
    enet_host_flush(game.enetServer);
}

inline void ShutDown(Game*& game)
{
    if (!game)
        return;
    enet_host_destroy(game->enetClient);
    enet_host_destroy(game->enetServer);
    SetManagerPtrInTable(kManagerNetworkManager, nullptr);
    DestroyObjectUnchecked(game->server);
    delete game;
    game = nullptr;
}
} // namespace loopback_game
