#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the renderer classes (renderer, mesh filter, mesh renderer,
// graphics settings) to the class table; twice is harmless.
void RegisterRendererClasses();

// The renderers library's part of engine start-up.
EngineLibraryStartUp RenderersStartUp();
