#pragma once

#include <cstdint>

#include "runtime/settings/SettingsPlatformHooks.h"

// What the player asks of the platform layer above it: the hardware
// statistics report, touch input and the on-screen keyboard, besides the
// preferences, screen manager and rotation the settings below ask for. The
// platform layer installs its implementation at start-up; until then, and
// whenever none is installed, the base answers: no screen manager, every
// preference at its default, nothing to rotate, report or shut down.
class PlayerPlatformHooks : public SettingsPlatformHooks
{
public:
    ~PlayerPlatformHooks() override;

    // Writes the preferences to storage (player shutdown).
    virtual void SavePreferences();
    // Graphics start-up starts the hardware statistics report; shutdown ends it last.
    virtual void StartHardwareStatistics();
    virtual void ShutdownHardwareStatistics();
    // Player shutdown, once the managed runtime is gone.
    virtual void ShutdownTouchInput();
    // A single-scene load is taking over: the on-screen keyboard closes.
    virtual void HideKeyboard();
};

// The installed hooks (the base implementation when none is).
PlayerPlatformHooks& GetPlayerPlatformHooks();
// Installs hooks, and with them the settings' part; null restores the base.
// The caller keeps ownership and must uninstall before destroying them.
void SetPlayerPlatformHooks(PlayerPlatformHooks* hooks);
