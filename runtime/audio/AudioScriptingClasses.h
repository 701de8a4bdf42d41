#pragma once

#include "runtime/scripting/ScriptingTypes.h"

// The managed members native audio calls back: the two PCM callbacks of
// script clips, the configuration-change notice and the web-camera device
// class, looked up in the engine assembly.
struct AudioScriptingClasses
{
    ScriptingMethodPtr invokePCMReaderCallback = nullptr;
    ScriptingMethodPtr invokePCMSetPositionCallback = nullptr;
    ScriptingMethodPtr invokeOnAudioConfigurationChanged = nullptr;
    ScriptingClassPtr webCamDevice = nullptr;
};

// Built on first use, rebuilt each time the script manager sets its classes
// up, freed (null) when they are cleared. Null while no managed runtime runs.
const AudioScriptingClasses* GetAudioScriptingClasses();
