#pragma once

#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/memory/LabelAllocator.h"

// A list of engine strings. The engine's growable array moves its elements with
// memcpy, which a string with an inline buffer does not survive, so string lists
// use the standard vector over the string label instead.
using EngineStringList = std::vector<EngineString, LabelAllocator<EngineString, kMemString>>;
