#pragma once

#include "runtime/scripting/ScriptingTypes.h"

// The managed classes and methods the GUI's native side calls by name, from
// "TavroEngine.dll", namespace "TavroEngine"; a missing one is logged by the
// lookup and stays null (its call is then skipped).
struct IMGUIScriptingCache
{
    ScriptingMethodHandle makeMasterEventCurrent; // Event.Internal_MakeMasterEventCurrent
    ScriptingMethodHandle callWindowDelegate;     // GUI.CallWindowDelegate
    ScriptingClassPtr guiSkin = nullptr;
    ScriptingClassPtr guiStyle = nullptr;
    ScriptingMethodHandle getGUITargetAttrValue; // GUITargetAttribute.GetGUITargetAttrValue
    ScriptingMethodHandle endGUIFromException;   // GUIUtility.EndGUIFromException
    ScriptingMethodHandle beginGUI;              // GUIUtility.BeginGUI
    ScriptingMethodHandle endGUI;                // GUIUtility.EndGUI
    ScriptingClassPtr sliderState = nullptr;
};

// Set up on first use; rebuilt when the managed classes are, freed when they
// are cleared.
IMGUIScriptingCache& GetIMGUIScriptingCache();
// Has the cache set up whenever the managed classes are (re)built: lookups by
// name are only sure to succeed then.
void RegisterIMGUIScriptingCache();
void FreeIMGUIScriptingCache();

// Whether the managed side takes the exception for the one that leaves the GUI
// early.
bool EndGUIFromException(ScriptingExceptionPtr exception);
