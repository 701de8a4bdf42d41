#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The lighting layer's part of engine start-up: the rendering classes below
// it, and the shadow-caster culling that camera culling reaches.
EngineLibraryStartUp GIStartUp();

// The libraries from the renderers up, lowest first: the renderers, the
// camera, the sprites, the shadows.
void SupplyRenderingClasses();
