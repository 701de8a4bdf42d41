#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the sprite classes to the class table; twice is harmless.
void RegisterSpriteClasses();

// The sprites library's part of engine start-up.
EngineLibraryStartUp SpritesStartUp();
