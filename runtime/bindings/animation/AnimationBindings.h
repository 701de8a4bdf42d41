#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/scripting/ScriptingBindingTable.h"

// The managed animator's natives that need an animator: its controller and
// its triggers by name (the name hash, which needs no animator, is among the
// bridge's natives in runtime/bindings/scripting).
ScriptingBindingTable GetAnimatorComponentBindings();
// The managed playable's natives: its node, time, state and connections.
ScriptingBindingTable GetPlayableBindings();

// Adds the table above to the engine's binding registry, once per process.
void AddAnimationBindingTables();
EngineLibraryStartUp AnimationBindingsStartUp();
