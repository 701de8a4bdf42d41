// Any bytes as the remote procedure calls peers send a network manager, at a
// server (with two registered players, a prefab and a view) and at a client
// (after its 129): each call is a sender pick, a procedure pick (the four
// built-ins, a script procedure, or the remove command 130), a 16-bit length
// and that many parameter bytes, dispatched as the per-frame update would.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/netkit/Peer.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/network/multiplayer/NetworkManager.h"
#include "runtime/network/multiplayer/NetworkMultiplayerLibrary.h"
#include "runtime/network/multiplayer/NetworkRPC.h"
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

void Start()
{
    static const EngineLibraryStartUp libraries[] = {PersistenceStartUp(), SceneStartUp(),
                                                     NetworkMultiplayerStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    if (!StartEngine(options))
        abort();
    SetLogMessageCallback(&QuietReport);
    // The name has to match the last entry of kNames, the one script procedure the fuzzed calls
    // can pick.
    RegisterScriptRPC("Hit", 0);
}

netkit::SystemAddress Sender(uint8_t pick)
{
    return netkit::SystemAddress::FromIPv4(10, 0, 0, static_cast<uint8_t>(1 + pick % 4), 5000);
}

// Indexed by pick % 6 for remainders 0 to 4, while remainder 5 means the remove command. Adding a
// name here means changing that modulus and the test for 5 in Run as well.
const char* const kNames[] = {kRPCNetworkInstantiate, kRPCReceiveViewIDBatch, kRPCRequestViewIDBatch,
                              kRPCNetworkDestroy, "Hit"};

void Deliver(NetworkManager& manager, const netkit::SystemAddress& from, const std::vector<uint8_t>& bytes)
{
    netkit::Packet packet;
    packet.systemAddress = from;
    packet.bytes = bytes;
    packet.length = static_cast<uint32_t>(bytes.size());
    int id = bytes.empty() ? -1 : bytes[0];
    // The id of a timestamped packet sits at index 9. This matters for calls built with a time in
    // Run as well as for raw bytes.
    if (id == netkit::ID_TIMESTAMP && bytes.size() >= 10)
        id = bytes[9];
    if (id < 0)
        return;
    // Set only around the dispatch, because packet dies with this call.
    manager.SetCurrentPacket(&packet);
    manager.ProcessPacket(id);
    manager.SetCurrentPacket(nullptr);
}

// Builds a manager, an object with a view and a prefab with a view for one role, plays the calls,
// then removes everything, since the engine and its object registry outlive the run.
void Run(bool server, const uint8_t* data, size_t size)
{
    auto* manager = static_cast<NetworkManager*>(CreateObjectOfClass(NetworkManager::kClassID));
    manager->Reset();
    SetManagerPtrInTable(kManagerNetworkManager, manager);
    GameObject* object = CreateGameObject("Fuzzed", "Transform", nullptr);
    GameObject* prefab = CreateGameObject("Prefab", "Transform", nullptr);
    EngineString error;
    auto* view = static_cast<NetworkView*>(AddComponentByName(*object, "NetworkView", error));
    if (!view || !AddComponentByName(*prefab, "NetworkView", error))
        abort();
    view->SetViewID(NetworkViewID::MakeSceneID(1));
    NetworkGUID guid;
    manager->GetAssetToPrefab()[guid] = PPtr<GameObject>(prefab);
    if (server)
    {
        // Port 0 binds a free loopback port; sends to the made-up senders fail quietly.
        manager->ForceServer(8, 0, "127.0.0.1");
        // Registers the senders of picks 0 and 1 (modulo 4). Picks 2 and 3 remain addresses that
        // this setup never introduced to the server.
        const std::vector<uint8_t> init = {131, 0, 0, 0, 1};
        Deliver(*manager, Sender(0), init);
        Deliver(*manager, Sender(1), init);
    }
    else
    {
        Deliver(*manager, Sender(0), {netkit::ID_CONNECTION_REQUEST_ACCEPTED});
        Deliver(*manager, Sender(0),
                {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 3});
    }
    size_t at = 0;
    // A call needs its four header bytes; one to three trailing bytes are ignored.
    while (at + 4 <= size)
    {
        const netkit::SystemAddress from = Sender(data[at]);
        const uint8_t pick = data[at + 1];
        // Big-endian and wrapped to 0 to 1023: bytes 4 and 3 read as 1027 and give 3. The clamp
        // below then limits it to the bytes that remain.
        size_t length = (size_t(data[at + 2]) << 8 | data[at + 3]) % 1024;
        at += 4;
        if (length > size - at)
            length = size - at;
        if (pick % 6 == 5)
        {
            // The remove command is no procedure call, so its bytes follow the id directly instead
            // of going through BuildRpcPacket.
            std::vector<uint8_t> remove = {130};
            remove.insert(remove.end(), data + at, data + at + length);
            Deliver(*manager, from, remove);
        }
        else
        {
            netkit::BitStream parameters;
            parameters.WriteBytes(data + at, length);
            netkit::BitStream packet;
            const uint64_t time = 1000;
            // The top bit of the pick adds a time, while the remainder still chooses the name: 2
            // and 128 both select kRPCRequestViewIDBatch (128 % 6 is 2), but only 128 passes a
            // time.
            netkit::KitPeer::BuildRpcPacket(kNames[pick % 6], &parameters, pick & 0x80 ? &time : nullptr,
                                            packet);
            Deliver(*manager, from,
                    std::vector<uint8_t>(packet.GetData(), packet.GetData() + packet.GetNumberOfBytesUsed()));
        }
        at += length;
    }
    // Unregistered before it is destroyed, so the table never holds a dead manager. The game
    // objects are destroyed afterwards, with no network manager registered.
    SetManagerPtrInTable(kManagerNetworkManager, nullptr);
    DestroyObjectUnchecked(manager);
    // The objects the run made and whatever the calls instantiated.
    dynamic_array<Object*> left(kMemTempAlloc);
    // Calls may have created objects Run holds no pointer to, so the cleanup asks the registry for
    // the live game objects rather than destroying just object and prefab.
    FindObjectsOfType(GameObject::kClassID, left, false);
    std::vector<int32_t> ids;
    for (Object* gameObject : left)
        ids.push_back(gameObject->GetInstanceID());
    // Destroying one hierarchy also destroys its children, whose pointers in left would then
    // dangle. Looking each id up again skips those already gone, and the parent test starts
    // destruction only at roots.
    for (int32_t id : ids)
        if (auto* gameObject = static_cast<GameObject*>(FindLiveObjectByInstanceID(id)))
            if (Transform* transform = gameObject->FindTransform(); transform && !transform->GetParent())
                DestroyGameObjectHierarchy(*gameObject);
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
