#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The shader library's part of engine start-up: the built-in textures become
// the post-initialisation of RenderSettings (class 104), whose own code lives
// in the lighting library above. Programs that start without that library
// get the callback alone (no factory) from here; the lighting library's
// supply, which comes later, replaces it with the whole class and names
// InitializeBuiltinTextures in the same place.
void SupplyShaderClasses();
EngineLibraryStartUp ShadersStartUp();
