// A late joiner's replay of 1,000 buffered script RPCs (each a view, its
// mode and an int) from a server over loopback, against ENet sending the
// same RPC packets, reliably, from a host of its own to a client of its own.
// The counter enet_ns is the peer's time for the same thousand sends and the
// flush.
#include "bench/support/BenchMain.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "platform/netkit/Peer.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/network/multiplayer/NetworkManager.h"
#include "runtime/network/multiplayer/NetworkMultiplayerLibrary.h"
#include "runtime/network/multiplayer/NetworkView.h"
#include "runtime/network/multiplayer/StatePacker.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"

namespace
{
constexpr int kCalls = 1000;

struct Game
{
    NetworkManager* server = nullptr;
    netkit::KitPeer client;
    // The peer's own pair and the RPC packets the replay sends.
    ENetHost* enetServer = nullptr;
    ENetHost* enetClient = nullptr;
    ENetPeer* enetPeer = nullptr;
    std::vector<std::vector<uint8_t>> packets;
};

Game* g_Game = nullptr;

bool WaitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done())
        if (std::chrono::steady_clock::now() > until)
            return false;
    return true;
}

void Drain(Game& game, bool server = false)
{
    // Between the timed sends both kit peers take their acknowledgements, as
    // the ENet pair does (while the game starts, the manager takes its own).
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

bool Start()
{
    g_Game = new Game;
    Game& game = *g_Game;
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
    for (int i = 0; i < kCalls; ++i)
    {
        netkit::BitStream parameters;
        WriteViewID(NetworkViewID::MakeSceneID(uint32_t(i % 50 + 1)), parameters);
        parameters.WriteBits(6u, 3);
        StatePacker packer(parameters, false);
        int32_t damage = i;
        packer.Serialize(damage);
        game.server->AddRPCToBuffer("Hit", 1, NetworkViewID::MakeSceneID(uint32_t(i % 50 + 1)), 0,
                                    parameters);
        const uint64_t now = netkit::KitPeer::GetTime();
        netkit::BitStream packet;
        netkit::KitPeer::BuildRpcPacket("Hit", &parameters, &now, packet);
        game.packets.emplace_back(packet.GetData(), packet.GetData() + packet.GetNumberOfBytesUsed());
    }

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

void StartUp()
{
    if (!Start())
        abort();
}

void ShutDown()
{
    if (!g_Game)
        return;
    enet_host_destroy(g_Game->enetClient);
    enet_host_destroy(g_Game->enetServer);
    SetManagerPtrInTable(kManagerNetworkManager, nullptr);
    DestroyObjectUnchecked(g_Game->server);
    delete g_Game;
    g_Game = nullptr;
}

void ThousandBufferedRPCsBesideEnet(benchmark::State& state)
{
    Game& game = *g_Game;
    const PlayerEntry joiner = game.server->GetPlayers()[0];
    RunBesidePrepared(
        state, 1, kCalls, "enet_ns", [&] { Drain(game, true); },
        [&]
        {
            game.server->SendBufferedRPCs(joiner);
            game.server->GetPeer().Flush();
        },
        [&] { Drain(game, true); },
        [&]
        {
            for (const std::vector<uint8_t>& bytes : game.packets)
            {
                ENetPacket* packet =
                    enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
                if (enet_peer_send(game.enetPeer, 1, packet) < 0)
                    enet_packet_destroy(packet);
            }
            enet_host_flush(game.enetServer);
        });
}
BENCHMARK(ThousandBufferedRPCsBesideEnet)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

const BenchRatio kRatios[] = {
    {"a late joiner's replay of 1,000 buffered RPCs: the manager over the kit vs ENet sending their packets",
     "ThousandBufferedRPCsBesideEnet/iterations:50/manual_time", "enet_ns", 1.3, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, StartUp, ShutDown, PersistenceStartUp(),
                                 NetworkMultiplayerStartUp(), SceneStartUp())
