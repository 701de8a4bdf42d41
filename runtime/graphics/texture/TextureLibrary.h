#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the texture classes to the class registry.
void RegisterTextureClasses();

// The texture library's part of engine start-up: its classes, and the device
// front-end's reload of every texture once the classes are initialized.
EngineLibraryStartUp TextureStartUp();
