#pragma once

// The project's active colour space: 0 gamma, 1 linear, -1 unknown yet.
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
int GetActiveColorSpace();
// The last value GetActiveColorSpace computed.
int GetCachedColorSpace();
