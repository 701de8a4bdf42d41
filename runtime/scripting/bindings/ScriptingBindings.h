#pragma once

#include "runtime/foundation/object/ScriptingTie.h"

// The natives of the managed engine classes that the scripting bridge itself
// implements, one table per managed class. A table lists its class's bindings
// in the order the class declares them; the tables are added in
// case-insensitive order of the class names (the order carries no meaning:
// the runtime keys its map by name).
struct ScriptingBindingTable
{
    const ScriptingBindingEntry* entries;
    int count;
};

ScriptingBindingTable GetAnimationCurveBindings();
ScriptingBindingTable GetAnimatorBindings();
ScriptingBindingTable GetApplicationBindings();
ScriptingBindingTable GetAssetBundleCreateRequestBindings();
ScriptingBindingTable GetAssetBundleRequestBindings();
ScriptingBindingTable GetAsyncOperationBindings();
ScriptingBindingTable GetBehaviourBindings();
ScriptingBindingTable GetComponentBindings();
ScriptingBindingTable GetCoroutineBindings();
ScriptingBindingTable GetDebugBindings();
ScriptingBindingTable GetDebugLogHandlerBindings();
ScriptingBindingTable GetGameObjectBindings();
ScriptingBindingTable GetGradientBindings();
ScriptingBindingTable GetInputBindings();
ScriptingBindingTable GetMatrix4x4Bindings();
ScriptingBindingTable GetObjectBindings();
ScriptingBindingTable GetPlayerPrefsBindings();
ScriptingBindingTable GetPravikBehaviourBindings();
ScriptingBindingTable GetQuaternionBindings();
ScriptingBindingTable GetRandomBindings();
ScriptingBindingTable GetRectOffsetBindings();
ScriptingBindingTable GetRectTransformBindings();
ScriptingBindingTable GetResourcesBindings();
ScriptingBindingTable GetSceneBindings();
ScriptingBindingTable GetSceneManagerBindings();
ScriptingBindingTable GetScreenBindings();
ScriptingBindingTable GetScriptableObjectBindings();
ScriptingBindingTable GetSystemInfoBindings();
ScriptingBindingTable GetTextAssetBindings();
ScriptingBindingTable GetTimeBindings();
ScriptingBindingTable GetTouchScreenKeyboardBindings();
ScriptingBindingTable GetTransformBindings();
ScriptingBindingTable GetUnhandledExceptionHandlerBindings();

using ScriptingBindingTableGetter = ScriptingBindingTable (*)();
// Adds each getter's table to the engine's binding registry.
void AddScriptingBindingTables(const ScriptingBindingTableGetter* getters, int count);

// Adds every table above to the engine's binding registry, once per process.
void AddScriptingBridgeBindingTables();
