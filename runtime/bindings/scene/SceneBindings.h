#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/scripting/ScriptingBindingTable.h"

// The natives of the managed scene classes: objects, components and game
// objects, transforms, scenes and their manager, loads and resources. A table
// lists its class's bindings in the order the class declares them.
ScriptingBindingTable GetAsyncOperationBindings();
ScriptingBindingTable GetComponentBindings();
ScriptingBindingTable GetGameObjectBindings();
ScriptingBindingTable GetObjectBindings();
ScriptingBindingTable GetRectTransformBindings();
ScriptingBindingTable GetResourcesBindings();
ScriptingBindingTable GetSceneBindings();
ScriptingBindingTable GetSceneManagerBindings();
ScriptingBindingTable GetTransformBindings();

// Adds every table above to the engine's binding registry, once per process.
void AddSceneBindingTables();
EngineLibraryStartUp SceneBindingsStartUp();
