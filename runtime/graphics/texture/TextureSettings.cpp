/*
 * Turns a texture's stored sampling settings into the values a device receives. Apply works out
 * the wrap mode and aniso level on each call and leaves the stored fields alone, so new file-wide
 * aniso limits reach a texture only when its settings are applied again.
 */
#include "runtime/graphics/texture/TextureSettings.h"

#include <algorithm>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GraphicsCaps.h"

namespace
{
int g_GlobalMinAniso = 1;
int g_GlobalMaxAniso = 16;
} // namespace

void GLTextureSettings::Reset()
{
    *this = GLTextureSettings();
}

void GLTextureSettings::ClampToValidRange()
{
    m_FilterMode = std::clamp<int32_t>(m_FilterMode, kTexFilterNearest, kTexFilterTrilinear);
    m_WrapMode = std::clamp<int32_t>(m_WrapMode, kTexWrapRepeat, kTexWrapClamp);
}

int GLTextureSettings::GetEffectiveAniso() const
{
    // Tested before the limits, so a raised minimum can't switch anisotropy on for these textures:
    // with limits 4..16, level 0 still gives 1 while level 1 gives 4.
    if (m_FilterMode == kTexFilterNearest || m_Aniso == 0)
        return 1;
    if (m_Aniso < g_GlobalMinAniso)
        return g_GlobalMinAniso;
    if (m_Aniso > g_GlobalMaxAniso)
        return g_GlobalMaxAniso;
    return m_Aniso;
}

void GLTextureSettings::Apply(GfxDevice& device, TextureID texture, TextureDimension dimension,
                              bool hasMipMap, int colorSpace, bool clampIfNonPowerOfTwo) const
{
    int wrap = m_WrapMode;
    // Support below 2 counts as partial here; the override stays in the local, so m_WrapMode keeps
    // the requested mode.
    if (clampIfNonPowerOfTwo && GetGraphicsCapabilities().npotSupport < 2 && dimension == kTexDim2D)
        wrap = kTexWrapClamp;
    device.SetTextureParams(texture, dimension, TextureFilterMode(m_FilterMode), TextureWrapMode(wrap),
                            GetEffectiveAniso(), m_MipBias, hasMipMap, ColorSpace(colorSpace));
}

void SetGlobalAnisoLimits(int minimum, int maximum)
{
    g_GlobalMinAniso = minimum;
    g_GlobalMaxAniso = maximum;
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void GetGlobalAnisoLimits(int& minimum, int& maximum)
{
    minimum = g_GlobalMinAniso;
    maximum = g_GlobalMaxAniso;
}
