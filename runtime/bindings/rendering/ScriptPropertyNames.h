#pragma once

#include <cstdint>

#include "runtime/scripting/ScriptingTypes.h"

// -1 for a null string; otherwise the identifier of the name in the shader
// property name table, added when new (-1 as well before the table exists).
int32_t ScriptingStringToPropertyID(ScriptingStringPtr name);
