#include "runtime/foundation/object/ModuleRegistration.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
const char* const kModuleNames[kEngineModuleCount] = {
    "Animation", "Audio",         "ParticleSystem", "LegacyParticles", "Physics",
    "Physics2D", "TextRendering", "Empty",          "IMGUI",
};

struct ModuleHooks
{
    ModuleCallback create;
    ModuleCallback destroy;
};
ModuleHooks g_ModuleHooks[kEngineModuleCount];
StaticModuleCallbacks* g_StaticModuleCallbacks = nullptr;

void Nothing() {}

bool IsModule(int module)
{
    return module >= 0 && module < kEngineModuleCount;
}
} // namespace

StaticModuleCallbacks& GetStaticModuleCallbacks()
{
    if (g_StaticModuleCallbacks == nullptr)
        g_StaticModuleCallbacks = TavroNew<StaticModuleCallbacks>(kMemPermanent);
    return *g_StaticModuleCallbacks;
}

void RunStaticModuleCallbacks()
{
    StaticModuleCallbacks& callbacks = GetStaticModuleCallbacks();
    if (callbacks.done)
        return;
    RegisterAllModules();
    callbacks.once.Invoke();
    callbacks.done = true;
}

const char* GetEngineModuleName(int module)
{
    return IsModule(module) ? kModuleNames[module] : "";
}

bool SetEngineModuleCallbacks(int module, ModuleCallback create, ModuleCallback destroy)
{
    if (!IsModule(module))
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__, "Engine module %d does not exist", module);
        return false;
    }
    g_ModuleHooks[module] = {create, destroy};
    return true;
}

void RegisterAllModules()
{
    StaticModuleCallbacks& callbacks = GetStaticModuleCallbacks();
    for (const ModuleHooks& hooks : g_ModuleHooks)
    {
        callbacks.create.Register(hooks.create != nullptr ? hooks.create : &Nothing);
        callbacks.unused.Register(&Nothing);
        callbacks.destroy.Register(hooks.destroy != nullptr ? hooks.destroy : &Nothing);
    }
}
