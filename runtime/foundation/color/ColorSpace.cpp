#include "runtime/foundation/color/ColorSpace.h"

namespace
{
ColorSpaceSource g_Source;
int g_CachedColorSpace = -1;
} // namespace

void SetColorSpaceSource(const ColorSpaceSource& source)
{
    g_Source = source;
}

int GetActiveColorSpace()
{
    if (g_Source.playerSettingsLoaded == nullptr || !g_Source.playerSettingsLoaded())
        return -1;
    bool linear = g_Source.deviceRendersLinear != nullptr && g_Source.deviceRendersLinear();
    int setting = g_Source.activeColorSpaceSetting != nullptr ? g_Source.activeColorSpaceSetting() : 0;
    g_CachedColorSpace = linear ? setting : 0;
    return g_CachedColorSpace;
}

int GetCachedColorSpace()
{
    return g_CachedColorSpace;
}
