// A state-sending pass of 1,000 synchronised network views (unreliable, so
// each pass packs and sends every view's full transform) from a server to one
// client over loopback, against ENet sending the same packets from a host of
// its own to a client of its own. The counter enet_ns is the peer's time for
// the same thousand sends and the flush.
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
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"

namespace
{
constexpr int kViews = 1000;

struct Game
{
    NetworkManager* server = nullptr;
    netkit::KitPeer client;
    std::vector<NetworkView*> views;
    // The peer's own pair and the packets our views send.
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

void Drain(Game& game)
{
    while (netkit::Packet* packet = game.client.Receive())
        game.client.DeallocatePacket(packet);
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
    // Nothing is sent from the frame update meanwhile: the passes are the benchmark's.
    game.server->SetSendRate(0.0f);
    for (int i = 0; i < kViews; ++i)
    {
        GameObject* object = CreateGameObject("Networked", "Transform", nullptr);
        EngineString error;
        auto* view = static_cast<NetworkView*>(AddComponentByName(*object, "NetworkView", error));
        view->RemoveFromManager();
        view->SetStateSynchronization(NetworkView::kUnreliable);
        view->AddToManager();
        view->SetObserved(object->QueryComponent<Transform>());
        view->SetViewID(NetworkViewID::MakeSceneID(uint32_t(i + 1)));
        object->QueryComponent<Transform>()->SetLocalPosition(Vector3f(float(i), 1, 2));
        game.views.push_back(view);
        netkit::BitStream stream;
        view->PackState(stream, nullptr, nullptr, 0, kStateUpdate);
        game.packets.emplace_back(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    }
    // Every view's initial state goes out once, before the timed passes.
    for (NetworkView* view : game.views)
        view->SendStateToAllButOwner();
    game.server->GetPeer().Flush();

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

void ThousandViewsBesideEnet(benchmark::State& state)
{
    Game& game = *g_Game;
    RunBesidePrepared(
        state, 1, kViews, "enet_ns", [&] { Drain(game); },
        [&]
        {
            for (NetworkView* view : game.views)
                view->SendStateToAllButOwner();
            game.server->GetPeer().Flush();
        },
        [&] { Drain(game); },
        [&]
        {
            for (const std::vector<uint8_t>& bytes : game.packets)
            {
                ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), 0);
                if (enet_peer_send(game.enetPeer, 1, packet) < 0)
                    enet_packet_destroy(packet);
            }
            enet_host_flush(game.enetServer);
        });
}
BENCHMARK(ThousandViewsBesideEnet)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

const BenchRatio kRatios[] = {
    {"a send pass of 1,000 synchronised views: network views over the kit vs ENet sending their bytes",
     "ThousandViewsBesideEnet/iterations:50/manual_time", "enet_ns", 1.3, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, StartUp, ShutDown, PersistenceStartUp(),
                                 NetworkMultiplayerStartUp(), SceneStartUp())
