#pragma once

struct ForwardShadowReceivers;
struct RenderLoop;

// The forward loop's shadow step: looks each shadowed light up in the
// camera's shadow-map cache, prepares and renders the maps it lacks (a
// directional light's collected into screen space when the graphics settings
// ask for it) and caches them; the receivers' fade values go with each light.
// True when a shadowed light is left. Main thread.
bool RenderForwardShadowMaps(RenderLoop& loop, ForwardShadowReceivers& receivers);
// Drops what RenderForwardShadowMaps kept for the draws.
void ReleaseForwardShadows(ForwardShadowReceivers& receivers);
