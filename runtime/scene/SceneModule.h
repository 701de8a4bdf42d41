#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// Supplies the implementations of the scene classes (game object, components,
// transforms, behaviours, the delayed-call and tag managers) to the class
// table. Start-up calls it before RegisterAllClasses so that the linker
// cannot drop a class whose source nothing else references; calling it twice
// is harmless.
void RegisterSceneClasses();

// The scene's part of engine start-up: its classes, then, once every class is
// initialized, the message handler tables.
EngineLibraryStartUp SceneStartUp();

// Static clean-up of the scene's own tables.
void CleanupSceneStatics();
