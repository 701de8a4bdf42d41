#include "runtime/player/PlayerDebugBindingHooks.h"

#include "runtime/scripting/bindings/DebugBindingHooks.h"
#include "runtime/settings/BuildSettings.h"

namespace
{
class PlayerDebugBindingHooks final : public DebugBindingHooks
{
public:
    // False until the build settings are loaded.
    bool IsDebugBuild() override
    {
        BuildSettings* settings = GetBuildSettingsPtr();
        return settings != nullptr && settings->isDebugBuild;
    }
    // A trap, as the shell's crash trap: nothing may run after an exception
    // the main thread could not handle.
    [[noreturn]] void EndOnUnhandledException() override { __builtin_trap(); }
};

PlayerDebugBindingHooks g_DebugBindingHooks;
} // namespace

void InstallPlayerDebugBindingHooks()
{
    SetDebugBindingHooks(&g_DebugBindingHooks);
}
