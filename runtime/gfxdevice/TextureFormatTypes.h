#pragma once

#include <cstdint>

// The numbered pixel formats of textures and render textures, with their
// tables and facts.
#include "runtime/graphics/image/TextureFormat.h"

// Sampling settings of textures, owned by the texture code; passed through.
enum TextureFilterMode : int32_t;
enum TextureWrapMode : int32_t;

// A texture's colour space on the device, numbered as the active colour
// space is (runtime/foundation/color/ColorSpace.h): gamma textures are
// sampled as stored, linear ones through the device's sRGB formats.
enum class ColorSpace : int32_t
{
    kGamma = 0,
    kLinear = 1,
};
