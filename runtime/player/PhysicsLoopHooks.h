#pragma once

// Puts the 3-D physics' steps into the player loop's hooks and its scene
// queries behind the cameras' mouse rays.
void InstallPhysicsLoopHooks();
