#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the canvas classes (renderer, canvas, group) to the class registry.
void RegisterUIClasses();

// The canvas library's part of engine start-up.
EngineLibraryStartUp UIStartUp();
