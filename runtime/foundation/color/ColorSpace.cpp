#include "runtime/foundation/color/ColorSpace.h"

namespace
{
ColorSpaceSource g_Source;
ActiveColorSpace g_CachedColorSpace = ActiveColorSpace::kUnknown;
} // namespace

void SetColorSpaceSource(const ColorSpaceSource& source)
{
    g_Source = source;
}

ActiveColorSpace GetActiveColorSpace()
{
    if (g_Source.playerSettingsLoaded == nullptr || !g_Source.playerSettingsLoaded())
        return ActiveColorSpace::kUnknown;
    bool linear = g_Source.deviceRendersLinear != nullptr && g_Source.deviceRendersLinear();
    int setting = g_Source.activeColorSpaceSetting != nullptr ? g_Source.activeColorSpaceSetting() : 0;
    g_CachedColorSpace = linear ? ActiveColorSpace(setting) : ActiveColorSpace::kGamma;
    return g_CachedColorSpace;
}

ActiveColorSpace GetCachedColorSpace()
{
    return g_CachedColorSpace;
}
