#pragma once

#include <cstdint>

// The numbered pixel formats of textures and render textures, with their
// tables and facts.
#include "runtime/graphics/image/TextureFormat.h"

// Sampling settings of textures, owned by the texture code; passed through.
enum TextureFilterMode : int32_t;
enum TextureWrapMode : int32_t;

// 0 gamma, 1 linear (see runtime/foundation/color/ColorSpace.h).
enum ColorSpace : int32_t;
