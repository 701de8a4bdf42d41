#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The managed runtime as the shell starts it, every internal call of the
// bridge registered: the last library of a test or benchmark program that
// runs managed code. A runtime that does not start ends the program before
// anything runs.
EngineLibraryStartUp ManagedRuntimeStartUp();
