/*
 * Maps 128-bit identifiers to interface pointers and exposes lookup and registration through a
 * static function table. The table itself is always filled in, but its functions work on a
 * registry that exists only between CreateRegistry and DestroyRegistry. Outside that span lookups
 * return null and registrations are dropped. The registry stores bare pointers and does not delete
 * the interfaces, so a registered object must outlive its use.
 */
#include "runtime/gfxdevice/PluginInterfaceRegistry.h"

#include <map>
#include <utility>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"

namespace
{
using Key = std::pair<uint64_t, uint64_t>;
using Registry =
    std::map<Key, void*, std::less<Key>, LabelAllocator<std::pair<const Key, void*>, kMemPermanent>>;

Registry* g_Registry = nullptr;

void* FindInterface(PluginInterfaceGUID guid)
{
    if (g_Registry == nullptr)
        return nullptr;
    Registry::const_iterator found = g_Registry->find(Key(guid.high, guid.low));
    return found != g_Registry->end() ? found->second : nullptr;
}

void RegisterInterface(PluginInterfaceGUID guid, void* interface)
{
    if (g_Registry != nullptr)
        g_Registry->emplace(Key(guid.high, guid.low), interface);
}

PluginInterfaces g_Table = {&FindInterface, &RegisterInterface};

int GetPluginRenderer()
{
    return int(GetPluginRendererType());
}

void RegisterDeviceEventCallback(PluginGfxDeviceEventCallback callback)
{
    GlobalCallbacks::Get().gfxDeviceEvent.Register(callback);
}

void UnregisterDeviceEventCallback(PluginGfxDeviceEventCallback callback)
{
    GlobalCallbacks::Get().gfxDeviceEvent.Unregister(callback);
}

PluginGraphicsInterface g_GraphicsInterface = {&GetPluginRenderer, &RegisterDeviceEventCallback,
                                               &UnregisterDeviceEventCallback};

void CreateRegistry(void*)
{
    if (g_Registry == nullptr)
        g_Registry = TavroNew<Registry>(kMemPermanent);
    // Registered as soon as the map exists; because emplace keeps the first entry, a later
    // registration under this identifier cannot replace it.
    RegisterInterface(kPluginGraphicsInterfaceGUID, &g_GraphicsInterface);
}

void DestroyRegistry(void*)
{
    TavroDelete(g_Registry, kMemPermanent);
    // Clearing the pointer makes later calls through the table take their null branch instead of
    // reaching the deleted map.
    g_Registry = nullptr;
}

// Early, before other systems register their interfaces.
StaticInitAndCleanupRegistration g_RegistryRegistration(&CreateRegistry, &DestroyRegistry, -1000);
} // namespace

PluginInterfaces& GetPluginInterfaces()
{
    return g_Table;
}
