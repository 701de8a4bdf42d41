#pragma once

#include <cstdint>

#include "runtime/gfxdevice/GfxDeviceTypes.h"

class GfxDevice;

// The texture value of a texture property: what property sheets keep (with
// their companion offsets) and what the device keeps per built-in texture
// name (16 bytes, before start-up {0, 0, 5, -1}). The device's table holds
// the same four words under its own type, so a slot may be read over it
// (hence may_alias).
struct __attribute__((may_alias)) ShaderTextureSlot
{
    TextureID textureID = 0;
    // Of the bound texture: 0 none, 1 1-D, 2 2-D, 3 3-D, 4 cube, 5 any.
    int32_t dimension = kTexDimNone;
    // What the shader declares for the property; 5 accepts any.
    int32_t requiredDimension = kTexDimAny;
    // Property name identifier of the declared default texture ("white",
    // "bump", ...), -1 for none.
    int32_t defaultName = -1;

    // Stores the texture and its dimension. Unless both are 0, a dimension
    // that differs from a required one other than "any" is reported with the
    // property's name (the texture is stored all the same).
    static void Assign(ShaderTextureSlot& slot, TextureID texture, int32_t dimension, int32_t propertyName);
    // A declared texture property without a texture: the declared dimension
    // and the default texture's name; the texture's dimension stays.
    static void InitDefault(ShaderTextureSlot& slot, const char* defaultTextureName,
                            int32_t declaredDimension);
    // For value preparation: the two words, then the texture, or the default
    // texture of the slot's dimension when none is bound.
    static void ResolveBinding(const ShaderTextureSlot& slot, int32_t first, int32_t second, int32_t out[3]);
};
static_assert(sizeof(ShaderTextureSlot) == 16, "a texture slot is four ints");

// The device's built-in texture slot of a built-in texture index (0 .. 23).
ShaderTextureSlot& DeviceBuiltinTextureSlot(GfxDevice& device, int index);
const ShaderTextureSlot& DeviceBuiltinTextureSlot(const GfxDevice& device, int index);

// The text of a texture dimension ("2D", "cubemap", ...).
const char* TextureDimensionName(int32_t dimension);
