#pragma once

#include <cstdint>

#include "runtime/settings/SettingsPlatformHooks.h"

class ScreenManager;

// What the player asks of the platform layer above it: the platform's screen
// manager, the shell's interface rotation, the hardware statistics report and
// touch input, besides the stored preferences the settings below ask for. The
// platform layer installs its implementation at start-up; until then, and
// whenever none is installed, the base answers: no screen manager, every
// preference at its default, nothing to rotate, report or shut down.
class PlayerPlatformHooks : public SettingsPlatformHooks
{
public:
    ~PlayerPlatformHooks() override;

    // A new screen manager of the platform's kind, made with TavroNew under
    // kMemManager (ReleaseScreenManager frees it so), or null.
    virtual ScreenManager* CreateScreenManager();
    // The allowed orientations changed: the shell re-evaluates its interface rotation.
    virtual void AttemptRotationToDeviceOrientation();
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
