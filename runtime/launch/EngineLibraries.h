#pragma once

#include <span>

#include "runtime/foundation/startup/EngineStartUp.h"

// The application's one start-up list: every row of the engine's start-up
// order (TAVRO_ENGINE_LIBRARIES), each library's own, in that order. The
// player program (through RuntimeInitialize, which adds the shell's row),
// the data builder and the tests of the whole application start the engine
// with it; a test of fewer libraries lists their rows in the same order.
std::span<const EngineLibraryStartUp> EngineLibraries();
