#pragma once

#include <cstdint>

#include "runtime/settings/SettingsPlatform.h"

// What the player asks of the platform layer above it: the hardware
// statistics report, touch input and the on-screen keyboard, besides the
// preferences, screen manager and rotation the settings below ask for. The
// platform layer installs its implementation at start-up; until then, and
// whenever none is installed, the base answers: no screen manager, every
// preference at its default, nothing to rotate, report or shut down.
class IPlayerPlatform : public ISettingsPlatform
{
public:
    ~IPlayerPlatform() override;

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

// The installed implementation (the interface's own when none is).
IPlayerPlatform& GetPlayerPlatform();
// Installs an implementation, and with it the settings' part; null restores
// the interface's own.
// The caller keeps ownership and must uninstall before destroying them.
void SetPlayerPlatform(IPlayerPlatform* playerPlatform);
