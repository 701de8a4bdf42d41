#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The library's part of engine start-up: the shell's connections report into
// the engine's request records from then on.
EngineLibraryStartUp NetworkWebStartUp();

// Installs the engine's callbacks into the shell's connections (start-up does
// it; a program that makes requests without the engine's start-up calls it).
void InstallWebConnectionCallbacks();
