#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The managed runtime as the shell starts it, every internal call the
// program's libraries of natives added registered: the last library of a test
// or benchmark program that runs managed code, listed after the bridge's and
// the scene's natives (ScriptingBindingsStartUp, SceneBindingsStartUp). A runtime that does not start ends
// the program before anything runs.
EngineLibraryStartUp ManagedRuntimeStartUp();
