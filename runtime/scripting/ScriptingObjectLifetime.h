#pragma once

#include <cstdint>

#include "runtime/scripting/ScriptingTypes.h"

class Object;

// What scripts ask of the object model beyond the wrappers: destroying and
// unloading objects, scriptable objects and the search of live objects by
// type. Errors are logged and give null or change nothing.

// Queues the object's destruction after the delay. With no delay (0 or less)
// a behaviour, or every behaviour of a game object and of its direct
// children, is disabled at once, so nothing of it runs in the meantime. An
// instance ID naming no object does nothing.
void DestroyFromScript(int32_t instanceID, float delaySeconds);
// Destroys the object at once under every rule of the immediate destroy
// (refusals are logged). Assets are not told apart: the flag is ignored.
void DestroyImmediateFromScript(Object* object, bool allowDestroyingAssets);

// A persistent asset is deleted (it is read again on its next use). Scene
// objects, game objects, components (scriptable objects excepted) and asset
// bundles are refused with an error.
void UnloadAssetFromScript(Object* object);

// A scriptable object is a script behaviour without game object whose script
// class derives from ScriptableObject. Each gives its managed instance.
ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr type);
ScriptingObjectPtr CreateScriptableObjectByName(const char* className);
// The native side of a scriptable object that managed code made with new
// (its managed constructor calls it); one that already has a native side is left alone.
void BindScriptableObject(ScriptingObjectPtr managed);

// Search modes.
enum ObjectSearchMode : int32_t
{
    kFindObjectsIncludingAssets = 0,
    kFindSceneObjectsOnly = 1,
};
// A managed array of the requested class with the wrappers of the live
// objects of the type, in instance-ID order; null (after an error) for a type
// without class or outside TavroEngine.Object's hierarchy.
ScriptingObjectPtr FindObjectsOfTypeFromScript(ScriptingObjectPtr type, int32_t mode);
