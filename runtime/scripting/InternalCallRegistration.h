#pragma once

// Internal calls: native functions that managed methods call by name. A name
// is the full managed class name, "::" and the method name as declared, with
// no parameter list ("TavroEngine.TextAsset::get_text"); the managed side asks
// for the name followed by its parameter types and the runtime matches the
// short form. Registering a name again replaces its function.
void ScriptingAddInternalCall(const char* name, const void* function);

// Registers every binding table of the engine once (start-up runs it before
// the runtime is initialised, which the runtime's name map allows).
void RegisterAllInternalCalls();
