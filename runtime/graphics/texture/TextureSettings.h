#pragma once

#include <cstdint>

#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gfxdevice/TextureFormatTypes.h"

class GfxDevice;

enum TextureFilterMode : int32_t
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};

enum TextureWrapMode : int32_t
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
};

// The serialized sampling settings of every texture (16 bytes).
struct GLTextureSettings
{
    int32_t m_FilterMode = kTexFilterBilinear; // 0..2
    int32_t m_Aniso = 1;                       // requested level; 0 means off
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = kTexWrapRepeat; // 0..1

    void Reset();
    // Filter to 0..2, wrap to 0..1 (values read from files).
    void ClampToValidRange();
    // 1 for point filtering or aniso 0; otherwise m_Aniso inside the global limits.
    int GetEffectiveAniso() const;
    // Sends the settings to the device. clampIfNonPowerOfTwo forces clamping of
    // a 2-D texture on a device without full non-power-of-two support.
    void Apply(GfxDevice& device, TextureID texture, TextureDimension dimension, bool hasMipMap,
               int colorSpace, bool clampIfNonPowerOfTwo) const;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    static constexpr uint64_t kMinimumStreamSize = 16;
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};

// The limits every texture's aniso level is clamped to. Values outside 1..16
// are reported and still used.
void SetGlobalAnisoLimits(int minimum, int maximum);
void GetGlobalAnisoLimits(int& minimum, int& maximum);
