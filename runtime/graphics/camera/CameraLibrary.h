#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the camera class to the class table and hands the trail renderers
// and render textures below what they ask of the cameras; twice is harmless.
void RegisterCameraClasses();

// The camera library's part of engine start-up.
EngineLibraryStartUp CameraStartUp();
