#pragma once

#include <cstdint>

// The project's active colour space, numbered as the settings store it (a
// texture's colour space on the device takes the same numbers).
enum class ActiveColorSpace : int32_t
{
    kUnknown = -1,
    kGamma = 0,
    kLinear = 1,
};

// The active colour space is unknown until the settings are loaded.
//
// What the colour-space query asks of the player settings above it (and,
// through them, of the graphics device). The settings library installs its
// implementation at start-up; the interface's own answer is that no settings
// are loaded, so the colour space stays unknown and nothing is cached.
class IColorSpaceSettings
{
public:
    virtual ~IColorSpaceSettings() = default;

    virtual bool PlayerSettingsLoaded() { return false; }
    // The settings' "m_ActiveColorSpace".
    virtual int ActiveColorSpaceSetting() { return 0; }
    virtual bool DeviceRendersLinear() { return false; }
};
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetColorSpaceSettings(IColorSpaceSettings* settings);
ActiveColorSpace GetActiveColorSpace();
// The last value GetActiveColorSpace computed.
ActiveColorSpace GetCachedColorSpace();
