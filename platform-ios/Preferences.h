#pragma once

#include <string_view>

#include "runtime/foundation/containers/EngineString.h"

// Yes/no and text settings kept in the preferences store.

// "yes" gives true, "no" false, anything else (or nothing) the default.
bool GetBoolPreference(std::string_view key, bool defaultValue);
// Stores "yes" or "no".
void SetBoolPreference(std::string_view key, bool value);
// Empty when absent.
EngineString GetStringPreference(std::string_view key);
void SetStringPreference(std::string_view key, std::string_view value);
