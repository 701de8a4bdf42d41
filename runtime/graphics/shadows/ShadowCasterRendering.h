#pragma once

#include <cstdint>

class RenderTexture;
class ShadowMapJobHeader;
struct PassApplyContext;

// Draws a light's shadow casters into its "Shadowmap" temporary texture: per
// cascade tile, cube face or once for a spot light, the casters of each view
// sorted by their state key and drawn with their caster passes. Main thread;
// waits for the header's setup job first.

// The map (owned by the temporary pool), or null when it could not be made or
// no caster has a pass to draw into it.
// The pass context's properties come back as the drawing left them.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, PassApplyContext& context);

// The device's part of it (run after the setup job's fence).
void RenderShadowMapOnDevice(void* header);

// Sorts and draws the casters whose cascade mask has the bit.
void RenderShadowCasters(int cascadeBit, ShadowMapJobHeader& header, PassApplyContext& context);
