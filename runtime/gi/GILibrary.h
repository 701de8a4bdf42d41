#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The lighting layer's part of engine start-up: the rendering classes below
// it, the shadow-caster culling that camera culling reaches, the render
// settings and what the camera and render loop ask of them.
EngineLibraryStartUp GIStartUp();

// The libraries from the renderers up, lowest first: the renderers, the
// camera, the sprites, the shadows; then the render settings.
void SupplyRenderingClasses();
