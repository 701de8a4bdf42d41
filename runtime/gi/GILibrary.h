#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The lighting layer's part of engine start-up: it installs the rendering
// services of the renderer scene and the camera registry, and has the graphics
// settings' class callbacks create and destroy the registry.
EngineLibraryStartUp GIStartUp();

// The libraries from the renderers up, lowest first: the renderers, the
// camera, the lighting layer.
void SupplyRenderingClasses();
