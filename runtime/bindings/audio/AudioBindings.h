#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/scripting/ScriptingBindingTable.h"

// The natives of the managed audio classes (clips, the listener's volume,
// sources). They sit above the audio module they call, so they are a library
// of their own; its start-up adds their tables before the managed runtime
// registers every binding, and hands the audio manager the managed handler of
// configuration changes.
EngineLibraryStartUp AudioBindingsStartUp();

// The tables in registration order: the clip's, the listener's, the source's.
ScriptingBindingTable GetAudioClipBindings();
ScriptingBindingTable GetAudioListenerBindings();
ScriptingBindingTable GetAudioSourceBindings();

// The managed AudioSettings.OnAudioConfigurationChanged notice, as the audio
// manager's dispatch calls it.
void InvokeManagedAudioConfigurationChanged(bool deviceWasChanged);
