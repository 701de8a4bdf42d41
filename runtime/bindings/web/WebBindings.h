#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/scripting/ScriptingBindingTable.h"

// The natives of the managed TavroEngine.WWW, and the wait of a coroutine
// that yields one. They sit above the web requests and the audio module, so
// they are a library of their own; its start-up adds their table before the
// managed runtime registers every binding and installs the coroutine wait.
EngineLibraryStartUp WebBindingsStartUp();

ScriptingBindingTable GetWWWBindings();
