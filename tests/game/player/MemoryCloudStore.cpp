/*
 * Keeps a cloud store's state in statics, swaps the store in and out as the platform binding's
 * cloud feature, and describes its class to the managed type system. Because the state is static,
 * tests read the counters and values without holding the component, and the values outlast it
 * until the next Install clears them.
 */
#include "tests/game/player/MemoryCloudStore.h"

#include "game/plugins/GameMetadata.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "managed/engine/core/GameObject.h"

namespace GameTests
{

bool MemoryCloudStore::s_Available = true;
int MemoryCloudStore::s_Syncs = 0;
int MemoryCloudStore::s_Writes = 0;
std::map<std::string, std::string> MemoryCloudStore::s_Values;

void MemoryCloudStore::Install()
{
    s_Available = true;
    s_Syncs = 0;
    s_Writes = 0;
    s_Values.clear();
    // An earlier test's quit may have taken the host for good.
    game::PlatformBinding::s_Destroyed = false;
    game::PlatformBinding::s_Quitting = false;
    game::PlatformBinding* host = game::PlatformBinding::get_Current();
    // The component lives on the binding's own game object, so the flags above must be cleared
    // before the host is asked for.
    game::PlatformBinding::s_CloudServices = host->get_gameObject()->AddComponent<MemoryCloudStore>();
}

void MemoryCloudStore::Uninstall()
{
    // The cast keeps a feature of another type from being destroyed here. The store is found
    // through the binding's pointer, so that pointer is cleared last.
    if (auto* store = pravik::As<MemoryCloudStore>(game::PlatformBinding::s_CloudServices))
        TavroEngine::Object::DestroyImmediate(store);
    game::PlatformBinding::s_CloudServices = nullptr;
}

namespace
{
pravik::MethodInfo kMemoryStoreMethods[] = {
    PRAVIK_CTOR(MemoryCloudStore, game::kPublicMethod),
    PRAVIK_METHOD(MemoryCloudStore, IsAvailable, game::kVirtualMethod),
    PRAVIK_METHOD(MemoryCloudStore, Synchronise, game::kVirtualMethod),
    PRAVIK_METHOD(MemoryCloudStore, SetString, game::kVirtualMethod),
    PRAVIK_METHOD(MemoryCloudStore, GetString, game::kVirtualMethod),
};
} // namespace
PRAVIK_DEFINE_CLASS(MemoryCloudStore, {.image = game::kGameImage,
                                       .nameSpace = "GameTests",
                                       .name = "MemoryCloudStore",
                                       .methods = kMemoryStoreMethods});

} // namespace GameTests
