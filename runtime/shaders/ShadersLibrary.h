#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The shader library's part of engine start-up: the built-in textures become
// the post-initialisation of RenderSettings (class 104), whose own code lives
// above this library and does not exist in this build yet; until it does, the
// library supplies that callback alone (no factory), and RenderSettings' own
// supply, when it joins, names InitializeBuiltinTextures in its place.
void SupplyShaderClasses();
EngineLibraryStartUp ShadersStartUp();
