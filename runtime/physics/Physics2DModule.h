#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the 2-D physics classes (settings, material, rigid body, colliders)
// to the class table; calling it twice is harmless.
void RegisterPhysics2DClasses();

// The 2-D physics part of engine start-up: its classes, then its natives and
// the managed collision records behind the script messages.
EngineLibraryStartUp Physics2DStartUp();
