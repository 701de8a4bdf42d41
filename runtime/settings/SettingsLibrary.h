#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the settings managers (player, input, build, quality and time) to
// the class registry.
void RegisterSettingsClasses();

// The settings' part of engine start-up: their classes.
EngineLibraryStartUp SettingsStartUp();
