#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the code of the scripting bridge's engine classes (PravikBehaviour,
// PravikScript, PravikManager, RuntimeInitializeOnLoadManager) to the class registry; the
// start-up calls it before the classes are registered, so that the linker
// cannot leave any of them out.
void RegisterScriptingClasses();

// The bridge's part of engine start-up: its classes. The managed runtime
// itself starts before the engine (InitializeScriptingRuntime).
EngineLibraryStartUp ScriptingStartUp();
