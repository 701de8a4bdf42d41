#pragma once

#include <cstdint>

#include "runtime/graphics/culling/CullResults.h"

// 1 / (1 + 25 d^2 / range^2): how much a light's importance fades with the
// squared distance from it.
float LightImportanceAttenuation(float squareDistance, float range);
// Render mode 0, 1, 2 -> 0, +1000, -1000 (0 for any other mode).
float LightRenderModeBias(int32_t renderMode);

// Whether the renderer takes per-object lights in the rendering path: always
// in the vertex-lit and forward paths; in the deferred paths when a material
// in slot order is transparent or its shader has no subshader for the path.
bool RendererNeedsForwardLights(const BaseRenderer& renderer, int32_t renderPath);

// Starts the jobs that give every visible renderer that needs per-object
// lights its lights, most important first, into the results' light entries
// and offsets; nothing without visible renderers or visible lights.
void ScheduleRendererLightLists(CullResults& results);
