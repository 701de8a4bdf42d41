#pragma once

#include <string>

#include "runtime/foundation/memory/LabelAllocator.h"

// Lasting engine text (label 66 "String").
using EngineString = std::basic_string<char, std::char_traits<char>, LabelAllocator<char, kMemString>>;
// Short-lived text from the calling thread's stack allocator (label 1); destroy
// it on the thread that made it.
using TempAllocString = std::basic_string<char, std::char_traits<char>, LabelAllocator<char, kMemTempAlloc>>;
