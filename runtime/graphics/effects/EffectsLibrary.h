#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The effects' classes (the flare layer) and the camera hooks through which
// cameras draw their flares.
void RegisterEffectsClasses();
// For programs that start the effects without the lighting library (tests).
EngineLibraryStartUp EffectsStartUp();
