#pragma once

#include <string_view>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/strings/EngineStringList.h"

// The command line the program received, stored once at start-up. Switches are
// "-" followed by the name, matched without regard to ASCII letter case; a
// switch's values are the arguments after it up to the next one that begins
// with "-".

// Stores the arguments (element 0 is the program path) and derives the batch
// mode, automated and run-native-tests flags and the stack-trace log type.
void SetupCommandLine(int argc, const char* const* argv);

int GetCommandLineArgumentCount();
// The stored argument at index (0 <= index < count), else null.
const char* GetCommandLineArgument(int index);

bool HasCommandLineArgument(std::string_view name);
EngineStringList GetCommandLineArgumentValues(std::string_view name);
// The first value of the switch, or empty.
EngineString GetCommandLineArgumentValue(std::string_view name);

bool IsBatchMode();
bool IsAutomated();
// False when the batchmode or the automated switch was given.
bool IsInteractiveSession();
bool IsRunNativeTests();
