#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the 3-D physics classes (manager, material, colliders, rigid body)
// to the class table; calling it twice is harmless.
void RegisterPhysicsClasses();

// The 3-D physics part of engine start-up.
EngineLibraryStartUp PhysicsStartUp();
