#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBAf.h"

class Renderer;

// What a renderer asks of the lighting library above it: the realtime GI
// manager's emission update. The lighting library installs its
// implementation at start-up; until then no emission is taken.
class IRendererLighting
{
public:
    virtual ~IRendererLighting() = default;
    // False without the manager or when the renderer is not in its scene mapping.
    virtual bool SetRendererEmission(Renderer&, const ColorRGBAf&) { return false; }
};

IRendererLighting& GetRendererLighting();
// Null restores the interface's own. The caller keeps ownership.
void SetRendererLighting(IRendererLighting* lighting);
