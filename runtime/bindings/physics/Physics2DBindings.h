#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The natives of the managed 2-D physics classes, added once to the engine's
// binding registry before the managed runtime registers every binding.
EngineLibraryStartUp Physics2DBindingsStartUp();
void AddPhysics2DBindings();
