#pragma once

#include <cstdint>

class GfxDevice;
class LightmapSettings;
class ShaderPropertySheet;
struct ShaderKeywordSet;

// Before a lightmapped renderer draws: its baked and realtime lightmaps in
// the device's built-in lightmap slots and the lightmap keywords of its two
// indices (static index S, realtime index D) and the settings' lightmaps
// mode in the keyword set it draws with.
void BindRendererLightmaps(GfxDevice& device, const LightmapSettings& settings, uint16_t staticIndex,
                           uint16_t realtimeIndex, ShaderKeywordSet& keywords);

// Once a camera: the baked and realtime lightmaps' decode vectors as
// "tavro_Lightmap_HDR" and "tavro_DynamicLightmap_HDR".
void SetLightmapDecodeGlobals(const LightmapSettings& settings, ShaderPropertySheet& globals);
