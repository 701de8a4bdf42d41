#pragma once

#include <cstdint>

// The numbered pixel formats of textures and render textures. Their tables and
// facts belong to the image library; the device only passes the numbers on, so
// it needs no more than the types themselves.
enum TextureFormat : int32_t;
enum RenderTextureFormat : int32_t;

// Sampling settings of textures, owned by the texture code; passed through.
enum TextureFilterMode : int32_t;
enum TextureWrapMode : int32_t;

// 0 gamma, 1 linear (see runtime/foundation/color/ColorSpace.h).
enum ColorSpace : int32_t;
