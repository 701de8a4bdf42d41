// A late joiner's replay of 1,000 buffered script RPCs (each a view, its
// mode and an int) from a server over loopback, against ENet sending the
// same RPC packets, reliably, from a host of its own to a client of its own.
// The counter enet_ns is the peer's time for the same thousand sends and the
// flush.
#include "bench/support/BenchMain.h"

#include <cstdint>
#include <vector>

#include "bench/network/LoopbackGame.h"
#include "bench/support/TimedBeside.h"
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
using loopback_game::Game;

constexpr int kCalls = 1000;

Game* g_Game = nullptr;

bool Start()
{
    g_Game = new Game;
    Game& game = *g_Game;
    if (!loopback_game::JoinOneClient(game))
        return false;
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
    return loopback_game::ConnectEnetPair(game);
}

void StartUp()
{
    if (!Start())
        abort();
}

void ShutDown()
{
    loopback_game::ShutDown(g_Game);
}

void ThousandBufferedRPCsBesideEnet(benchmark::State& state)
{
    Game& game = *g_Game;
    const PlayerEntry joiner = game.server->GetPlayers()[0];
    RunBesidePrepared(
        state, 1, kCalls, "enet_ns", [&] { loopback_game::Drain(game, true); },
        [&]
        {
            game.server->SendBufferedRPCs(joiner);
            game.server->GetPeer().Flush();
        },
        [&] { loopback_game::Drain(game, true); },
        [&] { loopback_game::SendPreparedPackets(game, ENET_PACKET_FLAG_RELIABLE); });
}
BENCHMARK(ThousandBufferedRPCsBesideEnet)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

const BenchRatio kRatios[] = {
    {"a late joiner's replay of 1,000 buffered RPCs: the manager over the kit vs ENet sending their packets",
     "ThousandBufferedRPCsBesideEnet/iterations:50/manual_time", "enet_ns", 1.3, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, StartUp, ShutDown, PersistenceStartUp(), SceneStartUp(),
                                 NetworkMultiplayerStartUp())
