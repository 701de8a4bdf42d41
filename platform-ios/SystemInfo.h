#pragma once

#include "runtime/foundation/containers/EngineString.h"

// The engine's questions about the system, answered through the shell.

// The system language number of the preferred language (cached); 42 when
// there is none or it is not in the table.
int GetSystemLanguage();
// Exact match of the code in the language table, then a match of its first
// two characters; 42 when neither matches.
int SystemLanguageFromCode(const char* code);
// 0 not reachable, 1 through the carrier network, 2 through a local network.
int GetInternetReachability();
bool GetIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);
// "<system name> <system version>".
EngineString GetOperatingSystemName();
// The local architecture's name, or "UNKNOWN".
EngineString GetProcessorTypeName();
int GetProcessorFrequencyMHz();
// Device memory in MiB (cached once known).
int GetPhysicalMemoryMB();
int GetProcessorCount();
EngineString GetDeviceModel();
EngineString GetDeviceUniqueIdentifier();
EngineString GetSystemName();
EngineString GetSystemVersion();
EngineString GetDocumentsPath();
