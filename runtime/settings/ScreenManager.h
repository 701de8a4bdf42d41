#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

class Object;

// A display mode: width and height in pixels and the refresh rate in hertz.
struct Resolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

// Orientation values: 0 undetermined, 1 portrait, 2 portrait upside down,
// 3 landscape left, 4 landscape right, 5 automatic rotation.
enum ScreenOrientation : int32_t
{
    kOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// Bits of the allowed-orientation mask.
enum AllowedOrientationBits : uint32_t
{
    kAllowPortrait = 1,
    kAllowPortraitUpsideDown = 2,
    kAllowLandscapeLeft = 4,
    kAllowLandscapeRight = 8,
};

// The engine's single view of the screen: size, orientation, resolution
// requests, refresh rate, sleep timeout and cursor state. The base implements
// every operation, so that a platform's subclass overrides only what its
// platform can do; only the size must come from the subclass. Main thread.
//
// The virtual operations keep their fixed order; the reserved ones hold their
// places and nothing calls them.
class ScreenManager
{
public:
    ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    virtual ~ScreenManager();
    // Stores the four requested values for the next UpdatePendingResolution.
    virtual void RequestResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate);
    // Applies a stored request once (player loop, once per frame): true when there was one.
    virtual bool UpdatePendingResolution();
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate);
    virtual void SelectDisplay(int32_t displayIndex);
    virtual void GetResolutions(dynamic_array<Resolution>& resolutions);
    virtual Resolution GetDesktopResolution();
    virtual Resolution GetCurrentResolution();
    virtual bool GetShowCursor() const;
    virtual void SetShowCursor(bool show);
    virtual int32_t GetCursorLockMode() const;
    virtual void SetCursorLockMode(int32_t mode);
    virtual bool ReservedQuery14() const;
    virtual void ReservedSetter15(bool value);
    // Seconds; -1 never sleeps.
    virtual int32_t GetSleepTimeout() const;
    virtual void SetSleepTimeout(int32_t seconds);
    virtual bool ReservedQuery18() const;
    virtual void ReservedSetter19(bool value);
    virtual bool GetCursorInside() const;
    // Stores the flag, then shows the cursor only when it is shown and not locked.
    virtual void SetCursorInside(bool inside);
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // Applies the current state again (after an anti-aliasing change).
    virtual void ReapplyResolution();
    virtual float GetDPI() const;
    virtual bool IsFullScreen() const;
    virtual bool IsStereoEnabled() const;
    virtual bool ReservedQuery28() const;
    virtual void RequestOrientation(int32_t orientation);
    virtual int32_t GetScreenOrientation() const;
    virtual void SetScreenOrientation(int32_t orientation);
    // Sets or clears the bits, then asks the shell to re-evaluate its rotation.
    virtual void SetAllowedOrientation(uint32_t bits, bool enabled);
    virtual void ReservedOperation33();

    // Releasing the lock also sets lock mode 0 (pause and quit use it).
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return allowCursorLock; }
    // Made on first use, kept for the manager's lifetime.
    // The texture through which the present step blits the back buffer (a
    // texture of the platform's, made on first use and kept; hidden and never
    // saved or unloaded); null when the platform has none.
    Object* GetLowerResBlitTexture();
    // The player settings' four rotation flags to the bits 1, 2, 8 and 4.
    void EnableOrientationsFromPlayerSettings();
    // The player settings' default orientation 0..3 as orientation 1, 2, 4, 3;
    // other settings do nothing.
    void RequestOrientationFromSetting(int32_t setting);

    uint32_t GetAllowedOrientations() const { return allowedOrientations; }
    int32_t GetRequestedOrientation() const { return requestedOrientation; }

protected:
    void FillRequestFromCurrentState(int32_t& width, int32_t& height, bool& fullScreen, int32_t& refreshRate);

    int32_t requestedWidth = -1;       // -1: no request
    int32_t requestedHeight = -1;      // -1: no request
    int32_t requestedFullScreen = -1;  // -1 no request, 1 full screen, other values windowed
    int32_t requestedRefreshRate = -1; // -1: no request
    bool allowCursorLock = true;
    bool cursorInside = false;
    bool fullScreen = false;
    uint32_t allowedOrientations = 0;
    int32_t screenOrientation = kPortrait;
    int32_t requestedOrientation = kOrientationUnknown;
    int32_t lowerResBlitTexture = 0; // its instance ID
};

// The platform layer's screen manager (through the installed platform hooks),
// kept as the one instance; an error when the platform has none.
void CreateScreenManager();
void ReleaseScreenManager();
// Null before CreateScreenManager and after ReleaseScreenManager.
ScreenManager* GetScreenManager();

// The screen's size in pixels; 0 x 0 without a screen manager.
void GetScreenSize(int32_t& width, int32_t& height);
// The rendering size of a display; false for a display the platform does not
// drive (it drives one, the screen).
bool GetDisplaySize(int32_t display, int32_t& width, int32_t& height);
