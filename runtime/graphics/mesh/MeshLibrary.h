#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the mesh classes to the class table (start-up calls it before the
// classes are registered; twice is harmless).
void RegisterMeshClasses();

// The mesh library's part of engine start-up.
EngineLibraryStartUp MeshStartUp();
