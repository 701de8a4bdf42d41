#pragma once

#include <cstdint>

class Texture2D;
class Cubemap;

// Textures that hold realtime GI results: hidden 32-bit RGBA textures whose
// usage, stored colour space and filter follow the GI texture type (0, 1, 7:
// plain sRGB, point; 2: RGBM linear, point; 3: RGBM linear; 4 and up: plain
// sRGB), zeroed and uploaded once.
Texture2D* CreateGITexture(int32_t width, int32_t height, int32_t type, const char* name);
// A hidden RGBM cube map "Tavro GI cubemap": six zeroed faces, trilinear.
Cubemap* CreateGICubemap(int32_t side, bool mipMaps);
