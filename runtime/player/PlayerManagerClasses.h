#pragma once

#include <span>

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the code of the player's global manager classes to the class
// registry; start-up calls it before the classes are registered, so that the
// linker cannot leave any of them out.
void RegisterPlayerManagerClasses();

// Every library the player starts, lowest layer first: what the player program
// and the player's tests hand to StartEngine.
std::span<const EngineLibraryStartUp> PlayerEngineLibraries();
