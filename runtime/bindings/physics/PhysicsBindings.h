#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The natives of the managed 3-D physics classes. They sit above the physics
// module they call, so they are a library of their own; its start-up adds
// their table before the managed runtime registers every binding.
EngineLibraryStartUp PhysicsBindingsStartUp();
void AddPhysicsBindings();
