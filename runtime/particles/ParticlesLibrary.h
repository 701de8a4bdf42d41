#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the particle classes to the class table; calling it twice is harmless.
void RegisterParticleClasses();

// The particle part of engine start-up: the classes, then the module object
// that the player's frame loop reaches and the natives of the particle classes.
EngineLibraryStartUp ParticlesStartUp();
