#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the camera class to the class table; twice is harmless.
void RegisterCameraClasses();

// The camera library's part of engine start-up.
EngineLibraryStartUp CameraStartUp();
