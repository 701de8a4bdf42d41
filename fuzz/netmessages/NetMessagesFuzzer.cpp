// Any bytes as the messages one peer sends a network manager, at a server
// (with a registered player and a view) and at a client (after its 129):
// the first byte picks the sender among four addresses, the next two the
// message length; every message is dispatched as the per-frame update would.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/netkit/Peer.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/network/multiplayer/NetworkManager.h"
#include "runtime/network/multiplayer/NetworkMultiplayerLibrary.h"
#include "runtime/network/multiplayer/NetworkView.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"

namespace
{
void QuietReport(const char*, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, void*) {}

// Runs once per process, guarded by the static flag in the entry point, so every input shares one
// started engine. The log callback goes in only after StartEngine has succeeded.
void Start()
{
    static const EngineLibraryStartUp libraries[] = {PersistenceStartUp(), SceneStartUp(),
                                                     NetworkMultiplayerStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    if (!StartEngine(options))
        abort();
    SetLogMessageCallback(&QuietReport);
}

netkit::SystemAddress Sender(uint8_t pick)
{
    return netkit::SystemAddress::FromIPv4(10, 0, 0, static_cast<uint8_t>(1 + pick % 4), 5000);
}

void Deliver(NetworkManager& manager, const netkit::SystemAddress& from, const uint8_t* data, size_t size)
{
    netkit::Packet packet;
    packet.systemAddress = from;
    packet.bytes.assign(data, data + size);
    packet.length = static_cast<uint32_t>(size);
    // -1 marks an empty message, which has no id byte and is dropped below without reaching the
    // manager.
    int id = size > 0 ? data[0] : -1;
    // A timestamped message has its real id at index 9, hence the minimum of 10 bytes. A shorter
    // one is dispatched under ID_TIMESTAMP itself.
    if (id == netkit::ID_TIMESTAMP && size >= 10)
        id = data[9];
    if (id < 0)
        return;
    // The manager is handed the address of a local, so it has to be cleared again before this
    // function returns.
    manager.SetCurrentPacket(&packet);
    manager.ProcessPacket(id);
    manager.SetCurrentPacket(nullptr);
}

void Run(bool server, const uint8_t* data, size_t size)
{
    auto* manager = static_cast<NetworkManager*>(CreateObjectOfClass(NetworkManager::kClassID));
    manager->Reset();
    SetManagerPtrInTable(kManagerNetworkManager, manager);
    GameObject* object = CreateGameObject("Fuzzed", "Transform", nullptr);
    EngineString error;
    auto* view = static_cast<NetworkView*>(AddComponentByName(*object, "NetworkView", error));
    if (!view)
        abort();
    view->SetObserved(object->QueryComponent<Transform>());
    view->SetViewID(NetworkViewID::MakeSceneID(1));
    if (server)
    {
        // Port 0 binds a free loopback port; sends to the made-up senders fail quietly.
        manager->ForceServer(8, 0, "127.0.0.1");
        const uint8_t init[] = {131, 0, 0, 0, 1};
        Deliver(*manager, Sender(0), init, sizeof(init));
    }
    else
    {
        // The acceptance comes before the 129 message, and both come from Sender(0), so later
        // picks that are multiples of 4 speak as the system that accepted this client.
        const uint8_t accepted[] = {netkit::ID_CONNECTION_REQUEST_ACCEPTED};
        Deliver(*manager, Sender(0), accepted, 1);
        const uint8_t init[] = {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 3};
        Deliver(*manager, Sender(0), init, sizeof(init));
    }
    size_t at = 0;
    while (at + 3 <= size)
    {
        const netkit::SystemAddress from = Sender(data[at]);
        // Big-endian length, wrapped to 0 to 511: bytes 2 and 5 read as 517 and give 5.
        size_t length = (size_t(data[at + 1]) << 8 | data[at + 2]) % 512;
        at += 3;
        // A length beyond the input takes what is left, so the last message may be short. The loop
        // condition keeps at within size, so the subtraction cannot wrap.
        if (length > size - at)
            length = size - at;
        Deliver(*manager, from, data + at, length);
        at += length;
    }
    // The view's object goes while the manager is still registered. The table entry is then
    // cleared before the manager is destroyed, so it never points at a dead object when the next
    // Run begins.
    DestroyGameObjectHierarchy(*object);
    SetManagerPtrInTable(kManagerNetworkManager, nullptr);
    DestroyObjectUnchecked(manager);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        Start();
        started = true;
    }
    Run(true, data, size);
    Run(false, data, size);
    return 0;
}
