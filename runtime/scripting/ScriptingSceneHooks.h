#pragma once

// Installs into the scene, the object model and the persistent manager what
// they ask of the scripting bridge about script behaviours: the answers of
// adding components, the execution order loaded behaviours wake in, the
// binding of a behaviour to its script before its data is read, and what
// destroying and cloning ask of a behaviour. Removing restores their defaults.
void InstallScriptingSceneHooks();
void RemoveScriptingSceneHooks();
