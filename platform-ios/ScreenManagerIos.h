#pragma once

#include <cstdint>

#include "runtime/settings/ScreenManager.h"

// What the shell last reported about the view's surface and orientation, and
// what the game asked for. One process-wide record.
struct IPhoneScreenRecord
{
    int32_t systemWidth = 0; // the surface as last reported
    int32_t systemHeight = 0;
    int32_t currentWidth = 0; // what the engine renders at
    int32_t currentHeight = 0;
    int32_t requestedWidth = -1; // -1 or less: no request
    int32_t requestedHeight = -1;
    int32_t currentOrientation = kOrientationUnknown;
    int32_t requestedOrientation = kOrientationUnknown; // kAutoRotation: automatic rotation
};

IPhoneScreenRecord& GetIPhoneScreenRecord();

// The screen manager of this platform. The engine cannot change the display
// mode here: the shell and the system decide the surface size and the
// interface orientation and report them, and this manager answers the
// engine's queries from those reports, turns the game's resolution and
// orientation requests into values the shell reads back, and maps the sleep
// timeout onto the idle timer.
class ScreenManagerIPhone : public ScreenManager
{
public:
    void RequestResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) override;
    // The shell applies the requested size when it next lays out the surface.
    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) override;
    Resolution GetCurrentResolution() override;
    // 15 while the idle timer is enabled, -1 (never sleep) while it is disabled.
    int32_t GetSleepTimeout() const override;
    // -1 disables the idle timer, every other value enables it.
    void SetSleepTimeout(int32_t seconds) override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    float GetDPI() const override;
    void RequestOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() const override;
    // Only the shell sets the orientation: prints that it must not be called.
    void SetScreenOrientation(int32_t orientation) override;

    // What the shell calls.
    // A new surface size and interface orientation; answers the orientation now in force.
    static int32_t UpdateSystemResolution(int32_t width, int32_t height, int32_t orientation);
    // After the shell recreated the rendering surface at this size.
    static void SetCurrentResolution(int32_t width, int32_t height);
    // The request, or the current orientation while automatic rotation is requested.
    static int32_t GetEffectiveRequestedOrientation();
    static bool IsAutorotationRequested();
};

// Hands the player its platform: this screen manager, the preferences store
// and the views' rotation (part of RegisterShellServices).
void RegisterPlayerPlatform();
