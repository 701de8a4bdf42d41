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
// The player settings and the graphics device answer through a source they
// install; without one (or before the settings are loaded) the answer is -1
// and nothing is cached.
struct ColorSpaceSource
{
    bool (*playerSettingsLoaded)() = nullptr;
    int (*activeColorSpaceSetting)() = nullptr; // the settings' "m_ActiveColorSpace"
    bool (*deviceRendersLinear)() = nullptr;
};

void SetColorSpaceSource(const ColorSpaceSource& source);
ActiveColorSpace GetActiveColorSpace();
// The last value GetActiveColorSpace computed.
ActiveColorSpace GetCachedColorSpace();
