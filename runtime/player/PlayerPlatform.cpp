/*
 * Holds the pointer through which the player reaches its platform layer, with a do-nothing base
 * object behind it so that callers need no null test.
 */
#include "runtime/player/PlayerPlatform.h"

namespace
{
// Constant initialization sets up both before any dynamic initializer runs, so static start-up
// code can already use them.
constinit IPlayerPlatform g_NoPlayerPlatform;
constinit IPlayerPlatform* g_PlayerPlatform = &g_NoPlayerPlatform;
} // namespace

IPlayerPlatform::~IPlayerPlatform() = default;

void IPlayerPlatform::SavePreferences() {}

void IPlayerPlatform::StartHardwareStatistics() {}

void IPlayerPlatform::ShutdownHardwareStatistics() {}

void IPlayerPlatform::ShutdownTouchInput() {}

void IPlayerPlatform::HideKeyboard() {}

IPlayerPlatform& GetPlayerPlatform()
{
    return *g_PlayerPlatform;
}

void SetPlayerPlatform(IPlayerPlatform* playerPlatform)
{
    g_PlayerPlatform = playerPlatform != nullptr ? playerPlatform : &g_NoPlayerPlatform;
    // Passes on the resolved pointer, so null hands the settings the base object as well.
    SetSettingsPlatform(g_PlayerPlatform);
}
