#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/scripting/ScriptingBindingTable.h"

// The GUI natives' row of the start-up order: it adds their tables.
EngineLibraryStartUp IMGUIBindingsStartUp();

// One table per managed class, in registration order: Event, GUI,
// GUILayoutUtility, GUISettings, the styles' states and the styles, then
// GUIUtility, GUIClip.
ScriptingBindingTable GetEventBindings();
ScriptingBindingTable GetGUIBindings();
ScriptingBindingTable GetGUILayoutUtilityBindings();
ScriptingBindingTable GetGUISettingsBindings();
ScriptingBindingTable GetGUIStyleStateBindings();
ScriptingBindingTable GetGUIStyleBindings();
ScriptingBindingTable GetGUIUtilityBindings();
ScriptingBindingTable GetGUIClipBindings();

// Adds the tables above to the engine's binding registry, once per process;
// before the managed runtime starts.
void AddIMGUIBindingTables();
