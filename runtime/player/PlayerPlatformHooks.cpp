/*
 * Keeps the current platform hooks for the player and falls back to an object with empty steps, so
 * the getter's reference is valid before anything is installed.
 */
#include "runtime/player/PlayerPlatformHooks.h"

namespace
{
PlayerPlatformHooks g_BaseHooks;
PlayerPlatformHooks* g_PlatformHooks = &g_BaseHooks;
} // namespace

PlayerPlatformHooks::~PlayerPlatformHooks() = default;

void PlayerPlatformHooks::SavePreferences() {}

void PlayerPlatformHooks::StartHardwareStatistics() {}

void PlayerPlatformHooks::ShutdownHardwareStatistics() {}

void PlayerPlatformHooks::ShutdownTouchInput() {}

void PlayerPlatformHooks::HideKeyboard() {}

PlayerPlatformHooks& GetPlayerPlatformHooks()
{
    return *g_PlatformHooks;
}

void SetPlayerPlatformHooks(PlayerPlatformHooks* hooks)
{
    g_PlatformHooks = hooks != nullptr ? hooks : &g_BaseHooks;
    // The settings get the same object as the player, never the raw null argument, so the two
    // cannot drift apart.
    SetSettingsPlatformHooks(g_PlatformHooks);
}
