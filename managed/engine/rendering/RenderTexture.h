#pragma once
// TavroEngine.RenderTexture: render targets, above all the engine's pool of
// temporary ones. Its size comes from its own bindings.
#include "managed/engine/rendering/Texture.h"

namespace TavroEngine
{

// The numbers cross unchanged.
enum class RenderTextureFormat : int32_t
{
    ARGB32 = 0,
    Depth = 1,
    ARGBHalf = 2,
    Default = 7,
};
PRAVIK_ENUM(RenderTextureFormat);

enum class RenderTextureReadWrite : int32_t
{
    Default = 0,
    Linear = 1,
    sRGB = 2,
};
PRAVIK_ENUM(RenderTextureReadWrite);

class RenderTexture : public Texture
{
    PRAVIK_OBJECT(RenderTexture, Texture)
public:
    // One from the pool that matches all six; depth bits of 0 or less ask
    // for no depth buffer, 1 to 16 for a 16-bit one, more for the deeper one.
    static RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                       RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                       int32_t antiAliasing);
    static RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                       RenderTextureFormat format)
    {
        return GetTemporary(width, height, depthBuffer, format, RenderTextureReadWrite::Default, 1);
    }
    static void ReleaseTemporary(RenderTexture* temporary);

    int32_t get_width() override { return Internal_GetWidth(this); }
    int32_t get_height() override { return Internal_GetHeight(this); }
    RenderTextureFormat get_format();
    // Null makes the back buffer current.
    static void set_active(RenderTexture* value);

    static int32_t Internal_GetWidth(RenderTexture* texture);
    static int32_t Internal_GetHeight(RenderTexture* texture);
};

} // namespace TavroEngine
