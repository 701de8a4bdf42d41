#include "runtime/player/PlayerDebugPlatform.h"

#include "runtime/bindings/scripting/DebugPlatform.h"
#include "runtime/settings/BuildSettings.h"

namespace
{
class PlayerDebugPlatform final : public IDebugPlatform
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

PlayerDebugPlatform g_DebugPlatform;
} // namespace

void InstallPlayerDebugPlatform()
{
    SetDebugPlatform(&g_DebugPlatform);
}
