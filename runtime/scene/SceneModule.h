#pragma once

// Supplies the implementations of the scene classes (game object, components,
// transforms, behaviours, the delayed-call and tag managers) to the class
// table. Start-up calls it before RegisterAllClasses so that the linker
// cannot drop a class whose source nothing else references; calling it twice
// is harmless.
void RegisterSceneClasses();

// Static clean-up of the scene's own tables.
void CleanupSceneStatics();
