#pragma once

// Supplies the implementations of the persistence library's classes (the
// preload table, the asset bundle and the text asset) to the class table; start-up calls it before the
// classes are registered, so that the linker cannot leave any of them out.
void RegisterPersistenceClasses();

#include "runtime/foundation/startup/EngineStartUp.h"

// The library's part of engine start-up.
EngineLibraryStartUp PersistenceStartUp();
