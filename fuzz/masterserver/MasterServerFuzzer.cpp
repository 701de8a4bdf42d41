// Any bytes as the master server's messages to its client: each message is a
// kind pick (the query reply 78, the redirect 201, the notice 202, the row
// identifier 200 or any id), a 16-bit length and that many bytes, handed to
// the client as its update hands them on.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/netkit/Peer.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/network/multiplayer/MasterServerInterface.h"
#include "runtime/network/multiplayer/NetworkManager.h"
#include "runtime/network/multiplayer/NetworkMultiplayerLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"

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
}

const uint8_t kKinds[] = {78, 201, 202, 200, 14, 20};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        Start();
        started = true;
    }
    auto* manager = static_cast<NetworkManager*>(CreateObjectOfClass(NetworkManager::kClassID));
    manager->Reset();
    SetManagerPtrInTable(kManagerNetworkManager, manager);
    auto* client = static_cast<MasterServerInterface*>(CreateObjectOfClass(MasterServerInterface::kClassID));
    SetManagerPtrInTable(kManagerMasterServerInterface, client);
    // Connections go to a port nothing listens on.
    client->SetAddress(netkit::SystemAddress::FromIPv4(127, 0, 0, 1, 9));
    size_t at = 0;
    while (at + 3 <= size)
    {
        const uint8_t pick = data[at];
        size_t length = (size_t(data[at + 1]) << 8 | data[at + 2]) % 2048;
        at += 3;
        if (length > size - at)
            length = size - at;
        netkit::Packet packet;
        packet.systemAddress = client->GetAddress();
        packet.bytes.push_back(pick < sizeof(kKinds) * 40 ? kKinds[pick % sizeof(kKinds)] : pick);
        packet.bytes.insert(packet.bytes.end(), data + at, data + at + length);
        packet.length = static_cast<uint32_t>(packet.bytes.size());
        client->ProcessPacket(packet);
        at += length;
    }
    SetManagerPtrInTable(kManagerMasterServerInterface, nullptr);
    DestroyObjectUnchecked(client);
    SetManagerPtrInTable(kManagerNetworkManager, nullptr);
    DestroyObjectUnchecked(manager);
    return 0;
}
