#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the code of the player's global manager classes to the class
// registry; start-up calls it before the classes are registered, so that the
// linker cannot leave any of them out.
void RegisterPlayerManagerClasses();

// The player's row of the start-up order: its manager classes, then what it
// installs into the libraries below it once the classes are initialized.
EngineLibraryStartUp PlayerStartUp();
