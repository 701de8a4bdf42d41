#pragma once

// Installs into the scene, the object model and the persistent manager what
// they ask of the scripting bridge about script behaviours: the answers of
// adding components, the execution order loaded behaviours wake in, and the
// binding of a behaviour to its script before its data is read. Removing
// restores their defaults.
void InstallScriptingSceneHooks();
void RemoveScriptingSceneHooks();
