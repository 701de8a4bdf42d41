#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The audio module's part of engine start-up: it supplies the audio manager's class.
EngineLibraryStartUp AudioStartUp();
