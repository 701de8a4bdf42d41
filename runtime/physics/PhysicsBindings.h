#pragma once

// The natives of the managed 3-D physics classes, added once to the engine's
// binding registry before the managed runtime registers every binding.
void AddPhysicsBindings();
