// A state-sending pass of 1,000 synchronised network views (unreliable, so
// each pass packs and sends every view's full transform) from a server to one
// client over loopback, against ENet sending the same packets from a host of
// its own to a client of its own. The counter enet_ns is the peer's time for
// the same thousand sends and the flush.
#include "bench/support/BenchMain.h"

#include <cstdint>
#include <vector>

#include "bench/network/LoopbackGame.h"
#include "bench/support/TimedBeside.h"
#include "runtime/network/multiplayer/NetworkMultiplayerLibrary.h"
#include "runtime/network/multiplayer/NetworkView.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"

namespace
{
using loopback_game::Game;

constexpr int kViews = 1000;

Game* g_Game = nullptr;
std::vector<NetworkView*> g_Views;

bool Start()
{
    g_Game = new Game;
    Game& game = *g_Game;
    if (!loopback_game::JoinOneClient(game))
        return false;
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
        g_Views.push_back(view);
        netkit::BitStream stream;
        view->PackState(stream, nullptr, nullptr, 0, kStateUpdate);
        game.packets.emplace_back(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    }
    // Every view's initial state goes out once, before the timed passes.
    for (NetworkView* view : g_Views)
        view->SendStateToAllButOwner();
    game.server->GetPeer().Flush();
    return loopback_game::ConnectEnetPair(game);
}

void StartUp()
{
    if (!Start())
        abort();
}

void ShutDown()
{
    g_Views.clear();
    loopback_game::ShutDown(g_Game);
}

void ThousandViewsBesideEnet(benchmark::State& state)
{
    Game& game = *g_Game;
    RunBesidePrepared(
        state, 1, kViews, "enet_ns", [&] { loopback_game::Drain(game); },
        [&]
        {
            for (NetworkView* view : g_Views)
                view->SendStateToAllButOwner();
            game.server->GetPeer().Flush();
        },
        [&] { loopback_game::Drain(game); }, [&] { loopback_game::SendPreparedPackets(game, 0); });
}
BENCHMARK(ThousandViewsBesideEnet)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

const BenchRatio kRatios[] = {
    {"a send pass of 1,000 synchronised views: network views over the kit vs ENet sending their bytes",
     "ThousandViewsBesideEnet/iterations:50/manual_time", "enet_ns", 1.3, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, StartUp, ShutDown, PersistenceStartUp(), SceneStartUp(),
                                 NetworkMultiplayerStartUp())
