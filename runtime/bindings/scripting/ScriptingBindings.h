#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/scripting/ScriptingBindingTable.h"

// The natives of the managed engine classes that stand on the scripting
// bridge itself rather than on one module above it: the application, the
// debug log, the device and screen, input, time, saved preferences, the
// screen keyboards, the behaviours and coroutines, text assets, the value
// types (curves, gradients, matrices, quaternions, random numbers, rect
// offsets) and the animator's name hash, which needs no animator. A table
// lists its class's bindings in the order the class declares them.
ScriptingBindingTable GetAnimationCurveBindings();
ScriptingBindingTable GetAnimatorBindings();
ScriptingBindingTable GetApplicationBindings();
ScriptingBindingTable GetAssetBundleCreateRequestBindings();
ScriptingBindingTable GetAssetBundleRequestBindings();
ScriptingBindingTable GetBehaviourBindings();
ScriptingBindingTable GetCoroutineBindings();
ScriptingBindingTable GetDebugBindings();
ScriptingBindingTable GetDebugLogHandlerBindings();
ScriptingBindingTable GetGradientBindings();
ScriptingBindingTable GetInputBindings();
ScriptingBindingTable GetMatrix4x4Bindings();
ScriptingBindingTable GetPlayerPrefsBindings();
ScriptingBindingTable GetPravikBehaviourBindings();
ScriptingBindingTable GetQuaternionBindings();
ScriptingBindingTable GetRandomBindings();
ScriptingBindingTable GetRectOffsetBindings();
ScriptingBindingTable GetScreenBindings();
ScriptingBindingTable GetScriptableObjectBindings();
ScriptingBindingTable GetSystemInfoBindings();
ScriptingBindingTable GetTextAssetBindings();
ScriptingBindingTable GetTimeBindings();
ScriptingBindingTable GetTouchScreenKeyboardBindings();
ScriptingBindingTable GetUnhandledExceptionHandlerBindings();

// Adds every table above to the engine's binding registry, once per process.
void AddScriptingCoreBindingTables();
EngineLibraryStartUp ScriptingBindingsStartUp();
