#pragma once

#include <string_view>

#include "runtime/foundation/containers/EngineString.h"

// The one process-wide text behind the scripting copy-buffer property; the
// platform clipboard is not involved. Empty at start.
EngineString GetSystemCopyBuffer();
void SetSystemCopyBuffer(std::string_view text);
