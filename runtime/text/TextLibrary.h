#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the font class to the class registry.
void RegisterTextClasses();

// The text library's part of engine start-up.
EngineLibraryStartUp TextStartUp();
