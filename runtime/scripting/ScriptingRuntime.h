#pragma once

// Start-up and shutdown of the managed runtime.

// Installs the bridge into the object model and the serializer, registers
// every internal call, then hands the runtime its argument vector and the
// folder it reads its configuration and data from, and starts it with the
// root domain "PRAVIK Root Domain". The shell passes the "Managed" folder
// beside the data for both directories and a vector of one empty string.
// False when the runtime did not start.
bool InitializeScriptingRuntime(const char* configDirectory, const char* dataDirectory, int argumentCount,
                                const char* const* argumentVector);
// After every engine object is destroyed: removes the log hook, shuts the
// runtime down and takes the bridge out of the object model again.
void CleanupScriptingRuntime();
