#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The animation module's start-up: its module object (in front of the binding
// cache) becomes the engine's binding registry before any class initializer
// runs, so that the renderer, sprite and script modules register their
// custom bindings into it; then its classes are supplied.
EngineLibraryStartUp AnimationStartUp();
